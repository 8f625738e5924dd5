// What the import tests share: small inputs, and import's results as lines.
#ifndef ZORV_TESTING_IMPORTS_H
#define ZORV_TESTING_IMPORTS_H

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/record_lines.h"
#include "exchange/import.h"

namespace zorv {

using Lines = std::vector<std::string>;

/// Import's options on 20 December 2026, dated one-off events too when
/// one_off.
inline ImportOptions one_off_if(bool one_off) {
  ImportOptions options;
  options.one_off = one_off;
  options.today_year = 2026, options.today_month = 12, options.today_day = 20;
  return options;
}

/// The record lines of an import, in a datebook's order, each followed by
/// its attribute lines.
inline Lines record_lines(const Imported& imported) {
  Lines lines;
  for (const BookRecord& record : sorted_unique(imported.records)) {
    lines.push_back(line_of(record));
    lines.insert(lines.end(), record.clauses.begin(), record.clauses.end());
  }
  return lines;
}

/// Why each item was skipped, a line each.
inline std::string reasons(const Imported& imported) {
  std::string text;
  for (const Skipped& item : imported.skipped)
    text += std::to_string(item.line) + ": " + item.reason + "\n";
  return text;
}

/// The local zone TZ names for the life of the object, as import converts
/// times to it; the one before after.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* was = getenv("TZ")) {
      had_ = true;
      was_ = was;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (had_) {
      setenv("TZ", was_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  bool had_ = false;
  std::string was_;
};

/// A whole file.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// A vCard 3.0 of these lines.
inline std::string card(const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

/// An iCalendar 2.0 file of this body.
inline std::string calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

/// A VEVENT of these lines.
inline std::string event(const std::string& lines) {
  return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

}  // namespace zorv

#endif  // ZORV_TESTING_IMPORTS_H
