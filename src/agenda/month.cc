/*
 * Draws a month, or a whole year three months to a row, as text with a mark beside each day that
 * holds something. The library is read once for the whole span: the callback sets the marks of
 * each day it is handed and, for a single month, also gathers a listing of the entries. Only then
 * are the grids built, as lines that count terminal columns apart from their escape sequences, so
 * that coloured grids still line up side by side. The listing is wrapped by character width and
 * follows the grid and the explanation of its marks.
 */
#include "agenda/month.h"

#include <utf8proc.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "date/gregorian.h"
#include "date/names.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

// The columns of a month's grid: seven days of three (two for the number,
// one for its mark), as cal's twenty and a mark beside the last.
constexpr size_t grid_width = 21;
// With this gap the three grids of a row start at columns 0, 23 and 46, and the row is 67 wide.
constexpr size_t grids_apart = 2;

// What a day holds.
struct Marks {
  // Several may be set for one day; the grid shows one mark, a birthday before an event before a
  // reminder.
  bool birthday = false;
  bool event = false;
  bool reminder = false;
};

// A line of text and the columns it takes on a terminal (its escapes take
// none).
struct Line {
  std::string text;
  size_t width = 0;

  // The width grows by the bytes of shown, which must therefore be ASCII, even when escaped is
  // what gets written.
  void add(const std::string& shown, const std::string& escaped = "") {
    text += escaped.empty() ? shown : escaped;
    width += shown.size();
  }
  void add(const Line& other) {
    text += other.text;
    width += other.width;
  }
  void pad_to(size_t columns) {
    if (width < columns) add(std::string(columns - width, ' '));
  }
};

const char* const reverse_video = "\x1b[7m";
const char* const birthday_colour = "\x1b[1;35m";
const char* const event_colour = "\x1b[36m";
const char* const reminder_colour = "\x1b[33m";
const char* const plain = "\x1b[0m";

// Pads on the left only: "October 1997" in 20 columns gets (20 - 12) / 2 = 4 spaces. A text too
// wide is left whole.
std::string centred(const std::string& text, size_t width) {
  const size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
  return std::string(left, ' ') + text;
}

// The lines of one month's grid: its title, the weekdays, a line a week.
std::vector<Line> grid(const MonthRequest& request, int32_t month, const std::string& title,
                       const Marks* marks) {
  std::vector<Line> lines(2);
  lines[0].add(centred(title, grid_width - 1));
  static const char* const heads[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (int i = 0; i < 7; ++i) {
    lines[1].add(std::string(i > 0 ? " " : "") + heads[(i + (request.monday_first ? 1 : 0)) % 7]);
  }
  const int32_t first = weekday(request.year, month, 1);
  // Sunday is 0 in weekday. With Monday first, a month starting on a Sunday begins in column 6,
  // after 18 blanks.
  int32_t column = request.monday_first ? (first + 6) % 7 : first;
  Line week;
  week.pad_to(3 * static_cast<size_t>(column));
  const int32_t length = month_length(request.year, month);
  for (int32_t day = 1; day <= length; ++day) {
    const std::string number = (day < 10 ? " " : "") + std::to_string(day);
    const bool today = request.escapes && request.today.year == request.year &&
                       request.today.month == month && request.today.day == day;
    // Only the number is reversed; the mark beside it keeps its own colour.
    week.add(number, today ? reverse_video + number + plain : "");
    const Marks& held = marks[day - 1];
    const char mark = held.birthday   ? birthday_mark
                      : held.event    ? event_mark
                      : held.reminder ? reminder_mark
                                      : ' ';
    const std::string shown(1, mark);
    week.add(shown, request.colour && mark != ' ' ? (held.birthday ? birthday_colour
                                                     : held.event  ? event_colour
                                                                   : reminder_colour) +
                                                        shown + plain
                                                  : "");
    // One test for both ends, so a month whose last day fills the week gets no empty line after
    // it.
    if (++column == 7 || day == length) {
      lines.push_back(week);
      week = Line{};
      column = 0;
    }
  }
  return lines;
}

// The bytes and the columns on a terminal of the character at text.
void next_character(std::string_view text, size_t& bytes, size_t& columns) {
  utf8proc_int32_t c;
  const utf8proc_ssize_t n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                       static_cast<utf8proc_ssize_t>(text.size()), &c);
  // Stepping over at least one byte keeps the loops of the callers moving. Combining characters
  // may take 0 columns, wide ones 2.
  if (n <= 0) {
    bytes = columns = 1;  // a byte that is not UTF-8 shows as one character
    return;
  }
  bytes = static_cast<size_t>(n);
  columns = static_cast<size_t>(std::max(0, utf8proc_charwidth(c)));
}

// The columns a UTF-8 text takes on a terminal.
size_t columns_of(std::string_view text) {
  size_t columns = 0;
  for (size_t at = 0; at < text.size();) {
    size_t bytes, width;
    next_character(text.substr(at), bytes, width);
    columns += width;
    at += bytes;
  }
  return columns;
}

// An entry's line, broken at spaces to keep within the drawing's 80
// columns, each line after the first indented under the text; a word
// wider than a line is broken where the line is full.
std::string wrapped(const std::string& line) {
  constexpr size_t width = 80, indent = 12;
  std::string out, current = line.substr(0, indent);
  size_t used = columns_of(current);
  const auto new_line = [&] {
    out += current + "\n";
    current = std::string(indent, ' ');
    used = indent;
  };
  for (size_t at = indent; at < line.size();) {
    // The search starts past the space at the word's front, which would otherwise be found again
    // and give an empty word.
    size_t end = line.find(' ', at + 1);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);  // with the space before it
    at = end;
    const size_t needed = columns_of(word);
    if (used + needed <= width) {
      current += word;
      used += needed;
      continue;
    }
    // A line holding nothing but its indent is not ended here, or a word too wide for any line
    // would leave a blank one before it.
    if (used > indent) {
      new_line();
      if (word[0] == ' ') word.erase(0, 1);
    }
    for (size_t i = 0; i < word.size();) {
      size_t bytes, columns;
      next_character(std::string_view(word).substr(i), bytes, columns);
      // After the indent 68 columns remain, so a word of 150 that starts on a new line is cut into
      // 68, 68 and 14.
      if (used + columns > width && used > indent) new_line();
      current.append(word, i, bytes);
      used += columns;
      i += bytes;
    }
  }
  return out + current;
}

// Drops the blank mark of a line's last day; a coloured mark ends in an escape, so nothing is cut
// there.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Month 0 stands for the whole year, drawn without a listing. When reading fails the drawing is
// empty, and the caller finds the error in result.
std::string draw_month(const MonthRequest& request, UpcomingResult& result) {
  const bool whole_year = request.month == 0;
  const int32_t first_month = whole_year ? 1 : request.month;
  const int32_t last_month = whole_year ? 12 : request.month;
  const int32_t first_day = day_number(request.year, first_month, 1);
  const int32_t days =
      day_number(request.year, last_month, month_length(request.year, last_month)) - first_day + 1;

  // One reading of the library for every day drawn.
  std::vector<Marks> marks(static_cast<size_t>(days));
  std::string listing;
  UpcomingRequest upcoming;
  upcoming.from = shown_date(request.year, first_month, 1);
  upcoming.days = days;
  upcoming.library = request.library;
  result = read_upcoming(
      upcoming, [&](const ShownDate& date, const std::vector<const Listed*>& entries) {
        // Marks are indexed by days since the first one drawn: 26 October 1997 is 25 in its
        // month's drawing and 298 in its year's.
        Marks& held =
            marks[static_cast<size_t>(day_number(date.year, date.month, date.day) - first_day)];
        for (const Listed* entry : entries) {
          const EntryKind kind = entry->record.kind;
          (kind == EntryKind::birthday ? held.birthday
           : kind == EntryKind::event  ? held.event
                                       : held.reminder) = true;
        }
        // The marks have to be set before this return, since a year's drawing needs them too.
        if (whole_year || entries.empty()) return true;
        listing += '\n';
        append_day_heading(listing, date);
        listing += '\n';
        for_each_listed(entries, [&](const Listed& entry) {
          std::string line;
          append_entry_for_people(line, date, entry.record);
          listing += wrapped(line) + '\n';
        });
        return true;
      });
  if (result.listing_error != 0) return "";

  std::string drawing;
  const auto marks_of = [&](int32_t month) {
    // The days lie in marks without gaps, so a month's part starts at its first day's offset.
    return marks.data() + (day_number(request.year, month, 1) - first_day);
  };
  if (!whole_year) {
    for (const Line& line :
         grid(request, request.month,
              std::string(english_month(request.month)) + " " + std::to_string(request.year),
              marks_of(request.month))) {
      drawing += trimmed(line.text) + "\n";
    }
  } else {
    drawing += centred(std::to_string(request.year), 3 * grid_width + 2 * grids_apart) + "\n";
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      std::vector<std::vector<Line>> grids;
      size_t rows = 0;
      for (int32_t k = 1; k <= 3; ++k) {
        const int32_t month = quarter * 3 + k;
        grids.push_back(grid(request, month, english_month(month), marks_of(month)));
        // Months take four to six week lines, so the row of grids is as tall as its tallest.
        rows = std::max(rows, grids.back().size());
      }
      drawing += '\n';
      for (size_t row = 0; row < rows; ++row) {
        Line line;
        for (size_t k = 0; k < grids.size(); ++k) {
          // Padding comes even where an earlier grid has run out of lines, or the later ones would
          // slide left.
          if (k > 0) line.pad_to(k * (grid_width + grids_apart));
          if (row < grids[k].size()) line.add(grids[k][row]);
        }
        drawing += trimmed(line.text) + "\n";
      }
    }
  }
  const bool any =
      std::any_of(marks.begin(), marks.end(), [](const Marks& m) { return m.birthday || m.event; });
  // Looks for days on which the reminder mark is really drawn; a reminder sharing its day with an
  // event does not bring that mark into the explanation.
  const bool only_reminders = std::any_of(marks.begin(), marks.end(), [](const Marks& m) {
    return m.reminder && !m.birthday && !m.event;
  });
  if (any || only_reminders) {
    drawing += std::string("\n") + birthday_mark + " a birthday, " + event_mark +
               " an event (and no birthday)" +
               (only_reminders ? std::string(", ") + reminder_mark + " only reminders" : "") + "\n";
  }
  return drawing + listing;
}

}  // namespace zorv
