/*
 * Reads datebook record lines into RecordLine values and writes them back, both by fixed columns.
 * Reading goes from the kind letter to either the lenient number fields of a birthday or event or
 * the strict rule parser of a reminder, and then to one shared cut of the text. Writing goes the
 * other way and gives 0 for a record the columns cannot hold. No state is kept between calls;
 * reader and writer share the weekday codes, the repeat letters and the offsets of format.h, so a
 * change of layout has to reach both.
 */
#include "datebook/format.h"

#include <cstdio>
#include <cstring>

#include "date/gregorian.h"
#include "platform/ascii.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

// Bytes from offset to the end, none when the line is shorter.
size_t bytes_from(size_t length, size_t offset) { return length > offset ? length - offset : 0; }

// A field that a short line cuts off is read from what is left of it: with length 4, the day at
// offset 3 gets a width of 1. A field wholly past the end gets a width of 0.
int32_t field(const char* line, size_t length, size_t offset, size_t width) {
  const size_t left = bytes_from(length, offset);
  return field_to_int(line + offset, left < width ? left : width);
}

// The weekdays as a rule writes them, 0 = Sunday to 6.
const char* const weekday_codes[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// True for n = 0 as well, so strict_year() has to rule out an empty run itself.
bool digits(const char* c, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!is_ascii_digit(c[i])) return false;
  }
  return true;
}

bool spaces(const char* c, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (c[i] != ' ') return false;
  }
  return true;
}

// Upper case only, and -1 for no match: 0 is Sunday, so callers test for >= 0, not for non-zero.
int32_t weekday_code(const char* c) {
  for (int32_t w = 0; w < 7; ++w) {
    if (memcmp(c, weekday_codes[w], 3) == 0) return w;
  }
  return -1;
}

// A year right-aligned in four columns, as a B line writes it: spaces, a
// minus sign for a year B.C., digits to the last column; not blank, not 0.
bool strict_year(const char* c, int32_t& year) {
  size_t i = 0;
  while (i < 4 && c[i] == ' ') ++i;
  const bool minus = i < 4 && c[i] == '-';
  if (minus) ++i;
  // With " -44", i stands at 2 here and "44" is left to check. "   -" and four blanks bring i to 4
  // and are refused, and "1 44" fails on its inner space.
  if (i == 4 || !digits(c + i, 4 - i)) return false;
  year = field_to_int(c, 4);
  return year != 0;
}

// A rule and, for a dated one, its date.
struct RuledDate {
  // Zeroed, so that the fields a form does not use stay 0; same_record() compares them all,
  // whatever the form.
  ReminderRule rule{};
  int32_t month = 0, day = 0, year = 0;
};

// Used by read_rule() and write_rule() alike, so that no letter is written that would not be read.
bool is_repeat_letter(char c) {
  return c == ' ' || c == 'W' || c == 'F' || c == 'M' || c == 'D' || c == 'Y';
}

// Reads the rule in columns 2 to 10 (c[1] to c[9]) of a reminder.
bool read_rule(const char* c, RuledDate& record) {
  // c must have ten readable columns; c[0] is not looked at. On false, record may be half filled
  // in, so the caller must drop it.
  ReminderRule& rule = record.rule;
  if (c[1] == 'E') {
    rule.form = RuleForm::easter;
    if (c[2] == ' ') {
      if (!spaces(c + 3, 7)) return false;
    } else if (c[2] == '+' || c[2] == '-') {
      size_t n = 0;
      while (n < 3 && is_ascii_digit(c[3 + n])) ++n;
      // A leading zero is refused, and E+0 with it, so each offset has one spelling. "E+49" gives
      // n = 2 and needs five spaces after it; a fourth digit fails as a non-space.
      if (n == 0 || c[3] == '0' || !spaces(c + 3 + n, 7 - n)) return false;
      const int32_t days = field_to_int(c + 3, n);
      if (days > 365) return false;
      rule.offset = static_cast<int16_t>(c[2] == '-' ? -days : days);
    } else {
      return false;
    }
    return true;
  }
  const bool every_month = c[1] == '*' && c[2] == '*';
  int32_t month = 0;
  if (!every_month) {
    if (!digits(c + 1, 2)) return false;
    month = field_to_int(c + 1, 2);
    if (month < 1 || month > 12) return false;
  }
  rule.month = static_cast<int8_t>(month);
  // "10SUN+2" gives month 10, weekday 0 and nth 2; "**FRI-1" gives month 0, weekday 5 and nth -1.
  // Anything that is no weekday code falls through to the day forms.
  if (const int32_t weekday = weekday_code(c + 3); weekday >= 0) {
    rule.weekday = static_cast<int8_t>(weekday);
    if (spaces(c + 6, 4)) {
      rule.form = RuleForm::weekday;
    } else if ((c[6] == '+' || c[6] == '-') && c[7] >= '1' && c[7] <= '5' && spaces(c + 8, 2)) {
      rule.form = RuleForm::nth_weekday;
      rule.nth = static_cast<int8_t>((c[7] - '0') * (c[6] == '-' ? -1 : 1));
    } else {
      return false;
    }
  } else if (every_month) {
    rule.form = RuleForm::day_of_month;
    if (c[3] == '-' && c[4] == '1' && spaces(c + 5, 5)) {
      rule.day = -1;
    } else if (digits(c + 3, 2) && spaces(c + 5, 5)) {
      const int32_t day = field_to_int(c + 3, 2);
      if (day < 1 || day > 31) return false;
      rule.day = static_cast<int8_t>(day);
    } else {
      return false;
    }
  } else {
    // MMDDYYYY and the repeat letter.
    int32_t year = 0;
    if (!digits(c + 3, 2) || !strict_year(c + 5, year)) return false;
    if (!is_repeat_letter(c[9])) return false;
    const int32_t day = field_to_int(c + 3, 2);
    // The year takes part in the check, so 29 February is refused in a common year.
    if (is_valid_date(year, month, day) == 0) return false;
    rule.form = RuleForm::dated;
    rule.repeat = c[9];
    // The month was put into the rule above, before the form was known; a dated rule keeps it in
    // the record instead.
    rule.month = 0;
    record.month = month;
    record.day = day;
    record.year = year;
  }
  return true;
}

// Writes a rule's nine columns; false for one no line holds.
bool write_rule(const RecordLine& record, char* out) {
  const ReminderRule& rule = record.rule;
  // out[0] is column 2, which read_rule() calls c[1]: the indexes here are one lower than there.
  // Each form then fills in only its own columns and leaves the rest blank.
  memset(out, ' ', rule_width);
  switch (rule.form) {
    case RuleForm::dated: {
      if (is_valid_date(record.year, record.month, record.day) == 0 ||
          record.year < record_year_min || record.year > record_year_max) {
        return false;
      }
      if (!is_repeat_letter(rule.repeat)) return false;
      char head[16];
      // The year limits above keep %4d to four characters, so head is exactly rule_width long and
      // the copy leaves out only the terminator.
      snprintf(head, sizeof head, "%02d%02d%4d%c", record.month, record.day, record.year,
               rule.repeat);
      memcpy(out, head, rule_width);
      return true;
    }
    case RuleForm::nth_weekday:
    case RuleForm::weekday: {
      if (rule.month < 0 || rule.month > 12 || rule.weekday < 0 || rule.weekday > 6) return false;
      if (rule.month == 0) {
        out[0] = out[1] = '*';
      } else {
        out[0] = static_cast<char>('0' + rule.month / 10);
        out[1] = static_cast<char>('0' + rule.month % 10);
      }
      memcpy(out + 2, weekday_codes[rule.weekday], 3);
      if (rule.form == RuleForm::nth_weekday) {
        if (rule.nth == 0 || rule.nth < -5 || rule.nth > 5) return false;
        out[5] = rule.nth < 0 ? '-' : '+';
        out[6] = static_cast<char>('0' + (rule.nth < 0 ? -rule.nth : rule.nth));
      }
      return true;
    }
    case RuleForm::day_of_month:
      out[0] = out[1] = '*';
      if (rule.day == -1) {
        out[2] = '-';
        out[3] = '1';
        return true;
      }
      if (rule.day < 1 || rule.day > 31) return false;
      out[2] = static_cast<char>('0' + rule.day / 10);
      out[3] = static_cast<char>('0' + rule.day % 10);
      return true;
    case RuleForm::easter: {
      if (rule.offset < -365 || rule.offset > 365) return false;
      out[0] = 'E';
      if (rule.offset != 0) {
        char days[8];
        snprintf(days, sizeof days, "%c%d", rule.offset < 0 ? '-' : '+',
                 rule.offset < 0 ? -rule.offset : rule.offset);
        // At most four characters, as in "-365"; strlen() leaves the terminator behind, so the
        // spaces after them stay.
        memcpy(out + 1, days, strlen(days));
      }
      return true;
    }
  }
  // Reached only by a form outside the enumerators, since each case returns.
  return false;
}

}  // namespace

EntryKind line_kind(char first) {
  switch (first) {
    case '!': return EntryKind::message;
    case 'B':
    case 'b': return EntryKind::birthday;
    case 'S':
    case 's': return EntryKind::event;
    case 'R':
    case 'r': return EntryKind::reminder;
    default: return EntryKind::comment;
  }
}

bool read_reminder_rule(const char* line, size_t length, ReminderRule& rule, int32_t& month,
                        int32_t& day, int32_t& year) {
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  char columns[text_offset];
  // Pads a short line to full width, so that read_rule() can look at every column without a
  // length: "RE" and a line feed become E and eight spaces.
  for (size_t i = 1; i < text_offset; ++i) {
    columns[i] = i < length && line[i] != '\n' ? line[i] : ' ';
  }
  RuledDate ruled;
  if (!read_rule(columns, ruled)) return false;
  rule = ruled.rule;
  month = ruled.month;
  day = ruled.day;
  year = ruled.year;
  return true;
}

bool read_record_line(const char* line, size_t length, RecordLine& record) {
  const EntryKind kind = length > 0 ? line_kind(line[0]) : EntryKind::comment;
  if (!is_record(kind)) return false;
  // The line feed belongs to the text when it stands in column 11 or later.
  const bool feed_after_text = length > text_offset && line[length - 1] == '\n';
  // The cut at the NUL must come after the look for the line feed, or a feed behind a NUL would be
  // missed.
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  if (kind == EntryKind::reminder) {
    ReminderRule rule;
    int32_t month, day, year;
    if (!read_reminder_rule(line, length, rule, month, day, year)) return false;
    record.rule = rule;
    record.month = month;
    record.day = day;
    record.year = year;
    record.hide_year = false;
  } else {
    // No range is checked here: month 13 still makes a record, which write_record_line() later
    // refuses.
    record.month = field(line, length, month_offset, date_field_width);
    record.day = field(line, length, day_offset, date_field_width);
    record.year = field(line, length, year_offset, year_field_width);
    record.hide_year = length > hide_year_offset && line[hide_year_offset] == hide_year_letter;
    // Clears what an earlier reminder may have left in a reused record.
    record.rule = ReminderRule{};
  }
  record.kind = kind;
  record.feed_after_text = feed_after_text;
  const char* text = line + (length > text_offset ? text_offset : length);
  size_t text_length = bytes_from(length, text_offset);
  if (text_length > 0 && text[text_length - 1] == '\n') --text_length;
  // The feed counts towards the 82 bytes though it is not stored: 100 ASCII bytes are cut to 81
  // with a feed, to 82 without. A two-byte character across the limit is dropped whole.
  const size_t room = record.feed_after_text ? record_text_max : entry_text_max;
  if (text_length > room) text_length = character_boundary(text, text_length, room);
  memcpy(record.text, text, text_length);
  record.text[text_length] = '\0';
  record.text_length = static_cast<uint8_t>(text_length);
  record.showing = plain_showing;
  return true;
}

size_t write_record_line(const RecordLine& record, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';  // what a line that cannot be written leaves
  if (!is_record(record.kind)) return 0;
  const bool reminder = record.kind == EntryKind::reminder;
  if (!reminder && !is_record_date(record.month, record.day)) return 0;
  if (record.year < record_year_min || record.year > record_year_max) return 0;
  const size_t text_length = record.text_length;
  // The longest line needs 10 + 81 + 1 = 92 bytes. A record read without a line feed may hold 82
  // bytes of text, and is refused here.
  if (text_length > record_text_max || text_offset + text_length + 1 > size) return 0;
  for (size_t i = 0; i < text_length; ++i) {
    const char c = record.text[i];
    // Such a byte would end the text or the line early when read back.
    if (c == '\0' || c == '\n' || c == '\r') return 0;
  }
  char head[text_offset + 1];
  const char flag = record.hide_year ? hide_year_letter : ' ';
  if (reminder) {
    head[0] = 'R';
    // Fills all of columns 2 to 10, so flag is not used for a reminder. head then has no
    // terminator, which the copy of exactly text_offset bytes below does not need.
    if (!write_rule(record, head + 1)) return 0;
  } else if (record.year == 0) {
    // Year 0 stands for a blank one, so four spaces are written, which read back as 0.
    snprintf(head, sizeof head, "%c%02d%02d    %c", kind_letter(record.kind), record.month,
             record.day, flag);
  } else {
    snprintf(head, sizeof head, "%c%02d%02d%4d%c", kind_letter(record.kind), record.month,
             record.day, record.year, flag);
  }
  memcpy(buffer, head, text_offset);
  memcpy(buffer + text_offset, record.text, text_length);
  buffer[text_offset + text_length] = '\0';
  return text_offset + text_length;
}

size_t write_message_line(const char* text, size_t length, char* buffer, size_t size) {
  if (size > 0) buffer[0] = '\0';
  // Both this and the byte check come before anything is copied, so a refusal leaves the "" set
  // above.
  if (length > record_text_max || text_offset + length + 1 > size) return 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\0' || text[i] == '\n' || text[i] == '\r') return 0;
  }
  buffer[0] = '!';
  memset(buffer + 1, ' ', text_offset - 1);
  memcpy(buffer + text_offset, text, length);
  buffer[text_offset + length] = '\0';
  return text_offset + length;
}

bool set_record_text(RecordLine& record, const char* text, size_t length) {
  if (length > record_text_max) return false;
  // The bytes are not searched for a NUL or a line end; write_record_line() refuses those later.
  // feed_after_text stays as it was.
  memcpy(record.text, text, length);
  record.text[length] = '\0';
  record.text_length = static_cast<uint8_t>(length);
  return true;
}

bool same_record(const RecordLine& a, const RecordLine& b) {
  // The lengths are compared before the bytes, so memcmp() stays within both texts. hide_year,
  // feed_after_text and showing play no part.
  if (a.kind != b.kind || a.month != b.month || a.day != b.day || a.text_length != b.text_length ||
      memcmp(a.text, b.text, a.text_length) != 0) {
    return false;
  }
  if (a.kind != EntryKind::reminder) return true;
  const ReminderRule &x = a.rule, &y = b.rule;
  return a.year == b.year && x.form == y.form && x.repeat == y.repeat && x.month == y.month &&
         x.weekday == y.weekday && x.nth == y.nth && x.day == y.day && x.offset == y.offset;
}

bool is_record_date(int32_t month, int32_t day) {
  return is_valid_date(2024, month, day) != 0;  // a leap year: every day there is
}

size_t message_text(const char* line, size_t length, const char*& text) {
  const void* nul = memchr(line, '\0', length);
  if (nul != nullptr) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
  // Points into line, so it lasts only as long as that does and is not terminated at the returned
  // length. Unlike read_record_line(), this keeps the line feed and cuts nothing to a maximum.
  text = line + (length > text_offset ? text_offset : length);
  return bytes_from(length, text_offset);
}

const char* month_suffix(int32_t month) {
  // Indexed 1 to 12.
  static constexpr char suffixes[13][4] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The range is tested first: 0 would give the empty filler, and 13 would read past the table.
  return month >= 1 && month <= 12 ? suffixes[month] : nullptr;
}

}  // namespace zorv
