/*
 * Runs a function in a forked child that first gives up root, and returns its string through a
 * pipe; whatever else the function changes in memory stays in the child.
 */
#include "testing/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

std::string as_unprivileged(const std::function<std::string()>& f) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return "";
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(unprivileged_id) != 0 ||
                           setuid(unprivileged_id) != 0)) {
      _exit(3);
    }
    const std::string result = f();
    for (size_t done = 0; done < result.size();) {
      const ssize_t n = write(pipe_fds[1], result.data() + done, result.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  // While the parent kept its own copy of the write end open, read would never report the end of
  // the data.
  close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  alarm(60);  // a child that hangs ends this test (SIGALRM) rather than hanging it
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.append(buffer, static_cast<size_t>(n));
  }
  alarm(0);
  close(pipe_fds[0]);
  int status = 0;
  // Waiting comes after reading, since a child with more than a pipeful to write can end only once
  // the pipe is drained.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged part did not finish: status " << status;
  return result;
}
