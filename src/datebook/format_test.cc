#include "datebook/format.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace zorv {
namespace {

std::string kept_text(const std::string& line) {
  char text[entry_text_max + 1];
  const size_t length = entry_text(read_record(line.data(), line.size()), text);
  EXPECT_LE(length, entry_text_max);
  return std::string(text, length);
}

TEST(Format, LineKinds) {
  EXPECT_EQ(line_kind('!'), LineKind::message);
  EXPECT_EQ(line_kind('B'), LineKind::birthday);
  EXPECT_EQ(line_kind('b'), LineKind::birthday);
  EXPECT_EQ(line_kind('S'), LineKind::event);
  EXPECT_EQ(line_kind('s'), LineKind::event);
  for (char c : {'#', ' ', '\n', 'C', '\0', '\xC2'})
    EXPECT_EQ(line_kind(c), LineKind::comment) << c;
}

TEST(Format, RecordFields) {
  struct Case {
    std::string line;
    int32_t month, day, year;
    bool hide_year;
    std::string text;
    bool feed_after_text;
  };
  const Case cases[] = {
      {"B10261952 Jane Doe\n", 10, 26, 1952, false, "Jane Doe\n", true},
      {"B10261952CJane\n", 10, 26, 1952, true, "Jane\n", true},
      {"B10261952cJane\n", 10, 26, 1952, false, "Jane\n", true},
      {"S 926     Mill fire\n", 9, 26, 0, false, "Mill fire\n", true},
      {"S1026  52 x", 10, 26, 52, false, "x", false},
      {"S1026-500 x\n", 10, 26, -500, false, "x\n", true},
      {"S1026\n", 10, 26, 0, false, "", false},         // the feed is in column 6
      {"B10261952\n", 10, 26, 1952, false, "", false},  // and here in column 10
      {"B10261952 \n", 10, 26, 1952, false, "\n", true},
      {"B1", 1, 0, 0, false, "", false},
      {"B1026\0"
       "1952 x\n"s,
       10, 26, 0, false, "", true},  // a NUL ends the fields too
      {"B10\0"
       "261952 x\n"s,
       10, 0, 0, false, "", true},
  };
  for (const Case& c : cases) {
    const Record r = read_record(c.line.data(), c.line.size());
    EXPECT_EQ(r.month, c.month) << c.line;
    EXPECT_EQ(r.day, c.day) << c.line;
    EXPECT_EQ(r.year, c.year) << c.line;
    EXPECT_EQ(r.hide_year, c.hide_year) << c.line;
    EXPECT_EQ(std::string(r.text, r.text_length), c.text) << c.line;
    EXPECT_EQ(r.feed_after_text, c.feed_after_text) << c.line;
  }
}

// A cut text never ends in the middle of a UTF-8 character; a text that is
// not UTF-8 is cut where it always was.
TEST(Format, CutKeepsUtf8CharactersWhole) {
  const std::string head = "B10261952 ";
  const std::string a80(80, 'a'), a79(79, 'a'), a78(78, 'a');
  struct Case {
    const char* name;
    std::string text;  // after column 10
    std::string kept;
  };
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
  };
  for (const Case& c : cases) EXPECT_EQ(kept_text(head + c.text), c.kept) << c.name;
}

TEST(Format, MessageText) {
  const char* text;
  EXPECT_EQ(message_text("!         hi\n", 13, text), 3u);
  EXPECT_EQ(std::string(text, 3), "hi\n");
  EXPECT_EQ(message_text("!short", 6, text), 0u);
  EXPECT_EQ(message_text("!         a\0b\n", 14, text), 1u);
}

TEST(Format, MonthSuffixes) {
  const char* const expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int32_t month = 1; month <= 12; ++month)
    EXPECT_STREQ(month_suffix(month), expected[month - 1]);
  EXPECT_EQ(month_suffix(0), nullptr);
  EXPECT_EQ(month_suffix(13), nullptr);
}

}  // namespace
}  // namespace zorv
