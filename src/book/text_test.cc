/*
 * Pins down the text helpers on literal bytes: what printable() escapes or leaves alone, which
 * charset a text that is not UTF-8 is read in, and how conversion reports a charset it does not
 * know.
 */
#include "book/text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace zorv {
namespace {

TEST(Text, PrintableEscapesWhatMovesTheCursor) {
  struct Case {
    std::string bytes, shown;
  };
  // The s suffix keeps the NUL inside its string, and the split literals stop a hex escape from
  // taking in the digit or letter after it.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"M\xC3\xBCller \xF0\x9F\x8E\x82", "M\xC3\xBCller \xF0\x9F\x8E\x82"},
      {"\x1b[2J", "\\x1b[2J"},
      {"a\nb\tc\rd", "a\\x0ab\\x09c\\x0dd"},
      {"nul\0!"s, "nul\\x00!"},
      {"del\x7F", "del\\x7f"},
      {"c1 \xC2\x9B"
       "2J",
       "c1 \\xc2\\x9b2J"},
      {"nbsp \xC2\xA0", "nbsp \xC2\xA0"},
      {"latin-1 M\xFCller", "latin-1 M\\xfcller"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.bytes), c.shown) << c.shown;
}

TEST(Text, Utf8OrWindows1252AndControls) {
  EXPECT_EQ(utf8_or_windows_1252("M\xC3\xBCller"), "M\xC3\xBCller");
  // 80, 93 and 94 are the euro sign and curly quotes only in Windows-1252; Latin-1 would make them
  // controls.
  EXPECT_EQ(utf8_or_windows_1252("M\xFCller \x80 \x93q\x94"),
            "M\xC3\xBCller \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
  // A byte Windows-1252 leaves undefined: the text is read as Latin-1.
  EXPECT_EQ(utf8_or_windows_1252("\xE9\x81"), "\xC3\xA9\xC2\x81");
  // Only the escape byte itself goes; the "[2J" after it is plain text and stays.
  EXPECT_EQ(without_controls("a\x1b[2J\tb\xC2\x9B\x7F\xC2\xA0"
                             "c"),
            "a[2Jb\xC2\xA0"
            "c");
  std::string out;
  EXPECT_FALSE(to_utf8("x", "NO-SUCH-CHARSET", out));
  EXPECT_TRUE(to_utf8("\x88\xc0\x93\xa1", "SHIFT_JIS", out));
  EXPECT_EQ(out, "\xE5\xAE\x89\xE8\x97\xA4");
}

}  // namespace
}  // namespace zorv
