// What ZORV itself lists on a day: the oracle that zorvbook's upcoming,
// month and export are tested against.
#ifndef ZORV_TESTING_ZORV_DAY_H
#define ZORV_TESTING_ZORV_DAY_H

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

/// An entry as ZORV lists it.
struct ShownEntry {
  std::string kind;         // "birthday" or "event"
  bool year_shown = false;  // "In <year>" before the text
  int32_t year = 0;         // the year shown, when it is
  std::string text;

  bool operator==(const ShownEntry&) const = default;
  bool operator<(const ShownEntry& other) const {
    return std::tie(kind, year_shown, year, text) <
           std::tie(other.kind, other.year_shown, other.year, other.text);
  }
};

/// The entries ZORV lists on a date for a library directory, birthdays
/// first, in its order: ZORV's run() in this process, its calendar lines
/// off.
std::vector<ShownEntry> zorv_entries_on(const std::string& library, int32_t year, int32_t month,
                                        int32_t day);

#endif  // ZORV_TESTING_ZORV_DAY_H
