// A write stopped at any system call, or failed at any of them, never
// leaves a datebook damaged: the file holds its old bytes or its new ones,
// or (written in place) a journal from which the next writer puts the old
// ones back. Each system call of the writer's path, as strace sees it, is
// in turn the one at which the writer is killed (strace's signal
// injection) or at which it fails (error injection): not a test by timing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

const char* const strace = "/usr/bin/strace";

// A write to stop: the files it starts from, and the command, run in
// their folder (so that what it writes is the same in every folder).
struct Scenario {
  std::function<void(const TempDir&)> make;  // the files before the write
  std::vector<std::string> command;
  std::string datebook;  // the file written, in the folder
};

// The files of a folder and their bytes, links told apart.
std::map<std::string, std::string> files_in(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files[entry.path().string().substr(dir.size() + 1)] = file_bytes(entry.path());
  }
  return files;
}

ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const TempDir& dir) {
  ProcessOptions options;
  options.timeout_seconds = 30;
  options.directory = dir.path();
  // LeakSanitizer cannot work under ptrace: without this, a sanitizer build
  // under strace ends with status 1.
  options.environment = {"TZ=UTC", "ASAN_OPTIONS=detect_leaks=0"};
  return run_program(program, arguments, options);
}

ProcessResult zorvbook(const std::vector<std::string>& arguments, const TempDir& dir) {
  ProcessOptions options;
  options.timeout_seconds = 30;
  options.directory = dir.path();
  return run_zorvbook(arguments, options);
}

// The system calls of the writer's path, from its first look at the
// datebook's folder: each as its name and its number among the calls of
// that name, which is how strace counts them for an injection.
std::vector<std::pair<std::string, int>> calls_of(const Scenario& scenario) {
  TempDir dir;
  scenario.make(dir);
  const std::string trace = dir.at("trace.txt");
  std::vector<std::string> arguments = {"-qq", "-s", "512", "-o", trace, zorvbook_path()};
  for (const std::string& word : scenario.command) arguments.push_back(word);
  EXPECT_EQ(run(strace, arguments, dir).status, 0);
  std::istringstream lines(file_bytes(trace));
  std::vector<std::pair<std::string, int>> calls;
  std::map<std::string, int> seen;
  bool started = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t paren = line.find('(');
    if (paren == std::string::npos || paren == 0 || line[0] == '+' || line[0] == '-') continue;
    const std::string name = line.substr(0, paren);
    const int number = ++seen[name];
    // From the first look at the datebook or its folder (not the command
    // line that names it).
    started = started || (name != "execve" &&
                          (line.find("\"" + scenario.datebook + "\"") != std::string::npos ||
                           line.find("\".\"") != std::string::npos));
    if (started) calls.emplace_back(name, number);
  }
  EXPECT_GT(calls.size(), 10u) << "the writer's path was not found in the trace";
  return calls;
}

// The calls an error is injected into: those of files, whose failure the
// writer must meet. (Memory and signal calls are the C library's and the
// sanitizers' to meet.)
bool fails_into_the_writer(const std::string& name) {
  static const std::set<std::string> file_calls = {
      "openat",    "read",       "pread64",    "write",     "pwrite64",   "close",
      "fsync",     "fdatasync",  "ftruncate",  "fallocate", "flock",      "renameat",
      "renameat2", "rename",     "unlinkat",   "unlink",    "linkat",     "fchown",
      "fchmod",    "flistxattr", "fgetxattr",  "fsetxattr", "getdents64", "newfstatat",
      "fstat",     "readlinkat", "faccessat2", "faccessat", "getrandom",  "lseek"};
  return file_calls.count(name) != 0;
}

// Runs the scenario stopped (or failed) at every call of its path, each
// time from its files anew, and checks what it leaves.
void stop_at_every_call(const Scenario& scenario) {
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace";
  // What the write makes of the files, and what they were.
  std::map<std::string, std::string> before, after;
  {
    TempDir dir;
    scenario.make(dir);
    before = files_in(dir.path());
    const ProcessResult done = zorvbook(scenario.command, dir);
    ASSERT_EQ(done.status, 0) << done.err;
    after = files_in(dir.path());
    ASSERT_NE(after, before);
  }
  const std::vector<std::pair<std::string, int>> calls = calls_of(scenario);
  size_t put_back = 0;
  for (const bool kill : {true, false}) {
    for (const auto& [name, number] : calls) {
      if (!kill && !fails_into_the_writer(name)) continue;
      TempDir dir;
      scenario.make(dir);
      const std::string where =
          name + " #" + std::to_string(number) + (kill ? " killed" : " failed");
      const std::string injection =
          name + (kill ? ":signal=KILL" : ":error=EIO") + ":when=" + std::to_string(number);
      std::vector<std::string> arguments = {
          "-qq",           "-o", "/dev/null",           "-e",
          "trace=" + name, "-e", "inject=" + injection, zorvbook_path()};
      for (const std::string& word : scenario.command) arguments.push_back(word);
      const ProcessResult stopped = run(strace, arguments, dir);
      ASSERT_FALSE(stopped.hung) << where;
      const std::map<std::string, std::string> left = files_in(dir.path());
      const std::string journal = "." + scenario.datebook + ".zorvbook-journal";
      for (const auto& [file, bytes] : left) {
        EXPECT_EQ(bytes.find('\0'), std::string::npos) << where << ": a NUL in " << file;
      }
      // Only the datebook and its names change; a temporary file may be
      // left (the next writer removes it), and a journal.
      std::map<std::string, std::string> datebooks;
      for (const auto& [file, bytes] : left) {
        if (file[0] != '.') datebooks[file] = bytes;
      }
      const bool has_journal = left.count(journal) != 0;
      const bool old_or_new = datebooks == before || datebooks == after;
      EXPECT_TRUE(old_or_new || has_journal) << where << ": neither old nor new, and no journal";
      if (!kill && stopped.status == 0) {
        EXPECT_EQ(datebooks, after) << where << ": a failure said to be a success";
      }
      // A journal is of a write cut short, which check says is an error,
      // or of one that had finished (or never began) before the kill.
      bool finished = false;
      if (has_journal) {
        const ProcessResult checked = zorvbook({"check", "."}, dir);
        finished = checked.out.find("that had finished") != std::string::npos;
        EXPECT_EQ(checked.status, finished ? 0 : 1) << where << checked.out;
        EXPECT_NE(checked.out.find(finished ? "had finished" : "was cut short, and this journal"),
                  std::string::npos)
            << where << checked.out;
      }
      // The next writer, the same command again: it finishes with the
      // files as the write makes them, and nothing else left beside them.
      const ProcessResult again = zorvbook(scenario.command, dir);
      EXPECT_EQ(again.status, 0) << where << ": " << again.err;
      if (has_journal) {
        put_back += finished ? 0 : 1;
        EXPECT_NE(again.err.find(finished ? "left by a write into it that had finished"
                                          : "cut short; it is back as it was"),
                  std::string::npos)
            << where << ": " << again.err;
      }
      EXPECT_EQ(files_in(dir.path()), after) << where;
      if (testing::Test::HasFailure()) return;
    }
  }
  testing::Test::RecordProperty("journals_put_back", static_cast<int>(put_back));
}

// A datebook of n records, one a line.
std::string records(int n, const char* text = "Event") {
  std::string lines;
  for (int i = 0; i < n; ++i) {
    char line[64];
    snprintf(line, sizeof line, "S%02d%02d     %s %d\n", 1 + i % 12, 1 + i % 28, text, i);
    lines += line;
  }
  return lines;
}

std::string vcards(int n) {
  std::string cards;
  for (int i = 0; i < n; ++i) {
    char bday[32];
    snprintf(bday, sizeof bday, "BDAY:19%02d%02d%02d\r\n", 50 + i % 40, 1 + i % 12, 1 + i % 28);
    cards += card("FN:Contact " + std::to_string(i) + "\r\n" + bday);
  }
  return cards;
}

const std::vector<std::string> add_to = {"add",        "--into", "family.own", "birthday",
                                         "1952-10-26", "Jane",   "Doe"};
const std::vector<std::string> sync_of = {"import", "--sync", "contacts.own", "contacts.vcf"};

// Written anew and renamed over the file.
TEST(InterruptedWrite, AddToAFile) {
  stop_at_every_call(
      {[](const TempDir& dir) { dir.write("family.own", records(30)); }, add_to, "family.own"});
}

// Written in place: the file has a second name.
TEST(InterruptedWrite, AddToAFileWithTwoNames) {
  stop_at_every_call({[](const TempDir& dir) {
                        dir.write("family.own", records(30));
                        ASSERT_EQ(link(dir.at("family.own").c_str(), dir.at("other.own").c_str()),
                                  0);
                      },
                      add_to, "family.own"});
}

// A file made by the write.
TEST(InterruptedWrite, AddToANewFile) {
  stop_at_every_call({[](const TempDir&) {}, add_to, "family.own"});
}

// The starter that init makes in a library folder.
TEST(InterruptedWrite, InitInAFolder) {
  stop_at_every_call({[](const TempDir&) {}, {"init", "."}, "mine.own"});
}

// A sync that grows a file it replaces.
TEST(InterruptedWrite, SyncThatGrowsAFile) {
  stop_at_every_call({[](const TempDir& dir) {
                        dir.write("contacts.vcf", vcards(12));
                        dir.write("contacts.own",
                                  "# zorvbook import --sync writes this file from x; edits to "
                                  "its records are replaced at the next sync\n" +
                                      records(3));
                      },
                      sync_of, "contacts.own"});
}

// A sync in place that shrinks a file from hundreds of records to two:
// never the new start with the old end after it.
TEST(InterruptedWrite, SyncThatShrinksAFileInPlace) {
  stop_at_every_call(
      {[](const TempDir& dir) {
         dir.write("contacts.vcf", vcards(2));
         dir.write("contacts.own",
                   "# zorvbook import --sync writes this file from x; edits to "
                   "its records are replaced at the next sync\n" +
                       records(400));
         ASSERT_EQ(link(dir.at("contacts.own").c_str(), dir.at("contacts-too.own").c_str()), 0);
       },
       sync_of, "contacts.own"});
}

// Hard links in two folders: a write through a/ stopped at each of its
// calls, then a write through b/, which sees what a/ left (the file's mark
// names the journal beside a/), then the first write again. Nothing is
// lost, nothing half-written is built on, and no write is said to have
// succeeded while a later one undoes it.
TEST(InterruptedWrite, WritesThroughAnotherFolderSeeAWriteCutShort) {
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace";
  const std::string old_bytes = records(30);
  const auto make = [&old_bytes](const TempDir& dir) {
    std::filesystem::create_directory(dir.at("a"));
    std::filesystem::create_directory(dir.at("b"));
    dir.write("a/family.own", old_bytes);
    ASSERT_EQ(link(dir.at("a/family.own").c_str(), dir.at("b/family.own").c_str()), 0);
  };
  const std::vector<std::string> through_a = {"add",        "--into", "a/family.own", "birthday",
                                              "1952-10-26", "Jane",   "Doe"};
  const std::vector<std::string> through_b = {"add",   "--into",  "b/family.own",
                                              "event", "--12-25", "Christmas"};
  const std::string jane = "B10261952 Jane Doe\n";
  const std::string christmas = "S1225     Christmas\n";
  const Scenario scenario{make, through_a, "family.own"};
  const std::vector<std::pair<std::string, int>> calls = calls_of(scenario);
  for (const auto& [name, number] : calls) {
    TempDir dir;
    make(dir);
    const std::string where = name + " #" + std::to_string(number) + " killed";
    std::vector<std::string> arguments = {
        "-qq",
        "-o",
        "/dev/null",
        "-e",
        "trace=" + name,
        "-e",
        "inject=" + name + ":signal=KILL:when=" + std::to_string(number),
        zorvbook_path()};
    for (const std::string& word : through_a) arguments.push_back(word);
    ASSERT_FALSE(run(strace, arguments, dir).hung) << where;
    const std::string left = file_bytes(dir.at("b/family.own"));
    const ProcessResult other = zorvbook(through_b, dir);
    EXPECT_EQ(other.status, 0) << where << ": " << other.err;
    const std::string after_b = file_bytes(dir.at("b/family.own"));
    // Built on the file as it was, or as the first write made it.
    EXPECT_TRUE(after_b == old_bytes + christmas || after_b == old_bytes + jane + christmas)
        << where << ": " << after_b.substr(old_bytes.size() > 40 ? old_bytes.size() - 40 : 0);
    const ProcessResult again = zorvbook(through_a, dir);
    EXPECT_EQ(again.status, 0) << where << ": " << again.err;
    const std::string last = file_bytes(dir.at("a/family.own"));
    EXPECT_TRUE(last == old_bytes + christmas + jane || last == old_bytes + jane + christmas)
        << where;
    EXPECT_EQ(file_bytes(dir.at("b/family.own")), last) << where;
    const std::map<std::string, std::string> files = files_in(dir.path());
    EXPECT_EQ(files.count("a/.family.own.zorvbook-journal"), 0u) << where;
    if (testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace zorv
