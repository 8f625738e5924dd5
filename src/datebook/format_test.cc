/*
 * Checks the datebook format from both sides: literal lines against the fields they must give, and
 * records against the exact line they must become. The helpers read(), record() and written() wrap
 * the calls under test and carry expectations of their own, so a test can fail inside them. A run
 * over random records then joins the two directions, and the last tests turn to message lines and
 * month suffixes. The cases gather at the limits: line feeds and NULs in odd columns, and texts of
 * 81 or 82 bytes.
 */
#include "datebook/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "calendars/names.h"
#include "date/gregorian.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// For lines that must hold a record: after a refusal the returned fields have no values, as
// RecordLine has no defaults. Passing data() and size() keeps bytes behind a NUL in play.
RecordLine read(const std::string& line) {
  RecordLine record;
  EXPECT_TRUE(read_record_line(line.data(), line.size(), record)) << line;
  return record;
}

// The text as ZORV prints it: the kept bytes, and the line feed after them.
std::string kept_text(const std::string& line) {
  const RecordLine record = read(line);
  // Equal lengths show that the terminator stands right after the text and that no NUL lies inside
  // it.
  EXPECT_EQ(strlen(record.text), record.text_length);
  return std::string(record.text, record.text_length) + (record.feed_after_text ? "\n" : "");
}

TEST(Format, LineKinds) {
  EXPECT_EQ(line_kind('!'), EntryKind::message);
  EXPECT_EQ(line_kind('B'), EntryKind::birthday);
  EXPECT_EQ(line_kind('b'), EntryKind::birthday);
  EXPECT_EQ(line_kind('S'), EntryKind::event);
  EXPECT_EQ(line_kind('s'), EntryKind::event);
  // 'C' has a meaning in column 10 but starts no record, and '\xC2' is a byte outside ASCII,
  // negative where char is signed.
  for (char c : {'#', ' ', '\n', 'C', '\0', '\xC2'})
    EXPECT_EQ(line_kind(c), EntryKind::comment) << c;
  RecordLine untouched;
  // A marker value: a write to the year by a refused line would change it. The second line below
  // holds a full birthday after "# ", but the first character decides.
  untouched.year = 77;
  for (const char* line : {"!         a message\n", "# B10261952 a comment\n", ""}) {
    EXPECT_FALSE(read_record_line(line, strlen(line), untouched)) << line;
    EXPECT_EQ(untouched.year, 77);
  }
}

TEST(Format, RecordFields) {
  struct Case {
    std::string line;
    EntryKind kind;
    int32_t month, day, year;
    bool hide_year;
    std::string text;
    bool feed_after_text;
  };
  const EntryKind B = EntryKind::birthday, S = EntryKind::event;
  // The lines with a NUL carry the s suffix, since a plain literal would end there when made a
  // string. Two of them are split after \0 because digits would join the escape: "\0" followed by
  // 1 is read as \01. In "S 926" the month is " 9" and the day "26".
  const Case cases[] = {
      {"B10261952 Jane Doe\n", B, 10, 26, 1952, false, "Jane Doe", true},
      {"b10261952CJane\n", B, 10, 26, 1952, true, "Jane", true},
      {"B10261952cJane\n", B, 10, 26, 1952, false, "Jane", true},
      {"S 926     Mill fire\n", S, 9, 26, 0, false, "Mill fire", true},
      {"s1026  52 x", S, 10, 26, 52, false, "x", false},
      {"S1026-500 x\n", S, 10, 26, -500, false, "x", true},
      {"S1026\n", S, 10, 26, 0, false, "", false},         // the feed is in column 6
      {"B10261952\n", B, 10, 26, 1952, false, "", false},  // and here in column 10
      {"B10261952 \n", B, 10, 26, 1952, false, "", true},
      {"B1", B, 1, 0, 0, false, "", false},
      {"B1026\0"
       "1952 x\n"s,
       B, 10, 26, 0, false, "", true},  // a NUL ends the fields too
      {"B10\0"
       "261952 x\n"s,
       B, 10, 0, 0, false, "", true},
      {"B10261952 Ja\0ne\n"s, B, 10, 26, 1952, false, "Ja", true},
  };
  for (const Case& c : cases) {
    const RecordLine r = read(c.line);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.month, c.month) << c.line;
    EXPECT_EQ(r.day, c.day) << c.line;
    EXPECT_EQ(r.year, c.year) << c.line;
    EXPECT_EQ(r.hide_year, c.hide_year) << c.line;
    // Built from text_length rather than up to a terminator, so a wrong length shows.
    EXPECT_EQ(std::string(r.text, r.text_length), c.text) << c.line;
    EXPECT_EQ(r.feed_after_text, c.feed_after_text) << c.line;
  }
}

// A cut text never ends in the middle of a UTF-8 character; a text that is
// not UTF-8 is cut where it always was.
TEST(Format, CutKeepsUtf8CharactersWhole) {
  // Ten bytes, so what is appended starts in column 11.
  const std::string head = "B10261952 ";
  // With a line feed the cut comes after 81 bytes, so these lengths put it one, two or three bytes
  // into what follows.
  const std::string a80(80, 'a'), a79(79, 'a'), a78(78, 'a');
  struct Case {
    const char* name;
    std::string text;  // after column 10
    std::string kept;
  };
  // In "two bytes across the cut" byte 81 is the first half of a character, so 80 bytes stay. With
  // 79 letters the same character ends at byte 81 and fits. Bytes that form no UTF-8 character do
  // not move the cut: 79 letters and F5 80 make 81 and stay. Without a line feed the limit is 82:
  // 80 letters, an a and a two-byte character make 83, and the cut backs up to 81.
  const Case cases[] = {
      {"fits", a79 + "\xC3\xA9\n", a79 + "\xC3\xA9\n"},
      {"two bytes across the cut", a80 + "\xC3\xA9" + "x\n", a80 + "\n"},
      {"two bytes before the cut", a79 + "\xC3\xA9" + "xy\n", a79 + "\xC3\xA9\n"},
      {"three bytes across", a79 + "\xE2\x82\xAC" + "x\n", a79 + "\n"},
      {"three bytes, one before the cut", a80 + "\xE2\x82\xAC" + "\n", a80 + "\n"},
      {"four bytes across", a78 + "\xF0\x9F\x8E\x82" + "x\n", a78 + "\n"},
      {"Latin-1 is cut where it was", a80 + "\xE9\xE9\xE9\n", a80 + "\xE9\n"},
      {"a lead byte without its continuation", a80 + "\xC3" + "xy\n", a80 + "\xC3\n"},
      {"an overlong lead byte is not UTF-8", a80 + "\xC0\xA9" + "x\n", a80 + "\xC0\n"},
      {"a lead byte beyond F4 is not UTF-8", a79 + "\xF5\x80\x80\x80\n", a79 + "\xF5\x80\n"},
      {"without a line feed, 82 bytes", a80 + "a\xC3\xA9", a80 + "a"},
      {"a lone continuation byte", a80 + "\x80\x80\x80\n", a80 + "\x80\n"},
      {"a NUL cuts, and the line feed stays", a80 + "x\0y\n"s, a80 + "x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(kept_text(head + c.text), c.kept) << c.name;
}

// Starts from RecordLine{}, so the rule and feed_after_text are clear. The text may hold bytes
// that no line can, such as a line feed, but not more than 81 of them.
RecordLine record(EntryKind kind, int32_t month, int32_t day, int32_t year, bool hide_year,
                  const std::string& text) {
  RecordLine r{};
  r.kind = kind;
  r.month = month;
  r.day = day;
  r.year = year;
  r.hide_year = hide_year;
  EXPECT_TRUE(set_record_text(r, text.data(), text.size())) << text;
  return r;
}

// The buffer has the advised size, 10 + 81 + 1 = 92 bytes. On a refusal the length is 0, and the
// strlen comparison then demands an empty string in the buffer.
std::string written(const RecordLine& r) {
  char line[record_line_max + 1];
  const size_t length = write_record_line(r, line, sizeof line);
  EXPECT_EQ(length, strlen(line));
  return std::string(line, length);
}

TEST(Format, WritingRecordLines) {
  const EntryKind B = EntryKind::birthday, S = EntryKind::event;
  struct Case {
    RecordLine record;
    const char* line;  // "" when it is refused
  };
  // "S1225     Christmas" has five spaces: four for the missing year and one for column 10. That
  // column is written even before an empty text, hence the space that ends "S0101  52 ".
  const Case cases[] = {
      {record(B, 10, 26, 1952, false, "Jane Doe"), "B10261952 Jane Doe"},
      {record(B, 10, 26, 1952, true, "Jane Doe"), "B10261952CJane Doe"},
      {record(S, 12, 25, 0, false, "Christmas"), "S1225     Christmas"},
      {record(S, 3, 15, -44, false, "Ides"), "S0315 -44 Ides"},
      {record(S, 1, 1, 52, false, ""), "S0101  52 "},
      {record(B, 2, 29, 1988, false, "Leap"), "B02291988 Leap"},
      {record(S, 1, 1, 9999, false, "last"), "S01019999 last"},
      {record(S, 1, 1, -999, false, "first"), "S0101-999 first"},
      {record(S, 4, 31, 0, false, "no such day"), ""},
      {record(S, 13, 1, 0, false, "no such month"), ""},
      {record(S, 0, 1, 0, false, "no month"), ""},
      {record(S, 1, 1, 10000, false, "year too late"), ""},
      {record(S, 1, 1, -1000, false, "year too early"), ""},
      {record(S, 1, 1, 0, false, "two\nlines"), ""},
      {record(S, 1, 1, 0, false, "a\rreturn"), ""},
      {record(EntryKind::message, 1, 1, 0, false, "not a record"), ""},
      {record(EntryKind::comment, 1, 1, 0, false, "not a record"), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(c.record), c.line) << c.record.text;
  }
  RecordLine nul = record(S, 1, 1, 0, false, "a");
  // Overwrites the one byte and leaves text_length at 1, so the writer has to find the NUL by
  // looking through the text.
  nul.text[0] = '\0';
  EXPECT_EQ(written(nul), "");
  // The longest text fits; one byte more is refused, and so is a buffer
  // one byte short.
  const RecordLine longest = record(S, 1, 1, 0, false, std::string(record_text_max, 'x'));
  EXPECT_EQ(written(longest).size(), record_line_max);
  // 91 bytes hold the longest line but not its terminator.
  char short_buffer[record_line_max];
  EXPECT_EQ(write_record_line(longest, short_buffer, sizeof short_buffer), 0u);
  RecordLine too_long{};
  EXPECT_FALSE(set_record_text(too_long, std::string(82, 'x').data(), 82));
  EXPECT_EQ(too_long.text_length, 0u);
}

// Whatever the writer writes, the reader reads back the same.
TEST(Format, WrittenLinesReadBackTheSame) {
  // A fixed seed, so repeated runs of one build draw the same records.
  std::mt19937 engine(1026);
  const auto random = [&engine](int n) { return static_cast<int>(engine() % unsigned(n)); };
  // Characters of one, two and four bytes, and some that mean something in other columns: C, a
  // digit and an exclamation mark.
  const char* const pieces[] = {"a", " ", "\xC3\xA9", "\xF0\x9F\x8E\x82", "C", "9", "\t", "!"};
  int written_lines = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int words = random(40);
    for (int k = 0; k < words; ++k) text += pieces[random(8)];
    // May split a character. That does no harm here, because 81 bytes and a line feed fit the
    // reader's limit and it makes no cut.
    if (text.size() > record_text_max) text.resize(record_text_max);
    // The ranges run past the valid ones: months to 13, days 0 to 32 and years from -1000, so
    // refusals come up too.
    const RecordLine r =
        record(random(2) ? EntryKind::birthday : EntryKind::event, 1 + random(13), random(33),
               random(3) ? random(11000) - 1000 : 0, random(2) == 0, text);
    const std::string line = written(r);
    // The dates a record can hold, by the calendar itself (29 February
    // included), and the years four columns can: a refusal is one of the
    // others.
    static const int days_in[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool holdable = r.month >= 1 && r.month <= 12 && r.day >= 1 &&
                          r.day <= days_in[r.month] && r.year >= -999 && r.year <= 9999;
    // Tests both directions: an impossible date must be refused and a possible one must not be.
    EXPECT_EQ(line.empty(), !holdable) << r.month << "-" << r.day << " " << r.year;
    if (line.empty()) continue;
    ++written_lines;
    const RecordLine back = read(line + "\n");
    EXPECT_TRUE(same_record(back, r)) << line;
    // Year and hide_year are compared apart, since same_record() ignores both for birthdays and
    // events.
    EXPECT_EQ(back.year, r.year) << line;
    EXPECT_EQ(back.hide_year, r.hide_year) << line;
  }
  // Guards against a loop that passes by skipping. About 12/13 of the months and 30.5/33 of the
  // days are valid, so some 17000 lines are expected.
  EXPECT_GT(written_lines, 10000);
}

TEST(Format, SameRecordIsKindDateAndText) {
  const RecordLine a = record(EntryKind::birthday, 10, 26, 1952, false, "Jane");
  // Another year and a hidden one still make the same record; below, one trailing space makes a
  // different one.
  EXPECT_TRUE(same_record(a, record(EntryKind::birthday, 10, 26, 1953, true, "Jane")));
  EXPECT_FALSE(same_record(a, record(EntryKind::event, 10, 26, 1952, false, "Jane")));
  EXPECT_FALSE(same_record(a, record(EntryKind::birthday, 10, 27, 1952, false, "Jane")));
  EXPECT_FALSE(same_record(a, record(EntryKind::birthday, 10, 26, 1952, false, "Jane ")));
}

// A message line written is read back as the same text, on any day.
TEST(Format, WritingMessageLines) {
  char line[record_line_max + 1];
  const std::string text = "Back up the disk";
  // 10 columns and 16 characters of text.
  ASSERT_EQ(write_message_line(text.data(), text.size(), line, sizeof line), 26u);
  EXPECT_STREQ(line, "!         Back up the disk");
  const char* shown;
  // shown points into line, so it has to be used before the loop below overwrites the buffer.
  const size_t shown_length = message_text(line, strlen(line), shown);
  EXPECT_EQ(std::string(shown, shown_length), text);
  EXPECT_EQ(line_kind(line[0]), EntryKind::message);
  for (const std::string& refused :
       {std::string(record_text_max + 1, 'x'), "two\nlines"s, "a\rreturn"s, "a\0nul"s}) {
    EXPECT_EQ(write_message_line(refused.data(), refused.size(), line, sizeof line), 0u);
    // The buffer held the message written above, so "" here shows that the first refusal cleared
    // it.
    EXPECT_STREQ(line, "");
  }
  const std::string longest(record_text_max, 'x');
  EXPECT_EQ(write_message_line(longest.data(), longest.size(), line, sizeof line), record_line_max);
}

TEST(Format, MessageText) {
  const char* text;
  // 13 bytes less ten columns leave "hi" and its line feed, which a message keeps. In the last
  // case the NUL stops the count after the a.
  EXPECT_EQ(message_text("!         hi\n", 13, text), 3u);
  EXPECT_EQ(std::string(text, 3), "hi\n");
  EXPECT_EQ(message_text("!short", 6, text), 0u);
  EXPECT_EQ(message_text("!         a\0b\n", 14, text), 1u);
}

// The suffix of a month's files is the first three letters of the name the
// report shows for it.
TEST(Format, MonthSuffixesAreTheNamesFirstLetters) {
  for (int32_t month = 1; month <= 12; ++month) {
    // Ends the test on a null pointer, from which the next line could not build a string.
    ASSERT_NE(month_suffix(month), nullptr);
    EXPECT_EQ(std::string(month_suffix(month)), std::string(month_name(month), 3)) << month;
  }
  EXPECT_EQ(month_suffix(0), nullptr);
  EXPECT_EQ(month_suffix(13), nullptr);
}

}  // namespace
}  // namespace zorv
