#include <unistd.h>

#include <cstdio>

#include "driver/run.h"
#include "platform/sanitizers.h"

int main(int argc, char** argv) {
  // A buffer of its own for standard output: the C library's would be the
  // first thing a run takes from the heap (the heap's set-up with it), and
  // choosing its size and kind costs two system calls. ZORV prints all it
  // has at once, so a terminal sees the same as with a line buffer.
  static char buffer[4096];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  const int status = zorv::run(argc, argv, stdout, stderr);
#ifndef ZORV_UNDER_SANITIZER
  // run() has flushed standard output and said so if it could not, and
  // standard error has no buffer: the C library's exit handlers have
  // nothing left to do, and running them would fault in code at the far
  // end of the program's text. A sanitizer's checks at exit are kept.
  _exit(status);
#endif
  return status;
}
