// A sync as a property: for generated files and inputs, what ZORV reads
// from the file afterwards is exactly the inputs' records, and every other
// piece of every line is kept, in order, byte for byte.
#include "writing/sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "book/record_lines.h"
#include "exchange/import.h"
#include "testing/sync_property.h"

namespace zorv {
namespace {

// Files of the lines that make sync's work hard: records alike in date or
// text, in either case of kind letter, with a hidden year or none; long
// lines with records after their 254th character; DOS and Unix line ends;
// carriage returns alone; a byte-order mark; no line end at the end.
class FileMaker {
 public:
  explicit FileMaker(uint32_t seed) : random_(seed) {}

  int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  std::string record_line() {
    if (number(5) == 0) {  // a reminder, or a line that only looks like one
      static const char* const rules[] = {"R05SUN+2  ", "R**01     ", "RE+49     ", "r**FRI-1  ",
                                          "R01062026W", "R05SUN+6  ", "Remember  "};
      return std::string(rules[number(7)]) + text();
    }
    static const char* const kinds[] = {"B", "S", "b", "s"};
    static const char* const years[] = {"    ", "1952", "  52", " -44", "2001"};
    static const char* const flags[] = {" ", "C", "c"};
    char date[24];
    snprintf(date, sizeof date, "%02d%02d", 1 + number(3), 1 + number(3));
    return std::string(kinds[number(4)]) + date + years[number(5)] + flags[number(3)] + text();
  }

  std::string text() {
    static const char* const texts[] = {"Alice", "Bob", "Carl", "Dora", "Alice Smith", ""};
    return texts[number(6)];
  }

  // Attribute lines, as sync writes them or as people do.
  std::string clause_line() {
    static const std::string lines[] = {
        "+ at 18:00", "+ until 2027-03-31", "+ weekend: before",        "+ except 2027-01-20",
        "+ AT 18:00", "+ nonsense",         "+" + std::string(260, 'x')};
    return lines[number(7)];
  }

  std::string file() {
    std::string bytes = number(10) == 0 ? "\xEF\xBB\xBF" : "";
    const std::string end = number(3) == 0 ? "\r\n" : "\n";
    if (number(5) != 0) bytes += sync_header({"contacts/"}) + end;
    const int lines = number(12);
    for (int i = 0; i < lines; ++i) {
      std::string line;
      switch (number(10)) {
        case 0: line = "# a note"; break;
        case 1: line = "!         a message"; break;
        case 2: line = ""; break;
        case 3: line = "Remember the milk"; break;
        case 4: line = "#" + std::string(252 + number(4), '-') + record_line(); break;
        case 5: line = record_line() + std::string(250 + number(10), 'x'); break;
        case 6: line = record_line() + "\r" + "tail"; break;
        case 7: line = clause_line(); break;  // below whatever came before
        default:
          line = record_line();
          for (int k = number(4) == 0 ? 1 + number(2) : 0; k > 0; --k) {
            line += end + clause_line();
          }
          break;
      }
      bytes += line;
      if (i + 1 < lines || number(4) != 0) bytes += number(8) == 0 ? "\r\n" : end;
    }
    return bytes;
  }

  std::vector<BookRecord> records() {
    std::vector<BookRecord> given;
    const int count = number(6);
    for (int i = 0; i < count; ++i) {
      RecordLine record;
      const std::string line = record_line();
      if (!read_record_line(line.data(), line.size(), record)) continue;
      if (line_of(record).empty()) continue;  // a date or text no line holds
      std::vector<std::string> clauses;
      for (int k = number(3) == 0 ? 1 + number(2) : 0; k > 0; --k) {
        static const char* const written[] = {"+ at 18:00", "+ until 2027-03-31",
                                              "+ weekend: before", "+ except 2027-01-20"};
        clauses.push_back(written[number(4)]);
      }
      given.push_back(BookRecord(record, clauses));
    }
    return sorted_unique(given);
  }

 private:
  std::mt19937 random_;
};

TEST(Sync, KeepsEveryOtherPieceAndHoldsExactlyTheRecordsGiven) {
  for (uint32_t seed = 1; seed <= 5000; ++seed) {
    FileMaker maker(seed);
    const std::string bytes = maker.file();
    const std::vector<BookRecord> records = maker.records();
    const SyncPlan plan = plan_sync(file_pieces(bytes), records);
    if (!plan.has_header && plan.file_records > 0) continue;  // refused: not sync's file
    const std::string problem = sync_property(bytes, records);
    ASSERT_EQ(problem, "") << "seed " << seed << ":\n" << bytes;
  }
}

// The cases the property must hold in, written out: a record hidden after
// a long comment is taken away by its letter; a changed record keeps its
// place and its line end; a kept one is not touched.
TEST(Sync, PlansOfTheHardCases) {
  const std::string header = sync_header({"contacts/"});
  const std::string comment = "#" + std::string(253, '-');
  const std::string bytes = header + "\r\n" + comment + "B10261952 Hidden\r\nB04151980 Alice\r\n" +
                            "b0101     Bob\r\nS0202     Gone\n# note";
  const std::vector<BookRecord> records = {new_record(EntryKind::birthday, 1, 1, 0, "Robert"),
                                           new_record(EntryKind::birthday, 4, 15, 1980, "Alice"),
                                           new_record(EntryKind::event, 3, 3, 0, "New")};
  const std::vector<FilePiece> pieces = file_pieces(bytes);
  const SyncPlan plan = plan_sync(pieces, sorted_unique(records));
  SyncReport report;
  EXPECT_EQ(carry_out(bytes, pieces, plan, sorted_unique(records), header, report),
            header + "\r\n" + comment + "#10261952 Hidden\r\nB04151980 Alice\r\n" +
                "B0101     Robert\r\n# note\r\nS0303     New\r\n");
  EXPECT_EQ(report.removed, (std::vector<std::string>{"B10261952 Hidden", "S0202     Gone"}));
  ASSERT_EQ(report.changed.size(), 1u);
  EXPECT_EQ(report.changed[0].first, "b0101     Bob");
  EXPECT_EQ(report.added, std::vector<std::string>{"S0303     New"});
  EXPECT_EQ(report.kept, 1u);
  EXPECT_EQ(sync_property(bytes, sorted_unique(records)), "");
}

// A record and its attribute lines are one: kept together, changed
// together where they stand, removed together; and a '+' line below
// nothing stays as it was.
TEST(Sync, ARecordAndItsAttributeLinesAreOne) {
  const std::string header = sync_header({"calendar.ics"});
  const std::string bytes = header + "\nR**MON    Yoga\n+ at 18:00\n+ except 2027-01-18\n" +
                            "R**TUE    Choir\n+ at 19:00\n# a note\n+ left alone\n" +
                            "R**WED    Gone\n+ until 2027-06-30\nR**THU    Kept\n+ at 08:00\n";
  const auto reminder = [](const char* columns_and_text) {
    RecordLine record;
    EXPECT_TRUE(read_record_line(columns_and_text, strlen(columns_and_text), record));
    return record;
  };
  const std::vector<BookRecord> records =
      sorted_unique({BookRecord(reminder("R**MON    Yoga"), {"+ at 18:30"}),
                     BookRecord(reminder("R**TUE    Choir"), {}),
                     BookRecord(reminder("R**THU    Kept"), {"+ at 08:00"}),
                     BookRecord(reminder("R**FRI    New"), {"+ at 07:00", "+ except 2027-01-22"})});
  const std::vector<FilePiece> pieces = file_pieces(bytes);
  const SyncPlan plan = plan_sync(pieces, records);
  SyncReport report;
  EXPECT_EQ(carry_out(bytes, pieces, plan, records, header, report),
            header + "\nR**MON    Yoga\n+ at 18:30\nR**TUE    Choir\n# a note\n+ left alone\n" +
                "R**THU    Kept\n+ at 08:00\nR**FRI    New\n+ at 07:00\n+ except 2027-01-22\n");
  EXPECT_EQ(report.kept, 1u);
  EXPECT_EQ(report.removed, std::vector<std::string>{"R**WED    Gone\n+ until 2027-06-30"});
  EXPECT_EQ(report.added,
            std::vector<std::string>{"R**FRI    New\n+ at 07:00\n+ except 2027-01-22"});
  ASSERT_EQ(report.changed.size(), 2u);
  EXPECT_EQ(report.changed[0].first, "R**MON    Yoga\n+ at 18:00\n+ except 2027-01-18");
  EXPECT_EQ(sync_property(bytes, records), "");
}

// import --sync --warn N: the directive right below the header, in place
// of a warning directive there, in the header's line ends; every other
// line as it was, and a later sync keeps it where it is.
TEST(Sync, AWarningDirectiveBelowTheHeader) {
  const std::string header = sync_header({"calendar.ics"});
  struct Case {
    std::string bytes;
    int32_t days;
    std::string after;
  };
  const Case cases[] = {
      {header + "\nB03141952 Jane\n", 7, header + "\n% warn 7 days\nB03141952 Jane\n"},
      {header + "\n% warn 7 days\nB03141952 Jane\n", 3,
       header + "\n% warn 3 days\nB03141952 Jane\n"},
      {header + "\r\n% warn 400 days\r\nB03141952 Jane\r\n", 1,
       header + "\r\n% warn 1 day\r\nB03141952 Jane\r\n"},
      {header + "\n% a comment\n", 0, header + "\n% warn 0 days\n% a comment\n"},
      {header, 7, header + "\n% warn 7 days\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_warn_directive(c.bytes, c.days), c.after) << c.bytes;
  // A sync without --warn keeps it.
  const std::string bytes = header + "\n% warn 7 days\nB03141952 Jane\n";
  RecordLine jane;
  ASSERT_TRUE(read_record_line("B03141952 Jane", 14, jane));
  const std::vector<BookRecord> records = sorted_unique({BookRecord(jane)});
  const std::vector<FilePiece> pieces = file_pieces(bytes);
  SyncReport report;
  EXPECT_EQ(carry_out(bytes, pieces, plan_sync(pieces, records), records, header, report), bytes);
}

}  // namespace
}  // namespace zorv
