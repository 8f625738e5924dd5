/*
 * Holds the text of a new library's first datebook as one constant. Its opening line repeats
 * starter_first_line from the header, and the two must stay equal byte for byte, since the starter
 * is recognised by that line.
 */
#include "book/starter.h"

namespace zorv {

// The view points at a string literal, so it stays valid for the whole run. Keep the padding in
// the examples: with "# " taken off, "B03141956 " and "R**01     " are both ten characters, which
// puts the text in column 11.
std::string_view starter_datebook() {
  // Every line a comment: a new user's banner shows nothing made up.
  static constexpr std::string_view text =
      "# My datebook, made by zorvbook init: ZORV reads it at every run.\n"
      "#\n"
      "# A line that starts with B, S, R, ! or + is read, and so is '% warn';\n"
      "# any other line, like these, is a comment. Take the '# ' off an example\n"
      "# to keep it, or let zorvbook add write the line: zorvbook add --into\n"
      "# mine.own birthday 1956-03-14 Jane Doe. Then zorvbook check says whether\n"
      "# ZORV reads each line as meant. The text starts in column 11.\n"
      "#\n"
      "# A birthday: B, its month and day, the year of birth (or four spaces):\n"
      "# B03141956 Jane Doe\n"
      "# An event of every year; its year shows how long ago it was:\n"
      "# S07201969 Moon landing\n"
      "# A reminder: R, a rule, then its text (zorvbook add --help lists them):\n"
      "# R05SUN+2  Mother's Day\n"
      "# R**01     Pay the rent\n"
      "# R01062027WYoga\n"
      "# A reminder's time and end, on a '+' line below it:\n"
      "# + at 18:00-19:30; until 2027-06-30\n"
      "# A message, shown on every run:\n"
      "# !         Back up the laptop\n"
      "# Announce everything below it on each of the seven days before it:\n"
      "# % warn 7 days\n"
      "#\n"
      "# Coming from elsewhere? zorvbook import reads vCard, iCalendar, remind\n"
      "# and calendar files: zorvbook import --into mine.own FILE.\n";
  return text;
}

}  // namespace zorv
