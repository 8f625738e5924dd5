// The sample library that `make run` shows: every record line must be
// written in the datebook columns, or it would show a wrong year or text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "platform/dir_listing.h"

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

// Every day of a leap year has a birthday or an event, counting each month
// file only in its own month, as ZORV reads it; and a month file holds only
// its own month, since ZORV never shows the rest.
TEST(SampleLibrary, EveryDayOfALeapYearAndMonthFilesOfTheirMonth) {
  bool covered[13][32] = {};
  for (const auto& file : std::filesystem::directory_iterator(ZORV_SAMPLE_LIBRARY)) {
    const std::string name = file.path().filename().string();
    int file_month = 0;
    for (int32_t month = 1; month <= 12; ++month) {
      if (has_suffix(name.c_str(), month_suffix(month))) file_month = month;
    }
    const bool read = file_month != 0 || has_suffix(name.c_str(), own_suffix) ||
                      has_suffix(name.c_str(), all_suffix);
    ASSERT_TRUE(read) << name << " is never read";
    std::ifstream in(file.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      const LineKind kind = line.empty() ? LineKind::comment : line_kind(line[0]);
      if (kind != LineKind::birthday && kind != LineKind::event) continue;
      EXPECT_TRUE(line[0] == 'B' || line[0] == 'S')
          << "a lower-case kind letter: " << name << ": " << line;
      const Record record = read_record(line.data(), line.size());
      if (file_month != 0) {
        EXPECT_EQ(record.month, file_month) << name << ": " << line;
      }
      covered[record.month][record.day] = true;
    }
  }
  for (int32_t month = 1; month <= 12; ++month) {
    for (int32_t day = 1; day <= month_length(2024, month); ++day) {
      EXPECT_TRUE(covered[month][day]) << "nothing on " << month << "-" << day;
    }
  }
}

}  // namespace
}  // namespace zorv
