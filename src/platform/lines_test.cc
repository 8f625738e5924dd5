/*
 * Checks how for_each_line cuts and numbers lines, by writing each as "number:text" so that one
 * comparison covers both.
 */
#include "platform/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for_each_line(text, [&lines](std::string_view line, size_t number) {
    lines.push_back(std::to_string(number) + ":" + std::string(line));
    return true;
  });
  return lines;
}

TEST(Lines, EndsAndNumbers) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines_of(""), Lines{});
  EXPECT_EQ(lines_of("a"), Lines{"1:a"});
  EXPECT_EQ(lines_of("a\n"), Lines{"1:a"});
  // Both returns before the second feed are dropped, and the empty third line still takes a
  // number.
  EXPECT_EQ(lines_of("a\r\nb\r\r\n\nc"), (Lines{"1:a", "2:b", "3:", "4:c"}));
  EXPECT_EQ(lines_of("a\rb\n"), Lines{"1:a\rb"});  // a carriage return alone ends nothing
  size_t seen = 0;
  // The visitor returns true at "a" (1 < 2) and false at "b", so "c" is never visited.
  for_each_line("a\nb\nc\n", [&seen](std::string_view, size_t) { return ++seen < 2; });
  EXPECT_EQ(seen, 2u);
}

}  // namespace
}  // namespace zorv
