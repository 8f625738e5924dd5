#include <signal.h>

#include <cstdio>

#include "zorvbook/zorvbook_main.h"

int main(int argc, char** argv) {
  // A write over the file-size limit fails with EFBIG, which is said,
  // rather than ending the process half-way through a file.
  signal(SIGXFSZ, SIG_IGN);
  return zorv::zorvbook_main(argc, argv, stdout, stderr, true);
}
