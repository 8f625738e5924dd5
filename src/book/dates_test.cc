// The one reading of dates on zorvbook's command line and in address books.
#include "book/dates.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

// Runs the date readers over tables of texts, each row holding a text, whether it is accepted, and
// the fields it should give. For a refused text the fields are not compared, only the refusal and,
// where the reader gives one, its reason. The table loops print the row's text when an expectation
// fails, so a new form needs only a new row.
TEST(Dates, IsoForms) {
  struct Case {
    const char* text;
    bool bc;
    bool read;
    WrittenDate date;
  };
  // -044-03-15 stands here twice because only bc tells a year B.C. from a malformed date.
  const Case cases[] = {
      {"1952-10-26", false, true, {1952, 10, 26}},
      {"19521026", false, true, {1952, 10, 26}},
      {"--10-26", false, true, {0, 10, 26}},
      {"--1026", false, true, {0, 10, 26}},
      {"-044-03-15", true, true, {-44, 3, 15}},
      {"-044-03-15", false, false, {}},
      {"1952-1-26", false, false, {}},
      {"952-10-26", false, false, {}},
      {"1952-10-2x", false, false, {}},
      {"195210", false, false, {}},
      {"--10-2", false, false, {}},
      {"", false, false, {}},
  };
  for (const Case& c : cases) {
    WrittenDate date;
    EXPECT_EQ(read_iso_date(c.text, date, c.bc), c.read) << c.text;
    if (!c.read) continue;
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.day, c.date.day) << c.text;
  }
}

TEST(Dates, RecordDates) {
  struct Case {
    const char* text;
    const char* problem;  // a part of why it is refused, "" for a date
    WrittenDate date;
  };
  // The accepted forms differ from those of read_iso_date: 52-01-01 passes with its short year,
  // while 19521026 without dashes does not. Both rows about the four columns are one character too
  // wide, 10000 by its digits and -1000 by its sign.
  const Case cases[] = {
      {"1952-10-26", "", {1952, 10, 26}},
      {"--02-29", "", {0, 2, 29}},
      {"0052-01-01", "", {52, 1, 1}},
      {"52-01-01", "", {52, 1, 1}},
      {"-044-03-15", "", {-44, 3, 15}},
      {"1988-02-29", "", {1988, 2, 29}},
      {"1981-02-29", "1981 is not a leap year", {}},
      {"2023-04-31", "April has no day 31", {}},
      {"--13-01", "there is no month 13", {}},
      {"10000-01-01", "does not fit the four columns", {}},
      {"-1000-01-01", "does not fit the four columns", {}},
      {"0000-01-01", "there is no year 0", {}},
      {"1980-3-15", "is not a date", {}},
      {"19521026", "is not a date", {}},
      {"yesterday", "is not a date", {}},
      {"--into=a.own", "is not a date", {}},
  };
  for (const Case& c : cases) {
    WrittenDate date;
    const std::string problem = parse_record_date(c.text, date).message;
    if (*c.problem != '\0') {
      // Only a part of the message is looked for, so the wording around it can change without
      // breaking the row.
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
      continue;
    }
    EXPECT_EQ(problem, "") << c.text;
    EXPECT_EQ(date.year, c.date.year) << c.text;
    EXPECT_EQ(date.month, c.date.month) << c.text;
    EXPECT_EQ(date.day, c.date.day) << c.text;
  }
}

TEST(Dates, DaysAndMonths) {
  // The last day of a year makes tomorrow carry through day, month and year at once.
  const CivilDate today{2026, 12, 31};
  CivilDate day{};
  ASSERT_TRUE(parse_day("tomorrow", today, day));
  // The three fields are packed into one number, 2027 * 10000 + 1 * 100 + 1 = 20270101, so one
  // comparison checks them all.
  EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, 20270101);
  ASSERT_TRUE(parse_day("today", today, day));
  EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, 20261231);
  ASSERT_TRUE(parse_day("2027-02-28", today, day));
  EXPECT_EQ(day.month * 100 + day.day, 228);
  for (const char* good : {"2024-02-29", "0001-01-01", "9999-12-31"}) {
    EXPECT_TRUE(parse_day(good, today, day)) << good;
  }
  // These fail at different checks: 20240101 by its length, -024-01-01 by its form although it has
  // ten characters, 0000-01-01 by its year, and 2027-02-29 because the day does not exist.
  for (const char* bad :
       {"2027-02-29", "0000-01-01", "10000-01-01", "Tomorrow", "27-01-01", "", "2024-13-01",
        "2024-1-01", "2024-01-01x", "2024/01/01", "-024-01-01", "20240101"}) {
    EXPECT_FALSE(parse_day(bad, today, day)) << bad;
  }

  struct Case {
    const char* text;
    MonthWord kind;
    int32_t year, month;
  };
  // no_such and not_one are easy to mix up: 2027-13 has the form of a month and is refused with a
  // reason, while 2027-1 is a character short and is no month word at all.
  const Case cases[] = {
      {"10", MonthWord::month, 2026, 10},     {"1", MonthWord::month, 2026, 1},
      {"Oct", MonthWord::month, 2026, 10},    {"october", MonthWord::month, 2026, 10},
      {"FEB", MonthWord::month, 2026, 2},     {"2027-02", MonthWord::month, 2027, 2},
      {"2027/02", MonthWord::month, 2027, 2}, {"2027", MonthWord::year, 2027, 0},
      {"13", MonthWord::no_such, 0, 0},       {"0", MonthWord::no_such, 0, 0},
      {"2027-13", MonthWord::no_such, 0, 0},  {"0000-01", MonthWord::no_such, 0, 0},
      {"0000", MonthWord::no_such, 0, 0},     {"library", MonthWord::not_one, 0, 0},
      {"Octo", MonthWord::not_one, 0, 0},     {"2027-1", MonthWord::not_one, 0, 0},
      {"27-01", MonthWord::not_one, 0, 0},    {"./10", MonthWord::not_one, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t year = 0, month = 0;
    std::string why;
    EXPECT_EQ(parse_month_word(c.text, 2026, year, month, why), c.kind) << c.text;
    if (c.kind == MonthWord::no_such) {
      EXPECT_NE(why, "") << c.text;
    }
    // Rows without a month or year stop here: their zeros are fillers, not expected values.
    if (c.kind != MonthWord::month && c.kind != MonthWord::year) continue;
    EXPECT_EQ(year, c.year) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
  }
}

}  // namespace
}  // namespace zorv
