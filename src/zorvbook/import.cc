/*
 * Tells an input's kind from its first line with text and passes the bytes to the vCard or the
 * iCalendar importer, which fills the Imported that is returned. It also holds what finished
 * records need: a check that a date exists, the cleaning of a text to fit a record, and a sort
 * that drops duplicates.
 */
#include "zorvbook/import.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <tuple>

#include "date/gregorian.h"
#include "platform/ascii.h"
#include "platform/lines.h"
#include "platform/utf8.h"
#include "zorvbook/records.h"

namespace zorv {

namespace {

// The first line that is not blank, in upper case and trimmed.
std::string first_line(std::string_view bytes) {
  // A UTF-8 byte order mark would keep the BEGIN line from matching.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string first;
  for_each_line(bytes, [&first](std::string_view line, size_t) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return true;
    const size_t end = line.find_last_not_of(" \t\r");
    first = ascii_upper(line.substr(start, end - start + 1));
    return false;
  });
  return first;
}

}  // namespace

bool date_exists(int32_t year, int32_t month, int32_t day) {
  // Year 0 means that no year is known, so 29 February passes there, while 2023-02-29 does not.
  return year == 0 ? is_record_date(month, day) : is_valid_date(year, month, day) != 0;
}

std::string record_text(const std::string& text) {
  std::string clean;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      clean += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      clean += c;
    }
  }
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  if (clean.size() > record_text_max) {
    // The cut steps back to a whole character and may then end on a space: 79 letters, a space and
    // a three-byte character are 83 bytes, cut to 80 and trimmed to 79.
    clean.resize(character_boundary(clean.data(), clean.size(), record_text_max));
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  }
  return clean;
}

std::vector<RecordLine> sorted_unique(std::vector<RecordLine> records) {
  std::stable_sort(records.begin(), records.end(), [](const RecordLine& a, const RecordLine& b) {
    return std::make_tuple(a.month, a.day, text_of(a), a.kind) <
           std::make_tuple(b.month, b.day, text_of(b), b.kind);
  });
  std::vector<RecordLine> unique;
  // Equal records are neighbours after the sort, so comparing with the last one kept is enough.
  for (const RecordLine& record : records) {
    if (!unique.empty() && same_record(unique.back(), record)) continue;
    unique.push_back(record);
  }
  return unique;
}

Imported import_bytes(const std::string& bytes, const std::string& input, bool one_off) {
  Imported imported;
  const std::string first = first_line(bytes);
  if (first == "BEGIN:VCARD") {
    import_vcards(bytes, input, imported);
  } else if (first == "BEGIN:VCALENDAR") {
    import_icalendar(bytes, input, one_off, imported);
  } else {
    imported.error =
        input + " is neither a vCard file (BEGIN:VCARD) nor an iCalendar file (BEGIN:VCALENDAR)";
  }
  return imported;
}

}  // namespace zorv
