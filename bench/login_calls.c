/* The static-PIE hello, making the system calls a login run of ZORV cannot
 * do without: the time zone's file read to its end, the library directory
 * (here the current one) listed to its end, and the clock read. What this
 * costs over the hello alone is the floor under ZORV's login ratio. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char zone[65536];
static char entries[8192];

int main(void) {
  char path[4096] = "/etc/localtime";
  const char* tz = getenv("TZ");
  if (tz != NULL && *tz == ':') ++tz;
  if (tz != NULL && *tz != '\0') {
    snprintf(path, sizeof path, "%s%s", *tz == '/' ? "" : "/usr/share/zoneinfo/", tz);
  }
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    while (read(fd, zone, sizeof zone) > 0) {
    }
    close(fd);
  }
  const int dir = open("./", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    while (getdents64(dir, entries, sizeof entries) > 0) {
    }
    close(dir);
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  puts("hello");
  return 0;
}
