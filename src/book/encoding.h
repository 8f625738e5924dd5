// The character set of a datebook: ZORV reads 8-bit text and shows its bytes
// as they are, so a file is UTF-8 or, written by older editors, Windows-1252
// (Latin-1 with a few more characters); UTF-16 and UTF-32 are not text ZORV
// can read.
#ifndef ZORV_BOOK_ENCODING_H
#define ZORV_BOOK_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

#include "book/outcome.h"

namespace zorv {

/// The bytes from the start of a file that its encoding is told from.
constexpr size_t encoding_sample = 4096;

/// What a file's first bytes show when it is not 8-bit text: "UTF-16
/// (little-endian, with a byte-order mark)" and the like; null for 8-bit
/// text.
const char* wide_encoding(std::string_view first);

/// Refused, with why, for bytes that are not a datebook zorvbook writes
/// into: UTF-16 or UTF-32, or NUL bytes.
Outcome check_datebook_content(std::string_view bytes);

/// The encoding of 8-bit text.
enum class TextEncoding {
  utf8,          // well-formed UTF-8 (ASCII included)
  windows_1252,  // anything else
};
TextEncoding text_encoding(std::string_view bytes);

/// "UTF-8", "Windows-1252".
const char* encoding_name(TextEncoding encoding);

/// The UTF-8 text in the encoding: false when it holds a character the
/// encoding has not (out is then empty).
bool in_encoding(std::string_view utf8, TextEncoding encoding, std::string& out);

}  // namespace zorv

#endif  // ZORV_BOOK_ENCODING_H
