/*
 * Runs a program as a child process and gathers what it wrote and how it ended. run_zorv and
 * run_zorvbook only pick the path; run_program forks, points the child's standard descriptors at
 * files and calls execve, while the parent polls for the end and then reads the output back.
 * Captures go to unlinked temporary files rather than pipes, so a child with much output does not
 * block on a parent that reads only after it has ended.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "testing/unprivileged.h"

const char* const zorv_banner =
    "\nZorvane/2 version 1.00\nWritten by the ZORV developers; see README.md.\n";
const char* const zorv_closing = "\nThat's all for TODAY.\n";

namespace {

std::string read_all(int fd) {
  std::string text;
  // The child's duplicated descriptor shares this file offset, which its writes leave at the end,
  // so reading needs a rewind first.
  lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

int temporary_file() {
  char name[] = "/tmp/zorv-output-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
  return fd;
}

}  // namespace

ProcessResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
  ProcessResult result;
  int pipe_fds[2] = {-1, -1};
  if (options.stdout_to_closed_pipe && pipe(pipe_fds) != 0) return result;
  const int out_fd = options.stdout_to_closed_pipe ? pipe_fds[1]
                     : options.stdout_path.empty()
                         ? temporary_file()
                         : open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = temporary_file();
  if (out_fd < 0 || err_fd < 0) return result;
  // With the read end closed before the fork, neither process holds it, and the child's writes
  // fail with EPIPE.
  if (options.stdout_to_closed_pipe) close(pipe_fds[0]);

  std::vector<std::string> environment = options.environment;
  if (environment.empty()) environment.push_back("TZ=UTC");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    const int in_fd =
        open(options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str(), O_RDONLY);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(options.merge_stderr ? out_fd : err_fd, 2);
    // An ignored signal stays ignored across execve, so the program sees the write error instead
    // of being killed.
    if (options.stdout_to_closed_pipe) signal(SIGPIPE, SIG_IGN);
    // The groups go before the user: after setuid the process no longer has the right to change
    // them.
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(unprivileged_id) != 0 ||
         setuid(unprivileged_id) != 0)) {
      _exit(125);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int wait_status = 0;
  pid_t waited = 0;
  // A tick sleeps 10 ms, so a timeout of 60 seconds is 6000 ticks. If fork failed, pid is -1, the
  // loop is skipped and status stays -1.
  for (int tick = 0; pid > 0 && waited == 0; ++tick) {
    waited = waitpid(pid, &wait_status, WNOHANG);
    if (waited != 0) break;
    if (tick >= options.timeout_seconds * 100) {
      kill(pid, SIGKILL);
      result.hung = true;
      // SIGKILL cannot be caught, so a blocking wait will do here; it also reaps the child.
      waited = waitpid(pid, &wait_status, 0);
      break;
    }
    usleep(10000);
  }
  if (waited == pid && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (waited == pid && WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  if (options.stdout_path.empty() && !options.stdout_to_closed_pipe) result.out = read_all(out_fd);
  result.err = read_all(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}

ProcessResult run_zorv(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  return run_program(ZORV_BINARY, arguments, options);
}

const char* zorvbook_path() {
  // ZORVBOOK_UNDER_TEST runs the tests against another build (an older one,
  // to see a test fail on the fault it was written for).
  const char* other = getenv("ZORVBOOK_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : ZORVBOOK_BINARY;
}

ProcessResult run_zorvbook(const std::vector<std::string>& arguments,
                           const ProcessOptions& options) {
  return run_program(zorvbook_path(), arguments, options);
}
