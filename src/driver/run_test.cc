// The run sequence in the test's own process: what it prints where, and the
// status it returns.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/captured_output.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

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
