// Writing records into a datebook file: never lost, half-written or changed
// in owner, mode or identity, and no update lost to another writer.
#include "writing/file_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "book/journal.h"
#include "checker/checker.h"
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

std::string merged(const std::string& path, const std::vector<BookRecord>& records,
                   MergeCount* count = nullptr) {
  MergeCount ignored;
  return outcome_of(path,
                    [&] { return merge_into(path, records, count != nullptr ? *count : ignored); });
}

class MergeTest : public testing::Test {
 protected:
  std::vector<BookRecord> records = {birthday(10, 26, 1952, "Jane Doe"),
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

// A record comes with its attribute lines: one the file holds with the
// same lines is there already, one it holds with others is left as it is
// and named, and a new one is added with its lines below it.
TEST_F(MergeTest, ARecordAndItsAttributeLinesAreOne) {
  const auto reminder = [](const char* line, std::vector<std::string> clauses) {
    RecordLine record;
    EXPECT_TRUE(read_record_line(line, strlen(line), record));
    return BookRecord(record, std::move(clauses));
  };
  const std::string before = "R**MON    Yoga\n+ at 18:00\nR**TUE    Choir\n";
  const std::string path = dir.write("family.own", before);
  MergeCount count;
  EXPECT_EQ(merged(path,
                   {reminder("R**MON    Yoga", {"+ at 18:00"}),
                    reminder("R**TUE    Choir", {"+ at 19:00"}),
                    reminder("R**WED    Swim", {"+ at 07:00", "+ except 2027-01-20"})},
                   &count),
            "written");
  EXPECT_EQ(count.added, 1u);
  EXPECT_EQ(count.already_there, 1u);
  EXPECT_EQ(count.held_otherwise, std::vector<std::string>{"R**TUE    Choir\n+ at 19:00"});
  EXPECT_EQ(file_bytes(path), before + "R**WED    Swim\n+ at 07:00\n+ except 2027-01-20\n");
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
    std::vector<BookRecord> records;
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
  std::vector<BookRecord> many;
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
        std::vector<BookRecord> mine;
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

// A write that fails at the file-size limit says the file is unchanged when
// it is: also for a file already beyond the limit, written in place, where
// putting the old bytes back fails as well (nothing was written).
TEST_F(MergeTest, AFileBeyondTheSizeLimitIsSaidUnchanged) {
  std::string before;
  for (int i = 0; i < 400; ++i) before += "S0101     Event " + std::to_string(i) + "\n";
  const std::string path = dir.write("big.own", before);
  ASSERT_EQ(link(path.c_str(), dir.at("big-too.own").c_str()), 0);  // written in place
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string result = merged(path, records);
    _exit(result.find("File too large; it is unchanged") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"big.own", "big-too.own"}));
}

// A journal as a write in place leaves it: from before to after, for the
// file of status, beside its name.
Journal journal_of(const struct stat& status, const std::string& before, const std::string& after,
                   bool marked) {
  Journal journal;
  journal.device = status.st_dev;
  journal.inode = status.st_ino;
  journal.id = "0123456789abcdef";
  journal.name = "family.own";
  journal.marked = marked;
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  journal.at = at;
  journal.old_size = before.size();
  journal.new_size = after.size();
  journal.prefix = sha256_hex(before.substr(0, at));
  journal.old_bytes = before.substr(at);
  journal.new_bytes = after.substr(at);
  return journal;
}

// The journal an older zorvbook wrote: the old bytes alone, under FNV-1a.
std::string older_journal(const struct stat& status, size_t at, const std::string& before,
                          size_t new_size) {
  uint64_t sum = 0xCBF29CE484222325ULL;
  for (const unsigned char c : before.substr(at)) sum = (sum ^ c) * 0x100000001B3ULL;
  char head[256];
  snprintf(head, sizeof head,
           "zorvbook journal 1\nfile %llu %llu\nat %zu old %zu new %zu\nsum %016llx\n\n",
           static_cast<unsigned long long>(status.st_dev),
           static_cast<unsigned long long>(status.st_ino), at, before.size(), new_size,
           static_cast<unsigned long long>(sum));
  return head + before.substr(at);
}

// What the next writer makes of what a write in place cut short left: the
// file (with a second name) as the cut left it, and a journal beside it.
// It puts the old bytes back only from a journal it can trust, of this
// file, and only when the file is in a state that write could have left;
// otherwise it refuses and leaves both as they are.
TEST_F(MergeTest, AJournalIsPutBackOnlyWhenItCanBeTrusted) {
  const std::string before = "B01011900 Old\nS0202     Two\nS0303     Three\n";
  const std::string after = "B01011900 Old\nS1225     Written half-way\n";
  const std::string half = before.substr(0, 14) + after.substr(14, 12) + before.substr(26);
  const std::string journal_path = dir.at(".family.own.zorvbook-journal");
  struct Case {
    const char* what;
    std::string file;                                 // as the cut left it
    std::function<void(const struct stat&)> journal;  // writes what lies beside it
    const char* said;                                 // in the note (put back) or the refusal
  };
  const auto write_journal = [&](const Journal& journal) {
    dir.write(".family.own.zorvbook-journal", journal_text(journal));
  };
  const std::vector<Case> cases = {
      {"half written", half,
       [&](const struct stat& s) { write_journal(journal_of(s, before, after, false)); },
       "cut short; it is back as it was"},
      {"written whole", after,
       [&](const struct stat& s) { write_journal(journal_of(s, before, after, false)); },
       "cut short; it is back as it was"},
      {"marked, but the file has no mark", half,
       [&](const struct stat& s) { write_journal(journal_of(s, before, after, true)); },
       "that had finished"},
      {"edited by hand since", half + "S0101     Typed by hand\n",
       [&](const struct stat& s) { write_journal(journal_of(s, before, after, false)); },
       "the file changed after the write was cut short"},
      {"restored from a backup", before + "S0404     Four\nS0505     Five\n",
       [&](const struct stat& s) { write_journal(journal_of(s, before, after, false)); },
       "the file changed after the write was cut short"},
      {"damaged", half,
       [&](const struct stat& s) {
         dir.write(".family.own.zorvbook-journal",
                   journal_text(journal_of(s, before, after, false)).substr(0, 200));
       },
       "cannot be read"},
      {"of another file", half,
       [&](const struct stat& s) {
         Journal journal = journal_of(s, before, after, false);
         journal.inode += 1;
         write_journal(journal);
       },
       "belongs to another file"},
      {"beyond the file", half,
       [&](const struct stat& s) {
         Journal journal = journal_of(s, before, after, false);
         journal.at = 68719476736ULL;
         journal.old_size = journal.at + journal.old_bytes.size();
         journal.new_size = journal.at + journal.new_bytes.size();
         write_journal(journal);
       },
       "the file changed after the write was cut short"},
      {"a FIFO", half,
       [&](const struct stat&) { ASSERT_EQ(mkfifo(journal_path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link", half,
       [&](const struct stat&) {
         dir.write("elsewhere", "x");
         ASSERT_EQ(symlink(dir.at("elsewhere").c_str(), journal_path.c_str()), 0);
       },
       "symbolic link"},
      {"older, the file as before", before,
       [&](const struct stat& s) {
         dir.write(".family.own.zorvbook-journal", older_journal(s, 14, before, after.size()));
       },
       "cut short; it is back as it was"},
      {"older, the file half written", half,
       [&](const struct stat& s) {
         dir.write(".family.own.zorvbook-journal", older_journal(s, 14, before, after.size()));
       },
       "left by an older zorvbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    const std::string path = dir.write("family.own", c.file);
    ASSERT_EQ(link(path.c_str(), dir.at("other.own").c_str()), 0);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    c.journal(status);
    const std::set<std::string> names = names_in(dir.path());
    MergeCount count;
    const Outcome outcome = merge_into(path, records, count);
    const bool trusted = std::string(c.said).find("cut short; it is") != std::string::npos ||
                         std::string(c.said).find("finished") != std::string::npos;
    if (trusted) {
      ASSERT_TRUE(outcome.is_ok()) << outcome.message;
      ASSERT_EQ(outcome.notes.size(), 1u);
      EXPECT_NE(outcome.notes[0].find(c.said), std::string::npos) << outcome.notes[0];
      const std::string base =
          std::string(c.said).find("finished") != std::string::npos ? c.file : before;
      EXPECT_EQ(file_bytes(path), base + "B10261952 Jane Doe\nS1225     Christmas Day\n");
      EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"family.own", "other.own"}));
    } else {
      EXPECT_EQ(outcome.status, Outcome::refused) << outcome.message;
      EXPECT_NE(outcome.message.find(c.said), std::string::npos) << outcome.message;
      EXPECT_NE(outcome.message.find("look at both, then remove the journal"), std::string::npos);
      EXPECT_EQ(file_bytes(path), c.file);
      EXPECT_EQ(names_in(dir.path()), names);
    }
  }
}

// A write in place marks the file with where its journal is, so that a
// writer through another name (here in another folder) puts it back too,
// and takes the mark and the journal away; a mark whose journal is gone
// stops every writer.
TEST_F(MergeTest, AMarkLeadsEveryNameToTheJournal) {
  const std::string before = "B01011900 Old\nS0202     Two\n";
  const std::string after = "B01011900 Old\nS1225     Written half-way\n";
  std::filesystem::create_directory(dir.at("a"));
  std::filesystem::create_directory(dir.at("b"));
  const std::string a =
      dir.write("a/family.own", before.substr(0, 14) + after.substr(14, 10) + before.substr(24));
  const std::string b = dir.at("b/family.own");
  ASSERT_EQ(link(a.c_str(), b.c_str()), 0);
  struct stat status;
  ASSERT_EQ(stat(a.c_str(), &status), 0);
  const std::string journal = dir.at("a/.family.own.zorvbook-journal");
  dir.write("a/.family.own.zorvbook-journal",
            journal_text(journal_of(status, before, after, true)));
  const std::string mark = "zorvbook journal 2 0123456789abcdef " + journal;
  if (setxattr(a.c_str(), journal_mark, mark.data(), mark.size(), 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << strerror(errno);
  }
  // check says it at the other name, where no journal lies beside it.
  const std::vector<Diagnostic> said = check_paths({dir.at("b")}, CheckContext{2026}).items();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].file, b);
  EXPECT_NE(said[0].message.find("was cut short, and this journal holds"), std::string::npos)
      << said[0].message;
  MergeCount count;
  Outcome outcome = merge_into(b, records, count);
  ASSERT_TRUE(outcome.is_ok()) << outcome.message;
  ASSERT_EQ(outcome.notes.size(), 1u);
  EXPECT_NE(outcome.notes[0].find("it is back as it was before that write (from " + journal),
            std::string::npos)
      << outcome.notes[0];
  EXPECT_EQ(file_bytes(a), before + "B10261952 Jane Doe\nS1225     Christmas Day\n");
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_LT(getxattr(a.c_str(), journal_mark, nullptr, 0), 0);
  EXPECT_EQ(errno, ENODATA);

  // The mark left, its journal gone: neither name is written.
  ASSERT_EQ(setxattr(a.c_str(), journal_mark, mark.data(), mark.size(), 0), 0);
  const std::string now = file_bytes(a);
  for (const std::string& name : {a, b}) {
    outcome = merge_into(name, {event(3, 3, 0, "Three")}, count);
    EXPECT_EQ(outcome.status, Outcome::refused) << name;
    EXPECT_NE(outcome.message.find("is not there"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("remove its mark (setfattr -x user.zorvbook.journal"),
              std::string::npos)
        << outcome.message;
  }
  EXPECT_EQ(file_bytes(a), now);
}

// A journal that another member of a shared folder's group left beside a
// file they may not write is never put back: the owner's next write is
// refused, and the file and the journal stay as they are.
TEST_F(MergeTest, AJournalOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's journal needs root";
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string shared = dir.at("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(chown(shared.c_str(), 0, unprivileged_id), 0);
  ASSERT_EQ(chmod(shared.c_str(), 02775), 0);
  std::string lines;
  for (int i = 1; i <= 50; ++i) lines += "S0101     Line " + std::to_string(i) + "\n";
  const std::string path = dir.write("shared/family.own", lines);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(link(path.c_str(), dir.at("shared/other.own").c_str()), 0);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // It says the file held the forger's line before a write that left it
  // as it is now.
  const std::string forged =
      journal_text(journal_of(status, "S0101     \x1b[5mForged\n", lines, false));
  const std::string journal = shared + "/.family.own.zorvbook-journal";
  EXPECT_EQ(as_unprivileged([&] {
              FILE* file = fopen(journal.c_str(), "w");
              if (file == nullptr) return std::string("cannot write: ") + strerror(errno);
              fwrite(forged.data(), 1, forged.size(), file);
              fclose(file);
              return std::string("written");
            }),
            "written");
  const std::string bytes = file_bytes(path);
  MergeCount count;
  const Outcome outcome = merge_into(path, records, count);
  EXPECT_EQ(outcome.status, Outcome::refused);
  EXPECT_NE(outcome.message.find("left by another user"), std::string::npos) << outcome.message;
  EXPECT_EQ(file_bytes(path), bytes);
  EXPECT_EQ(file_bytes(journal), forged);
}

// Writers through two names of one file (hard links in two folders) take
// turns: twenty pairs at once lose nothing and leave no NUL.
TEST_F(MergeTest, WritersThroughOtherNamesLoseNothing) {
  constexpr int pairs = 20;
  for (int i = 0; i < pairs; ++i) {
    const std::string first = dir.write("a/book" + std::to_string(i) + ".own", "");
    dir.make_dir("b");
    ASSERT_EQ(link(first.c_str(), dir.at("b/link" + std::to_string(i) + ".own").c_str()), 0);
  }
  std::vector<pid_t> children;
  for (int i = 0; i < pairs; ++i) {
    for (const char* side : {"a/book", "b/link"}) {
      const pid_t pid = fork();
      if (pid == 0) {
        std::vector<BookRecord> mine;
        for (int k = 0; k < 14; ++k) {
          mine.push_back(
              event(1 + k % 12, 1 + k % 28, 0, std::string(side) + " " + std::to_string(k)));
        }
        bool all = true;
        for (const RecordLine& record : mine) {  // one write a record: many turns
          all = merged(dir.at(side + std::to_string(i) + ".own"), {record}) == "written" && all;
        }
        _exit(all ? 0 : 1);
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
    const std::string bytes = file_bytes(dir.at("a/book" + std::to_string(i) + ".own"));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 28) << "book " << i;
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_EQ(bytes, file_bytes(dir.at("b/link" + std::to_string(i) + ".own")));
  }
}

// A symbolic link is followed as the kernel's protected-symlinks rule has
// it: when it belongs to the writer or to the owner of the file it leads
// to. One that another user planted is refused, and its file untouched.
TEST_F(MergeTest, LinksThatAnotherUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "making a link of another user's needs root";
  dir.write("real/passwd.own", "root:x:0:0\n");
  dir.write("real/theirs.own", "S0101     Theirs\n");
  ASSERT_EQ(chown(dir.at("real/theirs.own").c_str(), unprivileged_id, unprivileged_id), 0);
  struct Case {
    const char* link;
    const char* to;
    uid_t owner;
    bool followed;
  };
  const Case cases[] = {
      {"planted.own", "real/passwd.own", unprivileged_id, false},
      {"chain.own", "planted.own", 0, false},  // a link of mine to a planted one
      {"mine.own", "real/passwd.own", 0, true},
      {"their-own.own", "real/theirs.own", unprivileged_id, true},
  };
  for (const Case& c : cases) {
    dir.link(dir.at(c.to), c.link);
    ASSERT_EQ(lchown(dir.at(c.link).c_str(), c.owner, c.owner), 0);
  }
  for (const Case& c : cases) {
    std::string target = c.to;
    if (target == "planted.own") target = "real/passwd.own";
    const std::string before = file_bytes(dir.at(target));
    const std::string result = merged(dir.at(c.link), {event(5, 5, 0, "pwned")});
    if (c.followed) {
      EXPECT_EQ(result, "written") << c.link;
      EXPECT_EQ(file_bytes(dir.at(target)), before + "S0505     pwned\n") << c.link;
    } else {
      EXPECT_EQ(result.rfind("refused: ", 0), 0u) << c.link << ": " << result;
      EXPECT_NE(result.find("belongs to another user"), std::string::npos) << result;
      EXPECT_EQ(file_bytes(dir.at(target)), before) << c.link;
    }
    struct stat status;
    ASSERT_EQ(lstat(dir.at(c.link).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.link << " is still a link";
  }
  EXPECT_EQ(file_bytes(dir.at("real/theirs.own")), "S0101     Theirs\nS0505     pwned\n");
}

// A file written anew keeps its extended attributes: a user's own, its
// access control list and, where the system has them, security labels.
TEST_F(MergeTest, ExtendedAttributesAreKept) {
  const std::string path = dir.write("family.own", "B01011900 Old\n");
  if (setxattr(path.c_str(), "user.zorv-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "the file system keeps no user attributes: " << strerror(errno);
  }
  // An ACL that gives nobody read access, as setfacl -m u:nobody:r writes it.
  const unsigned char acl[] = {
      2,    0, 0, 0,                          // version
      1,    0, 6, 0, 0xff, 0xff, 0xff, 0xff,  // user::rw-
      2,    0, 4, 0, 0xfe, 0xff, 0,    0,     // user:65534:r--
      4,    0, 4, 0, 0xff, 0xff, 0xff, 0xff,  // group::r--
      0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  // mask::r--
      0x20, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,  // other::r--
  };
  const bool with_acl = setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  EXPECT_EQ(merged(path, records), "written");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written anew and renamed";
  EXPECT_EQ(after.st_mode, before.st_mode);
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.zorv-test", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  if (with_acl) {
    unsigned char got[64];
    const ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", got, sizeof got);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof acl));
    EXPECT_EQ(memcmp(got, acl, sizeof acl), 0);
  }
}

// What sync makes of a file, step by step.
class SyncTest : public testing::Test {
 protected:
  std::string sync(const std::vector<BookRecord>& records, SyncReport* report = nullptr) {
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
