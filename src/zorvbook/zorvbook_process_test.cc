// zorvbook as a user runs it: its streams and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace zorv {
namespace {

struct Outcome {
  std::string out, err;
  int status = -1;
};

Outcome zorvbook(const std::vector<std::string>& arguments, const std::string& directory = "",
                 const std::string& input = "") {
  TempDir capture;
  const std::string out_path = capture.at("out"), err_path = capture.at("err");
  const pid_t pid = fork();
  if (pid == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    if (!input.empty()) {
      const int in = open(input.c_str(), O_RDONLY);
      dup2(in, 0);
    }
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(ZORVBOOK_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char tz[] = "TZ=UTC";
    char* envp[] = {tz, nullptr};
    execve(ZORVBOOK_BINARY, argv.data(), envp);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto slurp = [](const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
  };
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

TEST(Zorvbook, HelpVersionAndUsageErrors) {
  for (const std::vector<std::string>& help :
       {std::vector<std::string>{"--help"}, {"check", "--help"}, {"upcoming", "-h"}}) {
    const Outcome run = zorvbook(help);
    EXPECT_EQ(run.status, 0) << help[0];
    EXPECT_NE(run.out.find("Usage: zorvbook"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_NE(zorvbook({"upcoming", "--help"}).out.find("--format"), std::string::npos);
  const Outcome version = zorvbook({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zorvbook ", 0), 0u);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"frobnicate"},
                                              {"check", "--bogus"},
                                              {"upcoming", "--days", "0"},
                                              {"upcoming", "--days", "many"},
                                              {"upcoming", "--from", "2024-02-30"},
                                              {"upcoming", "--from", "10000-01-01"},
                                              {"upcoming", "--format", "xml"},
                                              {"upcoming", "--from", "9999-12-31", "--days", "2"},
                                              {"upcoming", "a", "b"}}) {
    const Outcome run = zorvbook(bad);
    EXPECT_EQ(run.status, 2) << (bad.empty() ? "" : bad.back());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zorvbook: ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(Zorvbook, CheckStatusAndSummary) {
  TempDir dir;
  dir.write("good/family.own", "B10261952 Jane Doe\n");
  dir.write("bad/family.own", "B2610     Jane Doe\nB02291952 Leap\n");
  dir.write("warned/family.own", "B02291952 Leap\n");
  const Outcome good = zorvbook({"check", "good"}, dir.path());
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out + good.err, "");
  const Outcome bad = zorvbook({"check", "bad", "warned/family.own"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("bad/family.own:1:2: error: ", 0), 0u) << bad.out;
  EXPECT_NE(bad.out.find("\nbad/family.own:2:4: warning: "), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\nwarned/family.own:1:4: warning: "), std::string::npos) << bad.out;
  EXPECT_EQ(bad.err, "zorvbook: 1 error and 2 warnings\n");
  const Outcome warned = zorvbook({"check"}, dir.at("warned"));  // the current directory
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out.rfind("./family.own:1:4: warning: ", 0), 0u) << warned.out;
  const Outcome sample = zorvbook({"check", ZORV_SAMPLE_LIBRARY});
  EXPECT_EQ(sample.status, 0) << sample.out;
}

TEST(Zorvbook, UpcomingFromTheCommandLine) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  const Outcome run = zorvbook({"upcoming", "--from", "2026-10-20", "--format", "tsv", dir.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "2026-10-26\tbirthday\t1952\tJane Doe\n");
  const Outcome missing = zorvbook({"upcoming", dir.at("missing")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the library directory"), std::string::npos);
}

TEST(Zorvbook, ImportAndExport) {
  TempDir dir;
  const std::string contacts =
      dir.write("contacts.vcf",
                "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:19800118\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nFN:Bob\r\nBDAY;VALUE=text:circa 1800\r\nEND:VCARD\r\n");
  const Outcome piped = zorvbook({"import", "-"}, "", contacts);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "B01181980 Ann\n");
  EXPECT_EQ(piped.err,
            "(standard input):7: skipped: birthday: the date is written in words ('circa 1800'), "
            "not as a "
            "date (Bob)\nzorvbook: 1 added, 0 already there, 1 skipped\n");
  const std::string book = dir.at("family.own");
  EXPECT_EQ(zorvbook({"import", "--into", book, contacts}).status, 0);
  const Outcome again = zorvbook({"import", "--into", book, contacts});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("zorvbook: 0 added, 1 already there, 1 skipped\n"), std::string::npos);
  const Outcome bad = zorvbook({"import", "--into", book, dir.at("missing.vcf"), contacts});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot read " + dir.at("missing.vcf") + ": No such file or directory"),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(zorvbook({"import"}).status, 2);

  const Outcome calendar = zorvbook({"export", dir.path()});
  EXPECT_EQ(calendar.status, 0);
  EXPECT_EQ(calendar.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(calendar.out.find("SUMMARY:Ann\r\n"), std::string::npos);
  EXPECT_EQ(zorvbook({"export", "--leap-day", "feb29"}).status, 2);
}

}  // namespace
}  // namespace zorv
