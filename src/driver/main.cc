#include <cstdio>

#include "driver/run.h"

int main(int argc, char** argv) {
  // A buffer of its own for standard output: the C library's would be the
  // first thing a run takes from the heap (the heap's set-up with it), and
  // choosing its size and kind costs two system calls. ZORV prints all it
  // has at once, so a terminal sees the same as with a line buffer.
  static char buffer[4096];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  return zorv::run(argc, argv, stdout, stderr);
}
