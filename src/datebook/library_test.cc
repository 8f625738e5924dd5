#include "datebook/library.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/processors.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

// A scan of a fixture library; each datebook announces itself with a
// message line, so the output shows the order the files were read in.
class ScanTest : public testing::Test {
 protected:
  ScanTest() { date_.month = 10, date_.day = 26, date_.year = 1997; }

  void library(const std::string& dir) {
    ASSERT_LE(dir.size(), library_dir_max);
    strcpy(settings_.library_dir, dir.c_str());
  }

  void datebook(const std::string& name, const std::string& extra = "") {
    dir_.write(name, "!         " + name + "\n" + extra);
  }

  std::string scan() {
    CapturedOutput out;
    EXPECT_EQ(scan_library(out.file(), settings_, date_, *table_), 0);
    return out.text();
  }

  Settings settings_;
  ShownDate date_;
  std::unique_ptr<EntryTable> table_ = std::make_unique<EntryTable>();
  TempDir dir_;
};

TEST_F(ScanTest, OwnThenAllThenTheMonth) {
  for (const char* name :
       {"b.oct", "a.all", "Z.own", "hist.OCT", "x.nov", "y.own", "m.Oct", "c.ALL"}) {
    datebook(name);
  }
  dir_.make_dir("sub.own");
  datebook(".hidden.own");
  dir_.link("y.own", "link.all");
  dir_.link("nothing.own", "dangling.own");
  library(dir_.path());
  EXPECT_EQ(scan(),
            "y.own\n\nZ.own\n\n"
            "a.all\n\nc.ALL\n\ny.own\n\n"
            "b.oct\n\nhist.OCT\n\nm.Oct\n\n");
}

TEST_F(ScanTest, FebruaryUsesFeb) {
  date_.month = 2;
  datebook("a.feb");
  datebook("b.FEB");
  datebook("c.oct");
  library(dir_.path() + "/");
  EXPECT_EQ(scan(), "a.feb\n\nb.FEB\n\n");
}

TEST_F(ScanTest, KeepsMatchingRecordsInReadingOrder) {
  datebook("family.own", "B10261952 Jane Doe\nB10271952 Not today\n");
  datebook("world.all", "S10261929 Stock market crash\n");
  library(dir_.path());
  scan();
  ASSERT_EQ(table_->count, 2u);
  EXPECT_STREQ(table_->entries[0].text, "Jane Doe");
  EXPECT_STREQ(table_->entries[1].text, "Stock market crash");
  EXPECT_TRUE(table_->entries[0].feed_after_text && table_->entries[1].feed_after_text);
}

TEST_F(ScanTest, DirectoryIsReachedAsSpelled) {
  // Title case would make this "My Cal/Lib2Data", which does not exist.
  dir_.write("my cal/lib2data/family.own", "B10261952 Jane Doe\n");
  library(dir_.path() + "/my cal/lib2data");
  EXPECT_EQ(scan(), "");
  ASSERT_EQ(table_->count, 1u);
}

TEST_F(ScanTest, BackslashesSeparateToo) {
  dir_.write("cal/sub/family.own", "!         found\n");
  std::string dir = dir_.path() + "\\cal\\sub\\";
  library(dir);
  EXPECT_EQ(scan(), "found\n\n");
}

TEST_F(ScanTest, DirectoryThatCannotBeListedIsReported) {
  dir_.write("plain", "B10261952 x\n");
  const struct {
    std::string dir;
    int error;
  } cases[] = {{dir_.at("missing"), ENOENT}, {dir_.at("plain"), ENOTDIR}};
  for (const auto& c : cases) {
    library(c.dir);
    CapturedOutput out;
    EXPECT_EQ(scan_library(out.file(), settings_, date_, *table_), c.error) << c.dir;
    EXPECT_EQ(out.text(), "") << c.dir;
    EXPECT_EQ(table_->count, 0u);
  }
}

TEST(Library, AccessDirectoryIsTheSpellingWithSlashes) {
  struct Case {
    const char* dir;
    const char* expected;
  };
  const Case cases[] = {
      {".\\", "./"},
      {"c:\\my cal\\lib2data", "c:/my cal/lib2data/"},
      {"", ""},
      {"/Cal/ \t", "/Cal/"},
  };
  for (const Case& c : cases) {
    char dir[library_dir_room];
    library_access_dir(c.dir, dir);
    EXPECT_STREQ(dir, c.expected) << c.dir;
  }
  // The longest directory still gets its separator, inside the buffer.
  char longest[library_dir_max + 1];
  memset(longest, 'a', library_dir_max);
  longest[library_dir_max] = '\0';
  char dir[library_dir_room];
  library_access_dir(longest, dir);
  EXPECT_EQ(strlen(dir), library_dir_max + 1);
  EXPECT_EQ(dir[library_dir_max], '/');
}

TEST_F(ScanTest, PathsTooLongAreReportedNotCut) {
  // A directory of 200 characters and a name of 60: the path would need 261.
  std::string deep = dir_.path();
  while (deep.size() < 195) deep += "/dddddddddd";
  deep = deep.substr(0, 195);
  while (deep.back() == '/') deep.pop_back();
  const std::string relative = deep.substr(dir_.path().size() + 1);
  const std::string long_name = std::string(60, 'n') + ".own";
  dir_.write(relative + "/" + long_name, "B10261952 Too far\n");
  dir_.write(relative + "/short.own", "B10261952 Near enough\n");
  library(deep);
  // Named as it was opened: the directory as spelled, its separator, the name.
  EXPECT_EQ(scan(), "cannot open '" + deep + "/" + long_name + "'\n");
  ASSERT_EQ(table_->count, 1u);
  EXPECT_STREQ(table_->entries[0].text, "Near enough");
}

TEST_F(ScanTest, LongestDirectoryNeverOverflows) {
  // 255 characters with no separator: normalised it needs 256, more than a
  // path may have, so whatever it finds is reported and skipped.
  std::string deep = dir_.path();
  while (deep.size() < library_dir_max) deep += "/" + std::string(40, 'd');
  deep = deep.substr(0, library_dir_max);
  if (deep.back() == '/') deep.back() = 'e';
  dir_.write(deep.substr(dir_.path().size() + 1) + "/a.own", "B10261952 x\n");
  library(deep);
  const std::string output = scan();
  EXPECT_EQ(output.rfind("cannot open '", 0), 0u) << output;
  EXPECT_EQ(output, "cannot open '" + deep + "/a.own'\n");
  EXPECT_EQ(table_->count, 0u);
}

// What a reading of a library hands on, in order, as lines of text.
class Recording final : public LibrarySink {
 public:
  void message(const char* text, size_t length) override {
    out += "message " + std::string(text, length) + "\n";
  }
  void record(const RecordLine& record, Place place) override {
    out += "record " + std::to_string(record.month) + "/" + std::to_string(record.day) + " " +
           record.text + " at " + std::to_string(place.line) + "\n";
  }
  void datebook(const char* path, int32_t month) override {
    out += "datebook " + std::string(path) + " " + std::to_string(month) + "\n";
  }
  void unread(const char* path, const ReadOutcome& outcome) override {
    out += "unread " + std::string(path) + " " + std::to_string(static_cast<int>(outcome.status)) +
           " " + std::to_string(outcome.error) + "\n";
  }
  std::string out;
};

size_t open_files() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// A library of many files is read ahead on other processors; what reaches
// the sink, and what a run shows, is what reading the files one by one
// gives, and every file opened is closed.
TEST_F(ScanTest, ReadAheadGivesWhatReadingOneByOneGives) {
  cpu_set_t others;
  if (!other_processors(others) || CPU_COUNT(&others) < 2) {
    GTEST_SKIP() << "fewer than two other processors: a library is never read ahead here";
  }
  // In a directory deep enough that one name makes a path too long.
  std::string deep = dir_.path();
  while (deep.size() < 190) deep += "/dddddddddd";
  const std::string in = deep.substr(dir_.path().size() + 1) + "/";
  const char* const suffixes[] = {"own", "all", "Oct", "Nov", "oct"};
  for (int i = 0; i < 170; ++i) {
    std::string body = i % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const char* end = i % 5 == 0 ? "\r\n" : "\n";
    body += "!         file " + std::to_string(i) + end;
    for (int r = 0; r < 3; ++r) {
      body += "B1026" + std::to_string(1900 + r) + " Born in file " + std::to_string(i) + end;
      body += "S1025" + std::to_string(1900 + r) + " Not today " + std::to_string(i) + end;
    }
    char name[32];
    snprintf(name, sizeof name, "b%03d.%s", i, suffixes[i % 5]);
    dir_.write(in + name, body);
  }
  // Larger than what is read ahead of a file, and than a block.
  std::string big;
  while (big.size() < 10 * 1024) big += "S10251900 filler of a middling datebook\n";
  dir_.write(in + "m1.own", big + "B10261950 After the filler\n");
  while (big.size() < 300 * 1024) big += "S10251900 filler of a big datebook\n";
  dir_.write(in + "m2.all", big + "B10261951 After a lot of filler\n");
  dir_.make_dir(in + "sub.own");
  dir_.link(deep + "/b001.all", in + "link.oct");
  dir_.link(deep + "/nothing", in + "gone.own");
  dir_.write(in + std::string(70, 'n') + ".own", "B10261952 Too far\n");
  library(deep);

  const auto read = [&](ReadAheadRule rule) {
    const ReadAheadRule was = read_library_ahead(rule);
    Recording recording;
    EXPECT_EQ(
        read_library(settings_.library_dir, every_month, &date_, recording, FileCheck::as_listed),
        0);
    table_->count = 0;
    std::string shown = scan();
    for (size_t i = 0; i < table_->count; ++i) shown += table_->entries[i].text + std::string("\n");
    read_library_ahead(was);
    return recording.out + "----\n" + shown;
  };
  const size_t files_before = open_files();
  const std::string one_by_one = read({1, 0, 1});
  ASSERT_NE(one_by_one.find("unread " + deep + "/nnnn"), std::string::npos);
  ASSERT_NE(one_by_one.find("After a lot of filler"), std::string::npos);
  ASSERT_EQ(table_->count, entry_table_max);  // the table fills on the way
  // Read ahead to the end, and given up part way (worth 0).
  for (const uint32_t worth : {1000u, 0u}) {
    for (const uint32_t helpers : {2u, 4u, 8u}) {
      EXPECT_EQ(read({1, helpers, worth}), one_by_one) << helpers << " threads, worth " << worth;
    }
  }
  EXPECT_EQ(open_files(), files_before);
}

}  // namespace
}  // namespace zorv
