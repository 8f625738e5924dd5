// zorvbook add: the lines it writes, and those it refuses.
#include "writing/add.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/imports.h"
#include "testing/temp_dir.h"

namespace zorv {
namespace {

using Words = std::vector<std::string>;

TEST(Add, LinesWrittenAndRefused) {
  struct Case {
    Words words;
    const char* line;     // the line written, or "" when refused
    const char* refusal;  // a word of why, when refused
  };
  const std::string longest(81, 'x');
  const Case cases[] = {
      {{"birthday", "1952-10-26", "Jane", "Doe"}, "B10261952 Jane Doe", ""},
      {{"birthday", "1952-10-26", "--hide-year", "Jane"}, "B10261952CJane", ""},
      {{"--hide-year", "birthday", "--10-26", "Jane"}, "B1026    CJane", ""},
      {{"birthday", "--02-29", "Leap", "Lucy"}, "B0229     Leap Lucy", ""},
      {{"birthday", "1988-02-29", "Leap", "Larry"}, "B02291988 Leap Larry", ""},
      {{"event", "1969-07-20", "Moon", "landing"}, "S07201969 Moon landing", ""},
      {{"event", "-044-03-15", "Ides", "of", "March"}, "S0315 -44 Ides of March", ""},
      {{"event", "0052-01-01", "Early"}, "S0101  52 Early", ""},
      {{"message", "Back", "up", "the", "disk"}, "!         Back up the disk", ""},
      {{"message", "two  spaces", "kept"}, "!         two  spaces kept", ""},
      {{"event", "2000-01-01", "--", "--hide-year", "is", "text"},
       "S01012000 --hide-year is text",
       ""},
      {{"event", "2000-01-01", longest}, "", ""},
      {{"event", "2000-01-01", "M\xC3\xBCller", "\xF0\x9F\x8E\x82"},
       "S01012000 M\xC3\xBCller \xF0\x9F\x8E\x82",
       ""},
      {{"event", "2023-04-31", "x"}, "", "April has no day 31"},
      {{"birthday", "1981-02-29", "x"}, "", "1981 is not a leap year"},
      {{"event", "--13-01", "x"}, "", "no month 13"},
      {{"event", "10000-01-01", "x"}, "", "does not fit the four columns"},
      {{"event", "0000-01-01", "x"}, "", "no year 0"},
      {{"event", "-1000-01-01", "x"}, "", "does not fit the four columns"},
      {{"event", "1980-3-15", "x"}, "", "is not a date"},
      {{"event", "yesterday", "x"}, "", "is not a date"},
      {{"event", "2000-01-01", longest + "y"}, "", "the text is 82 bytes; ZORV shows at most 81"},
      {{"event", "2000-01-01", "two\nlines"}, "", "line break"},
      {{"message", "clear\x1b[2J"}, "", "control character"},
      {{"message", "c1\xC2\x9B"}, "", "control character"},
      {{"message", "latin-1 M\xFCller"}, "", "not UTF-8"},
      {{"event", "2000-01-01"}, "", "give the text"},
      {{"message"}, "", "give the text"},
      {{}, "", "birthday, event, reminder or message"},
      {{"party", "2000-01-01", "x"}, "", "no such kind of line: party"},
      {{"reminder", "second Sunday of May", "Mother's", "Day"}, "R05SUN+2  Mother's Day", ""},
      {{"reminder", "Easter+49", "Pentecost"}, "RE+49     Pentecost", ""},
      {{"reminder", "every week from 2026-01-06", "Choir"}, "R01062026WChoir", ""},
      {{"reminder", "2027-03-14", "Dentist", "at", "9:30"}, "R03142027 Dentist at 9:30", ""},
      {{"reminder", "sixth Sunday of May", "x"}, "", "not a reminder's day"},
      {{"reminder", "--05-12", "x"}, "", "has its year"},
      {{"reminder"}, "", "give the day of the reminder"},
      {{"reminder", "every Monday", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"birthday"}, "", "give the date"},
      {{"event", "2000-01-01", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"message", "--hide-year", "x"}, "", "--hide-year is for birthdays"},
      {{"event", "2000-01-01", "--frob", "x"}, "", "no such option: --frob"},
  };
  for (const Case& c : cases) {
    Words words = {"--into", "family.own"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    AddRequest request;
    const std::string problem = parse_add(words, request).message;
    const std::string expected =
        c.line[0] == '\0' && c.refusal[0] == '\0' ? "S01012000 " + longest : c.line;
    if (expected.empty()) {
      EXPECT_NE(problem.find(c.refusal), std::string::npos)
          << (c.words.empty() ? "" : c.words.back()) << ": " << problem;
      continue;
    }
    EXPECT_EQ(problem, "") << expected;
    EXPECT_EQ(request.line, expected);
    EXPECT_EQ(request.into, "family.own");
  }
  // Without --into, nothing; --into=FILE stands anywhere, even where the
  // date would be, and is read as the file, not as a date.
  AddRequest request;
  EXPECT_NE(parse_add({"event", "2000-01-01", "x"}, request).message.find("--into"),
            std::string::npos);
  EXPECT_TRUE(parse_add({"event", "--into=a.own", "2000-01-01", "x"}, request).is_ok());
  EXPECT_EQ(request.into, "a.own");
  EXPECT_EQ(request.line, "S01012000 x");
}

// Into a file: made when missing, in its line ends; a line it holds
// already is not written again; what import refuses, add refuses.
TEST(Add, IntoAFile) {
  TempDir dir;
  const auto add = [](const Words& words, bool* there = nullptr) {
    AddRequest request;
    const std::string problem = parse_add(words, request).message;
    if (!problem.empty()) return "usage: " + problem;
    bool already_there = false;
    const std::string before = file_bytes(request.into);
    const Outcome result = add_line(request, already_there);
    if (there != nullptr) *there = already_there;
    if (result.status == Outcome::refused) return "refused: " + result.message;
    if (result.status == Outcome::failed) return "failed: " + result.message;
    return file_bytes(request.into) == before ? std::string("unchanged") : std::string("written");
  };
  const std::string book = dir.at("family.own");
  EXPECT_EQ(add({"--into", book, "birthday", "1952-10-26", "Jane", "Doe"}), "written");
  EXPECT_EQ(add({"--into", book, "message", "Back", "up"}), "written");
  EXPECT_EQ(file_bytes(book), "B10261952 Jane Doe\n!         Back up\n");
  bool there = false;
  EXPECT_EQ(add({"--into", book, "birthday", "1953-10-26", "Jane", "Doe"}, &there), "unchanged");
  EXPECT_TRUE(there) << "the same kind, month, day and text";
  EXPECT_EQ(add({"--into", book, "message", "Back", "up"}, &there), "unchanged");
  EXPECT_TRUE(there);
  EXPECT_EQ(add({"--into", book, "event", "1952-10-26", "Jane", "Doe"}, &there), "written");
  EXPECT_FALSE(there);
  dir.write("dos.all", "S0101     New Year\r\n");
  EXPECT_EQ(add({"--into", dir.at("dos.all"), "event", "--12-25", "Christmas"}), "written");
  EXPECT_EQ(file_bytes(dir.at("dos.all")), "S0101     New Year\r\nS1225     Christmas\r\n");

  dir.write("garden.Apr", "");
  dir.write("locked.own", "");
  chmod(dir.at("locked.own").c_str(), 0444);
  dir.write("nul.own", std::string("B0101 \0x\n", 9));
  for (const Words& refused : {Words{"--into", dir.at("notes.txt"), "message", "x"},
                               {"--into", dir.at("garden.Apr"), "birthday", "--05-01", "May"},
                               {"--into", dir.at("locked.own"), "message", "x"},
                               {"--into", dir.at("nul.own"), "message", "x"}}) {
    EXPECT_EQ(add(refused).rfind("refused: ", 0), 0u) << refused[1] << ": " << add(refused);
  }
  EXPECT_EQ(add({"--into", dir.at("garden.Apr"), "event", "--04-01", "Sow"}), "written");
}

}  // namespace
}  // namespace zorv
