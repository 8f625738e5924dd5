#include "book/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "platform/utf8.h"

namespace zorv {

namespace {

bool is_control(const unsigned char* c, size_t length) {
  return is_control_character(std::string_view(reinterpret_cast<const char*>(c), length));
}

void escape(unsigned char c, std::string& out) {
  char hex[5];
  snprintf(hex, sizeof hex, "\\x%02x", c);
  out += hex;
}

}  // namespace

bool is_control_character(std::string_view character) {
  const auto byte = [&character](size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  return character.size() == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F;
}

std::string printable(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = utf8_character_length(bytes.data() + i, bytes.size() - i);
    const auto* c = reinterpret_cast<const unsigned char*>(bytes.data() + i);
    if (n == 0) {
      escape(c[0], out);
      ++i;
    } else if (is_control(c, n)) {
      for (size_t k = 0; k < n; ++k) escape(c[k], out);
      i += n;
    } else {
      out.append(bytes.data() + i, n);
      i += n;
    }
  }
  return out;
}

bool to_utf8(std::string_view bytes, const char* charset, std::string& out) {
  out.clear();
  const iconv_t converter = iconv_open("UTF-8", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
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
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      good = false;
      break;
    }
  }
  iconv_close(converter);
  return good;
}

std::string utf8_or_windows_1252(std::string_view text) {
  if (is_utf8(text.data(), text.size())) return std::string(text);
  std::string converted;
  // The five bytes Windows-1252 leaves undefined stop iconv: read those few
  // as Latin-1 does, as the C1 control characters they are there.
  if (to_utf8(text, "WINDOWS-1252", converted)) return converted;
  to_utf8(text, "ISO-8859-1", converted);
  return converted;
}

std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = utf8_character_length(text.data() + i, text.size() - i);
    if (n == 0) n = 1;
    if (!is_control(reinterpret_cast<const unsigned char*>(text.data() + i), n)) {
      out.append(text.data() + i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace zorv
