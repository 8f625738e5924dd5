/*
 * Runs ZORV's own run() in this process for a forced date and reads the captured output back into
 * entries. A heading sets the kind for the lines under it, an empty or closing line ends that
 * section, and lines outside a section are dropped.
 */
#include "testing/zorv_day.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <tuple>

#include "driver/run.h"
#include "testing/captured_output.h"

std::vector<ShownEntry> zorv_entries_on(const std::string& library, int32_t year, int32_t month,
                                        int32_t day) {
  char forced[32];
  // Day before month: 14 March 2027 becomes -F14032027.
  snprintf(forced, sizeof forced, "-F%02d%02d%04d", day, month, year);
  const std::string libdir = "-libdir=" + library;
  const char* argv[] = {"ZORV", forced, "-cd", "-cf", "-cl",
                        "-cg",  "-ci",  "-cj", "-cm", libdir.c_str()};
  CapturedOutput out, err;
  // The 10 is the length of argv and must change with it.
  EXPECT_EQ(zorv::run(10, argv, out.file(), err.file()), 0) << forced;
  std::istringstream lines(out.text());
  std::vector<ShownEntry> entries;
  std::string kind;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Happy Birthday to...") {
      kind = "birthday";
    } else if (line == "On this day...") {
      kind = "event";
    } else if (line == "Reminders...") {
      kind = "reminder";
    } else if (line.empty() || line == "That's all for TODAY.") {
      kind.clear();
    } else if (kind == "reminder") {
      entries.push_back(ShownEntry{kind, false, 0, line});  // its text alone
    } else if (!kind.empty()) {
      ShownEntry entry{kind, false, 0, line};
      // "In %4i ": the year right-aligned in four columns, or wider.
      static const std::regex in_year("^In +(-?[0-9]+) ");
      std::smatch in;
      if (std::regex_search(line, in, in_year)) {
        // "In 1969 Moon landing" gives 1969 and "Moon landing"; the match takes in the one space
        // after the year.
        entry.year_shown = true;
        entry.year = atoi(in[1].str().c_str());
        entry.text = line.substr(static_cast<size_t>(in.length(0)));
      } else if (line.compare(0, 8, "        ") == 0) {
        // Eight spaces are as wide as "In %4i ".
        entry.text = line.substr(8);  // a hidden year
      }
      entries.push_back(entry);
    }
  }
  return entries;
}
