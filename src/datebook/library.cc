#include "datebook/library.h"

#include <cstring>

#include "calendars/names.h"
#include "platform/ascii.h"
#include "platform/dir_search.h"

void title_case(char* text) {
  bool in_word = false;
  for (char* c = text; *c != '\0'; ++c) {
    if (!is_ascii_letter(*c)) {
      in_word = false;
      continue;
    }
    *c = in_word ? to_ascii_lower(*c) : to_ascii_upper(*c);
    in_word = true;
  }
}

void terminate_library_dir(char* dir) {
  size_t length = strnlen(dir, library_dir_max);
  while (length > 0 && is_ascii_space(dir[length - 1])) --length;
  if (length > 0 && dir[length - 1] != '\\' && dir[length - 1] != '/') dir[length++] = '\\';
  dir[length] = '\0';
}

void normalize_library_dir(char* dir) {
  terminate_library_dir(dir);
  title_case(dir);
}

namespace {

// Reads the datebooks one search finds. shown and access spell the same
// directory, with the same length.
void read_found_files(const DatebookRun& run, const char* shown, const char* access,
                      const char* suffix) {
  const size_t dir_length = strlen(access);
  SuffixSearch search(access, suffix);
  while (const char* name = search.next()) {
    const size_t name_length = strlen(name);
    if (dir_length + name_length > path_max) {
      print_cannot_open(run.out, shown, name);  // a cut path would name another file
      continue;
    }
    char path[path_max + 1];
    char shown_path[path_max + 1];
    memcpy(path, access, dir_length);
    memcpy(path + dir_length, name, name_length + 1);
    memcpy(shown_path, shown, dir_length);
    memcpy(shown_path + dir_length, name, name_length + 1);
    read_datebook_file(run, path, shown_path);
  }
}

}  // namespace

void scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table) {
  char shown[library_dir_room];
  char access[library_dir_room];
  const size_t length = strnlen(settings.library_dir, library_dir_max);
  memcpy(shown, settings.library_dir, length);
  shown[length] = '\0';
  normalize_library_dir(shown);
  memcpy(access, settings.library_dir, length);
  access[length] = '\0';
  terminate_library_dir(access);
  for (char* c = access; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }

  char month_suffix[4];
  memcpy(month_suffix, month_name(date.month), 3);  // "Jan", "Feb", ... "Dec"
  month_suffix[3] = '\0';

  const DatebookRun run{out, settings, date, table};
  const char* const suffixes[3] = {"own", "all", month_suffix};
  for (const char* suffix : suffixes) read_found_files(run, shown, access, suffix);
}
