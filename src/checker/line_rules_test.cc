// The rules of check for the lines of one datebook.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "book/starter.h"
#include "checker/checker.h"
#include "date/gregorian.h"
#include "datebook/format.h"
#include "datebook/reader.h"
#include "settings/shown_date.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// The diagnostics of bytes checked as one datebook, each as
// "LINE:COLUMN: error" or "LINE:COLUMN: warning", and their text.
struct Checked {
  // Held in the order the checker lists its diagnostics, and compared whole, so an expected list
  // must give that order too: the case with both tools' lines expects 2:1 before 1:1. A diagnostic
  // on the file as a whole has the place 0:0.
  std::vector<std::string> places;
  // All rendered diagnostics run together, so a search for words in it succeeds whichever
  // diagnostic holds them.
  std::string text;
  // The checker's own count, not the number of error entries in places. The two part once a file
  // passes the listing limit: 250 errors give 101 places.
  size_t errors = 0;
};

// Runs the checker on bytes in memory and flattens what it reports into plain strings that the
// tables below can compare. A month of 0 stands for a file without a month suffix. The
// expectations inside are not fatal, so a badly rendered diagnostic fails the calling test but the
// rest are still collected.
Checked check_bytes(const std::string& bytes, int32_t month = 0) {
  // Today is fixed, as many cases hang on it: 2031 counts as a year to come, 14 March 2020 as
  // passed, and a series until 2026-03-31 as ended. Moving this date changes which warnings are
  // due.
  const CheckContext context{2026, 12, 20};
  Diagnostics diagnostics;
  check_datebook_bytes(bytes, "f.own", month, context, diagnostics);
  Checked checked;
  checked.errors = diagnostics.errors();
  for (const Diagnostic& d : diagnostics.items()) {
    const std::string line = render(d);
    checked.text += line;
    // rfind from position 0 can match only at the very start, so this tests for a prefix. The name
    // must be the one handed to the checker above.
    EXPECT_EQ(line.rfind("f.own:", 0), 0u) << line;
    // The first line feed must be the last byte, so no byte of the datebook may break a message in
    // two. An empty string would slip through, as find and size() - 1 both give npos, but the
    // prefix test above catches it.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    // Whatever is not an error is written as a warning, and that includes the closing note on
    // diagnostics left out.
    checked.places.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
                             (d.severity == Severity::error ? "error" : "warning"));
  }
  return checked;
}

using Places = std::vector<std::string>;

// Each line that ZORV shows otherwise than meant, or that is risky, with
// where its diagnostics point and words the message must hold.
TEST(CheckLines, EveryProblemOfALine) {
  struct Case {
    // Printed when a case fails and otherwise without effect.
    const char* fault;
    std::string bytes;
    // An empty list demands that the checker says nothing at all about the bytes.
    Places places;
    // Must occur word for word in the rendered text. The empty string is found in any text, so
    // cases without diagnostics use it.
    const char* says;
    // Comes last and has a default, so just the cases about month files need to give it: 4 for a
    // May reminder that April never shows, 12 for a July event in a December file.
    int32_t month = 0;  // of the file's month suffix
  };
  // Text starts at column 11, so these bytes fill columns 11 to 100. The warning at column 92
  // means that 81 of them are kept before the line feed. Where no line feed follows, 82 fit, as
  // the last-line case and the 93 of the 300-byte case show. With 80 bytes and then a two-byte
  // character in columns 91 and 92, the cut moves back to 91 rather than split it.
  const std::string a90(90, 'a');
  // Columns count bytes from 1: kind letter in 1, month and day in 2 to 5, year in 6 to 9, flag in
  // 10, text from 11. So 31 April points at column 4, its day. Some literals are split because an
  // escape would otherwise swallow the next character: \x9B followed by 2, \xBF followed by B, or
  // \0 followed by 1. The s suffix keeps bytes after a NUL, where a plain literal would end the
  // string.
  const Case cases[] = {
      {"no month 13", "B13011952 x\n", {"1:2: error"}, "no month 13"},
      // Reminders: a line written as one that holds no rule, and why.
      {"a sixth Sunday", "R05SUN+6  x\n", {"1:2: error"}, "there is no sixth Sunday of May"},
      {"day 32", "R**32     x\n", {"1:2: error"}, "there is no day 32 of a month"},
      {"30 February", "R02302027 x\n", {"1:2: error"}, "February has no day 30"},
      {"a weekday in lower case", "R05sun+2  x\n", {"1:2: error"}, "weekday names are upper case"},
      {"no repeat letter X", "R01152026Xx\n", {"1:2: error"}, "there is no repeat letter 'X'"},
      {"Easter too far", "RE+400    x\n", {"1:2: error"}, "further than a year from Easter"},
      {"a rule of no form", "R12XYZ    x\n", {"1:2: error"}, "zorvbook add writes them"},
      {"a once-only reminder that has passed",
       "R03142020 Dentist\n",
       {"1:2: warning"},
       "which has passed"},
      {"a reminder a month file never shows",
       "R05SUN+2  Mother's Day\n",
       {"1:2: error"},
       "never falls in April",
       4},
      {"a reminder without text", "R**01\n", {"1:6: warning"}, "has no text"},
      {"day first, as -F writes it",
       "B2610     Jane\n",
       {"1:2: error"},
       "1026 would be 26 October"},
      {"31 April", "B04311952 x\n", {"1:4: error"}, "April has no day 31"},
      {"30 February", "B02301952 x\n", {"1:4: error"}, "February has no day 30"},
      {"day 00", "B10001952 x\n", {"1:4: error"}, "no day 00"},
      {"day 32", "B10321952 x\n", {"1:4: error"}, "no day 32"},
      {"a space in the date, read as meant",
       "S 926     Mill fire\n",
       {"1:2: warning"},
       "is ' 926', not four digits: ZORV reads it as 26 September; write it 0926"},
      {"a tab in the date", "B10\t61952 x\n", {"1:2: warning"}, "'10\\x096'"},
      {"a letter in the date", "B1O261952 x\n", {"1:2: warning"}, "as 26 January"},
      {"a letter that makes no date", "BO1261952 x\n", {"1:2: error"}, "column 2 is 'O'"},
      {"a record ends in its date", "B10\n", {"1:4: error", "1:4: warning"}, "the end of the line"},
      {"a year with a gap", "B102619 0 x\n", {"1:6: error"}, "'19 0' as 19"},
      {"a year with a gap in front", "B10261 90 x\n", {"1:6: error"}, "'1 90' as 1"},
      {"a year of letters", "B1026abcd x\n", {"1:6: error"}, "as 0"},
      {"a year left-aligned", "B102619\n", {"1:6: error", "1:8: warning"}, "'19' as 19"},
      {"a year one column late", "B1026 1952 Jane\n", {"1:10: error"}, "'2' there"},
      {"an escape in the year", "B1026\x1b[2J x\n", {"1:6: error"}, "'\\x1b[2J' as 0"},
      {"a year to come", "B10262031 Yet to be born\n", {"1:6: warning"}, "'In 2031'"},
      {"a hidden year to come is not shown", "B10262031CYet to be born\n", {}, ""},
      {"a letter in column 10", "B10261952Jane Doe\n", {"1:10: error"}, "'J' there"},
      {"a tab in column 10", "B10261952\tJane\n", {"1:10: error"}, "a tab there"},
      {"lower-case c", "B10261952cJane\n", {"1:10: warning"}, "only 'C'"},
      {"a long text", "B10261952 " + a90 + "\n", {"1:92: warning"}, "90 bytes"},
      {"a long text cut before a UTF-8 character",
       "B10261952 " + std::string(80, 'a') + "\xC3\xA9 more\n",
       {"1:91: warning"},
       "before column 91"},
      {"82 bytes on the last line are not cut", "B10261952 " + std::string(82, 'a'), {}, ""},
      {"a text of spaces", "B10261952    \n", {"1:11: warning"}, "only spaces"},
      {"a text that is not UTF-8",
       "B10261952 M\xFCller\n",
       {"1:12: warning"},
       "not UTF-8 (byte 0xFC here)"},
      {"a control character in the text",
       "S10261952 Clear \x1b[2J the screen\n",
       {"1:17: warning"},
       "(\\x1b)"},
      {"a C1 control character in UTF-8",
       "S10261952 x\xC2\x9B"
       "2J\n",
       {"1:12: warning"},
       "\\xc2\\x9b"},
      {"a tab in the text is fine", "S10261952 a\tb\n", {}, ""},
      {"a line over 254 characters",
       "S1026     " + std::string(300, 'x') + "B10261952 y\n",
       {"1:93: warning", "1:255: error"},
       "longer than 254"},
      {"a very long line is said once",
       "#" + std::string(2000, 'x') + "\n",
       {"1:255: error"},
       "longer than 254"},
      {"254 characters and the line feed are not too long",
       "B10261952 Jane\n#" + std::string(253, 'x') + "\n",
       {},
       ""},
      {"an event of 29 February", "S02291952 x\n", {"1:4: warning"}, "only in leap years"},
      {"a birthday of 29 February, shown every year", "B02291952 x\n", {}, ""},
      {"characters in a message's columns 2 to 10",
       "!Back up the disk\n",
       {"1:2: warning"},
       "column 11"},
      {"a record without text", "B10261952\n", {"1:10: warning"}, "no text"},
      {"a bare date", "S1026\n", {"1:6: warning"}, "no text"},
      {"a record without its kind letter", "10261952 Jane Doe\n", {"1:1: warning"}, "kind letter"},
      {"the same, one column in", " 10261952 Jane Doe\n", {"1:1: warning"}, "kind letter"},
      {"a record in another month's file, never shown",
       "S07041776 Independence\n",
       {"1:2: error"},
       "July in a December file",
       12},
      {"its own month is fine", "S12251776 Christmas\n", {}, "", 12},
      {"carriage returns alone",
       "B10261952 Jane\rS10271952 x\r",
       {"1:15: error"},
       "carriage return"},
      {"DOS line ends are fine", "B10261952 Jane\r\nS10271952 x\r\n", {}, ""},
      {"a byte-order mark is skipped",
       "\xEF\xBB\xBF"
       "B10261952 Jane\n",
       {},
       ""},
      {"a NUL byte", "B10261952 Ja\0ne\n"s, {"1:13: error"}, "NUL"},
      {"UTF-16 with its mark",
       "\xFF\xFE"
       "B\0"
       "1\0"
       "0\0\n\0"s,
       {"1:1: error"},
       "UTF-16 (little-endian"},
      {"UTF-16 without a mark",
       "B\0"
       "1\0"
       "0\0"
       "2\0"
       "6\0\n\0"s,
       {"1:1: error"},
       "UTF-16 or UTF-32"},
      {"UTF-32 with its mark", "\0\0\xFE\xFF\0\0\0B"s, {"1:1: error"}, "UTF-32 (big-endian"},
      {"a line number further down", "# notes\n\nB13011952 x\n", {"3:2: error"}, "no month 13"},
      {"several problems, all said",
       "B0431195 cJane\nb1301     Ann\n",
       {"1:4: error", "1:6: error", "1:10: warning", "2:2: error"},
       "no month 13"},
      {"a clean datebook",
       "# a comment\n!         Back up\nB10261952 Jane\nb1026    CAnn\nS1026  52 x\n\n",
       {},
       ""},
  };
  // Expectations rather than assertions, so one failing case does not hide those after it; each
  // prints its fault and the full text.
  for (const Case& c : cases) {
    const Checked checked = check_bytes(c.bytes, c.month);
    EXPECT_EQ(checked.places, c.places) << c.fault << "\n" << checked.text;
    EXPECT_NE(checked.text.find(c.says), std::string::npos) << c.fault << "\n" << checked.text;
  }
}

// Attribute lines: each clause that does not read or does not fit its
// record, where it is, and what ZORV then shows. Today is 20 December 2026.
TEST(CheckLines, EveryProblemOfAClause) {
  // Has no month field: these cases are all checked as a file without a month suffix.
  struct Case {
    const char* fault;
    std::string bytes;
    Places places;
    const char* says;
  };
  // A faulty clause is reported at its own first byte: in "+ at 18:00; sometimes" the second
  // clause starts at column 13. Column 1 is for faults of the whole line, such as one below no
  // record. The dates are chosen by weekday: 6 January 2027 has day number 739987, which leaves 3
  // when divided by 7, a Wednesday, so "on Mon, Fri" cannot hold its start and the 7th is no day
  // of its weekly rule.
  const Case cases[] = {
      {"clauses that read and fit", "R01062027WYoga\n+ at 18:00-19:30; until 2027-03-31\n", {}, ""},
      {"an unknown clause",
       "R**MON    x\n+ at 18:00; sometimes\n",
       {"2:13: error"},
       "'sometimes' is no clause"},
      {"a time out of range", "R**MON    x\n+ at 24:30\n", {"2:3: error"}, "no time of day"},
      {"no space after +", "R**MON    x\n+at 18:00\n", {"2:1: error"}, "'+', a space"},
      {"0 times", "R01062027Wx\n+ 0 times\n", {"2:3: error"}, "'0 times' is never"},
      {"a clause given twice",
       "R**MON    x\n+ at 18:00\n+ at 19:00\n",
       {"3:3: error"},
       "given again"},
      {"every on an nth weekday", "R05SUN+2  x\n+ every 3 weeks\n", {"2:3: error"}, "takes none"},
      {"a start not among its days",
       "R01062027Wx\n+ on Mon, Fri\n",
       {"2:3: error"},
       "starts on a Wednesday"},
      {"until before the start",
       "R01062027Wx\n+ until 2027-01-01\n",
       {"2:3: error"},
       "before the rule's start"},
      {"until with N times",
       "R01062027Wx\n+ until 2027-03-01\n+ 4 times\n",
       {"3:3: error"},
       "not both"},
      {"for with at",
       "R01062027Dx\n+ for 2 days; at 18:00\n",
       {"2:3: error"},
       "do not go together"},
      {"times without a start", "R**MON    x\n+ 4 times\n", {"2:3: error"}, "needs 'from'"},
      {"a line below no record", "# notes\n+ at 18:00\n", {"2:1: error"}, "below no record"},
      {"at the top of a file", "+ at 18:00\nR**MON    x\n", {"1:1: error"}, "below no record"},
      {"clauses on a birthday", "B01061970 Jo\n+ at 18:00\n", {"2:3: error"}, "reminder (R) only"},
      {"an except day the rule never gives",
       "R01062027Wx\n+ except 2027-01-07\n",
       {"2:3: warning"},
       "never falls on 2027-01-07"},
      {"a series that has ended",
       "R01062026Wx\n+ until 2026-03-31\n",
       {"2:3: warning"},
       "ended on 2026-03-31"},
      {"a series whose times are spent",
       "R01062026Wx\n+ 3 times\n",
       {"2:3: warning"},
       "all 3 times"},
      {"warnings that read and fit",
       "% warn 7 days\nB01061970 Jo\n+ warn 14 days\nS0107     x\n% warn 0 days\n",
       {},
       ""},
      {"a warning out of range",
       "B01061970 Jo\n+ warn 400 days\n",
       {"2:3: error"},
       "warn 1 to 365 days"},
      {"other clauses on a birthday",
       "B01061970 Jo\n+ warn 7 days; at 18:00\n",
       {"2:3: error"},
       "but 'warn'"},
      {"a directive beyond a year",
       "% warn 400 days\nB01061970 Jo\n",
       {"1:3: error"},
       "'% warn N days', N from 0"},
      {"a directive in words",
       "% warn seven days\nB01061970 Jo\n",
       {"1:3: error"},
       "does not read as a directive"},
      {"a directive that warns no record",
       "B01061970 Jo\n% warn 7 days\n# nothing below\n",
       {"2:1: warning"},
       "warns no record"},
      {"a directive that another follows at once",
       "% warn 7 days\n% warn 3 days\nB01061970 Jo\n",
       {"1:1: warning"},
       "warns no record"},
      {"a comment that starts as one", "% warning: not one\n%warn 7 days\nB01061970 Jo\n", {}, ""},
  };
  for (const Case& c : cases) {
    const Checked checked = check_bytes(c.bytes);
    EXPECT_EQ(checked.places, c.places) << c.fault << "\n" << checked.text;
    EXPECT_NE(checked.text.find(c.says), std::string::npos) << c.fault << "\n" << checked.text;
    // The empty test must come first, since places[0] of an empty list is undefined. Just the
    // first place decides, which is enough while each case here expects one diagnostic at most.
    if (!c.places.empty() && c.places[0].ends_with("error")) {
      // An error has to tell the reader what ZORV makes of the line, not just that the line is
      // wrong.
      EXPECT_NE(checked.text.find("ZORV"), std::string::npos) << c.fault;
    }
  }
}

// A datebook ZORV shows nothing of, and the lines of other tools that
// ZORV takes for comments: each said once a file, with the import that
// reads them.
TEST(CheckLines, NothingShownAndOtherToolsLines) {
  // Unlike the tables above, every case here must come out free of errors, so its places may hold
  // warnings only.
  struct Case {
    const char* what;
    std::string bytes;
    Places places;
    const char* says;
  };
  const Case cases[] = {
      {"an empty file", "", {"0:0: warning"}, "holds no record, so ZORV shows nothing of it"},
      {"comments alone", "# to do\n\n", {"0:0: warning"}, "every line is a comment"},
      {"a message alone", "!         Back up\n", {}, ""},
      {"the starter zorvbook init makes", std::string(starter_datebook()), {}, ""},
      {"the starter's first line, and a record",
       std::string(starter_first_line) + "\nB10261952 Jane\n",
       {},
       ""},
      {"remind's lines",
       "# moved over\nREM 6 Jan MSG Dianne\nrem Mon\tMSG Gym\nREM 1 MSG Rent\n",
       {"2:1: warning"},
       "this line is remind's (a REM line), and ZORV takes it for a comment, as it does 2 more "
       "like it: zorvbook import --from remind makes records of such a file"},
      {"calendar's lines",
       "B10261952 Jane\n03/14\tPi day\n12/25*\tChristmas\n",
       {"2:1: warning"},
       "BSD calendar's (a date and a tab), and ZORV takes it for a comment, as it does 1 more"},
      {"both, each said",
       "1/1\tNew\nREM 1 MSG x\n",
       {"2:1: warning", "1:1: warning"},
       "--from calendar"},
      {"not remind's nor calendar's", "B10261952 Jane\nREMEMBER the milk\n03/14 Pi day\n", {}, ""},
  };
  for (const Case& c : cases) {
    const Checked checked = check_bytes(c.bytes);
    EXPECT_EQ(checked.places, c.places) << c.what << "\n" << checked.text;
    EXPECT_NE(checked.text.find(c.says), std::string::npos) << c.what << "\n" << checked.text;
    // Checks the checker's own count, apart from the severities compared above.
    EXPECT_EQ(checked.errors, 0u) << c.what;
  }
}

// A file with a problem on every line says the first hundred, then how
// many more there are.
TEST(CheckLines, AHundredDiagnosticsAFileThenHowManyMore) {
  std::string lines;
  // Each of these lines yields exactly one error, so the numbers below follow directly: 250
  // counted, 100 listed, 150 left for the note.
  for (int i = 0; i < 250; ++i) lines += "B13011952 x\n";
  const Checked checked = check_bytes(lines);
  // The count goes on after the listing stops, so the total still tells the truth about the file.
  EXPECT_EQ(checked.errors, 250u);
  // The hundred listed diagnostics and the note itself.
  EXPECT_EQ(checked.places.size(), 101u);
  EXPECT_NE(checked.text.find("f.own: note: 150 more errors and warnings in this file are not "
                              "shown\n"),
            std::string::npos)
      << checked.text;
  // A file with no line end at all is one line to ZORV: said once, not once
  // a piece.
  const Checked one_line = check_bytes(std::string(1 << 20, 'x'));
  // The braces pass through the macro because they hold no comma; a second element would need
  // parentheses around the whole list.
  EXPECT_EQ(one_line.places, Places{"1:255: error"});
}

// A line whose year and flag columns are well formed, read by ZORV as one
// line of text (no carriage return alone, no NUL, not too long), that ZORV
// lists on some day, is never an error, whatever its date columns and text
// hold.
TEST(CheckLines, ALineZorvShowsIsNeverAnError) {
  // The fixed seed gives the same sequence on each run, so a failing line can be met again by
  // running the same build.
  std::mt19937 engine(2610);
  // Captures the engine by reference, so all draws advance one sequence. The list must not be
  // empty, as the remainder would then divide by zero.
  const auto pick = [&engine](const std::vector<std::string>& choices) {
    return choices[engine() % choices.size()];
  };
  const std::vector<std::string> kinds = {"B", "b", "S", "s"};
  // Mixes digits with what may stand in a date by mistake: blanks, signs, letters and a lone UTF-8
  // lead byte. Most draws make no date and are dropped further down.
  const std::vector<std::string> date_bytes = {"0", "1", "2", "3", "9",    " ", "\t",
                                               "O", "+", "-", "x", "\xC3", "5", "6"};
  // Each entry is exactly four bytes wide, which keeps the flag in column 10. Years with a gap,
  // such as "19 0", stay out because they are errors by themselves.
  const std::vector<std::string> years = {"    ", "1952", "  52", " -44", "0000",
                                          "2031", "9999", "-999", "   7"};
  // Lower-case c is allowed here since it draws a warning, not an error; another letter in column
  // 10 would be an error.
  const std::vector<std::string> flags = {" ", "C", "c"};
  // Harmful-looking text that may earn warnings at most: control characters, bytes that are not
  // UTF-8, and text long enough to be cut. No word may hold a line feed, a carriage return or a
  // NUL, as the rule tested here excludes them.
  const std::vector<std::string> words = {"Jane",
                                          " ",
                                          "\t",
                                          "\xC3\xA9",
                                          "\xE9",
                                          "\x1b[2J",
                                          "\xC2\x85",
                                          "!",
                                          "B10261952",
                                          std::string(40, 'w'),
                                          "\xF0\x9F\x8E\x82",
                                          ""};
  // Counts the lines that reach the check, so that the test cannot pass by dropping them all.
  size_t shown = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string line = pick(kinds);
    for (int k = 0; k < 4; ++k) line += pick(date_bytes);
    line += pick(years) + pick(flags);
    // None to five words of at most 40 bytes each, so a line is at most 10 + 200 + 1 = 211 bytes.
    const int count = static_cast<int>(engine() % 6);
    for (int k = 0; k < count; ++k) line += pick(words);
    line += "\n";
    // The size includes the line feed, which makes this one byte stricter than the limit itself:
    // 254 characters and a line feed would still be one line.
    if (line.size() > 254) continue;  // more than one line to ZORV
    RecordLine record;
    // Fatal, unlike the other expectations, because the fields read next are filled by this call.
    ASSERT_TRUE(read_record_line(line.data(), line.size(), record));
    // The date test comes first and guards the call after it, which needs a real month and day.
    // 2024 is a leap year, so a record of 29 February has a day to be shown on and is not dropped.
    if (!is_record_date(record.month, record.day) ||
        !is_shown_on(record, shown_date(2024, record.month, record.day))) {
      continue;
    }
    ++shown;
    const Checked checked = check_bytes(line);
    // Only errors count against a shown line; warnings are expected for many of these texts.
    EXPECT_EQ(checked.errors, 0u) << checked.text;
  }
  // At least one line in twenty has to get through. A change to the lists above that makes valid
  // dates rarer shows up here instead of quietly emptying the test.
  EXPECT_GT(shown, 1000u);
}

}  // namespace
}  // namespace zorv
