// A new user's first minutes, as processes: a library made by init and
// found through ZORV_LIBRARY, a wrong folder said as such, a slip of a
// subcommand named, and a file of another tool brought over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/starter.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

using Arguments = std::vector<std::string>;

ProcessResult zorvbook(const Arguments& arguments, const std::vector<std::string>& environment = {},
                       const std::string& directory = "", const std::string& input = "") {
  ProcessOptions options;
  options.environment = environment;
  if (environment.empty()) options.environment = {"TZ=UTC"};
  options.directory = directory;
  options.stdin_path = input;
  options.timeout_seconds = 20;
  const ProcessResult result = run_zorvbook(arguments, options);
  EXPECT_FALSE(result.hung);
  return result;
}

std::string file_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// init makes the folder (and those on the way) with the starter, prints
// the one line for the shell's start-up file, and changes nothing of a
// library that is there.
TEST(FirstMinutes, InitMakesALibraryToStartFrom) {
  TempDir dir;
  const std::string home = dir.make_dir("home");
  const ProcessResult made = zorvbook({"init"}, {"TZ=UTC", "HOME=" + home});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "export ZORV_LIBRARY='" + home + "/cal'\n");
  EXPECT_NE(made.err.find("made " + home + "/cal/mine.own"), std::string::npos) << made.err;
  EXPECT_EQ(file_of(home + "/cal/mine.own"), std::string(starter_datebook()));
  // check knows the starter: nothing to say of it.
  const ProcessResult checked = zorvbook({"check", home + "/cal"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");
  // The line, run by a shell, names the library for both programs.
  const ProcessResult shell = run_program(
      "/bin/sh",
      {"-c", made.out + "cd / && \"$0\" upcoming --days 3 --from 2027-01-01", zorvbook_path()},
      ProcessOptions{});
  EXPECT_EQ(shell.status, 0) << shell.err;
  EXPECT_NE(shell.out.find("No birthdays or events in the 3 days"), std::string::npos) << shell.out;

  // Again: the starter is left as the user changed it.
  std::ofstream(home + "/cal/mine.own", std::ios::app) << "B03141956 Jane Doe\n";
  const std::string kept = file_of(home + "/cal/mine.own");
  const ProcessResult again = zorvbook({"init", home + "/cal/"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("holds datebooks already"), std::string::npos) << again.err;
  EXPECT_EQ(file_of(home + "/cal/mine.own"), kept);

  // Folders on the way are made; a quote in the path is quoted for the
  // shell.
  const ProcessResult deep = zorvbook({"init", dir.at("a/it's/cal")});
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_EQ(deep.out, "export ZORV_LIBRARY='" + dir.path() + "/a/it'\\''s/cal'\n");
  struct stat status;
  EXPECT_EQ(stat(dir.at("a/it's/cal/mine.own").c_str(), &status), 0);

  // What cannot be made is said, and nothing is.
  dir.write("file", "x");
  const ProcessResult blocked = zorvbook({"init", dir.at("file/cal")});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out, "");
  EXPECT_NE(blocked.err.find("is there and is not a folder; nothing made"), std::string::npos)
      << blocked.err;
  const ProcessResult homeless = zorvbook({"init"}, {"TZ=UTC"});
  EXPECT_EQ(homeless.status, 2);
  EXPECT_NE(homeless.err.find("HOME is not set"), std::string::npos);
}

// Without a folder given, both programs read the one ZORV_LIBRARY names;
// without it, the current directory, as always.
TEST(FirstMinutes, ZorvLibraryIsTheDefault) {
  TempDir dir;
  dir.write("cal/family.own", "B01021952 Jane Doe\n");
  dir.make_dir("elsewhere");
  const std::vector<std::string> named = {"TZ=UTC", "ZORV_LIBRARY=" + dir.at("cal")};
  const ProcessResult listed =
      zorvbook({"upcoming", "--from", "2027-01-01", "--format", "tsv"}, named, dir.at("elsewhere"));
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "2027-01-02\tbirthday\t1952\tJane Doe\n");
  EXPECT_EQ(zorvbook({"month", "2027-01"}, named, dir.at("elsewhere")).status, 0);
  EXPECT_EQ(zorvbook({"check"}, named, dir.at("elsewhere")).status, 0);
  EXPECT_NE(zorvbook({"export"}, named, dir.at("elsewhere")).out.find("Jane Doe"),
            std::string::npos);
  // A folder given wins.
  EXPECT_EQ(zorvbook({"upcoming", dir.at("elsewhere")}, named).status, 1);

  ProcessOptions options;
  options.environment = named;
  options.directory = dir.at("elsewhere");
  const ProcessResult shown = run_zorv({"-F02012027"}, options);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Jane Doe"), std::string::npos) << shown.out;
  // -libdir= wins; without ZORV_LIBRARY, the current directory is read.
  EXPECT_EQ(
      run_zorv({"-F02012027", "-libdir=" + dir.at("elsewhere")}, options).out.find("Jane Doe"),
      std::string::npos);
  options.environment = {"TZ=UTC"};
  EXPECT_EQ(run_zorv({"-F02012027"}, options).out.find("Jane Doe"), std::string::npos);
  options.directory = dir.at("cal");
  EXPECT_NE(run_zorv({"-F02012027"}, options).out.find("Jane Doe"), std::string::npos);
  // One too long to open is said, and the current directory read.
  options.environment = {"TZ=UTC", "ZORV_LIBRARY=" + std::string(300, 'x')};
  const ProcessResult long_name = run_zorv({"-F02012027"}, options);
  EXPECT_EQ(long_name.status, 0);
  EXPECT_NE(long_name.err.find("more than the 255 ZORV opens"), std::string::npos);
  EXPECT_NE(long_name.out.find("Jane Doe"), std::string::npos);
}

// A folder without a datebook is the wrong place, not a quiet week.
TEST(FirstMinutes, AFolderWithoutADatebookIsSaid) {
  TempDir dir;
  dir.write("notes.txt", "B01021952 Jane Doe\n");
  dir.make_dir("sub.own");
  for (const Arguments& arguments : {Arguments{"upcoming", dir.path()},
                                     {"upcoming", "--warned", dir.path()},
                                     {"month", "2027-01", dir.path()},
                                     {"check", dir.path()}}) {
    const ProcessResult run = zorvbook(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_NE(run.err.find(dir.path() + " holds no datebook: ZORV reads the files whose names "
                                        "end in .own or .all, or in a month (.Jan to .Dec)"),
              std::string::npos)
        << arguments[0] << ": " << run.err;
  }
  // From the current directory, the way to a library is named too.
  const ProcessResult here = zorvbook({"upcoming"}, {}, dir.path());
  EXPECT_NE(here.err.find(". holds no datebook"), std::string::npos) << here.err;
  EXPECT_NE(here.err.find("zorvbook init"), std::string::npos) << here.err;
  // An empty datebook is a datebook: a quiet week.
  dir.write("mine.own", "");
  EXPECT_EQ(zorvbook({"upcoming", dir.path()}).status, 0);
}

TEST(FirstMinutes, SlipsAndRefusalsPointTheWay) {
  struct Case {
    Arguments arguments;
    const char* says;
  };
  const Case cases[] = {
      {{"upcomming"},
       "there is no subcommand 'upcomming': did you mean 'upcoming'? (see "
       "zorvbook --help)"},
      {{"chekc", "."}, "did you mean 'check'?"},
      {{"Import"}, "did you mean 'import'?"},
      {{"exprot"}, "did you mean 'export'?"},
      {{"mo"}, "did you mean 'month'?"},
      {{"frobnicate"}, "there is no subcommand 'frobnicate': give one of check, upcoming"},
      {{"add", "--into", "x.own", "birthday", "1956-13-01", "Jane"}, "(see zorvbook add --help)"},
      {{"add", "--into", "x.own", "reminder", "every Monday", "--times", "3", "Gym"},
       "(see zorvbook add --help)"},
      {{"add", "--into", "x.own", "reminder", "2020-01-01", "Passed"},
       "has passed: a reminder of that day alone would never show"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const ProcessResult run = zorvbook(c.arguments, {}, dir.path());
    EXPECT_EQ(run.status, 2) << c.arguments[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("help)"), run.err.rfind("help)")) << "once: " << run.err;
  }
}

// A remind file from standard input, and one read by its content: the
// records, the lines skipped with their reasons, and a file of no kind
// import reads.
TEST(FirstMinutes, ImportsOfOtherTools) {
  TempDir dir;
  const std::string rem = dir.write("old.rem",
                                    "REM 6 Jan +5 MSG Dianne's birthday\n"
                                    "REM Sun 8 May MSG Mother's Day\n"
                                    "REM 17 Aug RUN backup\n");
  const ProcessResult read = zorvbook({"import", "--from", "remind", "-"}, {}, "", rem);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "R05SUN+2  Mother's Day\nS0106     Dianne's birthday\n+ warn 5 days\n");
  EXPECT_NE(read.err.find("(standard input):3: skipped: it runs a command (RUN)"),
            std::string::npos)
      << read.err;
  const ProcessResult into = zorvbook({"import", "--into", dir.at("mine.own"), rem});
  EXPECT_EQ(into.status, 0) << into.err;
  EXPECT_NE(into.err.find("2 added, 0 already there, 1 skipped"), std::string::npos) << into.err;
  const std::string cal = dir.write("calendar", "05/Sun+2\tMother's Day\n");
  EXPECT_EQ(zorvbook({"import", cal}).out, "R05SUN+2  Mother's Day\n");
  const ProcessResult neither = zorvbook({"import", dir.write("x.txt", "hello\n")});
  EXPECT_EQ(neither.status, 1);
  EXPECT_NE(neither.err.find("--from names its kind"), std::string::npos) << neither.err;
  EXPECT_EQ(zorvbook({"import", "--from", "lotus", rem}).status, 2);
}

}  // namespace
}  // namespace zorv
