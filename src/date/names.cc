#include "date/names.h"

namespace zorv {

namespace {

// Indexed 1 to 12. Arrays of characters, not pointers, as every table of
// names in the core: a table of pointers is relocated at every start, one
// more page of the program written.
const char month_names[13][10] = {"",        "January",  "February", "March",  "April",
                                  "May",     "June",     "July",     "August", "September",
                                  "October", "November", "December"};

// Indexed 0 = Sunday to 6.
const char weekday_names[7][10] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when name is the whole of full, or its first three letters, in any
// case.
bool names(std::string_view name, const char* full) {
  const std::string_view whole(full);
  if (name.size() != 3 && name.size() != whole.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (lower(name[i]) != lower(whole[i])) return false;
  }
  return true;
}

}  // namespace

const char* english_month(int32_t month) {
  return month >= 1 && month <= 12 ? month_names[month] : nullptr;
}

const char* english_weekday(int32_t weekday) {
  return weekday >= 0 && weekday <= 6 ? weekday_names[weekday] : nullptr;
}

const char* ordinal_suffix(int32_t n) {
  static const char suffixes[4][3] = {"th", "st", "nd", "rd"};  // by the last digit
  int32_t r = n % 100;
  if (r >= 10 && r <= 19) return "th";
  r %= 10;
  return r >= 0 && r <= 3 ? suffixes[r] : "th";
}

int32_t month_of_name(std::string_view name) {
  for (int32_t month = 1; month <= 12; ++month) {
    if (names(name, month_names[month])) return month;
  }
  return 0;
}

int32_t weekday_of_name(std::string_view name) {
  for (int32_t weekday = 0; weekday <= 6; ++weekday) {
    if (names(name, weekday_names[weekday])) return weekday;
  }
  return -1;
}

}  // namespace zorv
