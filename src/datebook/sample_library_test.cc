// The sample library that `make run` shows: every record line written as
// the record writer writes it, each month file holding only its month, and
// something on every day of a leap year.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "datebook/reader.h"
#include "platform/dir_listing.h"

namespace zorv {
namespace {

TEST(SampleLibrary, EveryRecordLineIsWrittenAsTheWriterWritesIt) {
  int records = 0;
  // Month and day index this directly from 1, so row 0 and column 0 are not looked at below.
  bool covered[13][32] = {};
  for (const auto& file : std::filesystem::directory_iterator(ZORV_SAMPLE_LIBRARY)) {
    const std::string name = file.path().filename().string();
    int32_t file_month = 0;
    for (int32_t month = 1; month <= 12; ++month) {
      // The month comes from the end of the file's name. It stays 0 when none of the twelve
      // suffixes matches, and the name must then end in one of the two other suffixes.
      if (has_suffix(name.c_str(), month_suffix(month))) file_month = month;
    }
    ASSERT_TRUE(file_month != 0 || has_suffix(name.c_str(), own_suffix) ||
                has_suffix(name.c_str(), all_suffix))
        << name << " is never read";
    PieceVisitor visitor([&](const char* piece, size_t length, Place place) {
      RecordLine record;
      if (!read_record_line(piece, length, record)) return true;
      ++records;
      // The last line of a file may lack its line feed, so it is cut only when present; the
      // writer's text is compared without one.
      const std::string line(piece, length - (piece[length - 1] == '\n' ? 1 : 0));
      char written[record_line_max + 1];
      const size_t n = write_record_line(record, written, sizeof written);
      EXPECT_EQ(std::string(written, n), line) << name << ":" << place.line;
      EXPECT_NE(record.text[0], ' ') << name << ":" << place.line;
      // Files with the two other suffixes have no month of their own and may mix months.
      if (file_month != 0) {
        EXPECT_EQ(record.month, file_month) << name << ":" << place.line;
      }
      covered[record.month][record.day] = true;
      return true;
    });
    EXPECT_EQ(read_pieces(file.path().c_str(), visitor).status, ReadStatus::read) << name;
  }
  EXPECT_GT(records, 366);
  for (int32_t month = 1; month <= 12; ++month) {
    // 2024 is a leap year, so February is checked up to the 29th and the loops look up 366 days.
    for (int32_t day = 1; day <= month_length(2024, month); ++day) {
      EXPECT_TRUE(covered[month][day]) << "nothing on " << month << "-" << day;
    }
  }
}

}  // namespace
}  // namespace zorv
