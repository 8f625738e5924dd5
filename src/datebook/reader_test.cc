#include "datebook/reader.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datebook/day_pieces.h"
#include "datebook/lists.h"
#include "platform/sanitizers.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// A run on a shown date with its output captured.
class DatebookTest : public testing::Test {
 protected:
  DatebookTest() { date_.month = 10, date_.day = 26, date_.year = 1997; }

  std::string output() { return out_.text(); }

  // Reads a datebook file holding bytes.
  void read(const std::string& bytes, const std::string& name = "f.own") {
    const std::string path = dir_.write(name, bytes);
    read_datebook_file(reading_, path.c_str(), path.c_str());
  }

  // Entry i's text as ZORV prints it, with the line feed after it.
  std::string kept(size_t i) const {
    const DatebookEntry& entry = table_->entries[i];
    return std::string(entry.text, entry.text_length) + (entry.feed_after_text ? "\n" : "");
  }

  CapturedOutput out_;
  Settings settings_;
  ShownDate date_;
  std::unique_ptr<EntryTable> table_ = std::make_unique<EntryTable>();
  DayReading reading_{out_.file(), settings_, date_, *table_};
  TempDir dir_;
};

TEST_F(DatebookTest, RecordLines) {
  struct Case {
    const char* line;
    bool kept;
    int32_t year;
    bool hide_year;
    EntryKind kind;
    const char* text;
  };
  const Case cases[] = {
      {"B10261952 Jane Doe\n", true, 1952, 0, EntryKind::birthday, "Jane Doe\n"},
      {"b10261952CJane Doe\n", true, 1952, 1, EntryKind::birthday, "Jane Doe\n"},
      {"B10261952cJane Doe\n", true, 1952, 0, EntryKind::birthday, "Jane Doe\n"},
      {"B10271952 Jane Doe\n", false, 0, 0, EntryKind::birthday, ""},
      {"B11261952 Jane Doe\n", false, 0, 0, EntryKind::birthday, ""},
      {"S1026\n", true, 0, 0, EntryKind::event, ""},
      {"s1026  52 Short year\n", true, 52, 0, EntryKind::event, "Short year\n"},
      {"S1026-500 Long ago\n", true, -500, 0, EntryKind::event, "Long ago\n"},
      {"S10260000 Zero year\n", true, 0, 0, EntryKind::event, "Zero year\n"},
      {"S1026    CBlank year\n", true, 0, 1, EntryKind::event, "Blank year\n"},
      {"S 926     Mill fire\n", false, 0, 0, EntryKind::event, ""},
      {"#B10261952 x\n", false, 0, 0, EntryKind::event, ""},
      {"\n", false, 0, 0, EntryKind::event, ""},
      {"B1026", true, 0, 0, EntryKind::birthday, ""},
      {"B10261952 No final line feed", true, 1952, 0, EntryKind::birthday, "No final line feed"},
      {"Bxx261952 Not a month\n", false, 0, 0, EntryKind::birthday, ""},
      {"B\xff\xfe\x80\x81"
       "1952 High bytes\n",
       false, 0, 0, EntryKind::birthday, ""},
  };
  for (const Case& c : cases) {
    table_->count = 0;
    read(c.line);
    ASSERT_EQ(table_->count, c.kept ? 1u : 0u) << c.line;
    if (!c.kept) continue;
    const DatebookEntry& entry = table_->entries[0];
    EXPECT_EQ(entry.year, c.year) << c.line;
    EXPECT_EQ(entry.hide_year, c.hide_year) << c.line;
    EXPECT_EQ(entry.kind, c.kind) << c.line;
    EXPECT_EQ(kept(0), c.text) << c.line;
  }
  EXPECT_EQ(output(), "");
}

TEST_F(DatebookTest, MillFireMatchesInSeptember) {
  date_.month = 9;
  read("S 926     Mill fire\n");
  ASSERT_EQ(table_->count, 1u);
  EXPECT_EQ(kept(0), "Mill fire\n");
}

TEST_F(DatebookTest, MessagesPrintAtOnceOnAnyDate) {
  read("!         Back up the disk\n!\n!short\n!234567890\n!2345678901x\n! no feed at the end");
  EXPECT_EQ(output(),
            "Back up the disk\n\n"
            "\n"
            "\n"
            "\n\n"
            "1x\n\n"
            "at the end\n");
}

TEST_F(DatebookTest, FeaturesSwitchRecordsButNotMessages) {
  settings_.extra_flags &= static_cast<uint8_t>(~extra_birthdays);
  read("B10261952 Jane Doe\nS10261929 Crash\n!         Note\n");
  ASSERT_EQ(table_->count, 1u);
  EXPECT_EQ(table_->entries[0].kind, EntryKind::event);
  EXPECT_EQ(output(), "Note\n\n");

  table_->count = 0;
  settings_.extra_flags = extra_birthdays;
  read("B10261952 Jane Doe\nS10261929 Crash\n");
  ASSERT_EQ(table_->count, 1u);
  EXPECT_EQ(table_->entries[0].kind, EntryKind::birthday);
}

TEST_F(DatebookTest, CarriageReturnLineEnds) {
  read(
      "\xEF\xBB\xBF"
      "B10261952 Jane Doe\r\n!         Note\r\nS10261929 Crash\r\n");
  ASSERT_EQ(table_->count, 2u);
  EXPECT_EQ(kept(0), "Jane Doe\n");
  EXPECT_EQ(kept(1), "Crash\n");
  EXPECT_EQ(output(), "Note\n\n");
}

TEST_F(DatebookTest, LongTextsAreCutAndKeepTheirLineFeed) {
  const std::string exact(82 - 1, 'e');  // with its line feed exactly 82
  const std::string longer(100, 'l');
  read("B10261952 " + exact + "\nB10261952 " + longer + "\nB10261952 " + longer);
  ASSERT_EQ(table_->count, 3u);
  EXPECT_EQ(kept(0), exact + "\n");
  EXPECT_EQ(kept(1), std::string(81, 'l') + "\n");
  EXPECT_EQ(kept(2), std::string(82, 'l'));  // it had no line feed
}

TEST_F(DatebookTest, NulEndsTheTextButNotTheLine) {
  read(
      "B10261952 Jane\0Doe\nS1026\0"
      "1929 Hidden\n"s);
  ASSERT_EQ(table_->count, 2u);
  EXPECT_EQ(kept(0), "Jane\n");
  EXPECT_EQ(table_->entries[1].year, 0);
  EXPECT_EQ(kept(1), "\n");
}

TEST_F(DatebookTest, LongLinesArriveInPieces) {
  // The second piece of a 300-character line starts with 'S' and is read as
  // a record line of its own.
  const std::string first = "!" + std::string(253, 'x');
  read(first + "S10261929 From the second piece\n");
  ASSERT_EQ(table_->count, 1u);
  EXPECT_EQ(kept(0), "From the second piece\n");
  EXPECT_EQ(output(), std::string(244, 'x') + "\n");
}

TEST_F(DatebookTest, FullTableStopsReading) {
  std::string many;
  for (int i = 0; i < 205; ++i) many += "S10261929 Event " + std::to_string(i) + "\n";
  read(many + "!         Too late\n", "a.own");
  ASSERT_EQ(table_->count, entry_table_max);
  EXPECT_EQ(kept(199), "Event 199\n");
  // Later files are opened and end at once: no message, no record, but a
  // file that cannot be opened is still reported.
  read("!         Also too late\nB10261952 Jane Doe\n", "b.own");
  read_datebook_file(reading_, dir_.at("missing.own").c_str(), "shown/missing.own");
  EXPECT_EQ(table_->count, entry_table_max);
  EXPECT_EQ(output(), "cannot open 'shown/missing.own'\n");
}

TEST_F(DatebookTest, TableFillsAcrossFiles) {
  std::string many;
  for (int i = 0; i < 199; ++i) many += "B10261952 Someone\n";
  read(many, "a.own");
  read("!         Still read\nS10261929 The 200th\nS10261929 The 201st\n!         Not read\n",
       "b.all");
  ASSERT_EQ(table_->count, entry_table_max);
  EXPECT_EQ(kept(199), "The 200th\n");
  EXPECT_EQ(output(), "Still read\n\n");
}

TEST_F(DatebookTest, CannotOpenIsReported) {
  read_datebook_file(reading_, dir_.at("nothing").c_str(), "C:\\Cal\\Nothing.own");
  EXPECT_EQ(output(), "cannot open 'C:\\Cal\\Nothing.own'\n");
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// Bytes handed to a reader in reads of at most `chunk` bytes.
struct ChunkedBytes {
  const std::string* bytes;
  size_t chunk;
  size_t at = 0;

  static ssize_t read(void* context, char* buffer, size_t size) {
    ChunkedBytes& self = *static_cast<ChunkedBytes*>(context);
    size_t n = std::min({size, self.chunk, self.bytes->size() - self.at});
    memcpy(buffer, self.bytes->data() + self.at, n);
    self.at += n;
    return static_cast<ssize_t>(n);
  }
};

using PieceReader = bool (*)(TextStream&, const DayDigits&, DayGroup&, const char*&, size_t&);

std::vector<std::string> pieces_for_day(const std::string& bytes, size_t chunk, PieceReader next,
                                        LineByteScan scan = best_line_byte_scan()) {
  auto reader = std::make_unique<TextReader>();
  reader->use_scan(scan);
  ChunkedBytes source{&bytes, chunk};
  reader->open(ChunkedBytes::read, &source);
  // 26 October 1997, a Sunday, its reminders judged too.
  static const ReminderDay reminders = reminder_day(shown_date(1997, 10, 26), true);
  DayDigits day = day_digits(shown_date(1997, 10, 26));
  day.reminders = &reminders;
  std::vector<std::string> pieces;
  const char* piece;
  size_t length;
  auto group = std::make_unique<DayGroup>();
  while (next(*reader, day, *group, piece, length)) pieces.emplace_back(piece, length);
  return pieces;
}

// Lines that text-mode reading treats specially, among lines for other days.
std::string edge_cases() {
  return "S01011900 another day\n"
         "S10261952 today\n"
         "R**SUN    a reminder of today (a Sunday)\n"
         "R**MON    a reminder of another day\n"
         "R10SUN-1  today, the last Sunday of October\n"
         "RE+49     Pentecost, another day\n"
         "Remember the milk: a comment\n"
         "R**26\n"
         "R10261997 once, today, in DOS line ends\r\n"
         "B0101    CRLF, another day\r\n"
         "S1026    CRLF, today\r\n"
         "S0101 a lone\rcarriage return\n"
         "S0101 NUL\0 inside\n"s
         "S01\0"
         "1 NUL in the date\n"s
         "S0101" +
         std::string(248, 'x') + "\n" +            // 254 with its line feed: one piece
         "S0101" + std::string(249, 'y') + "\n" +  // 255: two pieces
         "S0101" + std::string(249, 'z') + "B10261952 from the second piece\n" + "S0101" +
         std::string(248, 'w') + "\r\n" +  // 254 once the pair is one line feed
         "!         a message\n"
         "R**25     the 25th, for two days\n"
         "+ for 2 days\n"
         "R**MON    another day's reminder, its clauses below\n"
         "+ weekend: after\n"
         "+ at 10:00\n"
         "R10201997W weekly from a Monday, a line to pass over, then one to judge\n"
         "+ at 10:00\n"
         "+ on Mon, Sun\n"
         "R**MON    another day's, an attribute line in DOS line ends\r\n"
         "+ for 7 days\r\n"
         "R**MON    another day's, an attribute line too short to pass over\n"
         "+\n"
         "S0101     another day's event, an attribute line below\n"
         "+ at 10:00\n"
         "+1026 an attribute line of four digits\n"
         "%0101 a comment of four digits after a percent sign\n"
         "% warn 0 days\n"
         "# a comment, and an attribute line of nothing below\n"
         "+ at 11:00\n"
         "\n"
         "# a comment\n"
         "B1026\n"
         "B0101\n"
         "S12\n"
         "\xEF\xBB\xBF"
         "S0101 a byte-order mark, not at the start\n"
         "S0101 the last line, without a line feed";
}

// The edge cases' pieces for the day: a line for another day is handed on
// with its attribute lines only when they bring it to the day (the 25th for
// two days does, a Monday moved off weekends does not; an event's lines
// never do), however the lines are written and wherever the one that
// brings it is among them; a comment is handed on, and the '+' line below
// it.
void expect_groups_judged(const std::vector<std::string>& pieces) {
  const auto handed = [&pieces](const std::string& piece) {
    return std::find(pieces.begin(), pieces.end(), piece) != pieces.end();
  };
  EXPECT_TRUE(handed("R**25     the 25th, for two days\n"));
  EXPECT_TRUE(handed("+ for 2 days\n"));
  EXPECT_FALSE(handed("R**MON    another day's reminder, its clauses below\n"));
  EXPECT_FALSE(handed("+ weekend: after\n"));
  EXPECT_FALSE(handed("S0101     another day's event, an attribute line below\n"));
  EXPECT_FALSE(handed("+1026 an attribute line of four digits\n"));
  EXPECT_FALSE(handed("R**MON    a reminder of another day\n"));
  EXPECT_TRUE(handed("R10201997W weekly from a Monday, a line to pass over, then one to judge\n"));
  EXPECT_TRUE(handed("+ at 10:00\n"));
  EXPECT_TRUE(handed("+ on Mon, Sun\n"));
  EXPECT_TRUE(handed("R**MON    another day's, an attribute line in DOS line ends\n"));
  EXPECT_FALSE(handed("R**MON    another day's, an attribute line too short to pass over\n"));
  EXPECT_TRUE(handed("# a comment, and an attribute line of nothing below\n"));
}

// The fast reading hands on exactly the pieces the piece-by-piece reading
// does, wherever the reads end and wherever the block ends.
// Each scan a test of its own: one the processor lacks is a skipped test,
// not a pass.
class FastReadingWithEveryScan : public testing::TestWithParam<LineByteScan> {
 protected:
  void SetUp() override {
    if (!line_byte_scan_available(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << scan_name(GetParam())
                   << " scan: it is not tested here";
    }
  }
};

TEST_P(FastReadingWithEveryScan, AgreesWithPieceByPiece) {
  const std::string edges = "\xEF\xBB\xBF" + edge_cases();
  const std::vector<std::string> expected =
      pieces_for_day(edges, edges.size(), next_piece_for_day_by_pieces);
  ASSERT_GE(expected.size(), 10u);
  expect_groups_judged(expected);
  for (size_t chunk = 1; chunk <= 300; ++chunk) {
    ASSERT_EQ(pieces_for_day(edges, chunk, next_piece_for_day, GetParam()), expected)
        << "reads of " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(DayPieces, FastReadingWithEveryScan,
                         testing::Values(LineByteScan::portable, LineByteScan::sse2,
                                         LineByteScan::avx2, LineByteScan::avx512),
                         [](const testing::TestParamInfo<LineByteScan>& scan_info) {
                           return std::string(scan_name(scan_info.param));
                         });

TEST(DayPieces, FastReadingAgreesWithPieceByPiece) {
  const std::string edges = "\xEF\xBB\xBF" + edge_cases();
  const std::vector<std::string> expected =
      pieces_for_day(edges, edges.size(), next_piece_for_day_by_pieces);
  ASSERT_GE(expected.size(), 10u);
  expect_groups_judged(expected);
  for (size_t chunk = 1; chunk <= 300; ++chunk) {
    ASSERT_EQ(pieces_for_day(edges, chunk, next_piece_for_day_by_pieces), expected) << chunk;
  }
  // The edge cases at every offset across the end of the first block.
  const std::string cases = edge_cases();
  std::string filler;
  while (filler.size() + cases.size() + 100 < TextReader::read_size) {
    filler += "S01021900 filler for another day\n";
  }
  for (size_t pad = 0; pad < cases.size() + 100; ++pad) {
    const std::string bytes = filler + std::string(pad, '\n') + cases + "\n" + filler;
    ASSERT_EQ(pieces_for_day(bytes, bytes.size(), next_piece_for_day),
              pieces_for_day(bytes, bytes.size(), next_piece_for_day_by_pieces))
        << pad;
  }
}

// A big file is read for a day in parts at once, cut at the first line
// start after its middle (or each quarter, or third). What the sink is
// handed must be what a reading of the whole file piece by piece hands it,
// wherever the cuts fall and whenever the sink fills.

// Every call a reading makes, to a sink that is full after `capacity`
// records.
class RecordingSink final : public DatebookSink {
 public:
  explicit RecordingSink(size_t capacity) : capacity_(capacity) {}
  void message(const char* text, size_t length) override {
    calls.push_back("message " + std::string(text, length));
  }
  void record(const RecordLine& record, Place) override {
    char line[512];
    calls.push_back("record " + std::string(line, write_record_line(record, line, sizeof line)));
    ++records_;
  }
  void clause_line(const char* line, size_t length, Place) override {
    calls.push_back("clauses " + std::string(line, length));
  }
  // A run of plain lines is one call: the reading in parts keeps one.
  void plain_line() override {
    if (calls.empty() || calls.back() != "plain") calls.push_back("plain");
  }
  void warn_directive(int32_t days) override { calls.push_back("warn " + std::to_string(days)); }
  bool full() const override { return records_ >= capacity_; }
  bool wants_clause_lines() const override {
    return !calls.empty() &&
           (calls.back().starts_with("record ") || calls.back().starts_with("clauses "));
  }

  std::vector<std::string> calls;

 private:
  size_t capacity_;
  size_t records_ = 0;
};

const ShownDate day_in_parts = shown_date(1997, 10, 26);

// The reference: every piece of the file, one at a time, those for another
// day passed over, the file ending at the first piece read once the sink is
// full.
std::vector<std::string> read_by_pieces(const std::string& bytes, size_t capacity) {
  const ReminderDay reminders = reminder_day(day_in_parts, true);
  DayDigits day = day_digits(day_in_parts);
  day.reminders = &reminders;
  RecordingSink sink(capacity);
  std::vector<std::string> pieces;
  PieceVisitor visit([&](const char* piece, size_t length, Place) {
    pieces.emplace_back(piece, length);
    return true;
  });
  read_pieces(bytes.data(), bytes.size(), visit);
  sink.plain_line();
  auto group = std::make_unique<DayGroup>();
  int32_t warn = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Under a directive's warning every piece is handed on; else a line for
    // another day is passed over with the attribute lines below it unless
    // they bring it to the day.
    if (pieces[i][0] == '%') {
      const Directive directive = read_directive(pieces[i].data(), pieces[i].size());
      if (directive.kind == DirectiveKind::warn) warn = directive.warn;
    }
    if (warn == 0 && is_for_another_day(pieces[i].data(), pieces[i].size(), day)) {
      size_t end = i + 1;
      while (end < pieces.size() && pieces[end][0] == '+') ++end;
      group->used = group->at = 0;
      for (size_t k = i; k < end; ++k) {
        group->bytes[group->used++] = static_cast<unsigned char>(pieces[k].size());
        memcpy(group->bytes + group->used, pieces[k].data(), pieces[k].size());
        group->used += pieces[k].size();
      }
      if (end == i + 1 || !group_can_show(*group, day)) {
        i = end - 1;
        continue;
      }
    }
    const std::string& piece = pieces[i];
    if (sink.full() && !(piece[0] == '+' && sink.wants_clause_lines())) break;
    hand_on_piece(piece.data(), piece.size(), Place{0, 0, 0}, sink);
  }
  return sink.calls;
}

struct Reading {
  std::vector<std::string> calls;
  ReadOutcome outcome;
};

// The reading of the file for the day, cut by rule (in two parts unless
// told).
Reading read_for_day(const std::string& bytes, size_t capacity, PartRule rule = PartRule{0, 1, 2}) {
  TempDir dir;
  const std::string path = dir.write("big.own", bytes);
  const PartRule was = read_in_parts(rule);
  RecordingSink sink(capacity);
  const ReadOutcome outcome = read_datebook(path.c_str(), sink, &day_in_parts);
  read_in_parts(was);
  return Reading{sink.calls, outcome};
}

// Comment lines of exactly `length` bytes (0, or at least 2).
std::string comment_lines(size_t length) {
  std::string lines;
  while (length - lines.size() > 101) lines += "#" + std::string(98, '-') + "\n";
  if (length > lines.size()) lines += "#" + std::string(length - lines.size() - 2, '-') + "\n";
  return lines;
}

// head, middle and tail, with comment lines before and after them so that
// the file's middle byte (its size / 2) is byte `at` of middle.
std::string with_middle_at(const std::string& head, const std::string& middle, size_t at,
                           const std::string& tail) {
  std::string front = head;
  for (;;) {
    const size_t middle_offset = front.size() + at;
    const size_t used = front.size() + middle.size() + tail.size();
    if (2 * middle_offset >= used + 2) {
      const std::string bytes = front + middle + tail + comment_lines(2 * middle_offset - used);
      EXPECT_EQ(bytes.size() / 2, front.size() + at);
      return bytes;
    }
    front = comment_lines(300) + front;
  }
}

// The first line feed from `from` on that no attribute line follows: a
// record and its attribute lines are never cut apart.
size_t feed_to_cut_at(const std::string& bytes, size_t from) {
  size_t feed = bytes.find('\n', from);
  while (feed != std::string::npos && feed + 1 < bytes.size() && bytes[feed + 1] == '+') {
    feed = bytes.find('\n', feed + 1);
  }
  return feed;
}

// Where the second part starts: after that line feed from the middle on; 0
// for one part.
size_t cut_of(const std::string& bytes) {
  const size_t feed = feed_to_cut_at(bytes, bytes.size() / 2);
  return feed == std::string::npos || feed + 1 == bytes.size() ? 0 : feed + 1;
}

// The processors this process may run on.
size_t processors() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

// How many parts a file is cut into when `wanted` are asked for (no more
// than there are processors): each cut after the first line feed from its
// share of the size on, those that fall where another did left out.
size_t parts_of(const std::string& bytes, size_t wanted) {
  wanted = std::min(wanted, processors());
  size_t parts = 1, last = 0;
  for (size_t i = 1; i < wanted; ++i) {
    const size_t feed = feed_to_cut_at(bytes, bytes.size() / wanted * i);
    if (feed == std::string::npos || feed + 1 == bytes.size()) continue;
    if (feed + 1 > last) {
      last = feed + 1;
      ++parts;
    }
  }
  return parts;
}

TEST(TwoParts, WhereverTheMiddleFalls) {
  const std::string today =
      "B10261952 a birthday today\n"
      "!         a message\n"
      "R**SUN    a Sunday's reminder\n";
  const std::string long_line =
      "S0101" + std::string(249, 'y') + "B10261952 from the line's second piece\n";
  const std::string crlf = "S1026    today, in DOS line ends\r\n";
  const std::string split_crlf = "S1026" + std::string(249, 'x') + "\r\n";  // 254 + a lone feed
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"inside a long line's first piece", with_middle_at(today, long_line, 100, today)},
      {"inside a long line's second piece", with_middle_at(today, long_line, 270, today)},
      {"at a carriage return before its line feed",
       with_middle_at(today, crlf, crlf.size() - 2, crlf + today)},
      {"at the line feed of a CR LF", with_middle_at(today, crlf, crlf.size() - 1, crlf + today)},
      {"at the CR LF after 254 characters",
       with_middle_at(today, split_crlf, split_crlf.size() - 2, split_crlf + today)},
      {"exactly at a line start", with_middle_at(today, "B10261952 the middle\n", 0, today)},
      {"at a line feed", with_middle_at(today, "B10261952 the middle\n", 20, today)},
      {"in the edge cases", with_middle_at(edge_cases() + "\n", today, 10, edge_cases())},
      {"just after a byte-order mark", mark + "!         a\n!         b\n"},
      {"inside a byte-order mark's line", mark + "\n!b\n"},
      {"before a byte-order mark that is not at the start",
       with_middle_at(today, "!         just before the cut\n", 3,
                      mark + "!         not a message\n" + today)},
      {"with no line feed at all", "B10261952 " + std::string(1000, 'x')},
      {"with one line feed, at the end", "B10261952 " + std::string(1000, 'x') + "\n"},
      {"with the last line unended", with_middle_at(today, today, 5, "B10261952 the last")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = read_for_day(c.bytes, 1000);
    EXPECT_EQ(reading.outcome.status, ReadStatus::read);
    EXPECT_EQ(reading.outcome.parts, cut_of(c.bytes) != 0 ? 2 : 1);
    EXPECT_EQ(reading.calls, read_by_pieces(c.bytes, 1000));
    EXPECT_FALSE(reading.calls.empty());
    // In three and four parts, one of their cuts near the middle too.
    for (const unsigned parts : {3u, 4u}) {
      const Reading in_parts = read_for_day(c.bytes, 1000, PartRule{0, 1, parts});
      EXPECT_EQ(in_parts.outcome.parts, parts_of(c.bytes, parts)) << parts;
      EXPECT_EQ(in_parts.calls, reading.calls) << parts;
    }
  }
  // The mark that starts the second part is no mark: its line is a comment.
  const std::string inside =
      with_middle_at("", "!         just before the cut\n", 3, mark + "!         no\n");
  EXPECT_EQ(inside.substr(cut_of(inside), 3), mark);
  EXPECT_EQ(read_for_day(inside, 1000).calls,
            (std::vector<std::string>{"plain", "message just before the cut\n", "plain"}));
}

// The file ends once the sink is full, the piece just read discarded: in the
// first part, exactly at the cut, in the second, or never.
TEST(TwoParts, SinkThatFills) {
  const std::string head = "B10261952 first\n!         one\nS1026     second\n!         two\n";
  const std::string middle = "B10261952 third, the last line before the cut\n";
  const std::string tail =
      "!         after the cut\nB10261952 fourth\n!         three\n"
      "S10261997 fifth\nR**SUN    sixth\n!         four\n";
  const std::string bytes = with_middle_at(head, middle, 10, tail);
  ASSERT_EQ(bytes.find(tail), cut_of(bytes));  // three records before the cut
  for (size_t capacity = 0; capacity <= 7; ++capacity) {
    SCOPED_TRACE(capacity);
    const Reading reading = read_for_day(bytes, capacity);
    EXPECT_EQ(reading.outcome.parts, 2);
    EXPECT_EQ(reading.calls, read_by_pieces(bytes, capacity));
  }
  EXPECT_EQ(read_by_pieces(bytes, 3).back(),
            "record B10261952 third, the last line before the cut");
}

// The same in three and four parts: the table fills in each of them, and
// in none.
TEST(TwoParts, SinkThatFillsInMoreParts) {
  std::string bytes;
  for (int i = 0; i < 12; ++i) {
    bytes += "B10261952 record " + std::to_string(i) + "\n!         message " + std::to_string(i) +
             "\n" + comment_lines(40 + 13 * i) + "S10251997 another day\n";
  }
  for (const unsigned parts : {3u, 4u}) {
    for (size_t capacity = 0; capacity <= 13; ++capacity) {
      SCOPED_TRACE(std::to_string(parts) + " parts, " + std::to_string(capacity) + " records");
      const Reading reading = read_for_day(bytes, capacity, PartRule{0, 1, parts});
      EXPECT_EQ(reading.outcome.parts, parts_of(bytes, parts));
      EXPECT_EQ(reading.calls, read_by_pieces(bytes, capacity));
    }
  }
}

// What ZORV shows of a datebook on day_in_parts (the day's lists and what
// is coming up): read for the day, cut by rule; or, as the reference,
// every piece of it handed to the day's reading, none passed over.
std::string shown_in_parts(const std::string& bytes, PartRule rule) {
  TempDir dir;
  const std::string path = dir.write("big.own", bytes);
  CapturedOutput out;
  Settings settings;
  auto table = std::make_unique<EntryTable>();
  DayReading reading(out.file(), settings, day_in_parts, *table);
  const PartRule was = read_in_parts(rule);
  read_datebook_file(reading, path.c_str(), path.c_str());
  read_in_parts(was);
  for (const EntryKind kind : {EntryKind::birthday, EntryKind::event, EntryKind::reminder}) {
    print_entries(out.file(), *table, kind);
  }
  print_coming(out.file(), table->coming);
  return out.text();
}

std::string shown_from_every_piece(const std::string& bytes) {
  CapturedOutput out;
  Settings settings;
  auto table = std::make_unique<EntryTable>();
  DayReading reading(out.file(), settings, day_in_parts, *table);
  reading.file_start();
  reading.plain_line();
  PieceVisitor visit([&](const char* piece, size_t length, Place place) {
    if (reading.full() && !(is_clause_line(piece, length) && reading.wants_clause_lines())) {
      return false;
    }
    hand_on_piece(piece, length, place, reading);
    return true;
  });
  read_pieces(bytes.data(), bytes.size(), visit);
  for (const EntryKind kind : {EntryKind::birthday, EntryKind::event, EntryKind::reminder}) {
    print_entries(out.file(), *table, kind);
  }
  print_coming(out.file(), table->coming);
  return out.text();
}

// A warning directive holds from its line to the next, across the cuts: a
// later part read as if another held at its start is read again, and one
// that ends or starts one in a part holds from there. Within a warning,
// the first records a run keeps are announced and no more: the rest of a
// part is passed over once it has as many.
TEST(TwoParts, WarningsHoldAcrossTheCuts) {
  std::string others;  // 26 October 1997: within 30 days, or beyond them
  for (int i = 0; i < 60; ++i) {
    others += "B" +
              std::string(i % 3 == 0   ? "1101"
                          : i % 3 == 1 ? "0101"
                                       : "1027") +
              "1950 day " + std::to_string(i) + "\n";
  }
  std::string many;  // more within the warning than a run keeps
  for (size_t i = 0; i < entry_table_max + 50; ++i) many += "S1105     many\n";
  const std::string warned = "% warn 30 days\n";
  const std::string ended = "% warn 0 days\n";
  const std::string today = "B10261952 today\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"at the top", warned + others + today + others + others + others},
      {"ended in the middle", warned + others + today + ended + others + others + others},
      {"given in the middle", others + others + warned + others + today + others},
      {"given and ended in every part",
       warned + others + ended + others + warned + others + ended + others + warned + others},
      {"one that does not read", "% warn 400 days\n" + others + today + others + others},
      {"another at the top of a later part",
       warned + others + others + "% warn 3 days\n" + others + others},
      {"more than a run keeps", warned + many + others + many + today + others},
      {"own warnings", others + "B11201950 own\n+ warn 30 days\n" + others +
                           "S11201950 short\n+ warn 3 days\n" + warned + others +
                           "S11021950 shorter\n+ warn 2 days\n" + others},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = shown_from_every_piece(c.bytes);
    EXPECT_EQ(expected.find("Coming up") != std::string::npos,
              c.bytes.find("% warn 400") == std::string::npos);
    for (const unsigned parts : {1u, 2u, 3u, 4u}) {
      EXPECT_EQ(shown_in_parts(c.bytes, PartRule{0, 1, parts}), expected) << parts;
    }
  }
}

// More of a later part for the day than its thread keeps for it: the rest
// is read after what it kept, and the parts after it follow.
TEST(TwoParts, SecondPartOfManyLinesForTheDay) {
  std::string many;
  for (int i = 0; i < 3000; ++i) {
    many += "!         message " + std::to_string(i) + " of the second part\n";
    if (i % 7 == 0) many += "B10261952 birthday " + std::to_string(i) + "\n";
  }
  const std::string bytes = with_middle_at(many, "!the middle\n", 0, many);
  for (const unsigned parts : {2u, 4u}) {
    for (const size_t capacity : {100, 430, 1000}) {
      SCOPED_TRACE(std::to_string(parts) + " parts, " + std::to_string(capacity) + " records");
      const Reading reading = read_for_day(bytes, capacity, PartRule{0, 1, parts});
      EXPECT_EQ(reading.outcome.parts, parts_of(bytes, parts));
      EXPECT_EQ(reading.calls, read_by_pieces(bytes, capacity));
    }
  }
}

// A line longer than a part carries the cuts that fall in it to its end:
// the parts are fewer, and what is read the same.
TEST(TwoParts, CutsInOneLongLine) {
  const std::string bytes =
      "B10261952 before\n#" + std::string(3000, 'x') + "\nB10261952 after\n!         the last\n";
  const Reading reading = read_for_day(bytes, 1000, PartRule{0, 1, 4});
  EXPECT_EQ(reading.outcome.parts, std::min<size_t>(2, processors()));
  EXPECT_EQ(reading.calls, read_by_pieces(bytes, 1000));
}

// Below the size, or without another processor to read on, a file is read
// in one part, with the same result.
TEST(TwoParts, OnePart) {
  const std::string bytes = with_middle_at(edge_cases() + "\n", "!middle\n", 0, edge_cases());
  const std::vector<std::string> expected = read_by_pieces(bytes, 1000);
  const uint64_t half = bytes.size() / 2;
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{0, half + 1, 4}).outcome.parts, 1);
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{0, half + 1, 4}).calls, expected);
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{0, half, 4}).outcome.parts, 2);
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{0, 1, 1}).outcome.parts, 1);
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{bytes.size() + 1, 1, 4}).outcome.parts, 1);
  EXPECT_EQ(read_for_day(bytes, 1000, PartRule{bytes.size(), 1, 4}).outcome.parts,
            parts_of(bytes, 4));

  cpu_set_t allowed, here;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  CPU_ZERO(&here);
  CPU_SET(sched_getcpu(), &here);
  ASSERT_EQ(sched_setaffinity(0, sizeof here, &here), 0);
  const Reading alone = read_for_day(bytes, 1000, PartRule{0, 1, 4});
  // No more parts than processors.
  cpu_set_t two = here;
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const Reading on_two = read_for_day(bytes, 1000, PartRule{0, 1, 4});
  ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(alone.outcome.parts, 1);
  EXPECT_EQ(alone.calls, expected);
  if (CPU_COUNT(&two) == 2) {
    EXPECT_EQ(on_two.outcome.parts, 2);
  }
  EXPECT_EQ(on_two.calls, expected);
}

// A part no thread can be had for is read in its turn, after the parts
// before it and before those after it, read on their threads: in a child
// whose address space has room for one thread's stack and no more.
TEST(TwoParts, PartWithoutAThread) {
#ifdef ZORV_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers' own mappings leave no address-space limit to set";
#else
  if (processors() < 3) GTEST_SKIP() << "three parts need three processors";
  std::string bytes;
  for (int i = 0; i < 40; ++i) {
    bytes += "B10261952 record " + std::to_string(i) + "\n" + comment_lines(200) +
             "!         message " + std::to_string(i) + "\n";
  }
  const std::vector<std::string> expected = read_by_pieces(bytes, 1000);
  TempDir dir;
  const std::string path = dir.write("big.own", bytes);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    read_in_parts(PartRule{0, 1, 3});
    // What the address space holds now, and room for one stack of 8 MiB.
    std::ifstream status("/proc/self/status");
    std::string line;
    unsigned long kib = 0;
    while (std::getline(status, line)) {
      if (line.rfind("VmSize:", 0) == 0) kib = std::stoul(line.substr(7));
    }
    RecordingSink sink(1000);
    sink.calls.reserve(200);
    const rlimit limit{(kib + 10 * 1024) * 1024, (kib + 10 * 1024) * 1024};
    if (kib == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    // Threads until no more can be had (their stacks may come from the
    // parent's cache as well as from new room), then one of them ended:
    // one thread can be had, and a second beside it cannot.
    static std::atomic<bool> go[64];
    static pthread_t held[64];
    const auto wait = [](void* flag) -> void* {
      while (!static_cast<std::atomic<bool>*>(flag)->load()) sched_yield();
      return nullptr;
    };
    size_t count = 0;
    while (count < 64 && pthread_create(&held[count], nullptr, wait, &go[count]) == 0) ++count;
    if (count == 0 || count == 64) _exit(4);
    go[0].store(true);
    pthread_join(held[0], nullptr);
    const ReadOutcome outcome = read_datebook(path.c_str(), sink, &day_in_parts);
    for (size_t i = 1; i < count; ++i) go[i].store(true);
    for (size_t i = 1; i < count; ++i) pthread_join(held[i], nullptr);
    _exit(outcome.parts == 3 && sink.calls == expected ? 0 : 1);
  }
  int child_status = 0;
  ASSERT_EQ(waitpid(child, &child_status, 0), child);
  ASSERT_TRUE(WIFEXITED(child_status));
  EXPECT_EQ(WEXITSTATUS(child_status), 0);
#endif
}

// What ZORV shows of a file whose table fills in its second part.
TEST_F(DatebookTest, TwoPartsShowWhatOnePartShows) {
  std::string half;
  for (int i = 0; i < 150; ++i) {
    half += "B1026" + std::to_string(1900 + i) + " birthday " + std::to_string(i) + "\n";
    half += "!         message " + std::to_string(i) + "\n";
    half += "S10251997 another day's event\n";
  }
  const std::string bytes = with_middle_at(half, "S10261997 the middle\n", 4, half);
  const PartRule was = read_in_parts(PartRule{0, bytes.size(), 1});
  read(bytes);
  read_in_parts(PartRule{0, 1, max_parts});
  const std::string one_part = output();
  const size_t one_part_count = table_->count;
  ASSERT_EQ(one_part_count, entry_table_max);
  std::vector<std::string> one_part_kept;
  for (size_t i = 0; i < one_part_count; ++i) one_part_kept.push_back(kept(i));

  table_->count = 0;
  read(bytes);
  read_in_parts(was);
  EXPECT_EQ(output(), one_part + one_part);
  ASSERT_EQ(table_->count, one_part_count);
  for (size_t i = 0; i < one_part_count; ++i) EXPECT_EQ(kept(i), one_part_kept[i]) << i;
}

}  // namespace
}  // namespace zorv
