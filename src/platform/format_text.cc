#include "platform/format_text.h"

#include <cstdarg>
#include <cstring>

namespace zorv {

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

// How a number is written.
struct NumberForm {
  size_t width = 0;
  bool left = false;     // aligned left in its width
  bool zeros = false;    // the width filled with zeros after the sign
  bool grouped = false;  // commas between groups of three digits
};

// A whole number in decimal, in its form.
void put_number(Out& out, long value, const NumberForm& form) {
  char digits[40];
  size_t n = 0;
  // The magnitude in unsigned arithmetic, so that the smallest long has one.
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    if (form.grouped && n % 4 == 3) digits[sizeof digits - 1 - n++] = ',';
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const size_t sign = value < 0 ? 1 : 0;
  if (form.zeros && !form.left) {
    while (n + sign < form.width && n < sizeof digits - 1) digits[sizeof digits - 1 - n++] = '0';
  }
  if (value < 0) digits[sizeof digits - 1 - n++] = '-';
  if (!form.left && n < form.width) out.pad(form.width - n);
  out.put(digits + sizeof digits - n, n);
  if (form.left && n < form.width) out.pad(form.width - n);
}

}  // namespace

// The directives the programs' texts use, of printf's meaning. The C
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
    NumberForm form;
    for (;; ++f) {
      if (*f == '-') {
        form.left = true;
      } else if (*f == '0') {
        form.zeros = true;
      } else {
        break;
      }
    }
    size_t width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<size_t>(*f++ - '0');
    form.width = width;
    const bool left = form.left;
    const bool is_long = *f == 'l';
    if (is_long) ++f;
    if (*f == 's') {
      const char* text = va_arg(arguments, const char*);
      const size_t n = strlen(text);
      if (!left && n < width) out.pad(width - n);
      out.put(text, n);
      if (left && n < width) out.pad(width - n);
    } else if (*f == 'i' || *f == 'd') {
      put_number(out, is_long ? va_arg(arguments, long) : va_arg(arguments, int), form);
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

size_t group_digits(char* buffer, size_t size, long n) {
  if (size == 0) return 0;
  Out out{buffer, size};
  NumberForm grouped;
  grouped.grouped = true;
  put_number(out, n, grouped);
  if (out.full) {
    buffer[0] = 0;
    return 0;
  }
  buffer[out.length] = 0;
  return out.length;
}

}  // namespace zorv
