/* Times two commands in turn, RUNS times each, alternating which goes first,
 * so that a machine that slows down or speeds up during the measurement
 * weighs on both alike. Prints the median wall time of each, in seconds.
 *
 * usage: compare RUNS COMMAND... -- COMMAND...
 * Each command runs with standard output and standard error thrown away;
 * one that fails stops the measurement. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double run(char** argv) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "compare: %s failed\n", argv[0]);
    exit(1);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: compare RUNS COMMAND... -- COMMAND...\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  char** a = argv + 2;
  char** b = NULL;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      b = argv + i + 1;
    }
  }
  if (runs < 1 || b == NULL || *b == NULL) {
    fprintf(stderr, "usage: compare RUNS COMMAND... -- COMMAND...\n");
    return 2;
  }
  for (int i = 0; i < 10; ++i) run(i % 2 ? a : b);  /* warm up */
  double* ta = malloc(sizeof(double) * (size_t)runs);
  double* tb = malloc(sizeof(double) * (size_t)runs);
  for (int i = 0; i < runs; ++i) {
    if (i % 2) {
      ta[i] = run(a);
      tb[i] = run(b);
    } else {
      tb[i] = run(b);
      ta[i] = run(a);
    }
  }
  printf("%.9f %.9f\n", median(ta, runs), median(tb, runs));
  return 0;
}
