/*
 * Sorts command-line paths into directories and files, finds the library to use when none is
 * given, and puts problems with either into words. find_datebook() lists the library's access
 * directory, and check_holds_datebook() turns a listing without a datebook into a message.
 * import_files() expands directories into the files inside them. Nothing is kept between calls:
 * results leave through return values, reference parameters and Diagnostics.
 */
#include "book/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "datebook/format.h"
#include "datebook/library.h"
#include "platform/dir_listing.h"
#include "settings/settings.h"

namespace zorv {

PathKind path_kind(const std::string& path) {
  if (path.empty()) return PathKind::empty;
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? PathKind::directory
                                                                     : PathKind::file;
}

Outcome check_path(const std::string& path) {
  return path.empty() ? Outcome::refusal("an empty path names no file") : Outcome::done();
}

std::string file_name(const std::string& path) {
  // A path that ends in a slash gives an empty name: "cal/" has its last slash at 3, so substr(4)
  // is "".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Outcome check_library_dir(const std::string& library) {
  if (library.empty()) return check_path(library);
  if (library.size() > library_dir_max) {
    return Outcome::refusal(
        format("ZORV takes a library directory of at most %zu characters; this one has %zu",
               library_dir_max, library.size()));
  }
  return Outcome::done();
}

std::string default_library() {
  const char* library = getenv("ZORV_LIBRARY");
  return library != nullptr && *library != '\0' ? std::string(library) : std::string(".");
}

int find_datebook(const std::string& library, bool& any) {
  char access[library_dir_room];
  library_access_dir(library.c_str(), access);
  DirListing listing;
  any = false;
  if (const int error = listing.list(access); error != 0) return error;
  for_each_datebook(listing, every_month, [&any](size_t, int32_t) { any = true; });
  return 0;
}

Outcome check_holds_datebook(const std::string& library) {
  bool any = false;
  // find_datebook() stands left of || so that it has set any before any is tested. A listing error
  // counts as done although any is then false.
  if (find_datebook(library, any) != 0 || any) return Outcome::done();
  // The hint about ZORV_LIBRARY is added only when the library is the default and the variable is
  // unset. Set but empty, it gives the same default ".", yet getenv() is not null and the hint is
  // left out.
  return Outcome::failure(
      library +
      " holds no datebook: ZORV reads the files whose names end in .own or .all, or "
      "in a month (.Jan to .Dec)" +
      (library == default_library() && getenv("ZORV_LIBRARY") == nullptr
           ? "; set ZORV_LIBRARY to your library, or make one with zorvbook init"
           : ""));
}

void say_unread(const std::string& path, const ReadOutcome& outcome, Diagnostics& diagnostics) {
  if (outcome.status == ReadStatus::read) return;
  diagnostics.report(
      outcome.status == ReadStatus::not_regular ? Severity::warning : Severity::error, path, 0, 0,
      read_problem(outcome));
}

void say_unlisted(const std::string& path, int error, Diagnostics& diagnostics) {
  diagnostics.error(path, 0, 0, format("cannot read the directory: %s", strerror(error)));
}

std::string read_problem(const ReadOutcome& outcome) {
  switch (outcome.status) {
    case ReadStatus::read: break;
    case ReadStatus::cannot_open: return std::string("cannot open: ") + strerror(outcome.error);
    case ReadStatus::not_regular: return "not a regular file: ZORV never reads it";
    case ReadStatus::read_error: return std::string("cannot read: ") + strerror(outcome.error);
  }
  return "";
}

namespace {

bool is_import_name(const char* name) {
  return name[0] != '.' && (has_suffix(name, "vcf") || has_suffix(name, "ics"));
}

// The files of a directory for import, and those of its folders down to
// depth more levels.
Outcome import_files_in(const std::string& dir, int depth, std::vector<std::string>& files) {
  DirListing listing;
  if (const int failure = listing.list(dir.c_str()); failure != 0) {
    return Outcome::failure("cannot read the directory " + dir + ": " + strerror(failure));
  }
  // back() needs a dir that is not empty: import_files() passes only paths that path_kind() found
  // to be directories, and deeper calls pass a prefix with a name added.
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  for (size_t i = 0; i < listing.size(); ++i) {
    const char* name = listing.name(i);
    if (listing.type(i) == EntryType::file && is_import_name(name)) {
      files.push_back(prefix + name);
    } else if (listing.type(i) == EntryType::directory && name[0] != '.' && depth > 0) {
      // Each level down takes one from depth, which import_files() starts at 1: for "in",
      // "in/a/b.vcf" is taken but "in/a/c/d.ics" is not, since depth is 0 inside "in/a". The first
      // failure ends the whole walk.
      if (Outcome read = import_files_in(prefix + name, depth - 1, files); !read.is_ok()) {
        return read;
      }
    }
  }
  return Outcome::done();
}

}  // namespace

Outcome import_files(const std::vector<std::string>& inputs, std::vector<std::string>& files) {
  files.clear();
  for (const std::string& input : inputs) {
    // "-" is tested before the path is looked up, so it stays "-" in the list even where a
    // directory has that name.
    if (input != "-" && path_kind(input) == PathKind::directory) {
      if (Outcome read = import_files_in(input, 1, files); !read.is_ok()) return read;
    } else {
      files.push_back(input);
    }
  }
  return Outcome::done();
}

}  // namespace zorv
