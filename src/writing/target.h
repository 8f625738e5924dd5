// The file a datebook path names, found once and then reached only through
// its directory: a symbolic link is followed as the kernel's protected
// symlinks rule would have it, and nothing is looked up by its whole path
// again, so that a link swapped in between cannot send the write elsewhere.
#ifndef ZORV_WRITING_TARGET_H
#define ZORV_WRITING_TARGET_H

#include <sys/stat.h>

#include <string>

#include "book/outcome.h"
#include "book/unique_fd.h"

namespace zorv {

/// A datebook file to write, by its directory and its name there.
struct Target {
  std::string path;  // as given, for messages
  UniqueFd dir;      // the directory that holds the file itself (links followed)
  std::string name;  // the file's name in it
  bool exists = false;
  struct stat status {};  // of the file, when it exists
};

/// Finds the file path names. A symbolic link (and each link of a chain)
/// is followed only when it belongs to the caller or to the owner of the
/// file it leads to; a link to nothing, a loop of links and a link another
/// user planted are refused. Also refused: a name that is not a regular
/// file. A file that does not exist yet is fine (the directory must).
Outcome find_target(const std::string& path, Target& target);

/// Looks at the target's name again (fstatat, links not followed): false
/// when it no longer names the same file as target.status (or, for one that
/// did not exist, when it now does).
bool target_unchanged(const Target& target);

}  // namespace zorv

#endif  // ZORV_WRITING_TARGET_H
