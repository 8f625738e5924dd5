// zorvbook as a user runs it, attacked or mistyped: no line the user wrote
// is lost, damaged or sent somewhere else, and what goes wrong is said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sanitizers.h"
#include "testing/imports.h"
#include "testing/process.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"

namespace zorv {
namespace {

using Arguments = std::vector<std::string>;

ProcessResult zorvbook(const Arguments& arguments, const std::string& directory = "",
                       const std::string& input = "") {
  ProcessOptions options;
  options.directory = directory;
  options.stdin_path = input;
  options.timeout_seconds = 60;
  const ProcessResult result = run_zorvbook(arguments, options);
  EXPECT_FALSE(result.hung) << (arguments.empty() ? "" : arguments[0]);
  return result;
}

const char* const header =
    "# zorvbook import --sync writes this file from contacts/; edits to its records are "
    "replaced at the next sync\n";

// A contact's vCard.
std::string contact(const std::string& name, const std::string& birthday) {
  return card("FN:" + name + "\r\nBDAY:" + birthday + "\r\n");
}

// A file another user planted in a shared folder, as a symbolic link to a
// file of root's: as root, nothing is written through it.
TEST(NothingLost, ALinkPlantedInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link of another user's needs root";
  TempDir dir;
  const std::string passwd = dir.write("etc/passwd", "root:x:0:0:root:/root:/bin/bash\n");
  const std::string shared = dir.make_dir("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  dir.link(passwd, "shared/contacts.own");
  ASSERT_EQ(lchown(dir.at("shared/contacts.own").c_str(), unprivileged_id, unprivileged_id), 0);
  dir.write("pwned.vcf", contact("pwned", "19800101"));
  for (const Arguments& write :
       {Arguments{"add", "--into", dir.at("shared/contacts.own"), "message", "pwned"},
        {"import", "--into", dir.at("shared/contacts.own"), dir.at("pwned.vcf")}}) {
    const ProcessResult run = zorvbook(write);
    EXPECT_EQ(run.status, 2) << write[0] << ": " << run.err;
    EXPECT_NE(run.err.find("belongs to another user"), std::string::npos) << run.err;
  }
  EXPECT_EQ(file_bytes(passwd), "root:x:0:0:root:/root:/bin/bash\n");
  // A link of the user's own is followed, as it always was.
  dir.link(dir.at("mine/family.own"), "shared/mine.own");
  dir.write("mine/family.own", "B10261952 Jane Doe\n");
  EXPECT_EQ(zorvbook({"add", "--into", dir.at("shared/mine.own"), "message", "hi"}).status, 0);
  EXPECT_EQ(file_bytes(dir.at("mine/family.own")), "B10261952 Jane Doe\n!         hi\n");
}

// Writers through two names of one file, in two folders (hard links), at
// once: every record of every writer is there afterwards, and no NUL.
TEST(NothingLost, WritersThroughTwoNamesOfOneFile) {
  TempDir dir;
  dir.write("a/x.own", "");
  dir.make_dir("b");
  ASSERT_EQ(link(dir.at("a/x.own").c_str(), dir.at("b/y.own").c_str()), 0);
  constexpr int pairs = 20, each = 14;
  std::vector<pid_t> children;
  for (int i = 0; i < pairs; ++i) {
    for (const char* name : {"a/x.own", "b/y.own"}) {
      const pid_t pid = fork();
      if (pid == 0) {
        bool all = true;
        for (int k = 0; k < each; ++k) {
          const std::string text =
              std::string(name) + " " + std::to_string(i) + " " + std::to_string(k);
          all =
              run_zorvbook({"add", "--into", dir.at(name), "event", "--01-01", text}).status == 0 &&
              all;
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
  const std::string bytes = file_bytes(dir.at("a/x.own"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2 * pairs * each);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  struct stat a, b;
  ASSERT_EQ(stat(dir.at("a/x.own").c_str(), &a), 0);
  ASSERT_EQ(stat(dir.at("b/y.own").c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino) << "still one file";
}

// An editor that saves by writing a new file and renaming it over the
// datebook, as editors do, while add writes the same file: add never
// throws a save of the editor's away (each of the editor's lines is there
// at the end). An add whose line the editor's save then replaces is the
// editor's doing, which no writer can prevent.
TEST(NothingLost, AnEditorSavingByRenameLosesNoSave) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "S0101     Line " + std::to_string(i) + "\n";
  const std::string path = dir.write("family.own", lines);
  const std::string saved = dir.at(".family.own.editor~");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t editor = fork();
  if (editor == 0) {
    // Saves until add is done (a byte on the pipe), for a minute at most.
    close(ready[1]);
    fcntl(ready[0], F_SETFL, O_NONBLOCK);
    int saves = 0;
    const time_t end = time(nullptr) + 60;
    for (char done; time(nullptr) < end && read(ready[0], &done, 1) < 0 && errno == EAGAIN;
         ++saves) {
      std::string bytes = file_bytes(path);
      bytes += "S0202     Editor " + std::to_string(saves) + "\n";
      FILE* file = fopen(saved.c_str(), "w");
      if (file == nullptr) _exit(2);
      fwrite(bytes.data(), 1, bytes.size(), file);
      if (fclose(file) != 0 || rename(saved.c_str(), path.c_str()) != 0) _exit(2);
      usleep(5000);  // a save every few milliseconds: an editor saving often
    }
    FILE* count = fopen((path + ".saves").c_str(), "w");
    if (count == nullptr) _exit(2);
    fprintf(count, "%d", saves);
    fclose(count);
    _exit(saves > 0 ? 0 : 3);
  }
  close(ready[0]);
  for (int i = 0; i < 40; ++i) {
    const ProcessResult added =
        zorvbook({"add", "--into", path, "event", "--03-03", "Added " + std::to_string(i)});
    // Written, or (the file changing under it every time it looked)
    // refused out loud.
    if (added.status != 0) {
      EXPECT_NE(added.err.find("another program keeps changing it; it is unchanged"),
                std::string::npos)
          << added.err;
    }
  }
  close(ready[1]);  // the editor reads its end
  int status = 0;
  waitpid(editor, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string bytes = file_bytes(path);
  const int saves = std::stoi(file_bytes(path + ".saves"));
  int lost = 0;
  for (int save = 0; save < saves; ++save) {
    lost += bytes.find("S0202     Editor " + std::to_string(save) + "\n") == std::string::npos;
  }
  EXPECT_GT(saves, 0);
  EXPECT_EQ(lost, 0) << "of " << saves << " saves";
}

// Long names: a datebook whose name leaves no room for ".NAME.zorvbook-"
// beside it is written all the same, anew and in place (its temporary
// files and journal take a shortened name); a path longer than ZORV opens
// is refused by add and said by check, as ZORV says it cannot open it.
TEST(NothingLost, LongNames) {
  TempDir dir;
  const std::string name = std::string(250, 'n') + ".own";  // 254 bytes
  dir.write(name, "B10261952 Jane Doe\n");
  ASSERT_EQ(link(dir.at(name).c_str(), dir.at("other.own").c_str()), 0);
  EXPECT_EQ(zorvbook({"add", "--into", name, "event", "--12-25", "Christmas"}, dir.path()).status,
            0);
  std::filesystem::remove(dir.at("other.own"));
  const ProcessResult anew =
      zorvbook({"add", "--into", name, "event", "--01-01", "New"}, dir.path());
  EXPECT_EQ(anew.status, 0) << anew.err;
  EXPECT_EQ(file_bytes(dir.at(name)), "B10261952 Jane Doe\nS1225     Christmas\nS0101     New\n");

  std::string deep = "deep";
  while (deep.size() < 240) deep += "/" + std::string(30, 'd');
  const std::string path = deep + "/" + std::string(20, 'f') + ".own";
  dir.write(path, "B10261952 Jane Doe\n");
  const ProcessResult added =
      zorvbook({"add", "--into", path, "event", "--12-25", "Christmas"}, dir.path());
  EXPECT_EQ(added.status, 2);
  EXPECT_NE(added.err.find("paths of at most 255 bytes"), std::string::npos) << added.err;
  EXPECT_EQ(file_bytes(dir.at(path)), "B10261952 Jane Doe\n");
  const ProcessResult checked = zorvbook({"check", deep}, dir.path());
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find("more than the 255 it opens"), std::string::npos) << checked.out;
  const ProcessResult upcoming = zorvbook({"upcoming", deep}, dir.path());
  EXPECT_NE(upcoming.err.find("cannot open"), std::string::npos) << upcoming.err;
}

// A file that sync writes is sync's: a line added to it by hand would go
// at the next sync, so add and import --into refuse it.
TEST(NothingLost, ASyncedFileTakesNoLineAddedByHand) {
  TempDir dir;
  dir.write("contacts/a.vcf", contact("Alice", "19800415"));
  ASSERT_EQ(zorvbook({"import", "--sync", "contacts.own", "contacts/"}, dir.path()).status, 0);
  const std::string synced = file_bytes(dir.at("contacts.own"));
  dir.write("more.vcf", contact("Bob", "19700101"));
  for (const Arguments& write :
       {Arguments{"add", "--into", "contacts.own", "birthday", "--03-03", "Carl"},
        {"import", "--into", "contacts.own", "more.vcf"}}) {
    const ProcessResult run = zorvbook(write, dir.path());
    EXPECT_EQ(run.status, 2) << write[0] << ": " << run.err;
    EXPECT_NE(run.err.find("contacts.own is written by zorvbook import --sync"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("add them to another datebook beside it"), std::string::npos) << run.err;
  }
  EXPECT_EQ(file_bytes(dir.at("contacts.own")), synced);
}

// A sync whose inputs give nothing (an empty or mistyped folder) while the
// file holds records is refused, saying how many would have gone; an input
// that is not there is an error; --allow-empty empties the file.
TEST(NothingLost, ASyncFromNothingRemovesNothing) {
  TempDir dir;
  dir.write("contacts/a.vcf", contact("Alice", "19800415") + contact("Bob", "19700101"));
  ASSERT_EQ(zorvbook({"import", "--sync", "contacts.own", "contacts/"}, dir.path()).status, 0);
  const std::string synced = file_bytes(dir.at("contacts.own"));
  dir.make_dir("empty");
  const ProcessResult empty = zorvbook({"import", "--sync", "contacts.own", "empty/"}, dir.path());
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("would remove all 2 records of contacts.own"), std::string::npos)
      << empty.err;
  EXPECT_EQ(empty.out, "");
  const ProcessResult missing =
      zorvbook({"import", "--sync", "contacts.own", "contcats/"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("contcats/"), std::string::npos) << missing.err;
  EXPECT_EQ(file_bytes(dir.at("contacts.own")), synced);
  const ProcessResult allowed =
      zorvbook({"import", "--sync", "contacts.own", "--allow-empty", "empty/"}, dir.path());
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(allowed.out, "removed: B01011970 Bob\nremoved: B04151980 Alice\n");
}

// Sync reads a file as ZORV reads it: a record after the 254th character
// of a line is one ZORV shows, so sync takes it away (or refuses a file
// that holds no header), and the rest of the line stays.
TEST(NothingLost, SyncReadsLongLinesAsZorvDoes) {
  TempDir dir;
  dir.write("contacts/a.vcf", contact("Alice", "19800415"));
  const std::string comment = "#" + std::string(253, '-');
  dir.write("contacts.own", header + comment + "B10261952 Hidden Piece\nB04151980 Alice\n");
  const ProcessResult sync =
      zorvbook({"import", "--sync", "contacts.own", "contacts/"}, dir.path());
  EXPECT_EQ(sync.status, 0) << sync.err;
  EXPECT_EQ(sync.out, "removed: B10261952 Hidden Piece\n");
  EXPECT_EQ(file_bytes(dir.at("contacts.own")),
            header + comment + "#10261952 Hidden Piece\nB04151980 Alice\n");
  ProcessOptions on_the_day;
  const ProcessResult zorv = run_zorv({"-F26101997", "-libdir=" + dir.path()}, on_the_day);
  EXPECT_EQ(zorv.out.find("Hidden Piece"), std::string::npos) << zorv.out;
  // Without the header the hidden record is one sync did not write.
  dir.write("own.own", comment + "B10261952 Hidden Piece\n");
  const ProcessResult adopted = zorvbook({"import", "--sync", "own.own", "contacts/"}, dir.path());
  EXPECT_EQ(adopted.status, 1);
  EXPECT_NE(adopted.err.find("holds records that zorvbook import --sync did not write"),
            std::string::npos)
      << adopted.err;
  EXPECT_EQ(file_bytes(dir.at("own.own")), comment + "B10261952 Hidden Piece\n");
}

// Inputs that never end, or are too large to be an address book, are
// refused with a message; memory that runs out is a message too, never an
// abort.
TEST(NothingLost, EndlessInputs) {
  const ProcessResult device = zorvbook({"import", "/dev/zero"});
  EXPECT_EQ(device.status, 1);
  EXPECT_EQ(device.signal, 0);
  EXPECT_NE(device.err.find("/dev/zero is not a regular file"), std::string::npos) << device.err;
  const ProcessResult endless = zorvbook({"import", "-"}, "", "/dev/zero");
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.signal, 0);
  EXPECT_NE(endless.err.find("standard input holds more than 1 GiB"), std::string::npos)
      << endless.err;
#ifdef ZORV_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
  // An input larger than the memory left: the program itself takes about
  // 48 MiB of address space, the limit leaves it 100 MB.
  TempDir dir;
  dir.write("many.vcf", "BEGIN:VCARD\r\n" + std::string(64 << 20, 'x'));
  ProcessOptions limited;
  limited.timeout_seconds = 60;
  const ProcessResult starved = run_program(
      "/bin/sh",
      {"-c", "ulimit -v 100000 && exec \"$0\" import \"$1\"", zorvbook_path(), dir.at("many.vcf")},
      limited);
  EXPECT_EQ(starved.status, 1) << starved.err;
  EXPECT_EQ(starved.signal, 0);
  EXPECT_NE(starved.err.find("out of memory"), std::string::npos) << starved.err;
}

// A file written anew keeps its extended attributes.
TEST(NothingLost, ExtendedAttributesStay) {
  TempDir dir;
  const std::string book = dir.write("family.own", "B10261952 Jane Doe\n");
  if (setxattr(book.c_str(), "user.mine", "yes", 3, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << strerror(errno);
  }
  ASSERT_EQ(zorvbook({"add", "--into", book, "message", "hi"}).status, 0);
  char value[8] = {};
  EXPECT_EQ(getxattr(book.c_str(), "user.mine", value, sizeof value), 3);
  EXPECT_STREQ(value, "yes");
}

// Characters that are there unseen (direction overrides and isolates,
// zero-width spaces, line separators) are refused by add, named with
// their column; import leaves them out; check warns of them.
TEST(NothingLost, InvisibleCharacters) {
  TempDir dir;
  const std::string book = dir.write("family.own", "");
  for (const char* character : {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\x8B", "\xE2\x80\xA8"}) {
    const ProcessResult run =
        zorvbook({"add", "--into", book, "message", std::string("ab") + character + "cd"});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("at column 13 of the line"), std::string::npos) << run.err;
  }
  EXPECT_NE(zorvbook({"add", "--into", book, "message", "a\xE2\x80\xAE"}).err.find("U+202E"),
            std::string::npos);
  EXPECT_EQ(file_bytes(book), "");
  // The joiners that emoji and several scripts need are not among them.
  EXPECT_EQ(zorvbook({"add", "--into", book, "message",
                      "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91"
                      "\xA7"})
                .status,
            0);
  dir.write("in.vcf", contact("Eve\xE2\x80\xA8Mallory\xE2\x80\xAE", "19800415"));
  const ProcessResult imported = zorvbook({"import", dir.at("in.vcf")});
  EXPECT_EQ(imported.out, "B04151980 EveMallory\n");
  dir.write("bad.own",
            "B10261952 Eve\xE2\x80\xAE"
            "evlis\n");
  const ProcessResult checked = zorvbook({"check", dir.at("bad.own")});
  EXPECT_NE(checked.out.find("bad.own:1:14: warning: the text holds U+202E RIGHT-TO-LEFT OVERRIDE"),
            std::string::npos)
      << checked.out;
}

// add writes in the file's encoding: Windows-1252 into a file of it, and
// refuses what that encoding cannot hold.
TEST(NothingLost, OneEncodingAFile) {
  TempDir dir;
  const std::string book = dir.write("old.own", "B10261952 Ren\xE9\n");
  const ProcessResult added =
      zorvbook({"add", "--into", book, "birthday", "--01-02", "M\xC3\xBCller"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "B0102     M\xC3\xBCller\n");
  EXPECT_EQ(file_bytes(book), "B10261952 Ren\xE9\nB0102     M\xFCller\n");
  const ProcessResult refused =
      zorvbook({"add", "--into", book, "birthday", "--01-03", "\xCE\xA9mega"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("is in Windows-1252"), std::string::npos) << refused.err;
  EXPECT_EQ(file_bytes(book), "B10261952 Ren\xE9\nB0102     M\xFCller\n");
  // What is there already is found in the file's encoding.
  EXPECT_EQ(zorvbook({"add", "--into", book, "birthday", "--10-26", "Ren\xC3\xA9"}).out, "");
}

// The same birthday twice in one file and once more in another: check says
// each time where it first is.
TEST(NothingLost, DuplicatesAreSaid) {
  TempDir dir;
  dir.write("a.own", "B10261952 Jane Doe\nB10261953 Jane Doe\n");
  dir.write("b.own", "B10261952 Jane Doe\nS10261952 Jane Doe\n");
  const ProcessResult checked = zorvbook({"check", dir.path()});
  EXPECT_EQ(checked.status, 0);
  const std::string first = dir.at("a.own") + ":1";
  EXPECT_EQ(checked.out, dir.at("a.own") + ":2:1: warning: the same birthday as " + first +
                             " (the same date and text): ZORV lists it twice\n" + dir.at("b.own") +
                             ":1:1: warning: the same birthday as " + first +
                             " (the same date and text): ZORV lists it twice\n");
}

// add's words are read once: --into anywhere, --into=FILE, -- before the
// words; an empty --into= or an empty text is an error.
TEST(NothingLost, AddWordsReadOnce) {
  TempDir dir;
  const std::string book = dir.at("f.own");
  struct Case {
    Arguments words;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {{"add", "--into", book, "--", "message", "hi", "there"}, 0, "!         hi there\n"},
      {{"add", "event", "--into=" + book, "2026-01-01", "New", "year"}, 0, "S01012026 New year\n"},
      {{"add", "birthday", "--02-29", "--into", book, "Leap"}, 0, "B0229     Leap\n"},
      {{"add", "--into=", book, "message", "x"}, 2, ""},
      {{"add", "--into", book, "event", "2026-01-01", ""}, 2, ""},
      {{"add", "--into", book, "event", "2026-01-01", " ", " "}, 2, ""},
      {{"add", "--into", "", "message", "x"}, 2, ""},
  };
  for (const Case& c : cases) {
    const ProcessResult run = zorvbook(c.words);
    EXPECT_EQ(run.status, c.status) << c.words[1] << " " << c.words[2] << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.words[1];
  }
  EXPECT_EQ(file_bytes(book), "!         hi there\nS01012026 New year\nB0229     Leap\n");
}

// month takes a month as people write it, and its folder before or after.
TEST(NothingLost, MonthWords) {
  TempDir dir;
  dir.write("a.own", "B10261952 Jane Doe\n");
  const std::string this_year = [] {
    const time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    return std::to_string(utc.tm_year + 1900);
  }();
  for (const Arguments& words : {Arguments{"month", "10", dir.path()},
                                 {"month", dir.path(), "Oct"},
                                 {"month", "october", dir.path()},
                                 {"month", this_year + "/10", dir.path()},
                                 {"month", dir.path(), this_year + "-10"}}) {
    const ProcessResult run = zorvbook(words);
    EXPECT_EQ(run.status, 0) << words[1] << ": " << run.err;
    EXPECT_EQ(run.out.find("    October " + this_year + "\n"), 0u) << words[1] << ": " << run.out;
    EXPECT_NE(run.out.find("  birthday  Jane Doe"), std::string::npos) << words[1];
  }
  const ProcessResult year = zorvbook({"month", "2027", dir.path()});
  EXPECT_EQ(year.status, 0) << year.err;
  EXPECT_EQ(year.out.find("                               2027\n"), 0u) << year.out;
  // A folder that looks like a month is reached as ./10.
  dir.write("10/a.own", "S10011990 In the folder\n");
  const ProcessResult folder = zorvbook({"month", "2026-10", "./10"}, dir.path());
  EXPECT_NE(folder.out.find("In the folder"), std::string::npos) << folder.err;
}

// What check says of a writer's files: nothing of its temporary files
// (a writer is at work), an error for a journal left by a write cut short
// (here one that cannot be read, which no writer puts back); and a file
// named on the command line gets what a library says of it.
TEST(NothingLost, CheckOfWhatWritersLeave) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  dir.write(".family.own.zorvbook-AbC123", "B10261952 Jane Doe\nB11111952 New\n");
  dir.write(".family.own.zorvbook-journal", "zorvbook journal 1\n...");
  dir.write("notes.txt", "B03141879 Albert Einstein\n");
  const ProcessResult checked = zorvbook({"check", "."}, dir.path());
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "./.family.own.zorvbook-journal: error: a write into family.own was cut short, and "
            "zorvbook will not put it back: its journal cannot be read: it is not a whole "
            "journal of zorvbook's; look at both, then remove the journal\n"
            "./notes.txt:1:1: warning: ZORV never reads this file, since its name does not end "
            "in .own, .all or a month (.Jan to .Dec)\n");
  const ProcessResult named = zorvbook({"check", "notes.txt"}, dir.path());
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out,
            "notes.txt:1:1: warning: ZORV never reads this file, since its name does not end "
            "in .own, .all or a month (.Jan to .Dec)\n");
}

// Exported events keep their identity when a date is corrected; a hidden
// year goes to the calendar and back; any DTSTAMP is one iCalendar holds.
TEST(NothingLost, ExportIdentityAndStamps) {
  TempDir dir;
  const auto uids = [&](const std::string& lines) {
    dir.write("a.own", lines);
    const ProcessResult run = zorvbook({"export", dir.at("a.own")});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> found;
    for (size_t at = run.out.find("\nUID:"); at != std::string::npos;
         at = run.out.find("\nUID:", at + 1)) {
      found.push_back(run.out.substr(at + 5, run.out.find('\r', at) - at - 5));
    }
    return found;
  };
  const auto before = uids("B03141952 Jane Doe\nS0101     Holiday\nS0704     Holiday\n");
  const auto after = uids("B03151952 Jane Doe\nS0101     Holiday\nS0705     Holiday\n");
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before, after);
  EXPECT_NE(before[1], before[2]) << "two records of one text are two events";
  EXPECT_EQ(uids("B03151952 jane  doe\n")[0], before[0]) << "the text as it is normalised";

  dir.write("a.own", "B07081952CSecret year\nB07091950 Open year\n");
  const ProcessResult exported = zorvbook({"export", dir.at("a.own")});
  dir.write("a.ics", exported.out);
  EXPECT_EQ(zorvbook({"import", dir.at("a.ics")}).out,
            "B07081952CSecret year\nB07091950 Open year\n");

  for (const char* epoch : {"32503680000", "253402300799"}) {
    ProcessOptions options;
    options.environment = {"TZ=UTC", std::string("SOURCE_DATE_EPOCH=") + epoch};
    const ProcessResult run = run_zorvbook({"export", dir.at("a.own")}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(epoch[0] == '3' ? "DTSTAMP:30000101T000000Z\r\n"
                                           : "DTSTAMP:99991231T235959Z\r\n"),
              std::string::npos)
        << epoch;
  }
  for (const char* epoch : {"253402300800", "-1", "soon", "12x"}) {
    ProcessOptions options;
    options.environment = {"TZ=UTC", std::string("SOURCE_DATE_EPOCH=") + epoch};
    const ProcessResult run = run_zorvbook({"export", dir.at("a.own")}, options);
    EXPECT_EQ(run.status, 1) << epoch;
    EXPECT_EQ(run.out, "") << epoch;
    EXPECT_NE(run.err.find("SOURCE_DATE_EPOCH"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace zorv
