/* Reads a file in blocks of 128 KiB, as ZORV does, and does nothing with
 * them: the floor under the time to read a datebook, which is the kernel's
 * copy of the file. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char buffer[1 << 17];
  if (argc != 2) {
    fprintf(stderr, "usage: read_loop FILE\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  return 0;
}
