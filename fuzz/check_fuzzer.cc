// Fuzzes zorvbook check. The input is checked as a datebook file (a month
// file when its first byte says so): every diagnostic must be one line
// with no control character in it. Then a record line is built from it,
// its year and flag columns well formed and its date columns and text
// taken from the input: if ZORV shows it on some day, check must find no
// error in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "checker/checker.h"
#include "datebook/format.h"
#include "datebook/reader.h"
#include "settings/shown_date.h"

using namespace zorv;

namespace {

void expect_printable(const Diagnostics& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics.items()) {
    const std::string line = render(diagnostic);
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if ((c < 0x20 && !(c == '\n' && i + 1 == line.size())) || c == 0x7F) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CheckContext context{2026};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    Diagnostics diagnostics;
    check_datebook_bytes(bytes, "fuzz.own", size > 0 ? data[0] % 13 : 0, context, diagnostics);
    expect_printable(diagnostics);
  }
  if (size < 7) return 0;
  static const char* const years[] = {"    ", "1952", "  52", " -44", "0000", "2031", "-999"};
  static const char flags[] = {' ', 'C', 'c'};
  // One line as ZORV reads it: no line feed, carriage return or NUL in it.
  const auto one_line = [](char c) { return c == '\n' || c == '\r' || c == '\0' ? ' ' : c; };
  std::string line(1, "BbSs"[data[0] % 4]);
  for (size_t i = 1; i < 5; ++i) line += one_line(bytes[i]);  // the date columns, whatever else
  line += years[data[5] % 7];
  line += flags[data[6] % 3];
  for (size_t i = 7; i < size && line.size() < 253; ++i) line += one_line(bytes[i]);
  line += '\n';
  RecordLine record;
  if (!read_record_line(line.data(), line.size(), record)) abort();
  if (!is_record_date(record.month, record.day) ||
      !is_shown_on(record, shown_date(2024, record.month, record.day))) {
    return 0;
  }
  Diagnostics diagnostics;
  check_datebook_bytes(line, "fuzz.own", 0, context, diagnostics);
  if (diagnostics.errors() != 0) abort();  // a line ZORV shows is never an error
  // A reminder ZORV reads, with a text from the input: no error either.
  static const char* const rules[] = {"R05SUN+2  ", "r**FRI-1  ", "R12SUN    ", "R**MON    ",
                                      "R**31     ", "R**-1     ", "RE        ", "RE-365    ",
                                      "R01062026W", "R02292028M", "R03142027 ", "R0101 -44F"};
  std::string reminder = rules[data[1] % 12];
  reminder += line.substr(text_offset);
  RecordLine read;
  if (!read_record_line(reminder.data(), reminder.size(), read)) abort();
  Diagnostics of_reminder;
  check_datebook_bytes(reminder, "fuzz.own", 0, context, of_reminder);
  if (of_reminder.errors() != 0) abort();
  return 0;
}
