/*
 * Tells 8-bit text from UTF-16 and UTF-32, and UTF-8 from Windows-1252. wide_encoding looks at a
 * sample from the start, check_datebook_content adds a search of all the bytes, and in_encoding
 * converts UTF-8 text to the encoding chosen.
 */
#include "book/encoding.h"

#include <algorithm>
#include <cstring>

#include "book/text.h"
#include "platform/utf8.h"

namespace zorv {

const char* wide_encoding(std::string_view first) {
  first = first.substr(0, encoding_sample);
  // The length is passed along because some marks contain NUL bytes, where strlen would stop.
  auto starts = [&first](const char* mark, size_t n) {
    return first.size() >= n && memcmp(first.data(), mark, n) == 0;
  };
  // The four-byte mark has to be tried before FF FE, which is also how it begins.
  if (starts("\xFF\xFE\0\0", 4)) return "UTF-32 (little-endian, with a byte-order mark)";
  if (starts("\0\0\xFE\xFF", 4)) return "UTF-32 (big-endian, with a byte-order mark)";
  if (starts("\xFF\xFE", 2)) return "UTF-16 (little-endian, with a byte-order mark)";
  if (starts("\xFE\xFF", 2)) return "UTF-16 (big-endian, with a byte-order mark)";
  // Without a mark: text in UTF-16 or UTF-32 has a NUL in every other or
  // every fourth byte; 8-bit text has hardly any.
  if (first.size() >= 4 &&
      static_cast<size_t>(std::count(first.begin(), first.end(), '\0')) * 4 >= first.size()) {
    return "UTF-16 or UTF-32 (a NUL byte in every other byte or more)";
  }
  return nullptr;
}

Outcome check_datebook_content(std::string_view bytes) {
  if (const char* wide = wide_encoding(bytes)) {
    return Outcome::refusal(std::string("it is in ") + wide + ", not a datebook ZORV reads");
  }
  // This catches what the sample lets through: NULs too few to reach a quarter of it, or lying
  // beyond its 4096 bytes.
  if (memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    return Outcome::refusal("it holds NUL bytes: it is not a datebook");
  }
  return Outcome::done();
}

TextEncoding text_encoding(std::string_view bytes) {
  return is_utf8(bytes.data(), bytes.size()) ? TextEncoding::utf8 : TextEncoding::windows_1252;
}

const char* encoding_name(TextEncoding encoding) {
  return encoding == TextEncoding::utf8 ? "UTF-8" : "Windows-1252";
}

bool in_encoding(std::string_view utf8, TextEncoding encoding, std::string& out) {
  if (encoding == TextEncoding::utf8) {
    out = utf8;
    return true;
  }
  if (!from_utf8(utf8, "WINDOWS-1252", out)) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace zorv
