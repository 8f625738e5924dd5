// What the subcommands are given on the command line: library directories,
// datebook files, and the files that import reads.
#ifndef ZORV_BOOK_INPUTS_H
#define ZORV_BOOK_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "datebook/reader.h"

namespace zorv {

/// What a path names, for the subcommands that take either.
enum class PathKind {
  empty,      // "": no file at all
  directory,  // a library directory (a link to one included)
  file,       // anything else, a missing file included: reading it says what it is
};
PathKind path_kind(const std::string& path);

/// Why a path names nothing to read, for a message: "" when path_kind()
/// gives a directory or a file.
std::string path_problem(const std::string& path);

/// The last name of a path: "family.own" of "cal/family.own".
std::string file_name(const std::string& path);

/// A file that could not be read, for a message: "cannot open: REASON",
/// "not a regular file: ZORV never reads it", "cannot read: REASON".
std::string read_problem(const ReadOutcome& outcome);

/// The files import reads for its inputs: a directory stands for every
/// .vcf and .ics file in it and in its folders one level down, in name
/// order, hidden files and folders left out (the layout that vdirsyncer and
/// khard keep); anything else stands for itself. A directory that cannot
/// be read is said in error.
std::vector<std::string> import_files(const std::vector<std::string>& inputs, std::string& error);

}  // namespace zorv

#endif  // ZORV_BOOK_INPUTS_H
