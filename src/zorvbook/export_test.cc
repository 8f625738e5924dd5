/*
 * Checks the export mainly by round trip: shown_records() reads a library directly, exported() and
 * imported_records() take the same library through iCalendar and back, and the two sets of keys
 * must be equal. One such test uses the sample library, the other generated ones full of edge
 * cases. The remaining tests look at the calendar text itself, for line form, repeat rules, years
 * and reported problems, which a round trip through our own importer could miss.
 */
#include "zorvbook/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "datebook/format.h"
#include "testing/captured_output.h"
#include "testing/temp_dir.h"
#include "zorvbook/diagnostics.h"
#include "zorvbook/import.h"
#include "zorvbook/pieces.h"
#include "zorvbook/vcard.h"

namespace zorv {
namespace {

// Midnight UTC, which LinesAndUids expects as DTSTAMP:20251220T000000Z. Being fixed, it lets two
// exports be compared byte for byte.
constexpr time_t stamp = 1766188800;  // 2025-12-20

// Messages are captured and handed back through said; a test that passes no said ignores them.
std::string exported(const std::vector<std::string>& paths, LeapDay leap_day = LeapDay::skip,
                     std::string* said = nullptr) {
  CapturedOutput err;
  Diagnostics diagnostics(err.file());
  const std::string calendar = export_calendar(paths, leap_day, stamp, diagnostics);
  if (said != nullptr) *said = err.text();
  return calendar;
}

// Kind, month, day, year, text.
using Key = std::tuple<char, int32_t, int32_t, int32_t, std::string>;

// What one set holds and the other does not, for a failure message.
std::string difference(const std::set<Key>& a, const std::set<Key>& b) {
  std::string text;
  // One loop serves both directions. In the calls below, left is what came back from the calendar
  // and right is what the library shows.
  for (const auto& [from, to, side] : {std::tuple{&a, &b, "left"}, std::tuple{&b, &a, "right"}}) {
    for (const Key& key : *from) {
      if (to->count(key) != 0) continue;
      text +=
          format("  only on the %s: %c %02d-%02d %d '%s'\n", side, std::get<0>(key),
                 std::get<1>(key), std::get<2>(key), std::get<3>(key), std::get<4>(key).c_str());
    }
  }
  return text;
}

// The records of a library as ZORV shows them: the year only when shown.
std::set<Key> shown_records(const std::string& dir) {
  // Takes every directory entry as a datebook and does not check dates, whereas the export leaves
  // out dates that do not exist. A library compared this way must therefore hold valid dates only,
  // or the sets differ.
  std::set<Key> keys;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for_each_piece(bytes.str(), [&](const char* piece, size_t length, size_t, size_t) {
      const LineKind kind = line_kind(piece[0]);
      if (kind != LineKind::birthday && kind != LineKind::event) return;
      const Record r = read_record(piece, length);
      char text[entry_text_max + 1];
      size_t n = entry_text(r, text);
      if (n > 0 && text[n - 1] == '\n') --n;
      // The year is 0 when hidden, as in the export, so a hidden year and none compare equal after
      // the round trip.
      keys.insert({kind == LineKind::birthday ? 'B' : 'S', r.month, r.day, r.hide_year ? 0 : r.year,
                   std::string(text, n)});
    });
  }
  return keys;
}

std::set<Key> imported_records(const std::string& calendar) {
  const Imported imported = import_bytes(calendar, "export.ics", false);
  EXPECT_EQ(imported.error, "");
  // The message is evaluated only when the expectation fails, that is when skipped has a first
  // element to name.
  EXPECT_TRUE(imported.skipped.empty()) << imported.skipped.front().reason;
  std::set<Key> keys;
  for (const NewRecord& r : imported.records) keys.insert({r.kind, r.month, r.day, r.year, r.text});
  return keys;
}

TEST(Export, RoundTripOfTheSampleLibrary) {
  const std::set<Key> shown = shown_records(ZORV_SAMPLE_LIBRARY);
  // Two empty sets would be equal too, so the library must first prove to hold a good number of
  // records.
  ASSERT_GT(shown.size(), 366u);
  const std::set<Key> back = imported_records(exported({ZORV_SAMPLE_LIBRARY}));
  EXPECT_TRUE(back == shown) << difference(back, shown);
}

// Generated libraries with what a record can hold: no year, a hidden one,
// years B.C. and short ones, 29 February, long texts cut before a UTF-8
// character, characters iCalendar escapes, and DOS line ends.
TEST(Export, RoundTripOfGeneratedLibraries) {
  // Fixed seeds give the same libraries in every run, and a failure names its seed. The plain
  // remainder in random() is part of this: the standard fixes the output of mt19937, but not that
  // of its distributions.
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 engine(seed);
    const auto random = [&engine](int n) {
      return static_cast<int>(engine() % static_cast<unsigned>(n));
    };
    TempDir library;
    // The names steer the content: the F in c.Feb puts all its records in February, and the b of
    // b.all gives that file DOS line ends.
    for (const char* name : {"a.own", "b.all", "c.Feb"}) {
      std::string lines;
      for (int i = 0; i < 150; ++i) {
        const int month = name[2] == 'F' ? 2 : 1 + random(12);
        // One day in twenty is the 29th, the others lie between 1 and 28, so each date exists in
        // its month, February having its leap day.
        const int day = random(20) == 0 ? 29 : 1 + random(28);
        if (month != 2 && day == 29 && random(2) == 0) continue;
        // Chosen for the limits of the export: 0 is no year, the negative ones are B.C., 9999 has
        // no next year to end an event in, and 1604 is the placeholder used as a real year.
        const int years[] = {0, 1952, -44, 52, 9999, -999, 1604, 2024};
        const int year = years[random(8)];
        // The number and file name make each text unique, so no two records merge into one event
        // and hide a loss.
        std::string text =
            "Record " + std::to_string(i) + " of " + name + ", with; commas\\ and more";
        if (random(4) == 0)
          text +=
              " " + std::string(static_cast<size_t>(40 + random(40)), 'x') + "\xC3\xA9\xE2\x82\xAC";
        char line[200];
        char kind = "BSbs"[random(4)];
        // About one record in five hides its year, and both sides must then give 0.
        char flag = random(5) == 0 ? 'C' : ' ';
        const size_t n = write_record(line, sizeof line, kind, month, day, year, flag == 'C',
                                      text.data(), text.size());
        ASSERT_GT(n, 0u);
        lines += std::string(line, n) + (name[0] == 'b' ? "\r\n" : "\n");
      }
      library.write(name, lines);
    }
    std::set<Key> shown;
    for (const Key& key : shown_records(library.path())) {
      Key upper = key;
      std::get<0>(upper) = std::get<0>(key) == 'b'   ? 'B'
                           : std::get<0>(key) == 's' ? 'S'
                                                     : std::get<0>(key);
      shown.insert(upper);
    }
    const std::set<Key> back = imported_records(exported({library.path()}));
    EXPECT_TRUE(back == shown) << "seed " << seed << "\n" << difference(back, shown);
  }
}

// What clients count on: CR LF line ends, lines of at most 75 octets, no
// UTF-8 character split by a fold, the same UID for the same record.
TEST(Export, LinesAndUids) {
  TempDir library;
  // With "SUMMARY:" in front, 81 letters make 89 octets, more than one line may hold.
  library.write("a.own", "B10261952 " + std::string(81, 'x') + "\n");
  // Characters of two, three and four bytes around the fold. With the comma escaped, the summary
  // line reaches octet 63 at the last a, and the three four-byte characters would fill it to
  // exactly 75.
  library.write("b.own",
                "B10261952 Jane Doe, n\xC3\xA9"
                "e \xE2\x80\x9CJD\xE2\x80\x9D " +
                    std::string(30, 'a') +
                    "\xF0\x9F\x8E\x82\xF0\x9F\x8E\x82\xF0\x9F\x8E\x82\n"
                    "S02291960 " +
                    std::string(70, 'e') + "\xC3\xA9\xC3\xA9\xC3\xA9\n");
  const std::string calendar = exported({library.path()});
  ASSERT_FALSE(calendar.empty());
  size_t start = 0;
  // Walks over the lines as written, continuation lines included; it ends well only if the last
  // one has its CR LF too.
  while (start < calendar.size()) {
    const size_t end = calendar.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << start;
    const std::string line = calendar.substr(start, end - start);
    // The search above is for CR LF, so a bare LF would be left inside a line and show here.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LE(line.size(), 75u) << line;
    // A fold inside a character would leave part of it on each side, and neither line would be
    // valid UTF-8.
    EXPECT_TRUE(is_utf8(line)) << "a fold splits a character: " << line;
    start = end + 2;
  }
  EXPECT_EQ(exported({library.path()}), calendar);  // the same every run
  EXPECT_NE(calendar.find("DTSTAMP:20251220T000000Z\r\n"), std::string::npos);
  // The rule of 29 February, its parts in any order.
  const auto leap_rule = [&library](LeapDay leap_day) {
    const std::string text = exported({library.path()}, leap_day);
    // 1960 is a leap year, so the event keeps it as its start and can be found by it. The next
    // RRULE is its own, as event_of() adds the rule after DTSTART; the 6 skips "RRULE:".
    const size_t rule = text.find("RRULE:", text.find("DTSTART;VALUE=DATE:19600229"));
    std::vector<std::string> parts;
    std::istringstream split(text.substr(rule + 6, text.find("\r\n", rule) - rule - 6));
    for (std::string part; std::getline(split, part, ';');) parts.push_back(part);
    std::sort(parts.begin(), parts.end());
    std::string joined;
    for (const std::string& part : parts) joined += part + ";";
    return joined;
  };
  EXPECT_EQ(leap_rule(LeapDay::skip), "BYMONTH=2;BYMONTHDAY=29;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::feb28), "BYMONTH=2;BYMONTHDAY=-1;FREQ=YEARLY;");
  EXPECT_EQ(leap_rule(LeapDay::mar1), "BYYEARDAY=60;FREQ=YEARLY;");
}

TEST(Export, HiddenYearsAndYearsBeforeChrist) {
  TempDir library;
  library.write("a.own", "B10261952CSecret\nS0315 -44 Ides of March\nS1225     Christmas\n");
  const std::string calendar = exported({library.path()});
  // A hidden year shows nowhere; one B.C. only in the description.
  EXPECT_EQ(calendar.find("1952"), std::string::npos);
  // -44 is below 1, so the event starts in 1604, as does Christmas without a year.
  EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:16040315\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("DESCRIPTION:In 44 B.C.\r\n"), std::string::npos);
  EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:16041225\r\n"), std::string::npos);
}

TEST(Export, DatesThatDoNotExistAreLeftOutAndSaid) {
  TempDir library;
  library.write("a.own", "B04311952 Never\n# fine\nB10261952 Jane\nS1310     Nor this\n");
  std::string said;
  const std::string calendar = exported({library.path()}, LeapDay::skip, &said);
  EXPECT_EQ(said,
            library.path() +
                "/a.own:1:2: warning: month 4, day 31 is not a date: the record is left out\n" +
                library.path() +
                "/a.own:4:2: warning: month 13, day 10 is not a date: the record is left out\n");
  EXPECT_EQ(calendar.find("Never"), std::string::npos);
  EXPECT_NE(calendar.find("SUMMARY:Jane"), std::string::npos);
  std::string missing;
  // A missing path is not a directory, so it is tried as a datebook file and fails on opening.
  exported({library.at("nothing")}, LeapDay::skip, &missing);
  EXPECT_NE(missing.find(": error: cannot open: No such file or directory"), std::string::npos);
}

}  // namespace
}  // namespace zorv
