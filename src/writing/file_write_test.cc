// Writing records into a datebook file: never lost, half-written or changed
// in owner, mode or identity, and no update lost to another writer.
#include "writing/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"
#include "writing/merge.h"
#include "writing/sync.h"

using namespace std::string_literals;

namespace zorv {
namespace {

RecordLine birthday(int32_t month, int32_t day, int32_t year, const std::string& text) {
  return new_record(EntryKind::birthday, month, day, year, text);
}
RecordLine event(int32_t month, int32_t day, int32_t year, const std::string& text) {
  return new_record(EntryKind::event, month, day, year, text);
}

// The names in a folder.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// How a write went: "written" or "unchanged" (the file's bytes, and
// whether it is there, as before), or "refused: WHY", "failed: WHY".
std::string outcome_of(const std::string& path, const std::function<Outcome()>& write) {
  struct stat status;
  const bool existed = stat(path.c_str(), &status) == 0;
  const std::string before = existed ? file_bytes(path) : "";
  const Outcome outcome = write();
  const bool exists = stat(path.c_str(), &status) == 0;
  const char* names[] = {"", "refused", "failed"};
  if (outcome.status != Outcome::ok)
    return std::string(names[outcome.status]) + ": " + outcome.message;
  return exists == existed && (!exists || file_bytes(path) == before) ? "unchanged" : "written";
}

std::string merged(const std::string& path, const std::vector<RecordLine>& records,
                   MergeCount* count = nullptr) {
  MergeCount ignored;
  return outcome_of(path,
                    [&] { return merge_into(path, records, count != nullptr ? *count : ignored); });
}

class MergeTest : public testing::Test {
 protected:
  std::vector<RecordLine> records = {birthday(10, 26, 1952, "Jane Doe"),
                                     event(12, 25, 0, "Christmas Day")};
  TempDir dir;
};

TEST_F(MergeTest, AddsWhatIsNewInTheFilesLineEnds) {
  const std::string before =
      "# the family\r\nB10261952 Jane Doe\r\n!         a message";  // no final line end
  const std::string path = dir.write("family.own", before);
  chmod(path.c_str(), 0640);
  MergeCount count;
  EXPECT_EQ(merged(path, records, &count), "written");
  EXPECT_EQ(count.added, 1u);
  EXPECT_EQ(count.already_there, 1u);
  EXPECT_EQ(file_bytes(path), before + "\r\nS1225     Christmas Day\r\n");
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // The same again adds nothing and leaves the file as it is.
  const std::string after = file_bytes(path);
  EXPECT_EQ(merged(path, records, &count), "unchanged");
  EXPECT_EQ(count.added, 0u);
  EXPECT_EQ(count.already_there, 2u);
  EXPECT_EQ(file_bytes(path), after);
}

// The file's lines are read as ZORV reads them: after a byte-order mark,
// in DOS line ends, a record is there whatever its line holds after a NUL.
TEST_F(MergeTest, ReadsTheFileAsZorvDoes) {
  const std::string before =
      "\xEF\xBB\xBF"
      "B10261952 Jane Doe\r\nS1225     Christmas Day\n"s;
  const std::string path = dir.write("family.own", before);
  MergeCount count;
  EXPECT_EQ(merged(path, records, &count), "unchanged");
  EXPECT_EQ(count.already_there, 2u);
  EXPECT_EQ(file_bytes(path), before);
}

TEST_F(MergeTest, MakesAMissingFileAndFollowsLinks) {
  const std::string path = dir.at("new.own");
  EXPECT_EQ(merged(path, records), "written");
  EXPECT_EQ(file_bytes(path), "B10261952 Jane Doe\nS1225     Christmas Day\n");
  dir.write("real/family.own", "B01011900 Old\n");
  dir.link("real/family.own", "link.own");
  EXPECT_EQ(merged(dir.at("link.own"), records), "written");
  EXPECT_EQ(file_bytes(dir.at("real/family.own")),
            "B01011900 Old\nB10261952 Jane Doe\nS1225     Christmas Day\n");
  struct stat status;
  ASSERT_EQ(lstat(dir.at("link.own").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// What is refused, with nothing written: a name ZORV never reads, a record
// the file's month never shows, a file that is not a datebook, one the
// user may not write, a link to nothing or a loop of links.
TEST_F(MergeTest, TargetsThatAreRefused) {
  dir.write("notes.txt", "");
  dir.write("garden.Apr", "S04011990 Sow\n");
  dir.write("nul.own", "B10261952 Jane\0Doe\n"s);
  dir.write("wide.own",
            "\xFF\xFE"
            "B\0"
            "1\0"s);
  dir.write("locked.own", "S01011900 Old\n");
  chmod(dir.at("locked.own").c_str(), 0444);
  dir.link("nowhere.own", "dangling.own");
  dir.link("loop.all", "loop.all");
  dir.make_dir("folder.own");
  struct Case {
    std::string path;
    std::vector<RecordLine> records;
    const char* says;
  };
  const Case cases[] = {
      {dir.at("notes.txt"), records, "ZORV never reads a file named notes.txt"},
      {dir.at(".hidden.own"), records, "never reads a file named .hidden.own"},
      {"", records, "an empty path names no file"},
      {dir.at("garden.Apr"), {birthday(5, 1, 1990, "May Day")}, "read only in April"},
      {dir.at("nul.own"), records, "holds NUL bytes"},
      {dir.at("wide.own"), records, "it is in UTF-16"},
      {dir.at("locked.own"), records, "read-only (mode 0444)"},
      {dir.at("dangling.own"), records, "is a symbolic link to nothing"},
      {dir.at("loop.all"), records, "is a loop of symbolic links"},
      {dir.at("folder.own"), records, "is not a regular file"},
  };
  const std::set<std::string> before = names_in(dir.path());
  for (const Case& c : cases) {
    const std::string result = merged(c.path, c.records);
    EXPECT_EQ(result.rfind("refused: ", 0), 0u) << c.path << ": " << result;
    EXPECT_NE(result.find(c.says), std::string::npos) << c.path << ": " << result;
  }
  EXPECT_EQ(names_in(dir.path()), before);
  EXPECT_EQ(file_bytes(dir.at("locked.own")), "S01011900 Old\n");
  EXPECT_EQ(merged(dir.at("garden.Apr"), {event(4, 2, 0, "Plant")}), "written");
  // A file the user may not write, in a folder the user may: refused too.
  chmod(dir.path().c_str(), 0777);
  dir.write("theirs.own", "S01011900 Theirs\n");
  chmod(dir.at("theirs.own").c_str(), 0644);
  EXPECT_NE(as_unprivileged([&] {
              return merged(dir.at("theirs.own"), records);
            }).find("refused: you may not write"),
            std::string::npos);
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(file_bytes(dir.at("theirs.own")), "S01011900 Theirs\n");
}

// The file keeps its owner and group (when root writes a user's file), its
// mode, and, with more than one name, its identity: every name shows the
// new records.
TEST_F(MergeTest, TheFileStaysTheSameFile) {
  const std::string path = dir.write("family.own", "B01011900 Old\n");
  chmod(path.c_str(), 0604);
  if (geteuid() == 0) {  // a user's file, written by root
    ASSERT_EQ(chown(path.c_str(), unprivileged_id, unprivileged_id), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  EXPECT_EQ(merged(path, records), "written");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 07777, 0604u);

  const std::string linked = dir.write("linked.own", "B01011900 Old\n");
  ASSERT_EQ(link(linked.c_str(), dir.at("other-name.own").c_str()), 0);
  ASSERT_EQ(stat(linked.c_str(), &before), 0);
  EXPECT_EQ(merged(linked, records), "written");
  ASSERT_EQ(stat(linked.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(file_bytes(dir.at("other-name.own")),
            "B01011900 Old\nB10261952 Jane Doe\nS1225     Christmas Day\n");
}

// A write that fails half-way (the file size limit stands in for a full
// disk) leaves the old file whole and no temporary file behind, for a file
// written anew and for one written in place; what an earlier writer left
// when it was killed is cleared away.
TEST_F(MergeTest, AFailedWriteLeavesTheFileAsItWas) {
  const std::string before = "B01011900 Old\n";
  const std::string path = dir.write("family.own", before);
  const std::string linked = dir.write("linked.own", before);
  ASSERT_EQ(link(linked.c_str(), dir.at("second.own").c_str()), 0);
  std::vector<RecordLine> many;
  for (int i = 0; i < 2000; ++i) many.push_back(event(1, 1, 0, "Event " + std::to_string(i)));
  for (const std::string& target : {path, linked}) {
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      const std::string result = merged(target, many);
      _exit(result.find("File too large; it is unchanged") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << target;
    EXPECT_EQ(file_bytes(target), before) << target;
  }
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"family.own", "linked.own", "second.own"}));
  // Left by writers killed half-way: removed, and only those of this file.
  dir.write(".family.own.zorvbook-AbC123", "half");
  dir.write(".family.own.zorvbook-notmine", "kept");
  dir.write(".linked.own.zorvbook-XyZ789", "kept");
  EXPECT_EQ(merged(path, records), "written");
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"family.own", "linked.own", "second.own",
                                   ".family.own.zorvbook-notmine", ".linked.own.zorvbook-XyZ789"}));
  // A folder the user may not write into.
  chmod(dir.path().c_str(), 0555);
  EXPECT_EQ(as_unprivileged([&] { return merged(dir.at("new.own"), records).substr(0, 27); }),
            "failed: cannot write beside");
  chmod(dir.path().c_str(), 0700);
}

// Twenty pairs of writers at once, each pair into one file: every record of
// every writer is there afterwards.
TEST_F(MergeTest, WritersAtOnceLoseNothing) {
  constexpr int pairs = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < pairs; ++i) {
    for (int side = 0; side < 2; ++side) {
      const pid_t pid = fork();
      if (pid == 0) {
        std::vector<RecordLine> mine;
        for (int k = 0; k < 50; ++k) {
          mine.push_back(event(1 + k % 12, 1 + k % 28, 0,
                               "writer " + std::to_string(side) + " record " + std::to_string(k)));
        }
        const std::string result = merged(dir.at("book" + std::to_string(i) + ".own"), mine);
        _exit(result == "written" ? 0 : 1);
      }
      children.push_back(pid);
    }
  }
  for (const pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int i = 0; i < pairs; ++i) {
    const std::string bytes = file_bytes(dir.at("book" + std::to_string(i) + ".own"));
    size_t lines = 0;
    for (char c : bytes) lines += c == '\n';
    EXPECT_EQ(lines, 100u) << "book " << i;
  }
  EXPECT_EQ(names_in(dir.path()).size(), static_cast<size_t>(pairs));  // no lock file, no temporary
}

// What sync makes of a file, step by step.
class SyncTest : public testing::Test {
 protected:
  std::string sync(const std::vector<RecordLine>& records, SyncReport* report = nullptr) {
    SyncReport ignored;
    return outcome_of(path, [&] {
      return sync_into(path, header, records, options, report != nullptr ? *report : ignored);
    });
  }

  TempDir dir;
  std::string path = dir.at("contacts.own");
  std::string header = sync_header({"contacts.vcf", "more/"});
  SyncOptions options;
};

TEST_F(SyncTest, FollowsTheInputs) {
  EXPECT_EQ(header,
            "# zorvbook import --sync writes this file from contacts.vcf more/; edits to its "
            "records are replaced at the next sync");
  SyncReport report;
  EXPECT_EQ(sync({birthday(4, 15, 1980, "Alice"), birthday(1, 1, 0, "Bob"),
                  event(6, 6, 2000, "Anniversary: Bob")},
                 &report),
            "written");
  EXPECT_EQ(report.added.size(), 3u);
  EXPECT_EQ(file_bytes(path),
            header + "\nB04151980 Alice\nB0101     Bob\nS06062000 Anniversary: Bob\n");
  // The user's own lines stay where they are, in their line ends; records
  // change where they stand; the new ones come at the end.
  const std::string edited = header +
                             "\r\n# my note\r\nB04151980 Alice\r\n!         a message\r\n"
                             "B0101     Bob\r\nS06062000 Anniversary: Bob\r\nb0707     Carl\r\n";
  dir.write("contacts.own", edited);
  EXPECT_EQ(sync({birthday(4, 17, 1980, "Alice"), birthday(1, 1, 0, "Robert"),
                  event(6, 6, 2000, "Anniversary: Bob"), birthday(3, 3, 0, "Dora")},
                 &report),
            "written");
  EXPECT_EQ(file_bytes(path), header +
                                  "\r\n# my note\r\nB04171980 Alice\r\n!         a message\r\n"
                                  "B0101     Robert\r\nS06062000 Anniversary: Bob\r\n"
                                  "B0303     Dora\r\n");
  EXPECT_EQ(report.added, Lines{"B0303     Dora"});
  ASSERT_EQ(report.changed.size(), 2u);
  EXPECT_EQ(report.changed[0],
            std::make_pair(std::string("B04151980 Alice"), std::string("B04171980 Alice")));
  EXPECT_EQ(report.changed[1],
            std::make_pair(std::string("B0101     Bob"), std::string("B0101     Robert")));
  EXPECT_EQ(report.removed, Lines{"b0707     Carl"});
  EXPECT_EQ(report.kept, 1u);
  // Nothing new: the file is left byte for byte, and not written at all.
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const std::string same = file_bytes(path);
  EXPECT_EQ(sync({birthday(4, 17, 1980, "Alice"), birthday(1, 1, 0, "Robert"),
                  event(6, 6, 2000, "Anniversary: Bob"), birthday(3, 3, 0, "Dora")}),
            "unchanged");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(file_bytes(path), same);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // Other inputs: only the first line says so.
  header = sync_header({"elsewhere/"});
  EXPECT_EQ(sync({birthday(4, 17, 1980, "Alice"), birthday(1, 1, 0, "Robert"),
                  event(6, 6, 2000, "Anniversary: Bob"), birthday(3, 3, 0, "Dora")}),
            "written");
  EXPECT_EQ(file_bytes(path), header + same.substr(same.find('\r')));
}

// Records typed by hand are never replaced: a file with records but no
// header is refused; one with only comments takes the header first.
TEST_F(SyncTest, RefusesRecordsItDidNotWrite) {
  const std::string hand = "# family\nB10261952 Jane Doe\n";
  dir.write("contacts.own", hand);
  const std::string result = sync({birthday(4, 15, 1980, "Alice")});
  EXPECT_EQ(result.rfind("failed: ", 0), 0u) << result;
  EXPECT_NE(result.find("did not write"), std::string::npos) << result;
  EXPECT_EQ(file_bytes(path), hand);
  dir.write("contacts.own", "# just a note\n");
  EXPECT_EQ(sync({birthday(4, 15, 1980, "Alice")}), "written");
  EXPECT_EQ(file_bytes(path), header + "\n# just a note\nB04151980 Alice\n");
  // No inputs' records at all: refused, for they would all go (an empty or
  // mistyped folder); with allow_empty they go, and the rest stays.
  const std::string synced = file_bytes(path);
  const std::string empty = sync({});
  EXPECT_EQ(empty.rfind("failed: ", 0), 0u) << empty;
  EXPECT_NE(empty.find("would remove all 1 records"), std::string::npos) << empty;
  EXPECT_EQ(file_bytes(path), synced);
  options.allow_empty = true;
  EXPECT_EQ(sync({}), "written");
  EXPECT_EQ(file_bytes(path), header + "\n# just a note\n");
  // The header never grows into a second piece for ZORV.
  std::vector<std::string> inputs(100, std::string(30, 'i'));
  EXPECT_LE(sync_header(inputs).size(), 200u);
  EXPECT_NE(sync_header(inputs).find(" and 98 more;"), std::string::npos);
}

}  // namespace
}  // namespace zorv
