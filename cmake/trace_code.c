/* Runs a program one instruction at a time (ptrace) and prints, in hex, the
 * link address of every instruction it executes in its own code, once
 * each. cmake/hot_text.py builds it and reads what it prints.
 *
 * usage: trace_code PROGRAM [ARGUMENT...]
 * The program's standard output and error go to /dev/null. The program
 * runs natively, with the kernel's vDSO, as it does at a login. A program
 * that starts threads is followed on its first thread only. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

/* The start of the program's first mapping (its link address 0: a PIE)
 * and the range of its executable mapping. */
static int find_code(pid_t pid, uint64_t* base, uint64_t* code_start, uint64_t* code_end) {
  char path[64], exe[4096], line[4096 + 128];
  snprintf(path, sizeof path, "/proc/%d/exe", (int)pid);
  const ssize_t n = readlink(path, exe, sizeof exe - 1);
  if (n <= 0) return 0;
  exe[n] = '\0';
  snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
  FILE* maps = fopen(path, "r");
  if (maps == NULL) return 0;
  int found = 0;
  *base = UINT64_MAX;
  while (fgets(line, sizeof line, maps) != NULL) {
    unsigned long long start, end, offset;
    char permissions[8], name[4096];
    name[0] = '\0';
    if (sscanf(line, "%llx-%llx %7s %llx %*s %*s %4095[^\n]", &start, &end, permissions, &offset,
               name) < 4 ||
        strcmp(name, exe) != 0) {
      continue;
    }
    if (offset == 0 && start < *base) *base = start;
    if (permissions[2] == 'x') {
      *code_start = start;
      *code_end = end;
      found = 1;
    }
  }
  fclose(maps);
  return found && *base != UINT64_MAX;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: trace_code PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    perror("trace_code: fork");
    return 1;
  }
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    fprintf(stderr, "trace_code: %s did not start\n", argv[1]);
    return 1;
  }
  uint64_t base, start, end;
  if (!find_code(pid, &base, &start, &end)) {
    fprintf(stderr, "trace_code: cannot find the code of %s\n", argv[1]);
    kill(pid, SIGKILL);
    return 1;
  }
  unsigned char* seen = calloc((size_t)(end - start), 1);
  if (seen == NULL) {
    fprintf(stderr, "trace_code: out of memory\n");
    kill(pid, SIGKILL);
    return 1;
  }
  int signal_to_pass = 0;
  for (;;) {
    if (ptrace(PTRACE_SINGLESTEP, pid, NULL, (void*)(intptr_t)signal_to_pass) != 0) {
      perror("trace_code: ptrace");
      return 1;
    }
    if (waitpid(pid, &status, 0) != pid) {
      perror("trace_code: waitpid");
      return 1;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    signal_to_pass = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    struct user_regs_struct registers;
    if (ptrace(PTRACE_GETREGS, pid, NULL, &registers) != 0) continue;
    if (registers.rip >= start && registers.rip < end) seen[registers.rip - start] = 1;
  }
  for (uint64_t i = 0; i < end - start; ++i) {
    if (seen[i]) printf("%llx\n", (unsigned long long)(start + i - base));
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "trace_code: cannot write standard output\n");
    return 1;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    fprintf(stderr, "trace_code: %s exited with %d\n", argv[1], WEXITSTATUS(status));
    return 1;
  }
  return WIFEXITED(status) ? 0 : 1;
}
