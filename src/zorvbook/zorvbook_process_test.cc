// zorvbook as a user runs it: its streams and exit statuses.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/process.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

using Arguments = std::vector<std::string>;

// What a program writes to a terminal (a pseudo-terminal), its line ends
// as the terminal gives them turned back into line feeds.
std::string on_terminal(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
  // The parent keeps the controlling end of the pseudo-terminal here. The child gets the other end
  // as its standard input, output and error, so the program finds a terminal on them and draws as
  // it would for a user.
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // Both arrays point into the child's own copy of the strings, which lasts until execve
    // replaces it. The environment is just the list given, so a TERM or NO_COLOR set where the
    // tests run cannot reach the program.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and the status 127 then fails the check on the exit status below.
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  // At most 200 turns, each a wait of up to 100 ms or one read of up to 4096 bytes: a program that
  // stays silent is given up after about 20 seconds.
  for (int waited = 0; waited < 200; ++waited) {
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    // On Linux the read fails with EIO, and does not return 0, once the last holder of the other
    // end is gone, so a negative count is an ordinary end here.
    if (n <= 0) break;  // the program has ended and closed the terminal
    shown.append(buffer, static_cast<size_t>(n));
  }
  // Closing before waiting hangs up the terminal: a program still running when the loop gave up is
  // sent SIGHUP, which by default ends it, so that waitpid returns and the status check fails.
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Erasing the carriage return leaves at on the line feed, and the search goes on from there:
  // "a\r\nb" is found at 1 and becomes "a\nb". A carriage return without a line feed after it
  // stays.
  for (size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) {
    shown.erase(at, 1);
  }
  return shown;
}

// Reads the bytes as they are, with no change of line ends, so that comparisons are exact. A path
// that cannot be opened gives an empty string, the same as an empty file does.
std::string file_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each run the same 20 second limit and reports a hang here, so that callers check only
// status and streams. The failure is not fatal: the result is still returned and the caller's own
// checks run on it. Runs that need other options call run_zorvbook themselves.
ProcessResult zorvbook(const Arguments& arguments, const std::string& directory = "",
                       const std::string& input = "") {
  ProcessOptions options;
  options.directory = directory;
  options.stdin_path = input;
  options.timeout_seconds = 20;
  const ProcessResult result = run_zorvbook(arguments, options);
  EXPECT_FALSE(result.hung) << (arguments.empty() ? "" : arguments[0]);
  return result;
}

TEST(Zorvbook, HelpVersionAndUsageErrors) {
  // Help is asked for on its own, after a subcommand, and by the short option. Each time it is a
  // success written to standard output, with nothing on standard error.
  for (const Arguments& help : {Arguments{"--help"}, {"check", "--help"}, {"upcoming", "-h"}}) {
    const ProcessResult run = zorvbook(help);
    EXPECT_EQ(run.status, 0) << help[0];
    EXPECT_NE(run.out.find("Usage: zorvbook"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // Every subcommand of the command table, with its summary.
  const std::string help = zorvbook({"--help"}).out;
  // The table is read from the source tree as text, so a subcommand added there is looked for in
  // the help without its name being repeated here.
  std::ifstream table(ZORV_SOURCE_DIR "/src/zorvbook/commands.def");
  size_t listed = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.rfind("ZORVBOOK_COMMAND(", 0) != 0) continue;
    // 17 is the length of "ZORVBOOK_COMMAND(", and the name runs to the first comma: with the name
    // check the comma is at 22, and 22 - 17 takes 5 characters.
    const std::string name = line.substr(17, line.find(',') - 17);
    const size_t quote = line.find('"');
    // The summary lies between the first and the last quote of the same line, so a table entry has
    // to keep its name and summary on one line to be read properly.
    const std::string summary = line.substr(quote + 1, line.rfind('"') - quote - 1);
    // The two spaces before the name and the one after it tie the match to a listed entry, not to
    // the same word inside a sentence.
    EXPECT_NE(help.find("  " + name + " "), std::string::npos) << name << ": " << help;
    EXPECT_NE(help.find(summary), std::string::npos) << summary;
    ++listed;
  }
  // Also guards the loop itself: were the table not found, the loop would run no turn and check
  // nothing. The number has to change when a subcommand is added or removed.
  EXPECT_EQ(listed, 7u);
  EXPECT_NE(zorvbook({"upcoming", "--help"}).out.find("--format"), std::string::npos);
  const ProcessResult version = zorvbook({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zorvbook ", 0), 0u);
  // Usage errors exit with 2, where a run that was understood but failed exits with 1. Among the
  // values: 30 February is no date, the year 10000 has five digits, and two days from 9999-12-31
  // would end in that year.
  for (const Arguments& bad : {Arguments{},
                               {"frobnicate"},
                               {"check", "--bogus"},
                               {"upcoming", "--days", "0"},
                               {"upcoming", "--days", "many"},
                               {"upcoming", "--from", "2024-02-30"},
                               {"upcoming", "--from", "10000-01-01"},
                               {"upcoming", "--format", "xml"},
                               {"upcoming", "--from", "9999-12-31", "--days", "2"},
                               {"upcoming", "a", "b"},
                               {"upcoming", ""},
                               {"export", "--leap-day", "feb29"},
                               {"import"}}) {
    const ProcessResult run = zorvbook(bad);
    EXPECT_EQ(run.status, 2) << (bad.empty() ? "" : bad.back());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zorvbook: ", 0), 0u) << run.err;
    // The first line feed is the last character, so there is exactly one line. For an empty err
    // both sides would be npos, so it is the prefix check above that requires a message.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(Zorvbook, CheckStatusAndSummary) {
  TempDir dir;
  // A record is laid out by columns: the kind in 1, the month in 2 and 3, the day in 4 and 5, the
  // year in 6 to 9, and the text from 11.
  dir.write("good/family.own", "B10261952 Jane Doe\n");
  // 2610 puts 26 where the month belongs, hence the error at column 2. 29 February is a real date
  // but not in every year, hence only a warning, at the day's column 4.
  dir.write("bad/family.own", "B2610     Jane Doe\nS02291952 Leap\n");
  dir.write("warned/family.own", "S02291952 Leap\n");
  const ProcessResult good = zorvbook({"check", "good"}, dir.path());
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out + good.err, "");
  // A folder and a single file are given together, and the summary counts over both: one error and
  // one warning in bad, one warning in warned. Diagnostics go to standard output and the count to
  // standard error.
  const ProcessResult bad = zorvbook({"check", "bad", "warned/family.own"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("bad/family.own:1:2: error: ", 0), 0u) << bad.out;
  EXPECT_NE(bad.out.find("\nbad/family.own:2:4: warning: "), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("\nwarned/family.own:1:4: warning: "), std::string::npos) << bad.out;
  EXPECT_EQ(bad.err, "zorvbook: 1 error and 2 warnings\n");
  // Warnings alone leave the status 0. With no path given, the names in the diagnostics begin with
  // "./".
  const ProcessResult warned = zorvbook({"check"}, dir.at("warned"));  // the current directory
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out.rfind("./family.own:1:4: warning: ", 0), 0u) << warned.out;
  const ProcessResult sample = zorvbook({"check", ZORV_SAMPLE_LIBRARY});
  EXPECT_EQ(sample.status, 0) << sample.out;
  // An empty path is an error of its own, not another way to name the current directory.
  const ProcessResult empty = zorvbook({"check", ""});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "error: an empty path names no file\n");
}

// What a file or a name holds never reaches the terminal raw, and what is
// not a file is never waited for.
TEST(Zorvbook, DiagnosticsAreSafeAndNothingBlocks) {
  TempDir dir;
  // Both the name and the record hold escape sequences. In the record ESC ] 0 ; fill columns 6 to
  // 9, where the year belongs, the o of owned falls on column 10, and the bell character is column
  // 15: these are the three positions expected below.
  dir.write("lib/a\x1b[2J\nb.own", "B1026\x1b]0;owned\x07 x\n");
  // Opening a FIFO to read waits until something opens it to write, and nothing here does. A
  // zorvbook that tried would hang and be caught by the time limit.
  ASSERT_EQ(mkfifo(dir.at("pipe.own").c_str(), 0600), 0);
  const ProcessResult run = zorvbook({"check", dir.at("lib"), dir.at("pipe.own")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir.at("lib") +
                         "/a\\x1b[2J\\x0ab.own:1:6: error: the year (columns 6 to 9) must be "
                         "blank or a whole number ending in column 9; ZORV reads "
                         "'\\x1b]0;' as 0\n" +
                         dir.at("lib") +
                         "/a\\x1b[2J\\x0ab.own:1:10: error: column 10 must be a space or C; 'o' "
                         "there makes the text start one character late\n" +
                         dir.at("lib") +
                         "/a\\x1b[2J\\x0ab.own:1:15: warning: the text holds a control character "
                         "(\\x07), which ZORV prints as it is: it can move the cursor or change "
                         "the terminal\n" +
                         dir.at("pipe.own") +
                         ": warning: not a regular file: ZORV never reads it\n");
  const ProcessResult exported = zorvbook({"export", dir.at("pipe.own")});
  EXPECT_EQ(exported.status, 0) << exported.err;
  // A FIFO is no datebook: the folder holds none, which is said.
  const ProcessResult listed = zorvbook({"upcoming", dir.path()});
  // The folder also holds lib/ with a datebook in it. That it still counts as holding none shows
  // that upcoming does not look into subfolders.
  EXPECT_EQ(listed.status, 1) << listed.err;
  EXPECT_NE(listed.err.find("holds no datebook"), std::string::npos) << listed.err;
}

TEST(Zorvbook, UpcomingFromTheCommandLine) {
  TempDir dir;
  dir.write("family.own", "B10261952 Jane Doe\n");
  const ProcessResult run =
      zorvbook({"upcoming", "--from", "2026-10-20", "--format", "tsv", dir.path()});
  EXPECT_EQ(run.status, 0);
  // The fields are the date, the kind, the record's year and the text. 26 October is the seventh
  // day counted from the 20th, so the run with no --days reaches at least that far.
  EXPECT_EQ(run.out, "2026-10-26\tbirthday\t1952\tJane Doe\n");
  // today and tomorrow, in the zone TZ names (UTC here), for a login line.
  // Should midnight pass during a run, the run is made again.
  const auto date_of = [](time_t offset) {
    // Adding 86400 seconds gives the next date because UTC has no days of 23 or 25 hours.
    const time_t when = time(nullptr) + offset;
    struct tm utc;
    gmtime_r(&when, &utc);
    char date[16];
    strftime(date, sizeof date, "%Y-%m-%d", &utc);
    return std::string(date);
  };
  for (const auto& [word, offset] :
       {std::pair<const char*, time_t>{"today", 0}, {"tomorrow", 86400}}) {
    std::string before, out;
    for (int attempt = 0; attempt < 3; ++attempt) {
      // The date is taken before the run and compared after it. If both agree, the program saw
      // that same date too; if not, a new library is written for the new date, in three attempts
      // at most.
      before = date_of(offset);
      TempDir library;
      // From "2026-10-26" this makes "S1026     The day": four blanks for the year and one for
      // column 10. With no year in the record, the year's field in the expected line is empty.
      library.write("a.own", "S" + before.substr(5, 2) + before.substr(8, 2) + "     The day\n");
      out = zorvbook({"upcoming", "--from", word, "--days", "1", "--format", "tsv", library.path()})
                .out;
      if (date_of(offset) == before) break;
    }
    EXPECT_EQ(out, before + "\tevent\t\tThe day\n") << word;
  }
  // A folder that does not exist is a failure of the run, status 1, not a usage error.
  const ProcessResult missing = zorvbook({"upcoming", dir.at("missing")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("cannot read the library directory"), std::string::npos);
}

// Reminders listed by upcoming in each format; the JSON is one document a
// JSON reader takes, with each entry's kind, text, year, age or years ago,
// and where its line is.
TEST(Zorvbook, UpcomingReminders) {
  TempDir dir;
  // Four kinds of rule that meet in May 2026: 10 May is the date of the first two and also the
  // month's second Sunday (SUN+2), and 29 May is its last Friday (FRI-1, in any month). The last
  // text starts with an escape sequence to show that it is printed in readable form.
  dir.write(
      "family.own",
      "B05101952 Mum\nS05101940 The blitz\nR05SUN+2  Mother's Day\nR**FRI-1  \x1b[2JTimesheet\n");
  // Twenty days from 10 May end on 29 May, so the Timesheet line falls on the very last day of the
  // range. The ages are differences of years: 2026 - 1952 = 74 and 2026 - 1940 = 86.
  const ProcessResult text =
      zorvbook({"upcoming", "--from", "2026-05-10", "--days", "20", dir.path()});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(
      text.out,
      "Sunday, 10 May 2026\n  birthday  Mum (turns 74)\n  event     The blitz (86 years ago)\n"
      "  reminder  Mother's Day\n\nFriday, 29 May 2026\n  reminder  \\x1b[2JTimesheet\n");
  const ProcessResult tsv =
      zorvbook({"upcoming", "--from", "2026-05-29", "--days", "1", "--format", "tsv", dir.path()});
  EXPECT_EQ(tsv.out, "2026-05-29\treminder\t\t\\x1b[2JTimesheet\n");
  // The range starts a day early on purpose: 9 May has no entries, yet json lists it with an empty
  // array, while the text format leaves such days out.
  const ProcessResult json =
      zorvbook({"upcoming", "--from", "2026-05-09", "--days", "2", "--format", "json", dir.path()});
  EXPECT_EQ(json.status, 0) << json.err;
  // A separate folder, so that the json file does not land in the library being listed.
  TempDir out;
  out.write("upcoming.json", json.out);
  ProcessOptions options;
  options.stdin_path = out.at("upcoming.json");
  // Python's own parser judges the document. e.get prints None for a field that is not there, so
  // the output also pins which kind has which field: a birthday has an age, an event has
  // years_ago, and a reminder has neither and no year.
  const ProcessResult read = run_program(
      "/usr/bin/python3",
      {"-c",
       "import json, sys\n"
       "days = json.load(sys.stdin)\n"
       "print(len(days), days[0]['date'], days[0]['weekday'], len(days[0]['entries']))\n"
       "for e in days[1]['entries']:\n"
       "    print(e['kind'], e['text'], e.get('year'), e.get('age'), e.get('years_ago'),"
       " e['file'].endswith('family.own'), e['line'])\n"},
      options);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out,
            "2 2026-05-09 Saturday 0\n"
            "birthday Mum 1952 74 None True 1\n"
            "event The blitz 1940 None 86 True 2\n"
            "reminder Mother's Day None None None True 3\n");
}

// Times, spans and moves in every format of upcoming, as ZORV shows them:
// the time before the text, the day of a span after it, the timed ones
// last in time order; json gives them as fields of their own.
TEST(Zorvbook, UpcomingWithClauses) {
  TempDir dir;
  // A line starting with + adds a clause to the record above it. The holiday runs over 1, 2, 3 and
  // 4 January 2027, and the 16th of that month is a Saturday, which "weekend: before" moves to
  // Friday.
  dir.write("family.own",
            "R**MON    Yoga\n+ at 18:00-19:30\nR**MON    Bins\n"
            "R01012027MHoliday\n+ for 4 days\nR**MON    Standup\n+ at 09:30\n"
            "R**16     Payday\n+ weekend: before\n");
  // Monday 4 January 2027: day 4 of the holiday; Friday 15 January: the
  // pay of Saturday the 16th.
  const ProcessResult text =
      zorvbook({"upcoming", "--from", "2027-01-04", "--days", "1", dir.path()});
  // Yoga stands first in the file but is listed last: entries without a time come first, then the
  // timed ones, 09:30 before 18:00.
  EXPECT_EQ(text.out,
            "Monday, 4 January 2027\n  reminder  Bins\n  reminder  Holiday (day 4 of 4)\n"
            "  reminder  09:30 Standup\n  reminder  18:00-19:30 Yoga\n");
  const ProcessResult tsv =
      zorvbook({"upcoming", "--from", "2027-01-15", "--days", "2", "--format", "tsv", dir.path()});
  // The range covers both the 15th and the 16th, so the single line shows that a moved reminder
  // leaves its own day and is not listed twice.
  EXPECT_EQ(tsv.out, "2027-01-15\treminder\t\tPayday\n");
  const ProcessResult json =
      zorvbook({"upcoming", "--from", "2027-01-04", "--days", "1", "--format", "json", dir.path()});
  EXPECT_EQ(json.status, 0) << json.err;
  TempDir out;
  out.write("upcoming.json", json.out);
  ProcessOptions options;
  options.stdin_path = out.at("upcoming.json");
  const ProcessResult read =
      run_program("/usr/bin/python3",
                  {"-c",
                   "import json, sys\n"
                   "for e in json.load(sys.stdin)[0]['entries']:\n"
                   "    print(e['text'], e.get('time'), e.get('end_time'), e.get('span_day'),"
                   " e.get('span_days'))\n"},
                  options);
  EXPECT_EQ(read.status, 0) << read.err;
  // Standup has a time and no end_time, Yoga has both, and only Holiday has the span fields.
  EXPECT_EQ(read.out,
            "Bins None None None None\nHoliday None None 4 4\nStandup 09:30 None None None\n"
            "Yoga 18:00 19:30 None None\n");
}

// Warnings: every json entry says its warning, its own or its file's;
// --warned lists the first day's "Coming up..." as ZORV does, its texts
// shown safely, in all three formats.
TEST(Zorvbook, UpcomingWarned) {
  TempDir dir;
  // A "% warn" line holds for the records after it until the next one, and "+ warn" overrides it
  // for one record: Jane, Wed and Bins get 7 days, Own 14 in place of 0, and Plain 0.
  dir.write("family.own",
            "% warn 7 days\nB03141952 Jane\nS03101970 Wed\nR**MON    Bins\n+ at 07:00\n"
            "% warn 0 days\nB03201980 Own\x1b[31m\n+ warn 14 days\nB03091980 Plain\n");
  const ProcessResult json =
      zorvbook({"upcoming", "--from", "2027-03-09", "--days", "1", "--format", "json", dir.path()});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"text\": \"Plain\", \"year\": 1980, \"age\": 47, \"warn_days\": 0"),
            std::string::npos)
      << json.out;
  // Sunday 7 March 2027.
  const ProcessResult text = zorvbook({"upcoming", "--warned", "--from", "2027-03-07", dir.path()});
  EXPECT_EQ(text.status, 0) << text.err;
  // Seen from 7 March, Jane on the 14th is exactly 7 days off, so the limit is inclusive, and Own
  // is 13 days off, within its 14. Plain, only 2 days off, is absent because its warning is 0
  // days.
  EXPECT_EQ(text.out,
            "Tomorrow, Monday, March 8th: 07:00 Bins\n"
            "In 3 days, Wednesday, March 10th: Wed (1970)\n"
            "In 7 days, Sunday, March 14th: Jane (75)\n"
            "In 13 days, Saturday, March 20th: Own\\x1b[31m (47)\n");
  const ProcessResult tsv =
      zorvbook({"upcoming", "--warned", "--from", "2027-03-07", "--format", "tsv", dir.path()});
  // With --warned a line has one more field, the days to go, after the date. The time is part of
  // the text here, while json keeps it as a field of its own.
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "2027-03-08\t1\treminder\t\t07:00 Bins");
  const ProcessResult warned_json =
      zorvbook({"upcoming", "--warned", "--from", "2027-03-07", "--format", "json", dir.path()});
  TempDir out;
  out.write("warned.json", warned_json.out);
  ProcessOptions options;
  options.stdin_path = out.at("warned.json");
  const ProcessResult read =
      run_program("/usr/bin/python3",
                  {"-c",
                   "import json, sys\n"
                   "for e in json.load(sys.stdin):\n"
                   "    print(e['date'], e['days_to_go'], e['kind'], e.get('age'), e['warn_days'],"
                   " e.get('time'))\n"},
                  options);
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out,
            "2027-03-08 1 reminder None 7 07:00\n2027-03-10 3 event None 7 None\n"
            "2027-03-14 7 birthday 75 7 None\n2027-03-20 13 birthday 47 14 None\n");
  // A day nothing is warned of says so; json is an empty array.
  TempDir quiet;
  // Jane's birthday is in March and warned of only 2 days ahead, so nothing is due on 1 June. The
  // text format says so in a sentence, while json stays a document that a reader can take.
  quiet.write("quiet.own", "% warn 2 days\nB03141952 Jane\n");
  const ProcessResult none =
      zorvbook({"upcoming", "--warned", "--from", "2027-06-01", quiet.path()});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "Nothing is coming up on Tuesday, 1 June 2027: no warning holds it.\n");
  EXPECT_EQ(
      zorvbook({"upcoming", "--warned", "--from", "2027-06-01", "--format", "json", quiet.path()})
          .out,
      "[]\n");
}

TEST(Zorvbook, ImportAndExport) {
  TempDir dir;
  const std::string contacts =
      dir.write("contacts.vcf",
                "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:19800118\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nFN:Bob\r\nBDAY;VALUE=text:circa 1800\r\nEND:VCARD\r\n");
  // The dash reads standard input, here the contacts file passed as the third argument. Without
  // --into the records go to standard output, and the skipped card and the count to standard
  // error, so the output holds nothing but records. Bob's BDAY is the seventh line of the input,
  // hence the 7.
  const ProcessResult piped = zorvbook({"import", "-"}, "", contacts);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, "B01181980 Ann\n");
  EXPECT_EQ(piped.err,
            "zorvbook: (standard input):7: skipped: birthday: the date is written in words "
            "('circa 1800'), not as a date (Bob)\nzorvbook: 1 added, 0 already there, 1 skipped\n");
  const std::string book = dir.at("family.own");
  // The first run creates the datebook and the second finds Ann in it: importing the same contacts
  // again adds nothing and still succeeds. The export below relies on the record written here.
  EXPECT_EQ(zorvbook({"import", "--into", book, contacts}).status, 0);
  const ProcessResult again = zorvbook({"import", "--into", book, contacts});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("zorvbook: 0 added, 1 already there, 1 skipped\n"), std::string::npos);
  const ProcessResult bad = zorvbook({"import", "--into", book, dir.at("missing.vcf"), contacts});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot read " + dir.at("missing.vcf") + ": No such file or directory"),
            std::string::npos)
      << bad.err;

  const ProcessResult calendar = zorvbook({"export", dir.path()});
  EXPECT_EQ(calendar.status, 0);
  EXPECT_EQ(calendar.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(calendar.out.find("SUMMARY:Ann\r\n"), std::string::npos);
  // An input that cannot be read: no calendar at all.
  const ProcessResult missing = zorvbook({"export", dir.path(), "/nonexistent"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "/nonexistent: error: cannot open: No such file or directory\nzorvbook: nothing "
            "exported\n");
}

// import --sync from a folder, as vdirsyncer keeps one, and what import
// refuses to write into.
TEST(Zorvbook, ImportSyncAndRefusals) {
  TempDir dir;
  dir.write("contacts/book/alice.vcf", "BEGIN:VCARD\r\nFN:Alice\r\nBDAY:19800415\r\nEND:VCARD\r\n");
  dir.write("contacts/book/bob.vcf", "BEGIN:VCARD\r\nFN:Bob\r\nBDAY:--0101\r\nEND:VCARD\r\n");
  // Eve lies in a folder whose name starts with a dot, and Far two folders below book. Neither may
  // be read, and the first sync shows it by counting just Alice and Bob.
  dir.write("contacts/.hidden/eve.vcf", "BEGIN:VCARD\r\nFN:Eve\r\nBDAY:--0202\r\nEND:VCARD\r\n");
  dir.write("contacts/book/deep/too/far.vcf",
            "BEGIN:VCARD\r\nFN:Far\r\nBDAY:--0303\r\nEND:VCARD\r\n");
  const std::string book = dir.at("cal/contacts.own");
  // The synced datebook gets a folder of its own, which is given to ZORV as its library further
  // down.
  dir.make_dir("cal");
  const ProcessResult first = zorvbook({"import", "--sync", book, dir.at("contacts")});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "added: B0101     Bob\nadded: B04151980 Alice\n");
  EXPECT_EQ(first.err, "zorvbook: 2 added, 0 changed, 0 removed, 0 as they were, 0 skipped\n");
  // One date is changed and one card deleted, so that the second sync has to change a record and
  // remove another. Plain --into only adds, but --sync makes the datebook follow the folder.
  dir.write("contacts/book/alice.vcf", "BEGIN:VCARD\r\nFN:Alice\r\nBDAY:19800417\r\nEND:VCARD\r\n");
  unlink(dir.at("contacts/book/bob.vcf").c_str());
  const ProcessResult second = zorvbook({"import", "--sync", book, dir.at("contacts")});
  EXPECT_EQ(second.out,
            "changed: B04151980 Alice\n     to: B04171980 Alice\nremoved: B0101     Bob\n");
  // ZORV itself reads the datebook that the sync wrote. The date is given day first: 17 April
  // 2027, the day Alice's birthday has just been moved to.
  const ProcessResult shown = run_zorv(
      {"-F17042027", "-cd", "-cf", "-cg", "-ci", "-cj", "-cl", "-cm", "-libdir=" + dir.at("cal")});
  EXPECT_NE(shown.out.find("In 1980 Alice\n"), std::string::npos) << shown.out;

  dir.write("hand.own", "B10261952 Jane Doe\n");
  dir.write("garden.Apr", "");
  dir.write("may.vcf", "BEGIN:VCARD\r\nFN:May\r\nBDAY:--0505\r\nEND:VCARD\r\n");
  const std::string contacts = dir.at("contacts");
  // Records typed by hand are not replaced.
  const ProcessResult hand = zorvbook({"import", "--sync", dir.at("hand.own"), contacts});
  // This refusal comes from what the file holds, so it is a failed run with status 1. The refusals
  // in the loop below come from the command line and exit with 2.
  EXPECT_EQ(hand.status, 1);
  EXPECT_NE(hand.err.find("did not write"), std::string::npos) << hand.err;
  for (const Arguments& refused : {Arguments{"import", "--into", dir.at("notes.txt"), contacts},
                                   {"import", "--into", dir.at("garden.Apr"), dir.at("may.vcf")},
                                   {"import", "--into", book, "--sync", book, contacts}}) {
    const ProcessResult run = zorvbook(refused);
    EXPECT_EQ(run.status, 2) << refused[2] << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  // A refusal leaves the target byte for byte as it was, which the messages and statuses alone
  // would not show.
  EXPECT_EQ(file_of(dir.at("hand.own")), "B10261952 Jane Doe\n");
  EXPECT_EQ(file_of(dir.at("garden.Apr")), "");
  // Over the file-size limit, the write fails with its reason and the file
  // stays as it was: zorvbook does not die of SIGXFSZ.
  std::string many = "BEGIN:VCARD\r\nFN:Many\r\n";
  // One card with 300 labelled dates. A record takes ten columns before its text, so the result is
  // over 3000 bytes, well past the limit of one block set below, whether the shell counts blocks
  // of 512 or 1024 bytes.
  for (int i = 0; i < 300; ++i) {
    many += "item" + std::to_string(i) + ".X-ABDATE:2000-01-01\r\nitem" + std::to_string(i) +
            ".X-ABLabel:Day " + std::to_string(i) + "\r\n";
  }
  const std::string big = dir.write("many.vcf", many + "END:VCARD\r\n");
  dir.write("small.own", "B01011900 Old\n");
  // The limit is set in a shell, so it binds only that shell and the program it turns into, not
  // the test process. The binary and the paths are passed as $0, $1 and $2, so they need no
  // quoting inside the script.
  const ProcessResult limited =
      run_program("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" import --into \"$1\" \"$2\"",
                              ZORVBOOK_BINARY, dir.at("small.own"), big});
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("File too large; it is unchanged"), std::string::npos) << limited.err;
  EXPECT_EQ(file_of(dir.at("small.own")), "B01011900 Old\n");
}

// add and month as a user runs them: the line written on standard output,
// refusals with status 2, what was there already said on standard error.
TEST(Zorvbook, AddAndMonth) {
  TempDir dir;
  const std::string book = dir.at("family.own");
  // --10-26 is a date without a year, not an option, although it starts with dashes. It leaves the
  // year's four columns blank in the record, and the remaining words are joined by a space into
  // the text.
  const ProcessResult added =
      zorvbook({"add", "--into", book, "birthday", "--10-26", "Jane", "Doe"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "B1026     Jane Doe\n");
  const ProcessResult again =
      zorvbook({"add", "--into", book, "birthday", "--10-26", "Jane", "Doe"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "zorvbook: " + book + " holds it already: B1026     Jane Doe\n");
  // Each is refused before anything is written: a day April does not have, a text of 82
  // characters, no datebook named, a thirteenth month, an argument too many. The file is compared
  // after the loop to prove that the refused add commands left no trace.
  for (const Arguments& refused : {Arguments{"add", "--into", book, "event", "2026-04-31", "x"},
                                   {"add", "--into", dir.at("notes.txt"), "message", "x"},
                                   {"add", "--into", book, "message", std::string(82, 'x')},
                                   {"add", "event", "2026-01-01", "no file named"},
                                   {"month", "2026-13"},
                                   {"month", "13"},
                                   {"month", "", dir.path()},
                                   {"month", "2026-01", dir.path(), "extra"},
                                   {"month", "2026-01", "10"}}) {
    const ProcessResult run = zorvbook(refused);
    EXPECT_EQ(run.status, 2) << refused[1] << ": " << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  EXPECT_EQ(file_of(book), "B1026     Jane Doe\n");

  const ProcessResult month = zorvbook({"month", "2026-10", dir.path()});
  EXPECT_EQ(month.status, 0) << month.err;
  EXPECT_NE(month.out.find("   October 2026\nSu Mo Tu We Th Fr Sa\n"), std::string::npos)
      << month.out;
  // The star marks a day that has an entry. The entry is then listed below the calendar, with no
  // age because the record has no year.
  EXPECT_NE(month.out.find("26*"), std::string::npos) << month.out;
  EXPECT_NE(month.out.find("\nMonday, 26 October 2026\n  birthday  Jane Doe\n"), std::string::npos)
      << month.out;
  EXPECT_EQ(month.out.find('\x1b'), std::string::npos) << "no escapes into a file";
  const ProcessResult missing = zorvbook({"month", "2026-10", dir.at("missing")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

// On a terminal, month shows today in reverse video and its marks in
// colour; NO_COLOR takes the colour away, not today's mark; a terminal
// that knows no escapes (TERM=dumb) gets none.
TEST(Zorvbook, MonthOnATerminal) {
  TempDir dir;
  // Today, in the zone the run has: a birthday on it, whatever day it is.
  const time_t now = time(nullptr);
  struct tm utc;
  // UTC matches the TZ=UTC that each case below hands to the program, so both sides mean the same
  // day by today.
  gmtime_r(&now, &utc);
  char line[64];
  // tm_mon counts from 0, so October is 9 and needs the 1 added: on 26 October the record is
  // "B10261952 Today's child".
  snprintf(line, sizeof line, "B%02d%02d1952 Today's child\n", utc.tm_mon + 1, utc.tm_mday);
  dir.write("family.own", line);
  char coloured[32], reversed[32];
  // Reverse video is switched off before the star, so only the day's two columns are reversed, and
  // the star has a colour of its own. %2d pads the 5th to " 5", with the blank inside the reversed
  // part.
  snprintf(coloured, sizeof coloured, "\x1b[7m%2d\x1b[0m\x1b[1;35m*\x1b[0m", utc.tm_mday);
  snprintf(reversed, sizeof reversed, "\x1b[7m%2d\x1b[0m*", utc.tm_mday);
  struct Case {
    std::vector<std::string> environment;
    const char* today;  // how today is drawn, null for no escape at all
  };
  const Case cases[] = {
      {{"TZ=UTC", "TERM=xterm"}, coloured},
      {{"TZ=UTC", "TERM=xterm", "NO_COLOR=1"}, reversed},
      {{"TZ=UTC", "TERM=dumb"}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string shown = on_terminal({ZORVBOOK_BINARY, "month", dir.path()}, c.environment);
    if (c.today == nullptr) {
      EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find(c.today), std::string::npos) << c.environment.back() << ": " << shown;
      // The first escape in the whole output is the one that opens today's mark, so the heading
      // and the days before it are drawn plain.
      EXPECT_EQ(shown.find('\x1b'), shown.find(c.today)) << "no other escape before today";
    }
    // The entry is listed on all three terminals. The age is left out of the match because it
    // grows with the year in which the test runs.
    EXPECT_NE(shown.find("Today's child (turns"), std::string::npos) << shown;
  }
}

// Output that cannot be written is a failure, said once, whatever the
// subcommand: a full disk, a pipe no one reads (with SIGPIPE ignored), a
// file over the size limit.
TEST(Zorvbook, StandardOutputThatCannotBeWritten) {
  TempDir dir;
  // The month 13 gives check something to report. For a datebook without faults it prints nothing,
  // and then there would be no write to fail.
  dir.write("lib/family.own", "B10261952 Jane Doe\nB13011952 x\n");
  const std::string contacts =
      dir.write("contacts.vcf", "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:19800118\r\nEND:VCARD\r\n");
  // A remind file with a line that is skipped: the reason is no second
  // word beside the failure.
  const std::string reminders = dir.write("old.rem", "REM 6 Jan MSG Dianne\nREM 1 RUN backup\n");
  const Arguments commands[] = {{"--help"},
                                {"--version"},
                                {"check", dir.at("lib")},
                                {"upcoming", "--from", "2026-10-26", dir.at("lib")},
                                {"month", "2026-10", dir.at("lib")},
                                {"export", dir.at("lib")},
                                {"import", contacts},
                                {"import", reminders},
                                {"init", dir.at("cal")}};
  for (const Arguments& arguments : commands) {
    ProcessOptions full;
    // Linux fails each write to /dev/full with "No space left on device", which stands in for a
    // full disk.
    full.stdout_path = "/dev/full";
    const ProcessResult run = run_zorvbook(arguments, full);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_NE(run.err.find("zorvbook: cannot write standard output: No space left on device\n"),
              std::string::npos)
        << arguments[0] << ": " << run.err;
    // The failure is zorvbook's one word on it: no count of what did not
    // reach the output (a warning about an input may stand beside it).
    size_t said = 0;
    for (size_t at = run.err.find("zorvbook: "); at != std::string::npos;
         at = run.err.find("zorvbook: ", at + 1)) {
      // Only a "zorvbook: " at the start of a line counts as a message; the same letters further
      // along a line do not.
      if (at == 0 || run.err[at - 1] == '\n') ++said;
    }
    EXPECT_EQ(said, 1u) << arguments[0] << ": " << run.err;
    ProcessOptions closed;
    closed.stdout_to_closed_pipe = true;
    const ProcessResult piped = run_zorvbook(arguments, closed);
    EXPECT_EQ(piped.status, 1) << arguments[0];
    EXPECT_NE(piped.err.find("zorvbook: cannot write standard output: Broken pipe\n"),
              std::string::npos)
        << arguments[0] << ": " << piped.err;
  }
  // Half a calendar is not a calendar written.
  std::string big;
  // Even the summary lines alone, such as "SUMMARY:Event 0" with its line end at 17 bytes, come to
  // some 34000 bytes for 2000 events. That is beyond 16 blocks of 512 or of 1024 bytes, so the
  // limit is hit partway through the calendar.
  for (int i = 0; i < 2000; ++i) big += "S0101     Event " + std::to_string(i) + "\n";
  dir.write("big/a.own", big);
  // A signal ignored in the shell stays ignored after exec, so the write past the limit returns an
  // error and does not end the program. The shell opens out.ics itself, outside the folder being
  // exported.
  const ProcessResult limited = run_program(
      "/bin/sh", {"-c", "ulimit -f 16; trap '' XFSZ; exec \"$0\" export \"$1\" > \"$2\"",
                  ZORVBOOK_BINARY, dir.at("big"), dir.at("out.ics")});
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("zorvbook: cannot write standard output: File too large\n"),
            std::string::npos)
      << limited.err;
}

}  // namespace
}  // namespace zorv
