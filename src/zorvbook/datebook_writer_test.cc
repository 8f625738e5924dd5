// Writing records into a datebook file.
#include "zorvbook/datebook_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// Merging into a datebook.
class MergeTest : public testing::Test {
 protected:
  std::vector<RecordLine> records = {new_record(EntryKind::birthday, 10, 26, 1952, "Jane Doe"),
                                     new_record(EntryKind::event, 12, 25, 0, "Christmas Day")};
  TempDir dir;
};

TEST_F(MergeTest, AddsWhatIsNewInTheFilesLineEnds) {
  const std::string before =
      "# the family\r\nB10261952 Jane Doe\r\n!         a message";  // no final line end
  const std::string path = dir.write("family.own", before);
  chmod(path.c_str(), 0640);
  MergeCount count;
  EXPECT_EQ(merge_into(path, records, count), "");
  EXPECT_EQ(count.added, 1u);
  EXPECT_EQ(count.already_there, 1u);
  EXPECT_EQ(file_bytes(path), before + "\r\nS1225     Christmas Day\r\n");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // The same again adds nothing and leaves the file as it is.
  MergeCount again;
  const std::string after = file_bytes(path);
  EXPECT_EQ(merge_into(path, records, again), "");
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(again.already_there, 2u);
  EXPECT_EQ(file_bytes(path), after);
}

// The file's lines are read as ZORV reads them: after a byte-order mark,
// in DOS line ends, a record is there whatever its line holds after it.
TEST_F(MergeTest, ReadsTheFileAsZorvDoes) {
  const std::string before =
      "\xEF\xBB\xBF"
      "B10261952 Jane Doe\r\nS1225     Christmas Day\0 and a NUL\r\n"s;
  const std::string path = dir.write("family.own", before);
  MergeCount count;
  EXPECT_EQ(merge_into(path, records, count), "");
  EXPECT_EQ(count.added, 0u);
  EXPECT_EQ(count.already_there, 2u);
  EXPECT_EQ(file_bytes(path), before);
}

TEST_F(MergeTest, MakesAMissingFileAndFollowsLinks) {
  const std::string path = dir.at("new.own");
  MergeCount count;
  EXPECT_EQ(merge_into(path, records, count), "");
  EXPECT_EQ(file_bytes(path), "B10261952 Jane Doe\nS1225     Christmas Day\n");
  dir.write("real/family.own", "B01011900 Old\n");
  dir.link("real/family.own", "link.own");
  EXPECT_EQ(merge_into(dir.at("link.own"), records, count), "");
  EXPECT_EQ(file_bytes(dir.at("real/family.own")),
            "B01011900 Old\nB10261952 Jane Doe\nS1225     Christmas Day\n");
  struct stat status;
  ASSERT_EQ(lstat(dir.at("link.own").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// A write that fails half-way (the file size limit stands in for a full
// disk) leaves the old file whole and no temporary file behind.
TEST_F(MergeTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string before = "B01011900 Old\n";
  const std::string path = dir.write("family.own", before);
  std::vector<RecordLine> many;
  for (int i = 0; i < 2000; ++i) {
    many.push_back(new_record(EntryKind::event, 1, 1, 0, "Event " + std::to_string(i)));
  }
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    MergeCount count;
    const std::string error = merge_into(path, many, count);
    _exit(error.find("it is unchanged") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes(path), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "family.own");
  }
  EXPECT_EQ(files, 1u);
  // A folder the user may not write into.
  chmod(dir.path().c_str(), 0555);
  EXPECT_EQ(as_unprivileged([&] {
              MergeCount count;
              return merge_into(path, records, count).substr(0, 19);
            }),
            "cannot write beside");
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(file_bytes(path), before);
}

}  // namespace
}  // namespace zorv
