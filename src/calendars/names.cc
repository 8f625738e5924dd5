#include "calendars/names.h"

#include <cstdarg>
#include <cstring>

#include "date/names.h"

namespace zorv {

// Indexed by the last digit, 0 to 3.
static const char* const suffixes[4] = {"th", "st", "nd", "rd"};

// February is spelled "Febuary", as ZORV has always shown it: kept on
// purpose.
const char* month_name(int32_t month) { return month == 2 ? "Febuary" : english_month(month); }

const char* weekday_name(int32_t weekday) { return english_weekday(weekday); }

const char* ordinal_suffix(int32_t n) {
  int32_t r = n % 100;
  if (r >= 10 && r <= 19) return "th";
  r %= 10;
  return r >= 0 && r <= 3 ? suffixes[r] : "th";
}

namespace {

// Appends to a buffer of size bytes, keeping room for the terminator.
struct Out {
  char* buffer;
  size_t size;
  size_t length = 0;
  bool full = false;

  void put(const char* text, size_t n) {
    if (full || length + n >= size) {
      full = true;
      return;
    }
    memcpy(buffer + length, text, n);
    length += n;
  }
  void pad(size_t n) {
    while (n-- > 0 && !full) put(" ", 1);
  }
};

// A whole number in decimal, in width columns, right-aligned unless left.
void put_number(Out& out, long value, size_t width, bool left) {
  char digits[24];
  size_t n = 0;
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[sizeof digits - 1 - n++] = '-';
  if (!left && n < width) out.pad(width - n);
  out.put(digits + sizeof digits - n, n);
  if (left && n < width) out.pad(width - n);
}

}  // namespace

// The directives the report's texts use, of printf's meaning: %s, %i, %d and
// %ld, with a width (%4i) and '-' to align left (%-15s), and %%. The C
// library's printf would be one more part of it to load at every start.
size_t format_text(char* buffer, size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list arguments;
  va_start(arguments, format);
  Out out{buffer, size};
  for (const char* f = format; *f != '\0' && !out.full; ++f) {
    const char* plain = f;
    while (*f != '\0' && *f != '%') ++f;
    out.put(plain, static_cast<size_t>(f - plain));
    if (*f == '\0') break;
    ++f;  // the '%'
    const bool left = *f == '-';
    if (left) ++f;
    size_t width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<size_t>(*f++ - '0');
    const bool is_long = *f == 'l';
    if (is_long) ++f;
    if (*f == 's') {
      const char* text = va_arg(arguments, const char*);
      const size_t n = strlen(text);
      if (!left && n < width) out.pad(width - n);
      out.put(text, n);
      if (left && n < width) out.pad(width - n);
    } else if (*f == 'i' || *f == 'd') {
      put_number(out, is_long ? va_arg(arguments, long) : va_arg(arguments, int), width, left);
    } else if (*f == '%') {
      out.put("%", 1);
    } else {
      out.full = true;  // a directive the report does not use
    }
  }
  va_end(arguments);
  if (out.full) {
    buffer[0] = '\0';
    return 0;
  }
  buffer[out.length] = '\0';
  return out.length;
}

}  // namespace zorv
