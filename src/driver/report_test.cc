// The report through the command line: each letter switches exactly its
// own line, whatever the table's bits are.
#include "calendars/report.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "settings/shown_date.h"
#include "testing/captured_output.h"

namespace zorv {
namespace {

using Labels = std::set<std::string>;

// The labels of the lines the report prints after the options, and whether
// it printed the blank line.
Labels report_labels(const std::vector<std::string>& options, const ShownDate& date,
                     bool* blank_line = nullptr) {
  // The report is given date directly, so the one that read_arguments() fills is only a required
  // argument and is dropped.
  Settings settings = default_settings();
  ShownDate ignored;
  std::vector<const char*> argv;
  for (const std::string& option : options) argv.push_back(option.c_str());
  EXPECT_EQ(read_arguments(static_cast<int>(argv.size()), argv.data(), settings, ignored),
            ArgumentsOutcome::show_date);
  CapturedOutput out;
  print_report(out.file(), settings, date);
  std::istringstream lines(out.text());
  Labels labels;
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    // Only the first line is examined. With no output at all, the caller's value stays as it was,
    // so it must be set beforehand.
    if (first && blank_line != nullptr) *blank_line = line.empty();
    first = false;
    if (line.empty()) continue;
    EXPECT_GT(line.size(), 15u) << line;
    // The label fills the first 15 columns, padded with spaces, and the value follows; the size
    // check above makes sure that there is one. Trimming the padding lets the label match the
    // table.
    std::string label = line.substr(0, 15);
    label.erase(label.find_last_not_of(' ') + 1);
    labels.insert(label);
  }
  return labels;
}

struct Letter {
  char letter;
  const char* label;
};

// Letters are held in upper case; the test derives the lower-case ones from them.
const Letter letters[] = {
    {'D', "Discordian:"}, {'F', "French Rep.:"}, {'L', "Goddess Lunar:"}, {'G', "Gregorian:"},
    {'I', "Illuminati:"}, {'J', "Julian:"},      {'M', "Moon:"},          {'T', "Thelemic:"},
};

// Switches all eight lines explicitly, so that a test does not depend on which are on by default.
std::vector<std::string> every_line(char sign) {
  std::vector<std::string> options;
  for (const Letter& l : letters) options.push_back(std::string{sign, 'c', l.letter});
  return options;
}

TEST(Report, EachLetterSwitchesExactlyItsLine) {
  // The French Republican line shows in 1794, the Thelemic one from 1904.
  for (const ShownDate& date : {shown_date(1794, 7, 27), shown_date(1997, 10, 26)}) {
    const Labels all = report_labels(every_line('+'), date);
    // Eight lines are on but seven show: the Thelemic one is missing in 1794 and the French
    // Republican one in 1997.
    ASSERT_EQ(all.size(), 7u);
    ASSERT_TRUE(report_labels(every_line('-'), date).empty());
    for (const Letter& l : letters) {
      // Both cases of the letter must act alike: 'D' - 'A' + 'a' is 'd'.
      for (char letter : {l.letter, static_cast<char>(l.letter - 'A' + 'a')}) {
        // A line that does not show on this date leaves nothing to erase from the expected set
        // below, and switching it on alone must give no label.
        const bool shows = all.count(l.label) == 1;
        std::vector<std::string> options = every_line('+');
        options.push_back(std::string("-c") + letter);
        Labels expected = all;
        expected.erase(l.label);
        EXPECT_EQ(report_labels(options, date), expected) << letter << " " << date.year;

        options = every_line('-');
        // The later option wins, so this leaves exactly one line on.
        options.push_back(std::string("+c") + letter);
        bool blank_line = false;
        EXPECT_EQ(report_labels(options, date, &blank_line), shows ? Labels{l.label} : Labels{})
            << letter << " " << date.year;
        // The blank line depends on a line being switched on, not on its showing: +ct in 1794
        // prints it with no label after it.
        EXPECT_TRUE(blank_line) << letter;
      }
    }
  }
}

// The French Republican line is absent here too, but because of the date: it does not show in 1997
// even when switched on.
TEST(Report, DefaultsAreEveryLineButThelemic) {
  EXPECT_EQ(
      report_labels({}, shown_date(1997, 10, 26)),
      (Labels{"Discordian:", "Goddess Lunar:", "Gregorian:", "Illuminati:", "Julian:", "Moon:"}));
  EXPECT_TRUE(report_labels(every_line('-'), shown_date(1997, 10, 26)).empty());
}

}  // namespace
}  // namespace zorv
