// Texts as zorvbook meets them in files: shown safely in a message,
// converted to UTF-8, and made fit for a record.
#ifndef ZORV_BOOK_TEXT_H
#define ZORV_BOOK_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// True for the bytes of one UTF-8 character that is a control character:
/// C0 (below U+0020), DEL, or C1 (U+0080 to U+009F, C2 80 to C2 9F).
bool is_control_character(std::string_view character);

/// The bytes as a message can show them: every control character (C0, DEL
/// and, in UTF-8, the C1 range) and every byte that is not part of
/// well-formed UTF-8 written as an escape such as \x1b, so that nothing
/// quoted from a file or a file name moves the cursor or splits a line.
std::string printable(std::string_view bytes);

/// Converts bytes in charset to UTF-8; false when iconv does not know the
/// charset or the bytes are not in it (then out holds what could be read).
bool to_utf8(std::string_view bytes, const char* charset, std::string& out);

/// Converts UTF-8 to charset; false when iconv does not know the charset
/// or it has no character for one of the text's.
bool from_utf8(std::string_view utf8, const char* charset, std::string& out);

/// The text in UTF-8: as it is when it is UTF-8, else read as Windows-1252
/// (the 8-bit text of old address books and editors, Latin-1 included).
std::string utf8_or_windows_1252(std::string_view text);

/// The text without its control characters (C0, DEL and the C1 range);
/// the text must be UTF-8.
std::string without_controls(std::string_view text);

/// The code point of one well-formed UTF-8 character.
uint32_t code_point(std::string_view character);

/// The name of a character that is there but not seen, and so changes how
/// a line reads without showing why: the bidirectional controls (marks,
/// embeddings, overrides and isolates, which turn the text after them
/// around), the zero-width space, word joiner and invisible operators, the
/// byte-order mark inside a text, and the line and paragraph separators
/// (which some terminals take for a line break). Null for every other
/// character. The zero-width joiner and non-joiner are not among them:
/// emoji sequences and the writing of several languages need them.
const char* invisible_character_name(uint32_t c);

/// The first such character of a UTF-8 text.
struct Invisible {
  size_t offset = 0;  // of its first byte
  size_t length = 0;  // 0 when there is none
  uint32_t code_point = 0;
  const char* name = nullptr;
};
Invisible find_invisible(std::string_view text);

/// "U+202E".
std::string code_point_text(uint32_t c);

}  // namespace zorv

#endif  // ZORV_BOOK_TEXT_H
