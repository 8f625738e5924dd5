/*
 * Feeds argument lists to read_arguments() and compares the outcome, settings and date that come
 * back. The tests go through read(), which starts each call from fresh default settings and a
 * fixed date, so no case depends on an earlier one and a field still holding 20, 12 or 2026 shows
 * that the option left it alone. Most tests are tables of one argument and its expected result;
 * the order of arguments matters only where a list holds several.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

struct Read {
  ArgumentsOutcome outcome;
  Settings settings;
  ShownDate date;
};

// Reads arguments over a clock date of 20 December 2026.
Read read(const std::vector<std::string>& arguments) {
  Read r;
  r.settings = default_settings();
  r.date.year = 2026, r.date.month = 12, r.date.day = 20;
  // The pointers borrow the strings of arguments, which outlive the call. No program name goes in
  // front, since read_arguments() expects the list that run() passes from argv + 1.
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  r.outcome = read_arguments(static_cast<int>(argv.size()), argv.data(), r.settings, r.date);
  return r;
}

// Which line each letter switches is checked through the report
// (calendars/report_test.cc); here, what leaves the lines alone.
TEST(CommandLine, CalendarSwitchesThatChangeNothing) {
  const Settings defaults = default_settings();
  // These cases leave the settings alone for different reasons: x, 1 and the byte C4 name no line,
  // a bare c passes the terminating null as its letter, -ct switches off a line that is already
  // off, and +cd switches on one that is already on.
  for (const char* argument : {"-cx", "-c", "+c", "+cx", "-c1", "-c\xC4", "-ct", "+cd"}) {
    const Read r = read({argument});
    EXPECT_EQ(r.outcome, ArgumentsOutcome::show_date) << argument;
    EXPECT_EQ(r.settings.calendar_flags, defaults.calendar_flags) << argument;
    EXPECT_EQ(r.settings.extra_flags, defaults.extra_flags) << argument;
  }
  // Only the third character counts, and later arguments override earlier ones.
  EXPECT_EQ(read({"-cdx"}).settings.calendar_flags, read({"-cd"}).settings.calendar_flags);
  EXPECT_EQ(read({"-cd", "+cd"}).settings.calendar_flags, defaults.calendar_flags);
  EXPECT_EQ(read({"-cD"}).settings.calendar_flags, read({"/cd"}).settings.calendar_flags);
}

TEST(CommandLine, DatebookSwitches) {
  struct Case {
    const char* argument;
    uint8_t extra_flags;
  };
  // Each row lists the bits that remain: all three start on, and a minus or slash clears the
  // chosen ones. A bare -l passes the terminating null as its letter, which selects all three.
  const Case cases[] = {
      {"-l", 0},
      {"/L", 0},
      {"-lx", 0},
      {"-lb", extra_events | extra_reminders},
      {"-le", extra_birthdays | extra_reminders},
      {"-lr", extra_events | extra_birthdays},
      {"-LIB", 0},  // not the keyword: I selects all three
  };
  for (const Case& c : cases) {
    const Read r = read({c.argument});
    EXPECT_EQ(r.outcome, ArgumentsOutcome::show_date) << c.argument;
    EXPECT_EQ(r.settings.extra_flags, c.extra_flags) << c.argument;
  }
  // The first argument clears every bit, so the second shows exactly what a plus sign adds.
  EXPECT_EQ(read({"-l", "+lb"}).settings.extra_flags, extra_birthdays);
  EXPECT_EQ(read({"-l", "+l"}).settings.extra_flags, Settings().extra_flags);
}

TEST(CommandLine, ForcedDates) {
  struct Case {
    const char* argument;
    int32_t day, month, year;
  };
  // Lengths count the text after -F. The month needs more than 3 characters and the year more than
  // 6, so 261 sets only day 26, 261019 leaves the year at 2026, and 2610199 gives year 199. The
  // year takes at most 7 characters from the fifth on: 010120261231 yields 2026123. An empty or
  // non-numeric day reads as 0 and still returns show_date, because run() checks the date later.
  const Case cases[] = {
      {"-F26101997", 26, 10, 1997},
      {"-f2610", 26, 10, 2026},
      {"+F261019", 26, 10, 2026},
      {"-F2610199", 26, 10, 199},
      {"-F0101-44", 1, 1, -44},
      {"-F", 0, 12, 2026},
      {"-F2", 2, 12, 2026},
      {"-F261", 26, 12, 2026},
      {"-F01019999999", 1, 1, 9999999},
      {"-F0101-999999", 1, 1, -999999},
      {"-F010120261231", 1, 1, 2026123},
      {"-Fxx10", 0, 10, 2026},
      {"-F 5 6   1997", 5, 6, 1997},
  };
  for (const Case& c : cases) {
    const Read r = read({c.argument});
    EXPECT_EQ(r.outcome, ArgumentsOutcome::show_date) << c.argument;
    EXPECT_EQ(r.date.day, c.day) << c.argument;
    EXPECT_EQ(r.date.month, c.month) << c.argument;
    EXPECT_EQ(r.date.year, c.year) << c.argument;
  }
}

TEST(CommandLine, LibraryDirectory) {
  struct Case {
    const char* argument;
    const char* dir;
  };
  // The directory starts at the ninth character, whatever the eighth is: X and a colon serve as
  // well as an equals sign. With nothing after it the directory is empty, which differs from the
  // default checked below.
  const Case cases[] = {
      {"-LIBDIR=C:\\CAL\\", "C:\\CAL\\"},
      {"-libdirX/cal", "/cal"},
      {"+libdir=", ""},
      {"-libdir", ""},
      {"/LibDir:my cal", "my cal"},
  };
  for (const Case& c : cases) {
    const Read r = read({c.argument});
    EXPECT_EQ(r.outcome, ArgumentsOutcome::show_date) << c.argument;
    EXPECT_STREQ(r.settings.library_dir, c.dir) << c.argument;
    // The keyword starts like the l switch; taken for one, it would have cleared all three
    // features.
    EXPECT_EQ(r.settings.extra_flags, Settings().extra_flags) << c.argument;
  }
  EXPECT_STREQ(Settings().library_dir, ".\\");
  // The limit counts the directory alone, not the keyword before it; one more character makes the
  // argument a bad one.
  const std::string longest = "-libdir=" + std::string(library_dir_max, 'd');
  EXPECT_EQ(read({longest}).outcome, ArgumentsOutcome::show_date);
  EXPECT_EQ(read({longest + "d"}).outcome, ArgumentsOutcome::usage);
}

TEST(CommandLine, EarlyExitsStopTheReading) {
  struct Case {
    std::vector<std::string> arguments;
    ArgumentsOutcome outcome;
  };
  // An empty argument has no sign and a lone sign has no letter, so both end in usage. In the
  // lists of several, the first argument that does not return show_date decides the outcome.
  const Case cases[] = {
      {{}, ArgumentsOutcome::show_date},
      {{"cd"}, ArgumentsOutcome::usage},
      {{"-q"}, ArgumentsOutcome::usage},
      {{""}, ArgumentsOutcome::usage},
      {{"-"}, ArgumentsOutcome::usage},
      {{"+"}, ArgumentsOutcome::usage},
      {{"-i"}, ArgumentsOutcome::information},
      {{"/I"}, ArgumentsOutcome::information},
      {{"-i", "-q"}, ArgumentsOutcome::information},
      {{"-q", "-i"}, ArgumentsOutcome::usage},
      {{"-cd", "x", "-i"}, ArgumentsOutcome::usage},
      {{"\xE9x"}, ArgumentsOutcome::usage},
      {{"-\xC3"}, ArgumentsOutcome::usage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.arguments).outcome, c.outcome) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
  // Nothing after the argument that ends the reading is applied.
  EXPECT_EQ(read({"-cd", "-i", "-cg"}).settings.calendar_flags,
            read({"-cd"}).settings.calendar_flags);
}

}  // namespace
}  // namespace zorv
