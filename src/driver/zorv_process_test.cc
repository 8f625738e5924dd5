// The whole program through its executable: arguments in; standard output,
// standard error and exit status out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/process.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

// A run with exactly these environment variables.
ProcessOptions in_environment(const std::vector<std::string>& environment) {
  // Only the environment is set here; the rest of ProcessOptions keeps its defaults, so a caller
  // that also needs a directory or a timeout must set it on the result.
  ProcessOptions options;
  options.environment = environment;
  return options;
}

const std::string banner = zorv_banner;
const std::string closing = zorv_closing;
// Starts with the blank line that separates it from the banner. A usage run is expected to print
// banner + usage and nothing more: the closing line belongs to runs that reach their end.
const std::string usage =
    "\nUsage:\n"
    "ZORV [{-|+}c[x]] [-Fdd[mm[yyyy]]] [-i] [{-|+}l] [-libdir=drive:\\dir\\]\n"
    "\n"
    "    c:        toggle display of calendars\n"
    "    f:        force date\n"
    "    i:        information\n"
    "    l:        toggle library support\n"
    "    libdir:   library directory\n"
    "\n";

// One row of a table test. out and err are compared whole, so a stray blank line or a text sent to
// the wrong stream fails the row.
struct RunCase {
  std::vector<std::string> arguments;
  std::string out;
  std::string err;
  int status;
};

// Runs in an empty directory, so the default library holds nothing.
void expect_run(const RunCase& c) {
  TempDir empty;
  ProcessOptions options;
  options.directory = empty.path();
  const ProcessResult result = run_zorv(c.arguments, options);
  // The joined arguments label each failure, since the rows of a table share the same three
  // checks.
  std::string name;
  for (const std::string& a : c.arguments) name += a + " ";
  EXPECT_EQ(result.out, c.out) << name;
  EXPECT_EQ(result.err, c.err) << name;
  EXPECT_EQ(result.status, c.status) << name;
}

// Numbers to check a row by: 26 October 1997 is day 299 = 4 * 73 + 7, the 7th of the fifth
// Discordian season, and 1997 + 1166 = 3163. In a leap year 29 February has no number of its own
// there, so day 75 of -44 counts as 74 = 73 + 1, Discord 1st. The Thelemic year is the year less
// 1904: 93 is XCIII, and 0 gives an empty numeral. That line needs +ct, being off by default; the
// French one is left out when the date is outside its range.
TEST(Zorv, FullReports) {
  const RunCase cases[] = {
      {{"-F26101997", "+ct"},
       banner +
           "\n"
           "Discordian:    Prickle-Prickle, The Aftermath 7th, y.C. 3163\n"
           "Goddess Lunar: Luna 25th, 2997\n"
           "Gregorian:     Sunday, October 26th, A.D. 1997 (day #299, week #44)\n"
           "Illuminati:    Realpolitik 7th, A.L. 5997\n"
           "Julian:        October 13th, 1997 (JDN 2,450,748)\n"
           "Moon:          waning crescent\n"
           "Thelemic:      October 26th, Anno XCIII\n" +
           closing,
       "",
       0},
      {{"-F27071794"},
       banner +
           "\n"
           "Discordian:    Pungenday, Confusion 62nd, y.C. 2960\n"
           "French Rep.:   Thermidor 9th, 2\n"
           "Goddess Lunar: Xochiquetzal 2nd, 2896\n"
           "Gregorian:     Sunday, July 27th, A.D. 1794 (day #208, week #31)\n"
           "Illuminati:    Unordnung 62nd, A.L. 5794\n"
           "Julian:        July 16th, 1794 (JDN 2,376,513)\n"
           "Moon:          new\n" +
           closing,
       "",
       0},
      {{"-F29021996", "+ct"},
       banner +
           "\n"
           "Discordian:    St. Tib's Day, y.C. 3162\n"
           "Goddess Lunar: Quan Yin 12th, 2996\n"
           "Gregorian:     Thursday, Febuary 29th, A.D. 1996 (day #60, week #9)\n"
           "Illuminati:    Heiligefliegendekindersheissetag, A.L. 5996\n"
           "Julian:        Febuary 16th, 1996 (JDN 2,450,143)\n"
           "Moon:          waxing gibbous\n"
           "Thelemic:      Febuary 29th, Anno XCII\n" +
           closing,
       "",
       0},
      {{"-F1503-44", "+ct"},
       banner +
           "\n"
           "Discordian:    Setting Orange, Discord 1st, y.C. 1122\n"
           "Goddess Lunar: Waka-Hiru-Me 29th, 1987\n"
           "Gregorian:     Monday, March 15th, 44 B.C. (day #75, week #11)\n"
           "Illuminati:    Zweitracht 1st, A.L. 3956\n"
           "Julian:        March 17th, -44 (JDN 1,705,428)\n"
           "Moon:          waning gibbous\n" +
           closing,
       "",
       0},
      // Every calendar off: not even the blank line.
      {{"-F26101997", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm"}, banner + closing, "", 0},
      // Only the Thelemic line, before its first year: the blank line alone.
      {{"-F31121903", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "+ct"},
       banner + "\n" + closing,
       "",
       0},
      {{"-F01011904", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "+ct"},
       banner + "\nThelemic:      January 1st, Anno \n" + closing,
       "",
       0},
      // Only the French Republican line, outside its range.
      {{"-F26101997", "-cd", "-cl", "-cg", "-ci", "-cj", "-cm", "-l"},
       banner + "\n" + closing,
       "",
       0},
      {{"-F22091806", "-cd", "-cl", "-cg", "-ci", "-cj", "-cm", "-l"},
       banner + "\nFrench Rep.:   Extra 5th, 14\n" + closing,
       "",
       0},
      // The last accepted year.
      {{"-F31121465072", "-cd", "-cf", "-cl", "-ci", "-cm", "+ct"},
       banner +
           "\n"
           "Gregorian:     Tuesday, December 31st, A.D. 1465072 (day #366, week #53)\n"
           "Julian:        December 3rd, 1465042 (JDN )\n"
           "Thelemic:      December 31st, Anno 1463168\n" +
           closing,
       "",
       0},
  };
  for (const RunCase& c : cases) expect_run(c);
}

// Invalid dates leave only the banner on standard output, while usage goes there in full.
// Arguments act from left to right: -q before -i gives usage, the reverse order gives the
// information block. A later -F replaces just the fields it reaches, so a bare -F after -F01011997
// sets the day to 0 and keeps month 1 and year 1997. Day and month take two characters each, which
// is how -F-1-1-0001 becomes -1, -1 and -1. The 256 letters are one more than library_dir_max.
TEST(Zorv, UsageAndInvalidDates) {
  const RunCase cases[] = {
      {{"cd"}, banner + usage, "", 1},
      {{"-q"}, banner + usage, "", 1},
      {{"-q", "-i"}, banner + usage, "", 1},
      {{"-F26101997", "x", "-F00000000"}, banner + usage, "", 1},
      {{"-libdir=" + std::string(256, 'd')}, banner + usage, "", 1},
      {{"-F29021900"}, banner, "\ninvalid date:\n day=29\n month=2\n year=1900\n", 1},
      {{"-F2902", "-F29022026"}, banner, "\ninvalid date:\n day=29\n month=2\n year=2026\n", 1},
      {{"-F3104199"}, banner, "\ninvalid date:\n day=31\n month=4\n year=199\n", 1},
      {{"-F01010000"}, banner, "\ninvalid date:\n day=1\n month=1\n year=0\n", 1},
      {{"-F01011997", "-F"}, banner, "\ninvalid date:\n day=0\n month=1\n year=1997\n", 1},
      {{"-F01131997"}, banner, "\ninvalid date:\n day=1\n month=13\n year=1997\n", 1},
      {{"-F01011465073"}, banner, "\ninvalid date:\n day=1\n month=1\n year=1465073\n", 1},
      {{"-F01019999999"}, banner, "\ninvalid date:\n day=1\n month=1\n year=9999999\n", 1},
      {{"-F-1-1-0001"}, banner, "\ninvalid date:\n day=-1\n month=-1\n year=-1\n", 1},
  };
  for (const RunCase& c : cases) expect_run(c);
}

TEST(Zorv, InformationBlock) {
  // In the last two rows -i comes first and wins over what follows it, be it an unknown switch or
  // an impossible date, so the status stays 0.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-i"}, {"-i", "-q"}, {"/I", "-F00000000"}}) {
    const ProcessResult result = run_zorv(arguments, in_environment({"TZ=EST5EDT"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Only the start is compared, because the text after "Compiled on " depends on the build.
    EXPECT_EQ(result.out.rfind(banner + "\nCompiled on ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("Enviroment variable 'TZ' set to 'EST5EDT'.\n"), std::string::npos);
    EXPECT_NE(
        result.out.find("\nFor further information, see the documentation file 'ZORV.DOC'.\n"),
        std::string::npos);
  }
  // HOME stands in the list just to give the program an environment without TZ; the test's own TZ
  // does not reach it.
  const ProcessResult unset = run_zorv({"-i"}, in_environment({"HOME=/"}));
  EXPECT_NE(unset.out.find("Enviroment variable 'TZ' is not set"), std::string::npos) << unset.out;
}

// With both streams in one file, the order of the writes becomes visible. Standard output to a
// file is fully buffered and standard error is not, so the banner comes first only if it is
// flushed before the message is written.
TEST(Zorv, BannerComesBeforeTheErrorInOneFile) {
  ProcessOptions options;
  options.merge_stderr = true;
  const ProcessResult result = run_zorv({"-F31021997"}, options);
  EXPECT_EQ(result.out, banner + "\ninvalid date:\n day=31\n month=2\n year=1997\n");
  EXPECT_EQ(result.status, 1);
}

TEST(Zorv, FailedWriteIsNotSuccess) {
  ProcessOptions options;
  // /dev/full opens normally and fails every write with ENOSPC. Short output sits in the stdio
  // buffer until it is flushed, so the failure shows up only if the flush is checked too. Both the
  // report and the information block are held to that.
  options.stdout_path = "/dev/full";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-F26101997"}, {"-i"}}) {
    const ProcessResult result = run_zorv(arguments, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ZORV: cannot write standard output: No space left on device\n");
  }
}

// Without -F the date is today's in the zone TZ names. The two zones are 26
// hours apart, so their dates always differ. The run shows the date of just
// before it or of just after it (midnight may pass while it runs).
TEST(Zorv, ClockFollowsTz) {
  // The date as the C library writes it (in the C locale), with ZORV's
  // Febuary and the suffixes of the days of a month.
  const auto gregorian = [](time_t when) {
    struct tm local;
    // localtime_r need not reread TZ by itself, so the loop below calls tzset after each change,
    // before this runs.
    localtime_r(&when, &local);
    char month[32];
    strftime(month, sizeof month, "%B", &local);
    const int day = local.tm_mday;
    // Comparing whole days rather than last digits gives 11, 12 and 13 their "th": 23 is "23rd"
    // but 13 is "13th".
    const char* suffix = day == 1 || day == 21 || day == 31 ? "st"
                         : day == 2 || day == 22            ? "nd"
                         : day == 3 || day == 23            ? "rd"
                                                            : "th";
    // tm_mon counts from 0, so 1 is the second month, and tm_year counts from 1900. The closing
    // space matches the one before "(day #", so the year has to match to its last digit.
    return (local.tm_mon == 1 ? std::string("Febuary") : std::string(month)) + " " +
           std::to_string(day) + suffix + ", A.D. " + std::to_string(local.tm_year + 1900) + " ";
  };
  std::set<std::string> shown;
  // POSIX zone strings count hours west of Greenwich: AAA-14 is 14 hours ahead of UTC and BBB+12
  // is 12 hours behind.
  for (const char* tz : {"AAA-14", "BBB+12", "UTC0"}) {
    // This changes the zone of the test process alone, for the expected dates. The program gets
    // the same zone through its own environment.
    setenv("TZ", tz, 1);
    tzset();
    const std::string before = gregorian(time(nullptr));
    const ProcessResult result = run_zorv({"-cd", "-cf", "-cl", "-ci", "-cj", "-cm", "-l"},
                                          in_environment({std::string("TZ=") + tz}));
    const std::string after = gregorian(time(nullptr));
    EXPECT_EQ(result.status, 0);
    const size_t at = result.out.find("Gregorian:     ");
    ASSERT_NE(at, std::string::npos) << tz;
    const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
    EXPECT_TRUE(line.find(before) != std::string::npos || line.find(after) != std::string::npos)
        << tz << ": " << line << " is neither " << before << " nor " << after;
    // Dropping everything up to the first ", " removes the label and the weekday, leaving a text
    // like "October 26th, A.D. 1997 (day #299, week #44)".
    shown.insert(line.substr(line.find(", ") + 2));
  }
  // Two is the least that must differ, since UTC may share its date with one of the others. At
  // noon UTC, AAA-14 is already at 02:00 the next day while BBB+12 is at midnight of the same day;
  // an hour earlier all three differ.
  EXPECT_GE(shown.size(), 2u) << "zones 26 hours apart show the same date";
  // The zone belongs to the whole process, so it is cleared, and tzset run again, before other
  // tests use local time.
  unsetenv("TZ");
  tzset();
}

TEST(Zorv, TypicalRunWithADatebook) {
  TempDir library;
  // The extension is in capitals here and in small letters elsewhere; both are read as datebooks.
  library.write("FAMILY.OWN", "B10261952 Jane Doe\n");
  const ProcessResult result = run_zorv({"-F26101997", "-libdir=" + library.path()});
  EXPECT_EQ(result.status, 0);
  const std::string tail =
      "Moon:          waning crescent\n"
      "\nHappy Birthday to...\nIn 1952 Jane Doe\n" +
      closing;
  // Must stop the test when it fails: the sizes are unsigned, so a shorter output would make the
  // subtraction below wrap and substr throw.
  ASSERT_GE(result.out.size(), tail.size());
  EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
}

TEST(Zorv, DatebookOptionsEndToEnd) {
  TempDir library;
  // Covers the forms a record can take: a small type letter, a year of 0000 that shows the text
  // alone, and a C after the year that hides it behind 8 spaces, the width of "In 1952 ", so the
  // names stay aligned.
  library.write("family.own",
                "B10261952 Jane Doe\nS10261929 Stock market crash\nB10260000 Grandma\n"
                "!         Back up the disk\nb10261960CSecret\n");
  library.write("world.ALL", "s10261881 Gunfight at the O.K. Corral\n");
  // A directory whose name ends like a datebook's: neither it nor the file inside may add an
  // entry.
  library.write("sub.own/ignored.own", "B10261952 never\n");
  const std::string off = "-cd -cf -cl -cg -ci -cj -cm";
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  const std::string message = "Back up the disk\n\n";
  const std::string birthdays =
      "\nHappy Birthday to...\nIn 1952 Jane Doe\nGrandma\n        Secret\n";
  const std::string events =
      "\nOn this day...\nIn 1929 Stock market crash\nIn 1881 Gunfight at the O.K. Corral\n";
  // Switches add up from left to right, so -l followed by +lb leaves birthdays on and events off.
  // The message appears while either of the two is on. -lr changes nothing here, as these
  // datebooks hold no reminder.
  const Case cases[] = {
      {{}, message + birthdays + events},   {{"-lb"}, message + events},
      {{"-le"}, message + birthdays},       {{"-l"}, ""},
      {{"-l", "+lb"}, message + birthdays}, {{"-lr"}, message + birthdays + events},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {
        "-F26101997", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "-libdir=" + library.path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult result = run_zorv(arguments);
    EXPECT_EQ(result.out, banner + c.out + closing) << (c.arguments.empty() ? "" : c.arguments[0]);
    EXPECT_EQ(result.status, 0);
  }
}

// Three faults users saw, mended: an entry without a line feed ran into
// the next one, a cut could split a UTF-8 character, and a library
// directory that cannot be read looked like a quiet day.
TEST(Zorv, EntriesEndTheirLines) {
  TempDir library;
  library.write("a.own", "B10261952 Last line");  // no final line feed
  // Three edge cases after the plain record: a dated birthday without text still prints its "In
  // 1952 " line, a bare S1026 prints nothing, and the 300 letters are cut to 82.
  library.write("b.own",
                "B10261953 Next\nB10261952\nS1026\nS10261954 " + std::string(300, 'x') + "\n");
  const ProcessResult result = run_zorv(
      {"-F26101997", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "-libdir=" + library.path()});
  EXPECT_EQ(result.out, banner +
                            "\nHappy Birthday to...\n"
                            "In 1952 Last line\n"
                            "In 1953 Next\n"
                            "In 1952 \n"
                            "\nOn this day...\n"
                            "In 1954 " +
                            std::string(82, 'x') + "\n" +  // a piece of a long line, cut
                            closing);
}

TEST(Zorv, CutsKeepUtf8CharactersWhole) {
  TempDir library;
  const std::string a80(80, 'a');
  // The cut falls after 81 bytes of text. In the first line that is between \xC3 and \xA9, so the
  // half character is dropped and 80 letters remain. In the second, \xE9 followed by \xE9 is not a
  // UTF-8 sequence, so the byte is kept as it stands.
  library.write("a.own", "S1026     " + a80 + "\xC3\xA9 and more\n" +      // UTF-8
                             "S1026     " + a80 + "\xE9\xE9 and more\n");  // Latin-1
  const ProcessResult result = run_zorv(
      {"-F26101997", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", "-libdir=" + library.path()});
  EXPECT_EQ(result.out, banner + "\nOn this day...\n" + a80 + "\n" + a80 + "\xE9\n" + closing);
}

TEST(Zorv, UnreadableLibraryDirectoryIsSaid) {
  TempDir dir;
  // A regular file given as the library directory makes the system answer "Not a directory"
  // instead of "No such file or directory".
  dir.write("plain", "");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"-libdir=Missing\\Cal"},
       "ZORV: cannot read the library directory 'Missing/Cal/': No such file or directory\n"},
      {{"-libdir=plain"}, "ZORV: cannot read the library directory 'plain/': Not a directory\n"},
      {{"-libdir=missing", "-lb"},
       "ZORV: cannot read the library directory 'missing/': No such file or directory\n"},
      {{"-libdir=missing", "-l"}, ""},  // the datebook is not read
      {{"-libdir=" + dir.path()}, ""},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.directory = dir.path();
    std::vector<std::string> arguments = {"-F26101997", "-cd", "-cf", "-cl",
                                          "-cg",        "-ci", "-cj", "-cm"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult result = run_zorv(arguments, options);
    EXPECT_EQ(result.err, c.err) << c.arguments[0];
    // The complaint belongs on standard error alone: the report stays that of a day without
    // entries, and the status stays 0.
    EXPECT_EQ(result.out, banner + closing) << c.arguments[0];
    EXPECT_EQ(result.status, 0) << c.arguments[0];
  }
}

TEST(Zorv, LibraryDirectoryForms) {
  TempDir dir;
  dir.write("here.own", "!         from the current directory\n");
  dir.write("my cal/lib2data/x.own", "!         as spelled\n");
  struct Case {
    std::string argument;
    std::string out;
  };
  // An empty or absent value means the current directory. The option's name is matched without
  // regard to case and takes ':' as well as '='; blanks after the path are trimmed while the one
  // inside "my cal" is kept. A missing directory adds nothing to standard output.
  const Case cases[] = {
      {"-libdir=", "from the current directory\n\n"},
      {"-libdir", "from the current directory\n\n"},
      {"-libdir=.\\", "from the current directory\n\n"},
      {"-LIBDIR=my cal\\lib2data", "as spelled\n\n"},
      {"-libdir:" + dir.path() + "/my cal/lib2data/  ", "as spelled\n\n"},
      {"-libdir=missing", ""},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.directory = dir.path();
    const ProcessResult result = run_zorv(
        {"-F26101997", "-cd", "-cf", "-cl", "-cg", "-ci", "-cj", "-cm", c.argument}, options);
    EXPECT_EQ(result.out, banner + c.out + closing) << c.argument;
  }
}

TEST(Zorv, SampleLibraryShowsEveryDay) {
  // Every day of a leap year has at least one birthday or event.
  for (int month = 1; month <= 12; ++month) {
    static const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int day = 1; day <= lengths[month - 1]; ++day) {
      char forced[32];
      // The day comes first, so 3 February is -F03022024. 2024 is a leap year, which brings 29
      // February into the check.
      snprintf(forced, sizeof forced, "-F%02d%02d2024", day, month);
      const ProcessResult result = run_zorv({forced, "-cd", "-cf", "-cl", "-cg", "-ci", "-cj",
                                             "-cm", std::string("-libdir=") + ZORV_SAMPLE_LIBRARY});
      EXPECT_EQ(result.status, 0) << forced;
      EXPECT_TRUE(result.out.find("\nHappy Birthday to...\n") != std::string::npos ||
                  result.out.find("\nOn this day...\n") != std::string::npos)
          << forced;
      // A datebook that cannot be opened is reported on standard output, so it is looked for
      // there; other datebooks could otherwise hide it by filling the day.
      EXPECT_EQ(result.out.find("cannot open"), std::string::npos) << forced;
    }
  }
}

}  // namespace

namespace {

// Hostile input ends with status 0 or 1 and a plain text, never a crash, a
// hang or a sanitizer report.
void expect_orderly(const ProcessResult& result, int status, const std::string& what) {
  EXPECT_FALSE(result.hung) << what;
  EXPECT_EQ(result.status, status) << what << "\n" << result.err;
  // The status alone would not do: a sanitizer report can also end with 1, the very status
  // expected after bad arguments.
  EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << what << "\n" << result.err;
  EXPECT_EQ(result.out.rfind(banner, 0), 0u) << what;
}

TEST(ZorvHostile, HugeAndManyArguments) {
  // Long enough to overrun a fixed buffer, yet below the 128 KiB that Linux allows for a single
  // argument.
  const std::string digits(100000, '7');
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // Unknown letters after -c or -l are ignored, so those rows end with 0 even when they hold bytes
  // above 0x7F, which are negative where char is signed. In the -F rows the year takes at most
  // seven digits, so the long run of sevens cannot overflow it.
  const Case cases[] = {
      {{"-c" + std::string(100000, 'x')}, 0},
      {{"-l" + std::string(100000, 'b')}, 0},
      {{std::string(100000, 'x')}, 1},
      {{"-libdir=" + std::string(100000, 'd')}, 1},
      {{"-F" + digits}, 1},      // day 77
      {{"-F0101" + digits}, 1},  // year 7777777, beyond the last one
      {{"-F\x01\x02\xff\xfe\x80"}, 1},
      {{"-c\xff", "-l\x80", "+c\xe9"}, 0},
      {std::vector<std::string>(5000, "-cd"), 0},
      {std::vector<std::string>(5000, "-F26101997"), 0},
  };
  for (const Case& c : cases) {
    TempDir empty;
    ProcessOptions options;
    options.directory = empty.path();
    // Twenty characters are enough to tell the rows apart and keep 100000 of them out of a failure
    // message.
    expect_orderly(run_zorv(c.arguments, options), c.status, c.arguments[0].substr(0, 20));
  }
}

TEST(ZorvHostile, HostileLibraries) {
  TempDir dir;
  // A 1 MB line, binary bytes and NUL bytes.
  std::string binary = "B10261952 " + std::string(1 << 20, 'w') + "\nS1026";
  // Goes through every byte value, the line feed included, so the record is split in two at value
  // 10.
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
  binary += "\n!" + std::string("\0\0\0\0\0\0\0\0\0\0\0\n", 12) +
            "B1026\0"
            "1952 x\n";
  dir.write("odd/binary.own", binary);
  // Thousands of datebooks, each with a record for the day.
  for (int i = 0; i < 3000; ++i)
    dir.write("many/" + std::to_string(i) + ".own", "S10261929 crash\n");
  // Loops of links, a FIFO, a dangling link.
  dir.make_dir("links");
  // Each of the two links leads to the other, so opening either fails with ELOOP instead of
  // reaching a file.
  dir.link("b.own", "links/a.own");
  dir.link("a.own", "links/b.own");
  dir.link(".", "links/self.own");
  dir.link("missing", "links/dangling.all");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A run
  // that tried it would be caught by the timeout.
  ASSERT_EQ(mkfifo(dir.at("links/x.own").c_str(), 0600), 0);
  // A path too long to open.
  std::string deep = "deep";
  while (deep.size() < 220) deep += "/" + std::string(20, 'd');
  // Each turn of the loop adds 21 characters to the first 4, stopping at 235. That still fits the
  // 255 of library_dir_max, so the option is accepted; with the separator and the 44 characters of
  // the name the path reaches 280.
  dir.write(deep + "/" + std::string(40, 'n') + ".own", "B10261952 unreachable\n");

  for (const char* library : {"odd", "many", "links", "deep"}) {
    ProcessOptions options;
    options.directory = dir.path();
    options.timeout_seconds = 30;
    // The std::string is needed for the comparison: two const char* would be compared by address,
    // not by text.
    const std::string library_dir = library == std::string("deep") ? deep : library;
    const ProcessResult result = run_zorv({"-F26101997", "-libdir=" + library_dir}, options);
    expect_orderly(result, 0, library);
    EXPECT_NE(result.out.find(closing), std::string::npos) << library;
    if (library == std::string("many")) {
      size_t entries = 0;
      for (size_t at = result.out.find("In 1929 crash\n"); at != std::string::npos;
           at = result.out.find("In 1929 crash\n", at + 1)) {
        ++entries;
      }
      // Of the 3000 matching records 200 are shown, and the run still gets to its closing line
      // with status 0.
      EXPECT_EQ(entries, 200u);
    }
    if (library == std::string("deep")) {
      EXPECT_NE(result.out.find("cannot open '" + deep + "/"), std::string::npos)
          << result.out.substr(0, 600);
    }
  }
}

// A datebook ZORV cannot open, or cannot read to its end (a read error,
// injected with strace at the datebook's own calls), is said on standard
// output, its name written as zorvbook writes names: a name holding
// escape codes, a bell or bytes that are not UTF-8 never reaches the
// terminal as they are.
TEST(ZorvHostile, DatebooksThatCannotBeReadAreSaidSafely) {
  const char* const strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace";
  TempDir dir;
  // The '[' and the '.' end the hexadecimal escapes before them; a hexadecimal digit in their
  // place would be taken into the escape.
  const std::string odd = "x\x1b[5m\a\xff.own";
  dir.write("lib/" + odd, "B01021952 Jane Doe\n");
  dir.write("lib/later.own", "!         a message from the next file\nB01021960 Bob\n");
  const std::string said = "cannot open 'lib/x\\x1b[5m\\x07\\xff.own'\n";
  // Jane Doe is absent, as her datebook yields nothing in either case, while the other datebook's
  // message and birthday both show. The same text is expected from the failed read and from the
  // refused open.
  const std::string expected = banner + "a message from the next file\n\n" + said +
                               "\nHappy Birthday to...\nIn 1960 Bob\n" + closing;
  // -F puts the day first and a record the month first: 02012027 is 2 January, the day of the
  // B0102 records.
  const std::vector<std::string> arguments = {"-F02012027", "-libdir=lib", "-cd", "-cf", "-cl",
                                              "-cg",        "-ci",         "-cj", "-cm"};
  ProcessOptions options;
  options.directory = dir.path();
  options.timeout_seconds = 30;
  {
    // A read that fails part way.
    std::vector<std::string> traced = {"-f",       "-qq",
                                       "-o",       "/dev/null",
                                       "-P",       dir.at("lib/" + odd),
                                       "-e",       "inject=read:error=EIO",
                                       ZORV_BINARY};
    // Everything after the program's name goes to the program, so its arguments must follow
    // ZORV_BINARY. The trace itself goes to /dev/null to stay out of the captured output, and -P
    // limits the injected error to the one datebook.
    traced.insert(traced.end(), arguments.begin(), arguments.end());
    // LeakSanitizer cannot work under ptrace: a sanitizer build would end
    // with status 1.
    ProcessOptions under_strace = options;
    under_strace.environment = {"TZ=UTC", "ASAN_OPTIONS=detect_leaks=0"};
    const ProcessResult result = run_program(strace, traced, under_strace);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }
  {
    // A datebook its reader may not open, read by a user who is not root
    // (with a copy of ZORV that user may run, wherever the build is).
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // Mode 0 does not stop root, who bypasses permission bits, so this case means something only
    // when the program runs unprivileged.
    ASSERT_EQ(chmod(dir.at("lib/" + odd).c_str(), 0), 0);
    const std::string zorv = dir.write("ZORV", file_bytes(ZORV_BINARY));
    ASSERT_EQ(chmod(zorv.c_str(), 0755), 0);
    options.unprivileged = true;
    const ProcessResult result = run_program(zorv, arguments, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected);
  }
}

}  // namespace
}  // namespace zorv
