#include "datebook/clauses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "datebook/lists.h"
#include "datebook/reader.h"
#include "datebook/repeats.h"
#include "platform/text_reader.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

struct Collected final : ExceptDays {
  void add(int32_t jdn) override { days.push_back(jdn); }
  bool has(int32_t jdn) const override {
    for (const int32_t day : days) {
      if (day == jdn) return true;
    }
    return false;
  }
  std::vector<int32_t> days;
};

int32_t jdn(int32_t year, int32_t month, int32_t day) {
  return julian_day_number(year, month, day);
}

ClauseError read_line(const std::string& line, Clauses& clauses, Collected& excepts) {
  return read_clause_line(line.data(), line.size(), clauses, excepts);
}

TEST(ClauseLines, ReadEveryClauseInAnyCase) {
  Clauses c;
  Collected excepts;
  EXPECT_FALSE(read_line("+ at 18:00-19:30; FROM 2027-01-06;  Until 2027-03-31 \n", c, excepts));
  EXPECT_FALSE(read_line("+ except 2027-01-20,2027-02-17 ; every 3 Weeks\n", c, excepts));
  EXPECT_FALSE(read_line("+ on mon, Wednesday,FRI; for 4 days; weekend : nearest", c, excepts));
  EXPECT_FALSE(read_line("+ except 2027-03-03\n", c, excepts));
  EXPECT_EQ(c.given, clause_at | clause_from | clause_until | clause_except | clause_every |
                         clause_on | clause_for | clause_weekend);
  EXPECT_EQ(c.start_minute, 18 * 60);
  EXPECT_EQ(c.end_minute, 19 * 60 + 30);
  EXPECT_EQ(c.from, jdn(2027, 1, 6));
  EXPECT_EQ(c.until, jdn(2027, 3, 31));
  EXPECT_EQ(excepts.days,
            (std::vector<int32_t>{jdn(2027, 1, 20), jdn(2027, 2, 17), jdn(2027, 3, 3)}));
  EXPECT_EQ(c.every, 3);
  EXPECT_EQ(c.every_unit, 'W');
  EXPECT_EQ(c.on, (1 << 1) | (1 << 3) | (1 << 5));
  EXPECT_EQ(c.span, 4);
  EXPECT_EQ(c.weekend, WeekendMove::nearest);

  Clauses times;
  EXPECT_FALSE(read_line("+ 5 times; on weekdays; at 6:05\n", times, excepts));
  EXPECT_EQ(times.times, 5);
  EXPECT_EQ(times.on, 0x3E);
  EXPECT_EQ(times.start_minute, 6 * 60 + 5);
  EXPECT_EQ(times.end_minute, -1);
}

TEST(ClauseLines, FaultsSayWhichClauseAndWhere) {
  struct Case {
    const char* line;
    ClauseFault fault;
    uint16_t column;
  };
  const Case cases[] = {
      {"+at 18:00\n", ClauseFault::no_space, 1},
      {"+\n", ClauseFault::no_space, 1},
      {"+ \n", ClauseFault::empty, 3},
      {"+ at 18:00;; until 2027-01-01\n", ClauseFault::empty, 12},
      {"+ at 18:00; sometimes\n", ClauseFault::unknown, 13},
      {"+ at 25:00\n", ClauseFault::time_range, 3},
      {"+ at 18:60\n", ClauseFault::time_range, 3},
      {"+ at 18:00-17:00\n", ClauseFault::time_range, 3},
      {"+ at 18:00-18:00\n", ClauseFault::time_range, 3},
      {"+ at 6pm\n", ClauseFault::malformed, 3},
      {"+ from 2027-02-30\n", ClauseFault::malformed, 3},
      {"+ until 27-01-01\n", ClauseFault::malformed, 3},
      {"+ except 2027-01-01, \n", ClauseFault::malformed, 3},
      {"+ 0 times\n", ClauseFault::zero_times, 3},
      {"+ 10000 times\n", ClauseFault::number_range, 3},
      {"+ every 0 weeks\n", ClauseFault::number_range, 3},
      {"+ every 3 fortnights\n", ClauseFault::malformed, 3},
      {"+ on Mon, Funday\n", ClauseFault::malformed, 3},
      {"+ for 367 days\n", ClauseFault::number_range, 3},
      {"+ weekend: later\n", ClauseFault::malformed, 3},
      {"+ at 18:00; at 19:00\n", ClauseFault::repeated, 13},
  };
  for (const Case& c : cases) {
    Clauses clauses;
    Collected excepts;
    const ClauseError error = read_line(c.line, clauses, excepts);
    EXPECT_EQ(error.fault, c.fault) << c.line;
    EXPECT_EQ(error.column, c.column) << c.line;
  }
  // A clause given on an earlier line of the record is given again.
  Clauses clauses;
  Collected excepts;
  EXPECT_FALSE(read_line("+ until 2027-01-01\n", clauses, excepts));
  EXPECT_EQ(read_line("+ until 2027-02-01\n", clauses, excepts).fault, ClauseFault::repeated);
  // An except clause that does not read names no day.
  EXPECT_TRUE(read_line("+ except 2027-01-01, 2027-13-01\n", clauses, excepts));
  EXPECT_TRUE(excepts.days.empty());
}

TEST(ClauseLines, WrittenLinesReadBackTheSame) {
  Clauses c;
  Collected excepts;
  ASSERT_FALSE(
      read_line("+ weekend: before; for 2 days; on Sun, Mon; every 2 weeks; 7 times; "
                "until 2027-03-31; from 2027-01-06; at 07:30-08:00",
                c, excepts));
  char line[clause_line_max + 1];
  const size_t length = write_clause_line(c, line, sizeof line);
  EXPECT_EQ(std::string(line, length),
            "+ at 07:30-08:00; from 2027-01-06; until 2027-03-31; 7 times; every 2 weeks; "
            "on Mon, Sun; for 2 days; weekend: before");
  Clauses again;
  EXPECT_FALSE(read_line(std::string(line, length), again, excepts));
  EXPECT_EQ(again.given, c.given);
  EXPECT_EQ(write_clause_line(again, line, sizeof line), length);

  // The most except days a line holds, each read back.
  std::vector<int32_t> days;
  for (int32_t i = 0; i < int32_t{except_line_days}; ++i)
    days.push_back(jdn(9999, 12, 31) - 40 * i);
  const size_t except_length = write_except_line(days.data(), days.size(), line, sizeof line);
  ASSERT_GT(except_length, 0u);
  EXPECT_LE(except_length + 1, text_piece_max);
  Clauses with_excepts;
  Collected read_back;
  EXPECT_FALSE(read_line(std::string(line, except_length), with_excepts, read_back));
  EXPECT_EQ(read_back.days, days);
  EXPECT_EQ(write_except_line(days.data(), except_line_days + 1, line, sizeof line), 0u);
  EXPECT_EQ(write_clause_line(Clauses{}, line, sizeof line), 0u);
}

RecordLine record_of(const std::string& line) {
  RecordLine record{};
  EXPECT_TRUE(read_record_line(line.data(), line.size(), record)) << line;
  return record;
}

TEST(ClauseLines, MisfitsOfClausesAndTheirRecord) {
  struct Case {
    const char* record;
    const char* clauses;
    ClauseMisfit misfit;
  };
  const Case cases[] = {
      {"R01062027W Yoga", "+ every 3 weeks; on Wed, Fri; until 2027-03-31", ClauseMisfit::none},
      {"R05SUN+2  Mothers", "+ every 3 weeks", ClauseMisfit::every_unfit},
      {"R01062027W Yoga", "+ every 3 days", ClauseMisfit::every_unfit},
      {"R01062027F Yoga", "+ every 3 weeks", ClauseMisfit::every_unfit},
      {"R01062027M Rent", "+ on Mon", ClauseMisfit::on_unfit},
      {"R01062027W Yoga", "+ on Mon, Fri", ClauseMisfit::start_not_on},
      {"R01062027W Yoga", "+ from 2027-01-01", ClauseMisfit::from_on_dated},
      {"R**MON    Bins", "+ 5 times", ClauseMisfit::times_without_start},
      {"R**MON    Bins", "+ from 2027-01-01; 5 times", ClauseMisfit::none},
      {"R01062027W Yoga", "+ until 2027-03-01; 3 times", ClauseMisfit::until_and_times},
      {"R01062027W Yoga", "+ until 2027-01-05", ClauseMisfit::until_before_start},
      {"R**MON    Bins", "+ from 2027-01-06; until 2027-01-05", ClauseMisfit::until_before_start},
      {"R01062027D Camp", "+ for 2 days; at 18:00", ClauseMisfit::for_and_at},
      {"R0106  -5W Rome", "+ at 18:00", ClauseMisfit::year_before_one},
      {"B01061970 Jane", "+ at 18:00", ClauseMisfit::not_a_reminder},
  };
  for (const Case& c : cases) {
    Clauses clauses;
    Collected excepts;
    ASSERT_FALSE(read_line(c.clauses, clauses, excepts)) << c.clauses;
    EXPECT_EQ(clause_misfit(record_of(c.record), clauses), c.misfit)
        << c.record << " " << c.clauses;
  }
}

// The days a few rules give, worked out by hand from a calendar.
TEST(Repeats, StepsCountsAndMoves) {
  struct Case {
    const char* record;
    const char* clauses;
    std::vector<int32_t> days;  // in January and February 2027 (day of the year)
  };
  const Case cases[] = {
      // Wednesday 6 January, every 3 weeks on Wednesdays and Fridays, weeks
      // from Monday: 6, 8, 27, 29 January, 17, 19 February.
      {"R01062027W x", "+ every 3 weeks; on Wed, Fri", {6, 8, 27, 29, 48, 50}},
      // Every 10 days from Sunday 3 January, 5 times.
      {"R01032027D x", "+ every 10 days; 5 times", {3, 13, 23, 33, 43}},
      // Weekdays from Thursday 28 January, 4 times: 28, 29 January, 1, 2 February.
      {"R01282027D x", "+ on weekdays; 4 times", {28, 29, 32, 33}},
      // The 16th, off weekends to the Friday before: Saturday 16 January to
      // the 15th; 16 February is a Tuesday.
      {"R**16     x", "+ weekend: before", {15, 47}},
      // The 31st moved to the Monday after: Sunday 31 January to 1 February.
      {"R**31     x", "+ weekend: after", {32}},
      // Nearest: Saturday 16 January to Friday the 15th.
      {"R**16     x", "+ weekend: nearest", {15, 47}},
      {"R**17     x", "+ weekend: nearest", {18, 48}},
      // Skipped off weekends.
      {"R**16     x", "+ weekend: skip", {47}},
      // Mondays from 11 January, 3 times, the second left out: it still
      // counts.
      {"R**MON    x", "+ from 2027-01-11; 3 times; except 2027-01-18", {11, 25}},
      // Easter 2027 is 28 March; Ash Wednesday, 10 February.
      {"RE-46     x", "+ until 2027-12-31", {41}},
      // The last Friday of each month, until 29 January.
      {"R**FRI-1  x", "+ until 2027-01-29", {29}},
  };
  for (const Case& c : cases) {
    const RecordLine record = record_of(c.record);
    Clauses clauses;
    Collected excepts;
    ASSERT_FALSE(read_line(c.clauses, clauses, excepts)) << c.clauses;
    ASSERT_EQ(clause_misfit(record, clauses), ClauseMisfit::none) << c.clauses;
    std::vector<int32_t> days;
    for (int32_t d = 1; d <= 59; ++d) {
      if (reminder_starts_on(record, clauses, excepts, jdn(2027, 1, 1) + d - 1)) days.push_back(d);
    }
    EXPECT_EQ(days, c.days) << c.record << " " << c.clauses;
  }
}

TEST(Repeats, ALeapDayEveryYearFallsInLeapYearsOnly) {
  const RecordLine record = record_of("R02292024Y x");
  Clauses clauses;
  Collected excepts;
  ASSERT_FALSE(read_line("+ 3 times", clauses, excepts));
  std::vector<int32_t> years;
  for (int32_t year = 2024; year <= 2040; ++year) {
    for (const int32_t day : {28, 29}) {
      if (is_valid_date(year, 2, day) &&
          reminder_starts_on(record, clauses, excepts, jdn(year, 2, day))) {
        years.push_back(year * 100 + day);
      }
    }
    if (reminder_starts_on(record, clauses, excepts, jdn(year, 3, 1))) years.push_back(year);
  }
  EXPECT_EQ(years, (std::vector<int32_t>{202429, 202829, 203229}));
}

// ZORV's reading of records with clauses on one day.
class ClauseReading : public testing::Test {
 protected:
  std::string shown_on(int32_t year, int32_t month, int32_t day, const std::string& bytes) {
    CapturedOutput out;
    Settings settings;
    const ShownDate date = shown_date(year, month, day);
    auto table = std::make_unique<EntryTable>();
    DayReading reading(out.file(), settings, date, *table);
    const std::string path = dir_.write("clauses.own", bytes);
    read_datebook_file(reading, path.c_str(), path.c_str());
    print_entries(out.file(), *table, EntryKind::reminder);
    return out.text();
  }
  TempDir dir_;
};

TEST_F(ClauseReading, TimesAndSpansAreShownInTheirOrder) {
  const std::string book =
      "R**MON    Yoga\n"
      "+ at 18:00-19:30\n"
      "R**MON    Bins out\n"
      "R**MON    Standup\n"
      "+ at 09:30\n"
      "R01012027MHoliday in Cornwall\n"
      "+ for 4 days\n"
      "R**MON    Lunch\n"
      "+ at 09:30\n";
  // Monday 4 January 2027: day 4 of the holiday.
  EXPECT_EQ(shown_on(2027, 1, 4, book),
            "\nReminders...\nBins out\nHoliday in Cornwall (day 4 of 4)\n09:30 Standup\n"
            "09:30 Lunch\n18:00-19:30 Yoga\n");
  // Two spans of one record that overlap are each shown.
  EXPECT_EQ(shown_on(2027, 1, 3, "R01012027DCamp\n+ every 2 days; for 3 days\n"),
            "\nReminders...\nCamp (day 3 of 3)\nCamp (day 1 of 3)\n");
}

TEST_F(ClauseReading, ClausesMoveARecordOntoAnotherDay) {
  // Saturday 16 January 2027, moved to Friday the 15th: the record's own
  // rule does not fall on the 15th, and a big file's fast reading must not
  // pass it over.
  std::string book;
  for (int i = 0; i < 2000; ++i) book += "B0220     someone else\n";
  book += "R**16     Payday\n+ weekend: before\n";
  for (int i = 0; i < 2000; ++i) book += "S0220     another day\n";
  EXPECT_EQ(shown_on(2027, 1, 15, book), "\nReminders...\nPayday\n");
  EXPECT_EQ(shown_on(2027, 1, 16, book), "");
}

TEST_F(ClauseReading, ARecordWithAFaultyClauseIsShownAsItsColumnsSay) {
  for (const char* clauses : {"+ at 18:00; until someday\n", "+ at 18:00\n+ every 2 weeks\n",
                              "+ until 2027-01-01\n+ 3 times\n"}) {
    EXPECT_EQ(shown_on(2027, 1, 4, std::string("R**MON    Yoga\n") + clauses),
              "\nReminders...\nYoga\n")
        << clauses;
  }
}

TEST_F(ClauseReading, AttributeLinesBelongOnlyToTheRecordDirectlyAbove) {
  // Below a comment, a message or a birthday, or at the top of a file, a
  // '+' line changes no reminder.
  EXPECT_EQ(shown_on(2027, 1, 4, "R**MON    Yoga\n# a comment\n+ until 2026-01-01\n"),
            "\nReminders...\nYoga\n");
  EXPECT_EQ(shown_on(2027, 1, 4, "R**MON    Yoga\n!         hello\n+ until 2026-01-01\n"),
            "hello\n\n\nReminders...\nYoga\n");
  EXPECT_EQ(shown_on(2027, 1, 4, "R**MON    Yoga\nB0104     Jo\n+ until 2026-01-01\n"),
            "\nReminders...\nYoga\n");
  EXPECT_EQ(shown_on(2027, 1, 4, "+ until 2026-01-01\nR**MON    Yoga\n"), "\nReminders...\nYoga\n");
  EXPECT_EQ(shown_on(2027, 1, 4, "R**MON    Yoga\n+ at 18:00\n+ until 2026-01-01\n"), "");
}

TEST(Warnings, ClausesAndDirectivesReadAndWrite) {
  Clauses c;
  Collected excepts;
  EXPECT_FALSE(read_line("+ Warn 7 Days\n", c, excepts));
  EXPECT_EQ(c.given, clause_warn);
  EXPECT_EQ(c.warn, 7);
  char line[64];
  EXPECT_EQ(std::string(line, write_clause_line(c, line, sizeof line)), "+ warn 7 days");
  for (const char* bad : {"+ warn 0 days\n", "+ warn 366 days\n"}) {
    Clauses w;
    EXPECT_EQ(read_line(bad, w, excepts).fault, ClauseFault::number_range) << bad;
  }
  Clauses w;
  EXPECT_EQ(read_line("+ warn seven days\n", w, excepts).fault, ClauseFault::malformed);
  // The one clause a birthday or an event takes.
  RecordLine birthday;
  ASSERT_TRUE(read_record_line("B03141952 Jane Doe\n", 19, birthday));
  EXPECT_EQ(clause_misfit(birthday, c), ClauseMisfit::none);
  c.given |= clause_at;
  EXPECT_EQ(clause_misfit(birthday, c), ClauseMisfit::not_a_reminder);

  struct Case {
    const char* line;
    DirectiveKind kind;
    int16_t warn;
  };
  const Case cases[] = {
      {"% warn 7 days\n", DirectiveKind::warn, 7},
      {"%  WARN 1 day", DirectiveKind::warn, 1},
      {"% warn 0 days\n", DirectiveKind::warn, 0},
      {"% warn 365 days\n", DirectiveKind::warn, 365},
      {"% warn 400 days\n", DirectiveKind::fault, 0},
      {"% warn seven days\n", DirectiveKind::fault, 0},
      {"% warn 7 days please\n", DirectiveKind::fault, 0},
      {"% warning: a comment\n", DirectiveKind::comment, 0},
      {"%warn 7 days\n", DirectiveKind::comment, 0},
      {"% a comment\n", DirectiveKind::comment, 0},
  };
  for (const Case& d : cases) {
    const Directive directive = read_directive(d.line, strlen(d.line));
    EXPECT_EQ(directive.kind, d.kind) << d.line;
    EXPECT_EQ(directive.warn, d.warn) << d.line;
  }
  EXPECT_EQ(std::string(line, write_warn_directive(30, line, sizeof line)), "% warn 30 days");
  EXPECT_EQ(write_warn_directive(366, line, sizeof line), 0u);
}

// ZORV's "Coming up..." section for one day.
class WarningReading : public testing::Test {
 protected:
  std::string coming_on(int32_t year, int32_t month, int32_t day, const std::string& bytes,
                        uint8_t extra_flags = extra_birthdays | extra_events | extra_reminders) {
    CapturedOutput out;
    Settings settings;
    settings.extra_flags = extra_flags;
    const ShownDate date = shown_date(year, month, day);
    auto table = std::make_unique<EntryTable>();
    DayReading reading(out.file(), settings, date, *table);
    const std::string path = dir_.write("warned.own", bytes);
    read_datebook_file(reading, path.c_str(), path.c_str());
    print_coming(out.file(), table->coming);
    return out.text();
  }
  TempDir dir_;
};

TEST_F(WarningReading, LeapBirthdaysAgesAndKinds) {
  const std::string book =
      "% warn 7 days\n"
      "B02292000 Leap\n"
      "R**SUN    Walk\n"
      "+ at 07:00\n"
      "S02281990 Founded\n"
      "B0301     No year\n"
      "B03011980CHidden\n";
  // Tuesday 23 February 2027, a common year: 29 February is kept on the
  // 28th, with the age it has then; one day, birthdays before events
  // before reminders; February spelt right.
  EXPECT_EQ(coming_on(2027, 2, 23, book),
            "\nComing up...\n"
            "In 5 days, Sunday, February 28th: Leap (27)\n"
            "In 5 days, Sunday, February 28th: Founded (1990)\n"
            "In 5 days, Sunday, February 28th: 07:00 Walk\n"
            "In 6 days, Monday, March 1st: No year\n"
            "In 6 days, Monday, March 1st: Hidden\n");
  // In a leap year it is the 29th's.
  EXPECT_EQ(coming_on(2028, 2, 28, "% warn 3 days\nB02292000 Leap\n"),
            "\nComing up...\nTomorrow, Tuesday, February 29th: Leap (28)\n");
  // The switches leave out a kind here too.
  EXPECT_EQ(coming_on(2027, 2, 23, book, extra_events),
            "\nComing up...\nIn 5 days, Sunday, February 28th: Founded (1990)\n");
}

TEST_F(WarningReading, OwnWarningsDirectivesAndTheDayItself) {
  // A record's own warning wins over its file's; "% warn 0 days" ends one;
  // a directive that does not read leaves the one above; a record on the
  // day itself is today's, not coming up; a weekly one warned 10 days
  // ahead is announced for its next day only.
  const std::string book =
      "% warn 2 days\n"
      "B03101980 Own\n"
      "+ warn 9 days\n"
      "B03051980 Far\n"
      "% warn 400 days\n"
      "B03041980 Near\n"
      "B03011980 Today\n"
      "R**MON    Weekly\n"
      "+ warn 10 days\n"
      "% warn 0 days\n"
      "B03031980 Unwarned\n";
  // Monday 1 March 2027: Near, 3 days ahead, is beyond the 2 days that
  // still hold after the directive that does not read.
  EXPECT_EQ(coming_on(2027, 3, 1, book),
            "\nComing up...\nIn 9 days, Wednesday, March 10th: Own (47)\n");
  // Tuesday 2 March: the weekly one's next Monday.
  EXPECT_EQ(coming_on(2027, 3, 2, book),
            "\nComing up...\n"
            "In 2 days, Thursday, March 4th: Near (47)\n"
            "In 6 days, Monday, March 8th: Weekly\n"
            "In 8 days, Wednesday, March 10th: Own (47)\n");
  // Nothing warned: no section at all.
  EXPECT_EQ(coming_on(2027, 3, 2, "B03031980 Unwarned\n"), "");
}

TEST_F(WarningReading, ComingUpHasATableOfItsOwn) {
  // More records coming up than a table holds take no place of today's:
  // the first 200 read are kept, and the day's own are all shown.
  std::string book = "% warn 30 days\n";
  for (size_t i = 0; i < entry_table_max + 20; ++i) book += "B0320     ahead\n";
  book += "B0301     today\n";
  CapturedOutput out;
  Settings settings;
  auto table = std::make_unique<EntryTable>();
  const ShownDate date = shown_date(2027, 3, 1);
  DayReading reading(out.file(), settings, date, *table);
  const std::string path = dir_.write("many.own", book);
  read_datebook_file(reading, path.c_str(), path.c_str());
  EXPECT_EQ(table->coming.count, entry_table_max);
  ASSERT_EQ(table->count, 1u);
  EXPECT_EQ(std::string(table->entries[0].text, table->entries[0].text_length), "today");
}

TEST_F(ClauseReading, AFullTableStillReadsTheClausesOfItsLastRecord) {
  std::string book;
  for (size_t i = 0; i + 1 < entry_table_max; ++i) book += "R**MON    filler\n";
  book += "R**MON    ended\n+ until 2026-01-01\nR**MON    next\n";
  const std::string shown = shown_on(2027, 1, 4, book);
  EXPECT_EQ(shown.find("ended"), std::string::npos);
  EXPECT_NE(shown.find("next"), std::string::npos);
}

}  // namespace
}  // namespace zorv
