// Running part of a test as a user who is not root, so that permissions
// hold as they do for the program's users (root opens any file).
#ifndef ZORV_TESTING_UNPRIVILEGED_H
#define ZORV_TESTING_UNPRIVILEGED_H

#include <functional>
#include <string>

/// The user and group that as_unprivileged() runs as when the test runs as
/// root: nobody and nogroup.
constexpr unsigned unprivileged_id = 65534;

/// Runs f in a child process as a user who is not root (the test's own user,
/// or nobody when the test runs as root) and returns what f returned. The
/// files f reaches must be open to that user. A child that cannot change
/// its user, or does not finish within a minute, fails the test.
std::string as_unprivileged(const std::function<std::string()>& f);

#endif  // ZORV_TESTING_UNPRIVILEGED_H
