#include "datebook/library.h"

#include <cstring>

#include "datebook/format.h"
#include "platform/ascii.h"
#include "platform/dir_listing.h"

namespace zorv {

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

void trim_and_add_separator(char* dir) {
  size_t length = strnlen(dir, library_dir_max);
  while (length > 0 && is_ascii_space(dir[length - 1])) --length;
  if (length > 0 && dir[length - 1] != '\\' && dir[length - 1] != '/') dir[length++] = '\\';
  dir[length] = '\0';
}

void normalize_library_dir(char* dir) {
  trim_and_add_separator(dir);
  title_case(dir);
}

void library_access_dir(const char* library_dir, char* out) {
  const size_t length = strnlen(library_dir, library_dir_max);
  memcpy(out, library_dir, length);
  out[length] = '\0';
  trim_and_add_separator(out);
  for (char* c = out; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
}

int scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table) {
  // shown and access spell the same directory with the same length.
  char shown[library_dir_room];
  char access[library_dir_room];
  library_access_dir(settings.library_dir, access);
  const size_t dir_length = strlen(access);
  const size_t spelled = strnlen(settings.library_dir, library_dir_max);
  memcpy(shown, settings.library_dir, spelled);
  shown[spelled] = '\0';
  normalize_library_dir(shown);

  const char* const suffixes[3] = {own_suffix, all_suffix, month_suffix(date.month)};
  DirListing listing;
  const int error = listing.list(access, suffixes, 3);
  if (error != 0) return error;

  const DatebookReading reading{out, settings, date, table};
  for (const char* suffix : suffixes) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (!listing.is_datebook(i, suffix)) continue;
      const char* name = listing.name(i);
      const size_t name_length = strlen(name);
      char shown_path[library_dir_room + 256];  // a file name has at most 255 bytes
      const size_t kept = name_length < 255 ? name_length : 255;
      memcpy(shown_path, shown, dir_length);
      memcpy(shown_path + dir_length, name, kept);
      shown_path[dir_length + kept] = '\0';
      if (dir_length + name_length > path_max) {
        print_cannot_open(out, shown_path);  // a cut path would name another file
        continue;
      }
      // Opened by its name in the listed directory: the same file as the
      // path, without walking the path again for each one.
      read_datebook_file(reading, name, shown_path, listing.dir_fd());
    }
  }
  return 0;
}

}  // namespace zorv
