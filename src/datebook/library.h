// The library directory: which datebook files a run reads, in which order.
#ifndef ZORV_DATEBOOK_LIBRARY_H
#define ZORV_DATEBOOK_LIBRARY_H

#include <cstddef>
#include <cstdio>

#include "datebook/reader.h"
#include "driver/settings.h"

/// Room for a library directory and the separator normalisation may add.
constexpr size_t library_dir_room = library_dir_max + 2;

/// The longest path of a datebook file that is opened.
constexpr size_t path_max = 255;

/// First letter of every run of ASCII letters in upper case, the others in
/// lower case; every other byte is left as it is and ends the run.
void title_case(char* text);

/// Removes trailing white space and appends '\\' unless the text is empty or
/// already ends in '\\' or '/'. dir holds library_dir_room bytes.
void terminate_library_dir(char* dir);

/// terminate_library_dir() and title_case(): the directory as ZORV shows it,
/// "c:\\my cal\\lib2data" becomes "C:\\My Cal\\Lib2Data\\".
void normalize_library_dir(char* dir);

/// Reads every "own" datebook of the library directory, then every "all"
/// datebook, then those of the shown month ("Oct" in October), each group
/// in name order. The directory is searched and opened as the user spelled
/// it, '\\' read as '/'; messages show it normalised. A path longer than
/// path_max is not opened: it is reported as a file that cannot be opened.
void scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table);

#endif  // ZORV_DATEBOOK_LIBRARY_H
