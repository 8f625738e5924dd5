// The library directory: which datebook files a run reads, in which order.
#ifndef ZORV_DATEBOOK_LIBRARY_H
#define ZORV_DATEBOOK_LIBRARY_H

#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "datebook/format.h"
#include "datebook/reader.h"
#include "platform/dir_listing.h"
#include "records/settings.h"
#include "records/shown_date.h"

namespace zorv {

/// Room for a library directory and the separator normalisation may add.
constexpr size_t library_dir_room = library_dir_max + 2;

/// The longest path of a datebook file that is opened.
constexpr size_t path_max = 255;

/// First letter of every run of ASCII letters in upper case, the others in
/// lower case; every other byte is left as it is and ends the run.
void title_case(char* text);

/// Removes trailing white space and appends '\\' unless the text is empty or
/// already ends in '\\' or '/'. dir holds library_dir_room bytes.
void trim_and_add_separator(char* dir);

/// trim_and_add_separator() and title_case(): the directory as ZORV shows
/// it, "c:\\my cal\\lib2data" becomes "C:\\My Cal\\Lib2Data\\".
void normalize_library_dir(char* dir);

/// The directory as ZORV opens it: as the user spelled it, trimmed, with its
/// separator, and '\\' read as '/'. out holds library_dir_room bytes; ""
/// stands for the current directory.
void library_access_dir(const char* library_dir, char* out);

/// Reads every "own" datebook of the library directory, then every "all"
/// datebook, then those of the shown month ("Oct" in October), each group
/// in name order, from one listing of the directory. Messages name files
/// with the directory normalised. A path longer than path_max is not
/// opened: it is reported as a file that cannot be opened. Returns 0, or
/// the errno of a directory that cannot be listed (then nothing is read).
int scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table);

/// Calls visit(i, month) for each entry i of a listing of a library
/// directory that ZORV reads in some month, in its order of reading: the
/// "own" datebooks, the "all" ones (month 0), then those of January to
/// December (month 1 to 12), each group in name order.
template <class Visit>
void for_each_datebook(const DirListing& listing, Visit&& visit) {
  for (const char* suffix : {own_suffix, all_suffix}) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing.is_datebook(i, suffix)) visit(i, 0);
    }
  }
  for (int32_t month = 1; month <= 12; ++month) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing.is_datebook(i, month_suffix(month))) visit(i, month);
    }
  }
}

}  // namespace zorv

#endif  // ZORV_DATEBOOK_LIBRARY_H
