/*
 * Feeds made-up datebook bytes and temporary library directories to the checker and compares the
 * diagnostics it prints, down to line, column and wording. check_bytes() sends one datebook
 * through check_datebook_bytes() and splits the output into places, which a table of malformed and
 * correct lines is held against. check_library() sends paths through check_paths() and returns the
 * whole text, so the library tests also pin the order of the diagnostics. Each helper call
 * captures its own output, so no diagnostics carry over from one check to the next.
 */
#include "zorvbook/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/captured_output.h"
#include "testing/temp_dir.h"

using namespace std::string_literals;

namespace zorv {
namespace {

// The diagnostics of bytes checked as one datebook, each as
// "LINE:COLUMN: error" or "LINE:COLUMN: warning", and their messages.
struct Checked {
  // In the order printed, one for each line of output, so a missing, extra or reordered diagnostic
  // makes the comparison with a row's places fail.
  std::vector<std::string> places;
  std::string text;
};

Checked check_bytes(const std::string& bytes, int month = 0) {
  CapturedOutput out;
  Diagnostics diagnostics(out.file());
  // The name is part of the parsing below: "f.own:" is 6 characters long, the 6 that substr()
  // skips. Another name needs another offset.
  check_datebook_bytes(bytes, "f.own", month, diagnostics);
  Checked checked;
  checked.text = out.text();
  std::istringstream lines(checked.text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.rfind("f.own:", 0), 0u) << line;
    // Finds the colon that ends the kind word. In "f.own:1:2: error: no month 13" the first ": "
    // is at 9, so the search starts at 11, on "error", and stops at 16; substr(6, 10) then gives
    // "1:2: error" and leaves the message out.
    const size_t kind_end = line.find(':', line.find(": ") + 2);
    checked.places.push_back(line.substr(6, kind_end - 6));
  }
  return checked;
}

using Places = std::vector<std::string>;

// Each malformed line, with where its diagnostics point and a word the
// message must hold.
TEST(Check, EveryProblemOfALine) {
  struct Case {
    // Only names the row when an expectation fails; the checker never sees it.
    const char* fault;
    std::string bytes;
    Places places;
    const char* says;
    // 0 stands for a file without a month suffix, so rows that leave it out are not held to a
    // month. With 12, a record of 4 July is warned about at its month, column 2, and one of 25
    // December is not.
    int month = 0;  // of the file's month suffix
  };
  // Text starts in column 11, so 90 bytes reach column 100, and the warning at column 92 means
  // that 81 of them fit, in columns 11 to 91. The next row puts a two-byte UTF-8 character in
  // columns 91 and 92; cutting after 91 would split it, so the warning moves back to 91.
  const std::string a90(90, 'a');
  // Rows holding NUL bytes need the s suffix, since a string made from a plain literal would end
  // at the first NUL. Their literals are split so that an escape cannot take in the character
  // after it: "\0" followed directly by "1" would read as the single octal escape \01, and "\xFE"
  // followed by "B" as one longer hex escape.
  const Case cases[] = {
      {"no month 13", "B13011952 x\n", {"1:2: error"}, "no month 13"},
      {"day first, as -F writes it",
       "B2610     Jane\n",
       {"1:2: error"},
       "1026 would be 26 October"},
      {"31 April", "B04311952 x\n", {"1:4: error"}, "April has no day 31"},
      {"30 February", "B02301952 x\n", {"1:4: error"}, "February has no day 30"},
      {"day 00", "B10001952 x\n", {"1:4: error"}, "no day 00"},
      {"day 32", "B10321952 x\n", {"1:4: error"}, "no day 32"},
      {"a space in the date", "S 926     Mill fire\n", {"1:2: error"}, "column 2 is a space"},
      {"a tab in the date", "B10\t61952 x\n", {"1:4: error"}, "a tab"},
      {"a letter in the date", "B1O261952 x\n", {"1:3: error"}, "'O'"},
      {"a record ends in its date", "B10\n", {"1:4: error", "1:4: warning"}, "the end of the line"},
      {"a year with a gap", "B102619 0 x\n", {"1:6: error"}, "'19 0' as 19"},
      {"a year with a gap in front", "B10261 90 x\n", {"1:6: error"}, "'1 90' as 1"},
      {"a year of letters", "B1026abcd x\n", {"1:6: error"}, "as 0"},
      {"a year left-aligned", "B102619\n", {"1:6: error", "1:8: warning"}, "'19' as 19"},
      {"a letter in column 10", "B10261952Jane Doe\n", {"1:10: error"}, "'J' there"},
      {"a tab in column 10", "B10261952\tJane\n", {"1:10: error"}, "a tab there"},
      {"lower-case c", "B10261952cJane\n", {"1:10: warning"}, "only 'C'"},
      {"a long text", "B10261952 " + a90 + "\n", {"1:92: warning"}, "90 bytes"},
      {"a long text cut before a UTF-8 character",
       "B10261952 " + std::string(80, 'a') + "\xC3\xA9 more\n",
       {"1:91: warning"},
       "before column 91"},
      {"a line over 254 characters",
       "S1026     " + std::string(300, 'x') + "B10261952 y\n",
       {"1:93: warning", "1:255: error"},
       "longer than 254"},
      {"254 characters and the line feed are not too long",
       "#" + std::string(253, 'x') + "\n",
       {},
       ""},
      {"29 February", "B02291952 x\n", {"1:4: warning"}, "leap years"},
      {"characters in a message's columns 2 to 10",
       "!Back up the disk\n",
       {"1:2: warning"},
       "column 11"},
      {"a record without text", "B10261952\n", {"1:10: warning"}, "no text"},
      {"a bare date", "S1026\n", {"1:6: warning"}, "no text"},
      {"a record without its kind letter", "10261952 Jane Doe\n", {"1:1: warning"}, "kind letter"},
      {"the same, one column in", " 10261952 Jane Doe\n", {"1:1: warning"}, "kind letter"},
      {"a record in another month's file",
       "S07041776 Independence\n",
       {"1:2: warning"},
       "July in a December file",
       12},
      {"its own month is fine", "S12251776 Christmas\n", {}, "", 12},
      {"carriage returns alone",
       "B10261952 Jane\rS10271952 x\r",
       {"1:15: error"},
       "carriage return"},
      {"DOS line ends are fine", "B10261952 Jane\r\nS10271952 x\r\n", {}, ""},
      {"a NUL byte", "B10261952 Ja\0ne\n"s, {"1:13: error"}, "NUL"},
      {"UTF-16 with its mark",
       "\xFF\xFE"
       "B\0"
       "1\0"
       "0\0\n\0"s,
       {"1:1: error"},
       "UTF-16 (little-endian"},
      {"UTF-16 without a mark",
       "B\0"
       "1\0"
       "0\0"
       "2\0"
       "6\0\n\0"s,
       {"1:1: error"},
       "UTF-16 or UTF-32"},
      {"UTF-32 with its mark", "\0\0\xFE\xFF\0\0\0B"s, {"1:1: error"}, "UTF-32 (big-endian"},
      {"a line number further down", "# notes\n\nB13011952 x\n", {"3:2: error"}, "no month 13"},
      {"several problems, all said",
       "B0431195 cJane\nb1301     Ann\n",
       {"1:4: error", "1:6: error", "1:10: warning", "2:2: error"},
       "no month 13"},
      {"a clean datebook",
       "# a comment\n!         Back up\nB10261952 Jane\nb1026    CAnn\nS1026  52 x\n\n",
       {},
       ""},
  };
  // These expectations do not stop the loop, so one run reports all failing rows, each with its
  // fault and the full output.
  for (const Case& c : cases) {
    const Checked checked = check_bytes(c.bytes, c.month);
    EXPECT_EQ(checked.places, c.places) << c.fault << "\n" << checked.text;
    EXPECT_NE(checked.text.find(c.says), std::string::npos) << c.fault << "\n" << checked.text;
  }
}

// Returns the output as printed, paths included. errors, when not null, receives the count of
// errors alone, which lets a test accept warnings.
std::string check_library(const std::vector<std::string>& paths, size_t* errors = nullptr) {
  CapturedOutput out;
  Diagnostics diagnostics(out.file());
  check_paths(paths, diagnostics);
  if (errors != nullptr) *errors = diagnostics.errors();
  return out.text();
}

TEST(Check, LibraryWithNothingWrongSaysNothing) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  dir.write("world.ALL", "S10261881 The gunfight\n");
  dir.write("holidays.Dec", "S1225     Christmas Day\r\n");
  dir.write("notes.txt", "nothing that looks like a record\n");
  dir.make_dir("empty");
  // Starts at a wrong value, so the check for 0 passes only if the count was really stored.
  size_t errors = 99;
  EXPECT_EQ(check_library({dir.path()}, &errors), "");
  EXPECT_EQ(errors, 0u);
}

// Files ZORV would read are named as it opens them; what it never reads is
// said where it holds records.
TEST(Check, WhatZorvNeverReads) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  dir.write("family.txt", "# copied\nB10261952 Jane Doe\n");
  dir.write(".old.own", "S10261881 hidden\n");
  dir.write("library/friends.own", "\nB05051960 Ann\n");  // a folder copied into the library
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

// Counted in ZORV's reading order on the day: own, all, then the month's.
TEST(Check, MoreThanTwoHundredOnOneDay) {
  TempDir dir;
  // Gives count records of one date, a line each, so the record numbered i stands on line i + 1 of
  // its block. That makes the expected line numbers easy to work out.
  const auto records = [](int count, const char* date) {
    std::string lines;
    for (int i = 0; i < count; ++i)
      lines += "S" + std::string(date) + "1929 event " + std::to_string(i) + "\n";
    return lines;
  };
  dir.write("c.Oct", records(60, "1026"));  // read last on the day, though first by name
  dir.write("a.own", records(150, "1026"));
  dir.write("b.all", records(10, "1026") + records(300, "1027"));
  dir.write("d.Nov", records(250, "1126"));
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

TEST(Check, WhatCannotBeOpened) {
  TempDir dir;
  size_t errors = 0;
  EXPECT_EQ(check_library({dir.at("missing.own")}, &errors),
            dir.at("missing.own") + ": error: cannot open: No such file or directory\n");
  EXPECT_EQ(errors, 1u);
  if (geteuid() != 0) {  // root opens anything
    dir.write("lib/locked.own", "B10261952 x\n");
    // Takes away all permissions on the file while its directory stays readable, so the error
    // names the file. Further down the directory itself is locked, and the error names the
    // directory instead.
    chmod(dir.at("lib/locked.own").c_str(), 0);
    EXPECT_EQ(check_library({dir.at("lib")}),
              dir.at("lib") + "/locked.own: error: cannot open: Permission denied\n");
    chmod(dir.at("lib").c_str(), 0);
    EXPECT_EQ(check_library({dir.at("lib")}),
              dir.at("lib") + ": error: cannot read the directory: Permission denied\n");
    // Gives the owner access again; without write and search permission on the directory, an
    // ordinary user could not delete the file in it.
    chmod(dir.at("lib").c_str(), 0700);
  }
}

TEST(Check, SampleLibraryHasNoErrors) {
  size_t errors = 99;
  const std::string out = check_library({ZORV_SAMPLE_LIBRARY}, &errors);
  // Only errors fail this test. Warnings about the sample library are allowed, and the output is
  // shown to tell which error it was.
  EXPECT_EQ(errors, 0u) << out;
}

}  // namespace
}  // namespace zorv
