// zorvbook add: the lines it writes, and those it refuses.
#include "writing/add.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

using Words = std::vector<std::string>;

// Runs each row through parse_add alone, so no file is touched. A row with a refusal must fail
// with that phrase somewhere in the message, and a row with a line must give exactly that line and
// no message. Matching only a phrase leaves the rest of a message free to be reworded.
TEST(Add, LinesWrittenAndRefused) {
  struct Case {
    Words words;
    // Both this and refusal are empty in one row, the one whose text is the 81-byte string. That
    // row is accepted, and its expected line is put together in the loop.
    const char* line;     // the line written, or "" when refused
    const char* refusal;  // a word of why, when refused
  };
  // The longest text that is accepted. The same string with one more byte gives the 82-byte
  // refusal further down, so the two rows pin the limit from both sides.
  const std::string longest(81, 'x');
  // The text starts in column 11 of each line. B, 1026 and 1952 fill columns 1 to 9, and column 10
  // holds a space, or C for --hide-year. A date without a year leaves its four columns blank, and
  // a short year is set to the right: 0052 becomes two spaces and 52, -044 a space and -44. A
  // message has nine spaces after its exclamation mark, which brings its text to the same column.
  const Case cases[] = {
      {{"birthday", "1952-10-26", "Jane", "Doe"}, "B10261952 Jane Doe", ""},
      {{"birthday", "1952-10-26", "--hide-year", "Jane"}, "B10261952CJane", ""},
      {{"--hide-year", "birthday", "--10-26", "Jane"}, "B1026    CJane", ""},
      {{"birthday", "--02-29", "Leap", "Lucy"}, "B0229     Leap Lucy", ""},
      {{"birthday", "1988-02-29", "Leap", "Larry"}, "B02291988 Leap Larry", ""},
      {{"event", "1969-07-20", "Moon", "landing"}, "S07201969 Moon landing", ""},
      {{"event", "-044-03-15", "Ides", "of", "March"}, "S0315 -44 Ides of March", ""},
      {{"event", "0052-01-01", "Early"}, "S0101  52 Early", ""},
      {{"message", "Back", "up", "the", "disk"}, "!         Back up the disk", ""},
      {{"message", "two  spaces", "kept"}, "!         two  spaces kept", ""},
      {{"event", "2000-01-01", "--", "--hide-year", "is", "text"},
       "S01012000 --hide-year is text",
       ""},
      {{"event", "2000-01-01", longest}, "", ""},
      {{"event", "2000-01-01", "M\xC3\xBCller", "\xF0\x9F\x8E\x82"},
       "S01012000 M\xC3\xBCller \xF0\x9F\x8E\x82",
       ""},
      {{"event", "2023-04-31", "x"}, "", "April has no day 31"},
      {{"birthday", "1981-02-29", "x"}, "", "1981 is not a leap year"},
      {{"event", "--13-01", "x"}, "", "no month 13"},
      {{"event", "10000-01-01", "x"}, "", "does not fit the four columns"},
      {{"event", "0000-01-01", "x"}, "", "no year 0"},
      {{"event", "-1000-01-01", "x"}, "", "does not fit the four columns"},
      {{"event", "1980-3-15", "x"}, "", "is not a date"},
      {{"event", "yesterday", "x"}, "", "is not a date"},
      {{"event", "2000-01-01", longest + "y"}, "", "the text is 82 bytes; ZORV shows at most 81"},
      {{"event", "2000-01-01", "two\nlines"}, "", "line break"},
      {{"message", "clear\x1b[2J"}, "", "control character"},
      {{"message", "c1\xC2\x9B"}, "", "control character"},
      {{"message", "latin-1 M\xFCller"}, "", "not UTF-8"},
      {{"event", "2000-01-01"}, "", "give the text"},
      {{"message"}, "", "give the text"},
      {{}, "", "birthday, event, reminder or message"},
      {{"party", "2000-01-01", "x"}, "", "no such kind of line: party"},
      {{"reminder", "second Sunday of May", "Mother's", "Day"}, "R05SUN+2  Mother's Day", ""},
      {{"reminder", "Easter+49", "Pentecost"}, "RE+49     Pentecost", ""},
      {{"reminder", "every week from 2026-01-06", "Choir"}, "R01062026WChoir", ""},
      {{"reminder", "2027-03-14", "Dentist", "at", "9:30"}, "R03142027 Dentist at 9:30", ""},
      {{"reminder", "sixth Sunday of May", "x"}, "", "not a reminder's day"},
      {{"reminder", "--05-12", "x"}, "", "has its year"},
      {{"reminder"}, "", "give the day of the reminder"},
      {{"reminder", "every Monday", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"birthday"}, "", "give the date"},
      {{"event", "2000-01-01", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"message", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"event", "2000-01-01", "--frob", "x"}, "", "no such option: --frob"},
  };
  for (const Case& c : cases) {
    // The file is named in front of each row's words, so that a refused row is refused for its own
    // mistake and not for a missing --into. The row without words thus still passes two words to
    // parse_add.
    Words words = {"--into", "family.own"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    AddRequest request;
    // The outcome's message serves as the verdict here: it is empty when the words were accepted.
    // A new request for each row keeps the fields of one row out of the next.
    const std::string problem = parse_add(words, request).message;
    // Two empty fields mean the row with the longest text. Its line is S01012000, a space and the
    // 81 bytes, joined here because the table holds plain C strings and this one is made at run
    // time.
    const std::string expected =
        c.line[0] == '\0' && c.refusal[0] == '\0' ? "S01012000 " + longest : c.line;
    if (expected.empty()) {
      // The row without words has no last word to print, and calling back() on an empty vector is
      // undefined, hence the check in the failure text.
      EXPECT_NE(problem.find(c.refusal), std::string::npos)
          << (c.words.empty() ? "" : c.words.back()) << ": " << problem;
      continue;
    }
    EXPECT_EQ(problem, "") << expected;
    EXPECT_EQ(request.line, expected);
    EXPECT_EQ(request.into, "family.own");
  }
  // Without --into, nothing; --into=FILE stands anywhere, even where the
  // date would be, and is read as the file, not as a date.
  AddRequest request;
  EXPECT_NE(parse_add({"event", "2000-01-01", "x"}, request).message.find("--into"),
            std::string::npos);
  // The request refused just above is used again, so into and line must both be filled by this
  // call. The option stands between the kind and its date, and the date is still found behind it.
  EXPECT_TRUE(parse_add({"event", "--into=a.own", "2000-01-01", "x"}, request).is_ok());
  EXPECT_EQ(request.into, "a.own");
  EXPECT_EQ(request.line, "S01012000 x");
}

// A reminder's words with clauses: the record line and the attribute
// lines below it, in the canonical form ZORV reads back.
TEST(Add, RemindersWithClauses) {
  // As in the table above, but the expected output is a list: an empty one marks a refusal, and
  // only then is the refusal phrase looked for.
  struct Case {
    Words words;
    std::vector<std::string> lines;  // the record line, then its clause lines; none when refused
    const char* refusal;
  };
  // The letter after the date carries a repeat when one exists for it, and a clause line carries
  // the rest. Every 2 weeks is F with no clause, while every 3 weeks is W with a clause below.
  // Clauses come out in a fixed form whatever the words looked like: 6:30 pm-7:30pm turns into
  // 18:30-19:30, and the two excepted days, given as the 20th and then the 11th, are written in
  // date order on a line of their own.
  const Case cases[] = {
      {{"reminder", "every day from 2027-01-04", "Walk"}, {"R01042027DWalk"}, ""},
      {{"reminder", "every weekday from 2027-01-04", "--at", "9am", "Standup"},
       {"R01042027DStandup", "+ at 09:00; on weekdays"},
       ""},
      {{"reminder", "every 10 days from 2027-01-04", "--times=5", "Water"},
       {"R01042027DWater", "+ 5 times; every 10 days"},
       ""},
      {{"reminder", "every 3 weeks from 2027-01-06", "Choir"},
       {"R01062027WChoir", "+ every 3 weeks"},
       ""},
      {{"reminder", "every 2 weeks from 2027-01-06", "Choir"}, {"R01062027FChoir"}, ""},
      {{"reminder", "every 3 months from 2027-01-15", "Filter"},
       {"R01152027MFilter", "+ every 3 months"},
       ""},
      {{"reminder", "every Mon, Wed,fri from 2027-01-04", "--at", "6:30 pm-7:30pm", "--until",
        "2027-03-31", "--except", "2027-01-20", "--except", "2027-01-11", "Yoga"},
       {"R01042027WYoga", "+ at 18:30-19:30; until 2027-03-31; on Mon, Wed, Fri",
        "+ except 2027-01-11, 2027-01-20"},
       ""},
      {{"reminder", "every year from 2024-02-29", "--times", "3", "Leap"},
       {"R02292024YLeap", "+ 3 times"},
       ""},
      {{"reminder", "every 2 years from 2027-03-14", "Census"},
       {"R03142027YCensus", "+ every 2 years"},
       ""},
      {{"reminder", "day 15 of every month", "--weekend", "before", "Payday"},
       {"R**15     Payday", "+ weekend: before"},
       ""},
      {{"reminder", "every Monday", "--from", "2027-01-04", "--times", "3", "Bins"},
       {"R**MON    Bins", "+ from 2027-01-04; 3 times"},
       ""},
      {{"reminder", "2027-07-10", "--for", "4", "Holiday"},
       {"R07102027 Holiday", "+ for 4 days"},
       ""},
      {{"reminder", "every Monday", "--at", "12am", "x"}, {"R**MON    x", "+ at 00:00"}, ""},
      {{"reminder", "every Monday", "--at", "12:30pm", "x"}, {"R**MON    x", "+ at 12:30"}, ""},
      {{"reminder", "every Monday", "--at", "25:00", "x"}, {}, "not a time of day"},
      {{"reminder", "every Monday", "--at", "6", "x"}, {}, "not a time of day"},
      {{"reminder", "every Monday", "--at", "19:00-18:00", "x"}, {}, "after its start"},
      {{"reminder", "every Monday", "--times", "3", "x"}, {}, "needs 'from'"},
      {{"reminder", "every Mon, Fri from 2027-01-06", "x"}, {}, "starts on a Wednesday"},
      {{"reminder", "every week from 2027-01-06", "--until", "2027-03-01", "--times", "2", "x"},
       {},
       "not both"},
      {{"reminder", "2027-07-10", "--for", "2", "--at", "10:00", "x"}, {}, "do not go together"},
      {{"reminder", "every week from 2027-01-06", "--except", "2027-01-07", "x"},
       {},
       "never falls on it"},
      {{"reminder", "every week from 2027-01-06", "--at", "9:00", "--at", "10:00", "x"},
       {},
       "given twice"},
      {{"reminder", "every week from 2027-01-06", "--weekend", "later", "x"},
       {},
       "before, after, nearest or skip"},
      {{"reminder", "every week from 2027-01-06", "--for", "0", "x"}, {}, "from 1 to 366"},
      {{"reminder", "every week from 2027-01-06", "--until", "2027-02-30", "x"}, {}, "YYYY-MM-DD"},
      {{"birthday", "1952-03-14", "--warn", "7", "Jane"}, {"B03141952 Jane", "+ warn 7 days"}, ""},
      {{"event", "--03-10", "--warn=1", "Wedding"}, {"S0310     Wedding", "+ warn 1 day"}, ""},
      {{"reminder", "every Monday", "--at", "9am", "--warn", "3 days", "Bins"},
       {"R**MON    Bins", "+ at 09:00; warn 3 days"},
       ""},
      {{"birthday", "1952-03-14", "--warn", "366", "x"}, {}, "from 1 to 365"},
      {{"birthday", "1952-03-14", "--warn", "7", "--warn", "8", "x"}, {}, "given twice"},
      {{"event", "2000-01-01", "--warn", "7", "--at", "10:00", "x"}, {}, "--at is for reminders"},
      {{"message", "--warn", "7", "x"}, {}, "--warn is for birthdays, events and reminders"},
      {{"event", "2000-01-01", "--at", "10:00", "x"}, {}, "--at is for reminders"},
      {{"message", "--until", "2027-01-01", "x"}, {}, "--until is for reminders"},
  };
  for (const Case& c : cases) {
    Words words = {"--into", "family.own"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    AddRequest request;
    const std::string problem = parse_add(words, request).message;
    if (c.lines.empty()) {
      EXPECT_NE(problem.find(c.refusal), std::string::npos) << c.words.back() << ": " << problem;
      continue;
    }
    EXPECT_EQ(problem, "") << c.lines[0];
    // The record line and its clause lines are compared as one list, so a missing, extra or
    // misplaced clause line fails the row too.
    std::vector<std::string> lines{request.line};
    lines.insert(lines.end(), request.clause_lines.begin(), request.clause_lines.end());
    EXPECT_EQ(lines, c.lines);
  }
}

// A reminder of one day that has passed is refused; one of today, of a
// day to come, or whose span or move reaches today is not.
TEST(Add, AOnceOnlyReminderInThePast) {
  // A fixed day instead of the clock's, so that the rows mean the same whenever the test runs.
  const ShownDate today = shown_date(2027, 1, 11);  // a Monday
  struct Case {
    Words words;
    bool refused;
  };
  // The first day of a span counts: 4 days from the 8th are the 8th to the 11th and reach today,
  // but 3 days end on the 10th. The 9th is a Saturday, so moving it after the weekend gives Monday
  // the 11th, today, and moving it before gives Friday the 8th. The weekly reminder began years
  // ago but goes on, and a birthday is not a reminder, so neither is refused.
  const Case cases[] = {
      {{"reminder", "2027-01-10", "x"}, true},
      {{"reminder", "2027-01-11", "x"}, false},
      {{"reminder", "2027-01-12", "x"}, false},
      {{"reminder", "2027-01-08", "--for", "4", "x"}, false},
      {{"reminder", "2027-01-08", "--for", "3", "x"}, true},
      {{"reminder", "2027-01-09", "--weekend", "after", "x"}, false},
      {{"reminder", "2027-01-09", "--weekend", "before", "x"}, true},
      {{"reminder", "every week from 2020-01-06", "x"}, false},
      {{"birthday", "1952-10-26", "x"}, false},
  };
  for (const Case& c : cases) {
    Words words = {"--into", "family.own"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    AddRequest request;
    // Stops the test if the words are not accepted, since check_not_past would then judge a
    // half-filled request and its answer would prove nothing.
    ASSERT_EQ(parse_add(words, request).message, "") << c.words[1];
    const Outcome outcome = check_not_past(request, today);
    EXPECT_EQ(!outcome.is_ok(), c.refused) << c.words[1] << " " << c.words[2];
    if (c.refused) {
      EXPECT_NE(outcome.message.find("has passed"), std::string::npos);
    }
  }
}

// Into a file: made when missing, in its line ends; a line it holds
// already is not written again; what import refuses, add refuses.
TEST(Add, IntoAFile) {
  TempDir dir;
  // Does what the command does, parse_add and then add_line, and sums up the result in a word.
  // Written or unchanged is told by comparing the file's bytes before and after, independently of
  // already_there, so the two can be checked against each other. The prefixes usage, refused and
  // failed keep apart the stage and the kind of a failure.
  const auto add = [](const Words& words, bool* there = nullptr) {
    AddRequest request;
    const std::string problem = parse_add(words, request).message;
    if (!problem.empty()) return "usage: " + problem;
    bool already_there = false;
    const std::string before = file_bytes(request.into);
    const Outcome result = add_line(request, already_there);
    // Handed out before the status is looked at, so the caller's flag is set for a refused or
    // failed write as well.
    if (there != nullptr) *there = already_there;
    if (result.status == Outcome::refused) return "refused: " + result.message;
    if (result.status == Outcome::failed) return "failed: " + result.message;
    // Spelled out as std::string because every return of the lambda must have the same type.
    return file_bytes(request.into) == before ? std::string("unchanged") : std::string("written");
  };
  const std::string book = dir.at("family.own");
  EXPECT_EQ(add({"--into", book, "birthday", "1952-10-26", "Jane", "Doe"}), "written");
  EXPECT_EQ(add({"--into", book, "message", "Back", "up"}), "written");
  EXPECT_EQ(file_bytes(book), "B10261952 Jane Doe\n!         Back up\n");
  bool there = false;
  // Only the year differs from the record already there, 1953 against 1952, and the year is not
  // part of what makes two records the same.
  EXPECT_EQ(add({"--into", book, "birthday", "1953-10-26", "Jane", "Doe"}, &there), "unchanged");
  EXPECT_TRUE(there) << "the same kind, month, day and text";
  EXPECT_EQ(add({"--into", book, "message", "Back", "up"}, &there), "unchanged");
  EXPECT_TRUE(there);
  // The date and text are those of the birthday, but the kind is not, so this is a new line.
  EXPECT_EQ(add({"--into", book, "event", "1952-10-26", "Jane", "Doe"}, &there), "written");
  EXPECT_FALSE(there);
  // One line ending in a carriage return and line feed is enough to make the added line end the
  // same way.
  dir.write("dos.all", "S0101     New Year\r\n");
  EXPECT_EQ(add({"--into", dir.at("dos.all"), "event", "--12-25", "Christmas"}), "written");
  EXPECT_EQ(file_bytes(dir.at("dos.all")), "S0101     New Year\r\nS1225     Christmas\r\n");

  dir.write("garden.Apr", "");
  dir.write("locked.own", "");
  // Takes away every write bit. A file of mode 0444 is refused by check_target from its mode
  // alone, so the case does not rest on which user runs the test.
  chmod(dir.at("locked.own").c_str(), 0444);
  // The length is given because the text holds a zero byte: without it the string would stop after
  // the first 6 of its 9 bytes.
  dir.write("nul.own", std::string("B0101 \0x\n", 9));
  // Four different reasons, in order: a name that is not a datebook's, a May record in a file read
  // only in April, a file without write permission, and a zero byte in the content. The first
  // entry names its type so that the compiler can tell what the other braces hold.
  for (const Words& refused : {Words{"--into", dir.at("notes.txt"), "message", "x"},
                               {"--into", dir.at("garden.Apr"), "birthday", "--05-01", "May"},
                               {"--into", dir.at("locked.own"), "message", "x"},
                               {"--into", dir.at("nul.own"), "message", "x"}}) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. A usage or failed result would not pass.
    EXPECT_EQ(add(refused).rfind("refused: ", 0), 0u) << refused[1] << ": " << add(refused);
  }
  // The file that refused the May birthday takes an April event, which shows that the record's
  // month was the reason and not the file.
  EXPECT_EQ(add({"--into", dir.at("garden.Apr"), "event", "--04-01", "Sow"}), "written");

  // A reminder with clauses is written with its attribute lines; the same
  // again is there already, and with other clauses it is refused.
  const std::string yoga = dir.at("yoga.own");
  // Kept in a variable because the same words are added twice, the second time to find the record
  // with its clauses already there.
  const Words with_clauses = {"--into", yoga,    "reminder", "every week from 2027-01-04",
                              "--at",   "18:00", "Yoga"};
  EXPECT_EQ(add(with_clauses), "written");
  // Puts a message after the reminder, so that the next search must find a record that is no
  // longer at the end of the file.
  EXPECT_EQ(add({"--into", yoga, "message", "hi"}), "written");
  EXPECT_EQ(file_bytes(yoga), "R01042027WYoga\n+ at 18:00\n!         hi\n");
  EXPECT_EQ(add(with_clauses, &there), "unchanged");
  EXPECT_TRUE(there);
  // The record line alone is the same as the one in the file, but the clause is missing. Taking it
  // as already there would hide the difference, so the answer must be a refusal and not unchanged.
  EXPECT_EQ(
      add({"--into", yoga, "reminder", "every week from 2027-01-04", "Yoga"}).rfind("refused: ", 0),
      0u);
  // The refusal has left the file byte for byte as it was.
  EXPECT_EQ(file_bytes(yoga), "R01042027WYoga\n+ at 18:00\n!         hi\n");
}

}  // namespace
}  // namespace zorv
