// The rules of check across a library, and the paths it is given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "checker/checker.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"

namespace zorv {
namespace {

std::string check_library(const std::vector<std::string>& paths, size_t* errors = nullptr) {
  const Diagnostics diagnostics = check_paths(paths, CheckContext{2026});
  if (errors != nullptr) *errors = diagnostics.errors();
  std::string text;
  for (const Diagnostic& d : diagnostics.items()) text += render(d);
  return text;
}

TEST(CheckLibrary, LibraryWithNothingWrongSaysNothing) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  dir.write("world.ALL", "S10261881 The gunfight\n");
  dir.write("holidays.Dec", "S1225     Christmas Day\r\n");
  dir.write("notes.txt", "nothing that looks like a record\n");
  dir.make_dir("empty");
  size_t errors = 99;
  EXPECT_EQ(check_library({dir.path()}, &errors), "");
  EXPECT_EQ(errors, 0u);
}

// Files ZORV would read are named as it opens them; what it never reads is
// said where it holds records.
TEST(CheckLibrary, WhatZorvNeverReads) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  dir.write("family.txt", "# copied\nB10261952 Jane Doe\n");
  dir.write(".old.own", "S10261881 hidden\n");
  dir.write("library/friends.own", "\nB05051960 Ann\n");  // a folder copied into the library
  dir.write("library/notes.txt", "B05051960 not a datebook's name, so not looked at\n");
  dir.write("readme", "no records here\n");
  const std::string lib = dir.path();
  EXPECT_EQ(
      check_library({lib}),
      lib +
          "/.old.own:1:1: warning: ZORV never reads this file, since its name starts with a dot\n" +
          lib +
          "/family.txt:2:1: warning: ZORV never reads this file, since its name does not end in "
          ".own, .all or a month (.Jan to .Dec)\n" +
          lib +
          "/library/friends.own:2:1: warning: ZORV never reads this file: it reads no folder "
          "inside " +
          lib + "/, so move the datebooks of " + lib + "/library/ up into it\n");
}

// Names ZORV reads that are not regular files: ZORV skips each, and check
// says what it is. None is read: not the FIFO (which would block), not the
// device (which would never end).
TEST(CheckLibrary, NamesOfDatebooksThatAreNotFiles) {
  TempDir dir;
  dir.write("real.own", "B10261952 Jane Doe\n");
  dir.link("nowhere.own", "dangling.own");
  dir.link("loop.all", "loop.all");
  dir.make_dir("folder.Oct");
  ASSERT_EQ(mkfifo(dir.at("pipe.own").c_str(), 0600), 0);
  dir.link("/dev/zero", "zero.all");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.at("socket.own");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string lib = dir.path();
  size_t errors = 99;
  EXPECT_EQ(check_library({lib}, &errors),
            lib +
                "/dangling.own: warning: ZORV skips this: it is a symbolic link to nothing, "
                "not a regular file\n" +
                lib +
                "/folder.Oct: warning: ZORV skips this: it is a directory, not a regular "
                "file\n" +
                lib +
                "/loop.all: warning: ZORV skips this: it is a loop of symbolic links, not "
                "a regular file\n" +
                lib + "/pipe.own: warning: ZORV skips this: it is a FIFO, not a regular file\n" +
                lib +
                "/socket.own: warning: ZORV skips this: it is a socket, not a regular "
                "file\n" +
                lib + "/zero.all: warning: ZORV skips this: it is a device, not a regular file\n");
  EXPECT_EQ(errors, 0u);
  close(sock);
  // Named on the command line, they are not read either.
  EXPECT_EQ(check_library({dir.at("pipe.own"), "/dev/zero"}),
            dir.at("pipe.own") + ": warning: not a regular file: ZORV never reads it\n" +
                "/dev/zero: warning: not a regular file: ZORV never reads it\n");
}

// A library where ZORV reads nothing beyond a few names: check reads no
// more of it than ZORV would, and a bounded start of the files ZORV
// never reads.
TEST(CheckLibrary, ReadsOnlyWhatZorvWouldAndTheStartOfTheRest) {
  size_t errors = 99;
  const std::string proc = check_library({"/proc/self"}, &errors);
  EXPECT_EQ(errors, 0u) << proc;
  TempDir dir;
  // A large file without records, and one whose first record lies beyond
  // the start that is looked at.
  dir.write("photo.jpg", std::string(1 << 22, '\xFF'));
  dir.write("late.txt", std::string(70000, '\n') + "B10261952 Jane Doe\n");
  EXPECT_EQ(check_library({dir.path()}), "");
}

// Counted in ZORV's reading order on the day: own, all, then the month's.
TEST(CheckLibrary, MoreThanTwoHundredOnOneDay) {
  TempDir dir;
  // Each file's texts its own: none is another's again.
  const auto records = [](int count, const char* date, const char* file) {
    std::string lines;
    for (int i = 0; i < count; ++i)
      lines += "S" + std::string(date) + "1929 event " + file + std::to_string(i) + "\n";
    return lines;
  };
  dir.write("c.Oct", records(60, "1026", "c"));  // read last on the day, though first by name
  dir.write("a.own", records(150, "1026", "a"));
  dir.write("b.all", records(10, "1026", "b") + records(300, "1027", "b"));
  dir.write("d.Nov", records(250, "1126", "d"));
  EXPECT_EQ(check_library({dir.path()}),
            dir.path() +
                "/b.all:211:1: warning: more than 200 entries on 27 October: ZORV shows "
                "the first 200 and none from here on\n" +
                dir.path() +
                "/c.Oct:41:1: warning: more than 200 entries on 26 October: ZORV "
                "shows the first 200 and none from here on\n" +
                dir.path() +
                "/d.Nov:201:1: warning: more than 200 entries on 26 November: ZORV "
                "shows the first 200 and none from here on\n");
}

// 28 February in a common year holds the birthdays of the 29th too.
TEST(CheckLibrary, TwentyEighthOfFebruaryInCommonYears) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 150; ++i) lines += "S02281929 event " + std::to_string(i) + "\n";
  for (int i = 0; i < 60; ++i) lines += "B02291960 leap child " + std::to_string(i) + "\n";
  dir.write("a.own", lines);
  EXPECT_EQ(check_library({dir.path()}),
            dir.path() +
                "/a.own:201:1: warning: more than 200 entries on 28 February in common years: "
                "ZORV shows the first 200 and none from here on\n");
}

TEST(CheckLibrary, WhatCannotBeOpenedOrNamesNothing) {
  TempDir dir;
  size_t errors = 0;
  EXPECT_EQ(check_library({dir.at("missing.own")}, &errors),
            dir.at("missing.own") + ": error: cannot open: No such file or directory\n");
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(check_library({""}, &errors), "error: an empty path names no file\n");
  EXPECT_EQ(errors, 1u);
  // Names are shown with their control characters escaped.
  const std::string odd = dir.write("odd\x1b[2J\nname.own", "B04311952 x\n");
  EXPECT_EQ(check_library({odd}),
            dir.path() + "/odd\\x1b[2J\\x0aname.own:1:4: error: April has no day 31\n");
  std::string deep;
  while (deep.size() < 300) deep += "/dddddddddd";
  dir.make_dir(deep.substr(1));
  EXPECT_NE(check_library({dir.path() + deep}).find("at most 255 characters"), std::string::npos);
  // What the user cannot read.
  chmod(dir.path().c_str(), 0755);
  dir.write("lib/locked.own", "B10261952 x\n");
  chmod(dir.at("lib").c_str(), 0755);
  chmod(dir.at("lib/locked.own").c_str(), 0);
  EXPECT_EQ(as_unprivileged([&dir] { return check_library({dir.at("lib")}); }),
            dir.at("lib") + "/locked.own: error: cannot open: Permission denied\n");
  chmod(dir.at("lib").c_str(), 0);
  EXPECT_EQ(as_unprivileged([&dir] { return check_library({dir.at("lib")}); }),
            dir.at("lib") + ": error: cannot read the directory: Permission denied\n");
  chmod(dir.at("lib").c_str(), 0700);
}

TEST(CheckLibrary, SampleLibraryHasNoErrors) {
  size_t errors = 99;
  const std::string out = check_library({ZORV_SAMPLE_LIBRARY}, &errors);
  EXPECT_EQ(errors, 0u) << out;
}

}  // namespace
}  // namespace zorv
