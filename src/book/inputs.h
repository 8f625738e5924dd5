// What the subcommands are given on the command line: library directories,
// datebook files, and the files that import reads.
#ifndef ZORV_BOOK_INPUTS_H
#define ZORV_BOOK_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "book/diagnostics.h"
#include "book/outcome.h"
#include "datebook/reader.h"

namespace zorv {

/// What a path names, for the subcommands that take either.
enum class PathKind {
  empty,      // "": no file at all
  directory,  // a library directory (a link to one included)
  file,       // anything else, a missing file included: reading it says what it is
};
PathKind path_kind(const std::string& path);

/// Refused, with why, for a path that names nothing to read: done when
/// path_kind() gives a directory or a file.
Outcome check_path(const std::string& path);

/// The last name of a path: "family.own" of "cal/family.own".
std::string file_name(const std::string& path);

/// Refused, with why, for a library directory given to a command that
/// cannot be one ZORV reads: an empty path, or one of more than
/// library_dir_max characters.
Outcome check_library_dir(const std::string& library);

/// The library directory of a command given none: the one ZORV_LIBRARY
/// names, when it is set and not empty, else the current directory (".").
std::string default_library();

/// Whether a library directory holds a datebook ZORV would read in any
/// month: 0 with any set, or the errno of a directory that cannot be
/// listed.
int find_datebook(const std::string& library, bool& any);

/// Failed, with why, for a library directory that can be listed and holds
/// no datebook ZORV would read in any month: upcoming, month and check then
/// say so rather than that nothing is there. Done for one that cannot be
/// listed (the command says why as it reads it).
Outcome check_holds_datebook(const std::string& library);

/// Says why a datebook could not be read to its end: an error, but for a
/// name that is not a regular file, which ZORV passes over (a warning).
/// Nothing for one that was read.
void say_unread(const std::string& path, const ReadOutcome& outcome, Diagnostics& diagnostics);

/// Says that a library directory cannot be listed, and why.
void say_unlisted(const std::string& path, int error, Diagnostics& diagnostics);

/// Walks the paths a command is given, in order: library(path) for each
/// that names a directory (a link to one included), file(path) for each
/// other; an empty path, and a directory ZORV cannot take as its library,
/// are said on diagnostics instead.
template <class Library, class File>
void walk_paths(const std::vector<std::string>& paths, Diagnostics& diagnostics, Library&& library,
                File&& file) {
  for (const std::string& path : paths) {
    switch (path_kind(path)) {
      case PathKind::empty: diagnostics.error("", 0, 0, check_path(path).message); break;
      case PathKind::directory:
        if (const Outcome problem = check_library_dir(path); !problem.is_ok()) {
          diagnostics.error(path, 0, 0, problem.message);
        } else {
          library(path);
        }
        break;
      case PathKind::file: file(path); break;
    }
  }
}

/// A file that could not be read, for a message: "cannot open: REASON",
/// "not a regular file: ZORV never reads it", "cannot read: REASON".
std::string read_problem(const ReadOutcome& outcome);

/// The files import reads for its inputs: a directory stands for every
/// .vcf and .ics file in it and in its folders one level down, in name
/// order, hidden files and folders left out (the layout that vdirsyncer and
/// khard keep); anything else stands for itself. Fails on a directory that
/// cannot be read.
Outcome import_files(const std::vector<std::string>& inputs, std::vector<std::string>& files);

}  // namespace zorv

#endif  // ZORV_BOOK_INPUTS_H
