/*
 * Prints a problem to the stream as soon as it is reported and counts it by severity, so summary()
 * can be asked at any moment for the totals so far. Nothing is kept but the two counts. format()
 * builds the text of summary() and describe_byte(), within a fixed buffer.
 */
#include "zorvbook/diagnostics.h"

#include <cstdarg>

namespace zorv {

void Diagnostics::report(Severity severity, const std::string& file, size_t line, size_t column,
                         const std::string& message) {
  const char* kind = severity == Severity::error ? "error" : "warning";
  if (line == 0) {
    fprintf(out_, "%s: %s: %s\n", file.c_str(), kind, message.c_str());
  } else {
    fprintf(out_, "%s:%zu:%zu: %s: %s\n", file.c_str(), line, column, kind, message.c_str());
  }
  ++(severity == Severity::error ? errors_ : warnings_);
}

std::string Diagnostics::summary() const {
  return format("%zu error%s and %zu warning%s", errors_, errors_ == 1 ? "" : "s", warnings_,
                warnings_ == 1 ? "" : "s");
}

std::string describe_byte(unsigned char c) {
  switch (c) {
    case ' ': return "a space";
    case '\t': return "a tab";
    case '\n': return "the end of the line";
    case '\r': return "a carriage return";
    case '\0': return "a NUL byte";
    default: break;
  }
  // Printable ASCII without the space, which has its own words above; 0xE9 falls through to hex.
  if (c >= 0x21 && c <= 0x7E) return format("'%c'", c);
  return format("byte 0x%02X", c);
}

std::string format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char buffer[512];
  const int length = vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (length < 0) return std::string();
  // vsnprintf returns the length the whole text needs: for 600, the first 511 bytes are returned.
  return std::string(buffer,
                     static_cast<size_t>(length) < sizeof buffer ? length : sizeof buffer - 1);
}

}  // namespace zorv
