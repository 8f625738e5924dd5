/*
 * Checks UTF-8 validation, sequence lengths and cut positions with literal byte strings and every
 * possible lead byte; the tests share no state.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace zorv {
namespace {

TEST(Utf8, WellFormedOrNot) {
  // The s suffix keeps the zero inside "a\0b", so all three bytes are checked. F4 8F BF BF is
  // U+10FFFF, the last code point; ED 9F BF is U+D7FF, just below the surrogates.
  for (const std::string& text : {""s, "ok"s, "\xC3\xA9"s, "\xE2\x82\xAC"s, "\xF0\x9F\x8E\x82"s,
                                  "\xF4\x8F\xBF\xBF"s, "a\0b"s, "\xED\x9F\xBF"s}) {
    EXPECT_TRUE(is_utf8(text.data(), text.size())) << text;
  }
  // Truncated sequences, stray bytes, overlong forms (C0 AF would spell '/'), the surrogate U+D800
  // (ED A0 80) and values past U+10FFFF.
  for (const std::string& text :
       {"\xC3"s, "\xE9t\xE9"s, "\xC0\xAF"s, "\xC1\xBF"s, "\xE0\x80\xAF"s, "\xED\xA0\x80"s,
        "\xF0\x80\x80\xAF"s, "\xF4\x90\x80\x80"s, "\xF5\x80\x80\x80"s, "\x80"s, "\xE2\x82"s}) {
    EXPECT_FALSE(is_utf8(text.data(), text.size())) << text;
  }
  EXPECT_EQ(utf8_character_length("\xE2\x82\xAC!", 4), 3u);
  EXPECT_EQ(utf8_character_length("\xE2\x82", 2), 0u);
  // Every lead byte against the ranges the table gives.
  for (int c = 0; c < 256; ++c) {
    const size_t n = utf8_sequence_length(static_cast<unsigned char>(c));
    const size_t wanted = c < 0x80   ? 1
                          : c < 0xC2 ? 0
                          : c < 0xE0 ? 2
                          : c < 0xF0 ? 3
                          : c < 0xF5 ? 4
                                     : 0;
    EXPECT_EQ(n, wanted) << c;
  }
}

TEST(Utf8, CutsBeforeASplitCharacter) {
  struct Case {
    std::string text;
    size_t cut, at;
  };
  // A cut inside a character moves back to its lead byte: 3 in "a\xE2\x82\xAC" gives 1. A cut past
  // the end gives the size.
  const Case cases[] = {
      {"abc", 5, 3},           {"ab\xC3\xA9", 3, 2},    {"ab\xC3\xA9", 4, 4},
      {"a\xE2\x82\xAC", 2, 1}, {"a\xE2\x82\xAC", 3, 1}, {"\xF0\x9F\x8E\x82x", 3, 0},
      {"ab\xC3x", 3, 3},     // a lead byte without its continuation is cut where it is
      {"ab\x80\x80", 3, 3},  // and so are continuation bytes alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(character_boundary(c.text.data(), c.text.size(), c.cut), c.at) << c.text;
  }
}

}  // namespace
}  // namespace zorv
