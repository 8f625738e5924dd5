// Reading files and library directories, for the subcommands.
#ifndef ZORV_ZORVBOOK_FILES_H
#define ZORV_ZORVBOOK_FILES_H

#include <string>

#include "platform/dir_listing.h"
#include "zorvbook/diagnostics.h"

namespace zorv {

/// Reads a whole file, or standard input for "-", into bytes; false with
/// errno set when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::string& bytes);

/// Lists the library directory path. dir is set to the directory as ZORV
/// opens it (as spelled, with its separator, '\' read as '/'), so that
/// dir + a name is a file as ZORV names it. Returns false, after an error
/// on diagnostics, when it cannot be read.
bool list_library(const std::string& path, DirListing& listing, std::string& dir,
                  Diagnostics& diagnostics);

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_FILES_H
