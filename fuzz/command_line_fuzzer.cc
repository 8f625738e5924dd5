// Fuzzes the command line: the input's bytes, split at NUL bytes, are the
// arguments. What would end the process (usage, information, an invalid
// date) returns instead; an accepted date goes on through the report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendars/report.h"
#include "date/gregorian.h"
#include "datebook/library.h"
#include "driver/command_line.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* const sink = fopen("/dev/null", "w");
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

  Settings settings = default_settings();
  ShownDate date;
  date.year = 2026, date.month = 12, date.day = 20;
  switch (read_arguments(static_cast<int>(argv.size()), argv.data(), settings, date)) {
    case ArgumentsOutcome::usage: print_usage(sink); return 0;
    case ArgumentsOutcome::information: print_information(sink, "UTC"); return 0;
    case ArgumentsOutcome::show_date: break;
  }
  // The directory as ZORV opens it: within its room, no backslash left, and
  // ending in a separator unless it is the current directory ("").
  const size_t spelled = strnlen(settings.library_dir, sizeof settings.library_dir);
  if (spelled > library_dir_max) abort();
  char access[library_dir_room];
  library_access_dir(settings.library_dir, access);
  const size_t length = strnlen(access, sizeof access);
  if (length > library_dir_max + 1 || strchr(access, '\\') != nullptr) abort();
  if (length > 0 && access[length - 1] != '/') abort();
  if (!is_valid_date(date.year, date.month, date.day)) return 0;
  complete_shown_date(date);
  print_report(sink, settings, date);
  return 0;
}
