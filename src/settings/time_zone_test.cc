// The time zone read as the C library reads it: localtime_r() is the
// oracle, over every file of the time-zone database, a table of TZ values,
// and zone files cut short or spoilt.
#include "settings/time_zone.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "date/gregorian.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

const char* const database = "/usr/share/zoneinfo";

// The environment a test changes, put back after it.
class TimeZoneEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TZ", "TZDIR"}) {
      const char* value = getenv(name);
      saved_.push_back(value != nullptr ? std::make_pair(true, std::string(value))
                                        : std::make_pair(false, std::string()));
    }
  }
  void TearDown() override {
    const char* names[] = {"TZ", "TZDIR"};
    for (size_t i = 0; i < 2; ++i) {
      if (saved_[i].first) {
        setenv(names[i], saved_[i].second.c_str(), 1);
      } else {
        unsetenv(names[i]);
      }
    }
    tzset();
  }

  // Sets TZ (null: unset) and reads the zone both ways.
  static void use_zone(const char* tz) {
    if (tz != nullptr) {
      setenv("TZ", tz, 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    load_time_zone(zone_buffer());
  }

  // Where the zone read is kept.
  static unsigned char* zone_buffer() {
    static std::vector<unsigned char> buffer(time_zone_room);
    return buffer.data();
  }

 private:
  std::vector<std::pair<bool, std::string>> saved_;
};

// The local time of t, both ways, as "YYYY-MM-DD hh:mm:ss"; a leap second
// the C library shows as :60 is :59 in ours, the second before it.
std::string library_time(int64_t t) {
  const time_t time = static_cast<time_t>(t);
  struct tm local;
  if (localtime_r(&time, &local) == nullptr) return "none";
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
           local.tm_sec == 60 ? 59 : local.tm_sec);
  return text;
}

std::string our_time(int64_t t) {
  int64_t offset;
  if (!loaded_time_zone_offset(t, offset)) return "none";
  const int64_t local = t + offset;
  const int64_t day = local / 86400 - (local % 86400 < 0 ? 1 : 0);
  const int64_t second = local - day * 86400;
  CivilDate date;
  if (!date_of_epoch_day(day, date)) return "none";
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day,
           static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
           static_cast<int>(second % 60));
  return text;
}

// The offset the C library gives, to find where it changes.
long library_offset(int64_t t) {
  const time_t time = static_cast<time_t>(t);
  struct tm local;
  return localtime_r(&time, &local) != nullptr ? local.tm_gmtoff : 0;
}

// Compares both ways at times from 1890 to 2060, at every change of the
// offset (to the second) and either side of it; returns the first
// disagreements.
std::vector<std::string> disagreements(const std::string& zone) {
  std::vector<std::string> found;
  const auto compare = [&](int64_t t) {
    if (found.size() >= 3) return;
    const std::string expected = library_time(t), got = our_time(t);
    if (expected != got) {
      found.push_back(zone + " at " + std::to_string(t) + ": " + got + ", not " + expected);
    }
  };
  const int64_t from = -2524521600;  // 1890
  const int64_t to = 2839968000;     // 2060
  const int64_t step = 7 * 86400 + 3607;
  long before = library_offset(from);
  for (int64_t t = from; t < to; t += step) {
    compare(t);
    const long now = library_offset(t);
    if (now == before) continue;
    int64_t low = t - step, high = t;  // the change lies in (low, high]
    while (high - low > 1) {
      const int64_t middle = low + (high - low) / 2;
      (library_offset(middle) == before ? low : high) = middle;
    }
    for (const int64_t near : {high - 3601, high - 1, high, high + 1, high + 3599}) compare(near);
    before = now;
  }
  return found;
}

// Every file of the database, as TZ names it (zone.tab and the other
// files that are no zone included: they are read as rules).
std::vector<std::string> database_names() {
  std::vector<std::string> names;
  std::vector<std::string> folders{""};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    DIR* dir = opendir((std::string(database) + "/" + folder).c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string relative = folder.empty() ? name : folder + "/" + name;
      struct stat status;
      if (stat((std::string(database) + "/" + relative).c_str(), &status) != 0) continue;
      if (S_ISDIR(status.st_mode)) {
        folders.push_back(relative);
      } else if (S_ISREG(status.st_mode)) {
        names.push_back(relative);
      }
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

constexpr int shards = 8;

class EveryZoneOfTheDatabase : public TimeZoneEnvironment,
                               public testing::WithParamInterface<int> {};

TEST_P(EveryZoneOfTheDatabase, AgreesWithTheCLibrary) {
  const std::vector<std::string> names = database_names();
  if (names.empty()) GTEST_SKIP() << "no time-zone database in " << database;
  ASSERT_GT(names.size(), 300u);
  for (size_t i = static_cast<size_t>(GetParam()); i < names.size(); i += shards) {
    // Each by its name, the first of each shard by its path and after ':'.
    use_zone(names[i].c_str());
    for (const std::string& wrong : disagreements(names[i])) ADD_FAILURE() << wrong;
    if (i < static_cast<size_t>(shards)) {
      use_zone((":" + std::string(database) + "/" + names[i]).c_str());
      for (const std::string& wrong : disagreements(":/" + names[i])) ADD_FAILURE() << wrong;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryZoneOfTheDatabase, testing::Range(0, shards));

// TZ values that name no file: POSIX rules, well and badly formed, and what
// the C library makes of the rest.
TEST_F(TimeZoneEnvironment, RulesAgreeWithTheCLibrary) {
  // No file of the database is found for these.
  TempDir empty;
  setenv("TZDIR", empty.path().c_str(), 1);
  const char* const rules[] = {
      "EST5EDT,M3.2.0,M11.1.0",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "NZST-12NZDT,M9.5.0,M4.1.0/3",  // southern hemisphere
      "AEST-10AEDT,M10.1.0,M4.1.0/3",
      "<+0330>-3:30",
      "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
      "IST-2IDT,M3.4.4/26,M10.5.0",
      "EST5EDT,J60/2,J300/2",
      "EST5EDT,59/2,299/2",
      "WART4WARST,J1/0,J365/25",  // summer all year
      "LMT-0:30:45",
      "XXX+30",      // clamped to 24 hours
      "XXX5:99:99",  // minutes and seconds clamped
      "EST5EDT4,M3.2.0/-1:30,M11.1.0/26:30:15",
      "EST5EDT,M3.5.0,M11.5.6",  // fifth weeks
      "EST5EDT,M2.5.0,M2.4.6",
      "EST 5EDT",
      "EST +5",
      "EST5EDT,M3.6.0,M11.1.0",  // a rule that fails half-way
      "EST5EDT,M3.2.0",          // one rule
      "EST5EDT,M3.2.0/,M11.1.0",
      "EST5EDT,J0,J365",
      "EST5EDT,366,1",
      "EST5,M3.2.0,M11.1.0",  // no name for summer
      "EST5EDT,M3.x.0,M11.1.0",
      "EST5EDT;M3.2.0,M11.1.0",
      "EST5EDT",  // no rules: the default-rules file, if any (none here)
      "EST5EDT,",
      "ABC3DEF",
      "<ABC>3<DEF>2",
      "<AB>3",
      "EST",
      "E5",
      "5",
      "Europe/Paris",  // no such file under TZDIR
      "UTC",
      "GMT0",
      "  ",
      "EST5EDT,M3.2.0/-0,M11.1.0/+3",
      "EST5EDT,M3.2.0/ 4,M11.1.0/-+3",
      "EST-99999999999999999999999",
      "EST5EDT-65535,M3.2.0,M11.1.0",
  };
  // Every quarter hour of 2025 and 2026, and a day a month from 1900 to 2100.
  std::vector<int64_t> times;
  for (int64_t t = 1735689600; t < 1798761600; t += 900) times.push_back(t);
  for (int64_t t = -2208988800; t < 4102444800; t += 30 * 86400 + 3673) times.push_back(t);
  for (const char* rule : rules) {
    use_zone(rule);
    int wrong = 0;
    for (const int64_t t : times) {
      if (our_time(t) != library_time(t) && ++wrong <= 3) {
        ADD_FAILURE() << "TZ=\"" << rule << "\" at " << t << ": " << our_time(t) << ", not "
                      << library_time(t);
      }
    }
  }
}

// Where no file and no rule is, UTC: TZ empty, TZ unset without
// /etc/localtime (not tested: it is the machine's), a rule that is none.
TEST_F(TimeZoneEnvironment, SpecialValues) {
  for (const char* tz :
       std::initializer_list<const char*>{"", ":", nullptr, "/etc/localtime", ":Europe/Paris",
                                          "/no/such/zone", "../zoneinfo/Asia/Tokyo"}) {
    use_zone(tz);
    for (const int64_t t : {int64_t{0}, int64_t{1766188800}, int64_t{1782864000}}) {
      EXPECT_EQ(our_time(t), library_time(t)) << (tz != nullptr ? tz : "(unset)") << " " << t;
    }
  }
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Zone files under a TZDIR of the test's own: real files cut short at every
// length, and spoilt in the ways the C library refuses, or reads its own
// way.
TEST_F(TimeZoneEnvironment, DamagedZoneFiles) {
  const std::string paris = file_bytes(std::string(database) + "/Europe/Paris");
  const std::string leaps = file_bytes(std::string(database) + "/right/Europe/Paris");
  const std::string posixrules = file_bytes(std::string(database) + "/posixrules");
  if (paris.size() < 100 || leaps.size() < 100) GTEST_SKIP() << "no time-zone database";
  TempDir dir;
  setenv("TZDIR", dir.path().c_str(), 1);
  // The counts of the second header, and where its data start.
  const size_t v1 = [&] {
    const auto count = [&](int i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(paris.data()) + 20 + 4 * i;
      return size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    };
    return 44 + count(3) * 5 + count(4) * 6 + count(5) + count(2) * 8 + count(1) + count(0);
  }();
  ASSERT_EQ(paris.compare(v1, 4, "TZif"), 0);
  std::vector<std::pair<std::string, std::string>> files;
  for (size_t length = 0; length <= paris.size(); length += length < 60 ? 1 : 7) {
    files.emplace_back("cut at " + std::to_string(length), paris.substr(0, length));
  }
  files.emplace_back("without its footer", paris.substr(0, paris.rfind('\n', paris.size() - 2)));
  files.emplace_back("footer without a line feed at its end", paris.substr(0, paris.size() - 1));
  std::string spoilt = paris;
  spoilt[paris.rfind('\n', paris.size() - 2)] = 'x';
  files.emplace_back("footer not after a line feed", spoilt);
  files.emplace_back("empty footer", paris.substr(0, paris.rfind('\n', paris.size() - 2)) + "\n\n");
  files.emplace_back("version 1 only", std::string(paris.substr(0, 4)) + '\0' + paris.substr(5));
  files.emplace_back("leap seconds", leaps);
  files.emplace_back("the default rules", posixrules);
  files.emplace_back("a rule for a footer", paris.substr(0, paris.rfind('\n', paris.size() - 2)) +
                                                "\nEST5EDT,M3.2.0,M11.1.0\n");
  files.emplace_back("a footer that is no rule",
                     paris.substr(0, paris.rfind('\n', paris.size() - 2)) + "\nnonsense\n");
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [what, bytes] = files[i];
    // A new name each time: the C library reads a zone again only when TZ
    // changes.
    const std::string name = "zone" + std::to_string(i);
    dir.write(name, bytes);
    use_zone(name.c_str());
    for (const int64_t t : {int64_t{-3000000000}, int64_t{0}, int64_t{1766188800},
                            int64_t{1782864000}, int64_t{4102444800}, int64_t{2147483648}}) {
      EXPECT_EQ(our_time(t), library_time(t)) << what << " at " << t;
    }
  }
}

// A rule naming summer time without rules takes the default-rules file's,
// moved to its offsets. The C library's own reading of such a rule depends
// on the zones it read before (it moves the transitions by offsets left
// from them), so each rule is read by it in a new process, as ZORV reads
// it: once.
TEST_F(TimeZoneEnvironment, DefaultRules) {
  struct stat status;
  if (stat((std::string(database) + "/posixrules").c_str(), &status) != 0) {
    GTEST_SKIP() << "no default-rules file";
  }
  std::vector<int64_t> times;
  for (int64_t t = -1640000000; t < -1500000000; t += 3600) times.push_back(t);  // 1918 to 1922
  for (int64_t t = 1735689600; t < 1798761600; t += 3600) times.push_back(t);    // 2025 and 2026
  for (int64_t t = 2130000000; t < 2210000000; t += 3600) times.push_back(t);    // 2037 to 2039
  for (const char* rule : {"ABC3DEF", "ABC3DEF,", "ABC-1DEF-3", "<-04>4<-03>", "XYZ5XDT4"}) {
    setenv("TZ", rule, 1);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      tzset();
      std::string all;
      for (const int64_t t : times) all += library_time(t) + "\n";
      const bool written =
          write(pipe_ends[1], all.data(), all.size()) == static_cast<ssize_t>(all.size());
      _exit(written ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string expected;
    char block[65536];
    for (ssize_t n; (n = read(pipe_ends[0], block, sizeof block)) > 0;) expected.append(block, n);
    close(pipe_ends[0]);
    int child_status;
    ASSERT_EQ(waitpid(child, &child_status, 0), child);
    ASSERT_EQ(child_status, 0);
    load_time_zone(zone_buffer());
    std::string got;
    for (const int64_t t : times) got += our_time(t) + "\n";
    if (got == expected) continue;
    std::istringstream ours(got), theirs(expected);
    std::string a, b;
    for (size_t i = 0, wrong = 0; std::getline(ours, a) && std::getline(theirs, b) && wrong < 3;
         ++i) {
      if (a != b && ++wrong)
        ADD_FAILURE() << rule << " at " << times[i] << ": " << a << ", not " << b;
    }
  }
}

// A FIFO named by TZ is no zone, and is not waited for.
TEST_F(TimeZoneEnvironment, FifoIsNoZone) {
  TempDir dir;
  const std::string fifo = dir.at("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("TZ", fifo.c_str(), 1);
  load_time_zone(zone_buffer());
  int64_t offset = 1;
  ASSERT_TRUE(loaded_time_zone_offset(1766188800, offset));
  EXPECT_EQ(offset, 0);
}

}  // namespace
}  // namespace zorv
