/*
 * Brings text from files into UTF-8, cleans it and finds characters a reader would not see. Both
 * conversions go through convert(), and utf8_or_windows_1252() tries encodings from the strictest
 * to the one that accepts every byte. The scanning functions step by whole UTF-8 characters and by
 * one byte where none is well formed, so they always move forward.
 */
#include "book/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "platform/printable.h"
#include "platform/utf8.h"

namespace zorv {

bool is_control_character(std::string_view character) {
  return is_control_character(character.data(), character.size());
}

std::string printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  put_printable(bytes.data(), bytes.size(),
                [&out](const char* text, size_t length) { out.append(text, length); });
  return out;
}

namespace {

bool convert(std::string_view bytes, const char* to, const char* from, std::string& out) {
  out.clear();
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv() takes a pointer to non-const input, hence the copy.
  std::string input(bytes);
  char* in = input.data();
  size_t in_left = input.size();
  bool good = true;
  char buffer[4096];
  while (in_left > 0) {
    char* next = buffer;
    size_t out_left = sizeof buffer;
    const size_t done = iconv(converter, &in, &in_left, &next, &out_left);
    out.append(buffer, static_cast<size_t>(next - buffer));
    // E2BIG only means that buffer is full: its bytes are already in out, and the next turn goes
    // on from where in now points. Other errors, a bad or cut-off sequence, end the loop with the
    // text before it kept in out.
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      good = false;
      break;
    }
  }
  iconv_close(converter);
  return good;
}

}  // namespace

bool to_utf8(std::string_view bytes, const char* charset, std::string& out) {
  return convert(bytes, "UTF-8", charset, out);
}

bool from_utf8(std::string_view utf8, const char* charset, std::string& out) {
  return convert(utf8, charset, "UTF-8", out);
}

std::string utf8_or_windows_1252(std::string_view text) {
  // UTF-8 is tested first because its bytes mostly read as Windows-1252 too: C3 A9, an e with an
  // acute accent, would become two characters.
  if (is_utf8(text.data(), text.size())) return std::string(text);
  std::string converted;
  // The five bytes Windows-1252 leaves undefined stop iconv: read those few
  // as Latin-1 does, as the C1 control characters they are there.
  if (to_utf8(text, "WINDOWS-1252", converted)) return converted;
  // The whole text is converted anew, not just the byte that stopped iconv; convert() clears the
  // partial result first.
  to_utf8(text, "ISO-8859-1", converted);
  return converted;
}

// Controls are removed with nothing in their place, so "a", a tab and "b" become "ab".
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_character_length(text.data() + i, text.size() - i);
    if (n == 0) n = 1;
    if (!is_control_character(text.data() + i, n)) {
      out.append(text.data() + i, n);
    }
    i += n;
  }
  return out;
}

// Joins the payload bits, six from each byte after the first: E2 80 AE gives 0x2000, 0 and 0x2E,
// so U+202E. The bytes are not checked, and a length other than 1 to 4 gives 0.
uint32_t code_point(std::string_view character) {
  const auto byte = [&character](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(character[i]));
  };
  switch (character.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    case 4:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
    default: return 0;
  }
}

const char* invisible_character_name(uint32_t c) {
  switch (c) {
    case 0x061C: return "ARABIC LETTER MARK";
    case 0x200B: return "ZERO WIDTH SPACE";
    case 0x200E: return "LEFT-TO-RIGHT MARK";
    case 0x200F: return "RIGHT-TO-LEFT MARK";
    case 0x2028: return "LINE SEPARATOR";
    case 0x2029: return "PARAGRAPH SEPARATOR";
    case 0x202A: return "LEFT-TO-RIGHT EMBEDDING";
    case 0x202B: return "RIGHT-TO-LEFT EMBEDDING";
    case 0x202C: return "POP DIRECTIONAL FORMATTING";
    case 0x202D: return "LEFT-TO-RIGHT OVERRIDE";
    case 0x202E: return "RIGHT-TO-LEFT OVERRIDE";
    case 0x2060: return "WORD JOINER";
    case 0x2061: return "FUNCTION APPLICATION";
    case 0x2062: return "INVISIBLE TIMES";
    case 0x2063: return "INVISIBLE SEPARATOR";
    case 0x2064: return "INVISIBLE PLUS";
    case 0x2066: return "LEFT-TO-RIGHT ISOLATE";
    case 0x2067: return "RIGHT-TO-LEFT ISOLATE";
    case 0x2068: return "FIRST STRONG ISOLATE";
    case 0x2069: return "POP DIRECTIONAL ISOLATE";
    case 0xFEFF: return "ZERO WIDTH NO-BREAK SPACE";
    default: return nullptr;
  }
}

Invisible find_invisible(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_character_length(text.data() + i, text.size() - i);
    if (n == 0) n = 1;
    // Every character in the table takes at least two bytes, so a single byte is passed as 0,
    // which has no name.
    const uint32_t c = n > 1 ? code_point(text.substr(i, n)) : 0;
    if (const char* name = invisible_character_name(c)) return Invisible{i, n, c, name};
    i += n;
  }
  return Invisible{};
}

std::string code_point_text(uint32_t c) {
  char text[16];
  // Pads to four digits, as in "U+061C"; even eight hex digits fit in text.
  snprintf(text, sizeof text, "U+%04X", c);
  return text;
}

}  // namespace zorv
