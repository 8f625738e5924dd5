// The run sequence in the test's own process: what it prints where, and the
// status it returns.
#include "driver/run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/captured_output.h"
#include "testing/process.h"
#include "testing/temp_dir.h"
#include "testing/unprivileged.h"

namespace zorv {
namespace {

struct Outcome {
  std::string out;
  std::string err;
  int status;
};

Outcome run_with(std::vector<std::string> arguments, FILE* out_file = nullptr) {
  arguments.insert(arguments.begin(), "ZORV");
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  CapturedOutput out, err;
  Outcome outcome;
  outcome.status = run(static_cast<int>(argv.size()), argv.data(),
                       out_file != nullptr ? out_file : out.file(), err.file());
  outcome.out = out.text();
  outcome.err = err.text();
  return outcome;
}

const std::string banner = zorv_banner;
const std::string closing = zorv_closing;

TEST(Run, StatusAndStreams) {
  TempDir library;
  library.write("family.own", "B10261952 Jane Doe\n");
  const std::string quiet[] = {"-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"};
  std::vector<std::string> shown(std::begin(quiet), std::end(quiet));
  shown.insert(shown.begin(), {"-F26101997", "-libdir=" + library.path()});

  const Outcome normal = run_with(shown);
  EXPECT_EQ(normal.out, banner + "\nHappy Birthday to...\nIn 1952 Jane Doe\n" + closing);
  EXPECT_EQ(normal.err, "");
  EXPECT_EQ(normal.status, 0);

  const Outcome usage = run_with({"-q"});
  EXPECT_EQ(usage.out.rfind(banner + "\nUsage:\n", 0), 0u);
  EXPECT_EQ(usage.status, 1);

  const Outcome invalid = run_with({"-F31021997"});
  EXPECT_EQ(invalid.out, banner);
  EXPECT_EQ(invalid.err, "\ninvalid date:\n day=31\n month=2\n year=1997\n");
  EXPECT_EQ(invalid.status, 1);

  const Outcome information = run_with({"-i", "-q"});
  EXPECT_NE(information.out.find("ZORV.DOC"), std::string::npos);
  EXPECT_EQ(information.status, 0);
}

TEST(Run, UnreadableLibraryIsSaidOnceAndTheRunGoesOn) {
  TempDir dir;
  const Outcome outcome = run_with({"-F26101997", "-cd", "-libdir=" + dir.path() + "\\missing"});
  EXPECT_EQ(outcome.err, "ZORV: cannot read the library directory '" + dir.path() +
                             "/missing/': No such file or directory\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - closing.size()), closing);
  // Not read, so not reported, when birthdays and events are both off.
  EXPECT_EQ(run_with({"-F26101997", "-l", "-libdir=" + dir.path() + "/missing"}).err, "");
}

// A birthday of 29 February shows on 28 February in a common year, among
// that day's birthdays in reading order, with its year as usual; an event
// of 29 February shows only in leap years. The years B.C. follow the
// report's leap-year rule (-44 is leap, -45 is not).
TEST(Run, TwentyNinthOfFebruaryInEveryYear) {
  TempDir library;
  library.write("a.own",
                "B02281970 Before, on the 28th\n"
                "B02291988 Leap Larry\n"
                "S02291960 A leap-day event\n"
                "B02291990CHidden Hattie\n"
                "B0229     Yearless Yves\n"
                "B02281975 After, on the 28th\n"
                "B03011980 March Mary\n");
  const std::string quiet[] = {"-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"};
  const std::string leap_birthdays = "In 1988 Leap Larry\n        Hidden Hattie\nYearless Yves\n";
  const std::string feb28 = "In 1970 Before, on the 28th\n";
  const std::string feb28_after = "In 1975 After, on the 28th\n";
  struct Case {
    const char* date;
    const char* switches;  // "" or -lb, -le
    std::string out;
  };
  const std::string birthdays = "\nHappy Birthday to...\n";
  const std::string events = "\nOn this day...\n";
  const Case cases[] = {
      {"28022027", "", birthdays + feb28 + leap_birthdays + feb28_after},
      {"01032027", "", birthdays + "In 1980 March Mary\n"},
      {"28022028", "", birthdays + feb28 + feb28_after},
      {"29022028", "", birthdays + leap_birthdays + events + "In 1960 A leap-day event\n"},
      {"01032028", "", birthdays + "In 1980 March Mary\n"},
      {"28021900", "", birthdays + feb28 + leap_birthdays + feb28_after},  // 1900 is common
      {"28022000", "", birthdays + feb28 + feb28_after},                   // 2000 is leap
      {"2802-45", "", birthdays + feb28 + leap_birthdays + feb28_after},
      {"2802-44", "", birthdays + feb28 + feb28_after},
      {"2902-44", "", birthdays + leap_birthdays + events + "In 1960 A leap-day event\n"},
      {"28022027", "-lb", ""},
      {"28022027", "-le", birthdays + feb28 + leap_birthdays + feb28_after},
      {"29022028", "-lb", events + "In 1960 A leap-day event\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments(std::begin(quiet), std::end(quiet));
    arguments.push_back(std::string("-F") + c.date);
    arguments.push_back("-libdir=" + library.path());
    if (*c.switches != '\0') arguments.push_back(c.switches);
    const Outcome outcome = run_with(arguments);
    EXPECT_EQ(outcome.out, banner + c.out + closing) << c.date << " " << c.switches;
    EXPECT_EQ(outcome.status, 0);
  }
}

// A file that cannot be opened is named as ZORV opened it: the directory as
// spelled, trimmed, '\\' read as '/', with its separator, then the name.
TEST(Run, CannotOpenNamesThePathAsOpened) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  dir.write("my cal/lib2data/b.own", "B10261952 unreadable\n");
  chmod(dir.at("my cal").c_str(), 0755);
  chmod(dir.at("my cal/lib2data").c_str(), 0755);
  chmod(dir.at("my cal/lib2data/b.own").c_str(), 0);
  const std::string lib = dir.path() + "/my cal/lib2data";
  struct Case {
    std::string directory;  // to run in
    std::string argument;   // "" for none
    std::string path;       // as the message names it
  };
  const Case cases[] = {
      {dir.path(), "-libdir=my cal\\lib2data", "my cal/lib2data/b.own"},
      {dir.path(), "-libdir=my cal/lib2data/ \t", "my cal/lib2data/b.own"},
      {dir.path(), "-libdir=" + dir.path() + "\\my cal\\lib2data\\", lib + "/b.own"},
      {lib, "", "./b.own"},
      {lib, "-libdir=", "b.own"},
      {lib, "-libdir=.\\", "./b.own"},
  };
  for (const Case& c : cases) {
    const std::string said = as_unprivileged([&c] {
      if (chdir(c.directory.c_str()) != 0) return std::string("no directory");
      std::vector<std::string> arguments = {"-F26101997", "-cd", "-cf", "-cl",
                                            "-cg",        "-ci", "-cj", "-cm"};
      if (!c.argument.empty()) arguments.push_back(c.argument);
      return run_with(arguments).out;
    });
    EXPECT_EQ(said, banner + "cannot open '" + c.path + "'\n" + closing) << c.argument;
  }
}

// Reminders: listed after the events under their heading, their text
// alone, while their feature is on; with reminders alone on, the datebooks
// are read for them and nothing else is said (no message, no file that
// cannot be opened); a line that only starts with R is the comment it was.
TEST(Run, Reminders) {
  TempDir library;
  library.write("a.own",
                "B10261952 Jane Doe\n!         A message\nS10261881 The gunfight\n"
                "R**MON    Gym\nRemember the milk\nR10SUN-1  Clocks go back\nR2026     x\n");
  const std::string lib = "-libdir=" + library.path();
  const std::vector<std::string> quiet = {"-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"};
  const auto shown = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), quiet.begin(), quiet.end());
    arguments.push_back(lib);
    const Outcome outcome = run_with(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    return outcome.out.substr(banner.size(), outcome.out.size() - banner.size() - closing.size());
  };
  // 26 October 2026 is a Monday; 25 October the last Sunday of October.
  EXPECT_EQ(shown({"-F26102026"}),
            "A message\n\n\nHappy Birthday to...\nIn 1952 Jane Doe\n\nOn this day...\n"
            "In 1881 The gunfight\n\nReminders...\nGym\n");
  EXPECT_EQ(shown({"-F25102026"}), "A message\n\n\nReminders...\nClocks go back\n");
  EXPECT_EQ(shown({"-F26102026", "-lr"}),
            "A message\n\n\nHappy Birthday to...\nIn 1952 Jane Doe\n\nOn this day...\n"
            "In 1881 The gunfight\n");
  EXPECT_EQ(shown({"-F26102026", "-l"}), "");
  EXPECT_EQ(shown({"-F26102026", "-lb", "-le"}), "\nReminders...\nGym\n");
  EXPECT_EQ(shown({"-F26102026", "-lb", "-le", "-lr"}), "");
  // Without reminder lines, what ZORV has always shown, byte for byte:
  // lines that only start with R are comments.
  library.write("a.own", "B10261952 Jane Doe\nRemember the milk\nREMEMBER\nR**32     x\n");
  const std::string with_comments = shown({"-F26102026"});
  library.write("a.own", "B10261952 Jane Doe\n");
  EXPECT_EQ(with_comments, shown({"-F26102026"}));
  // With reminders alone on, a file that cannot be opened is not said,
  // where birthdays or events would say it.
  if (geteuid() != 0) {
    library.write("b.own", "R**MON    Hidden\n");
    chmod(library.at("b.own").c_str(), 0);
    EXPECT_EQ(shown({"-F26102026", "-lb", "-le"}), "");
  }
}

TEST(Run, FailedWriteIsAFailure) {
  FILE* full = fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const Outcome outcome = run_with({"-F26101997"}, full);
  fclose(full);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ZORV: cannot write standard output: No space left on device\n");
}

}  // namespace
}  // namespace zorv
