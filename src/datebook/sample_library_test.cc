// The sample library that `make run` shows: every record line must be
// written in the datebook columns, or it would show a wrong year or text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "date/gregorian.h"

namespace zorv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Columns 6 to 9: a number right-aligned in four columns, or four blanks.
bool is_year_field(const std::string& field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return true;
  if (field[i] == '-') ++i;
  if (i == field.size()) return false;
  for (; i < field.size(); ++i) {
    if (!is_digit(field[i])) return false;
  }
  return true;
}

TEST(SampleLibrary, RecordLinesUseTheColumns) {
  int records = 0;
  for (const auto& file : std::filesystem::directory_iterator(ZORV_SAMPLE_LIBRARY)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || std::string("BbSs").find(line[0]) == std::string::npos) continue;
      ++records;
      const std::string where = file.path().filename().string() + ": " + line;
      ASSERT_GE(line.size(), 11u) << where;
      ASSERT_TRUE(is_digit(line[1]) && is_digit(line[2]) && is_digit(line[3]) && is_digit(line[4]))
          << where;
      const int month = std::stoi(line.substr(1, 2));
      const int day = std::stoi(line.substr(3, 2));
      EXPECT_TRUE(is_valid_date(2024, month, day)) << where;
      EXPECT_TRUE(is_year_field(line.substr(5, 4))) << where;
      EXPECT_TRUE(line[9] == ' ' || line[9] == 'C') << where;
      EXPECT_NE(line[10], ' ') << where;
      EXPECT_LE(line.size() - 10 + 1, 82u) << "text too long to keep whole: " << where;
    }
  }
  EXPECT_GT(records, 366);
}

}  // namespace
}  // namespace zorv
