#include "testing/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char* const zorv_banner =
    "\nZorvane/2 version 1.00\nWritten by the ZORV developers; see README.md.\n";
const char* const zorv_closing = "\nThat's all for TODAY.\n";

namespace {

std::string read_all(int fd) {
  std::string text;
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

ProcessResult run_zorv(const std::vector<std::string>& arguments, const ProcessOptions& options) {
  ProcessResult result;
  const int out_fd = options.stdout_path.empty()
                         ? temporary_file()
                         : open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = temporary_file();
  if (out_fd < 0 || err_fd < 0) return result;

  std::vector<std::string> environment = options.environment;
  if (environment.empty()) environment.push_back("TZ=UTC");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ZORV_BINARY));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(options.merge_stderr ? out_fd : err_fd, 2);
    execve(ZORV_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  int wait_status = 0;
  pid_t waited = 0;
  for (int tick = 0; pid > 0 && waited == 0; ++tick) {
    waited = waitpid(pid, &wait_status, WNOHANG);
    if (waited != 0) break;
    if (tick >= options.timeout_seconds * 100) {
      kill(pid, SIGKILL);
      result.hung = true;
      waited = waitpid(pid, &wait_status, 0);
      break;
    }
    usleep(10000);
  }
  if (waited == pid && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (options.stdout_path.empty()) result.out = read_all(out_fd);
  result.err = read_all(err_fd);
  close(out_fd);
  close(err_fd);
  return result;
}
