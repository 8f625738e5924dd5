#include "exchange/vcard.h"

#include <algorithm>

#include "book/text.h"
#include "platform/ascii.h"
#include "platform/lines.h"

namespace zorv {

namespace {

// A physical line of the bytes, its line end left out, with its number.
struct Line {
  std::string text;
  size_t number;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decode_quoted_printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hexadecimal; otherwise the '=' is kept as text. "=C3" gives
    // 12 * 16 + 3 = 195, while "=ZZ" stays as it is.
    if (text[i] == '=' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else if (text[i] == '=' && i + 1 == text.size()) {
      // a soft line break left at the very end
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits "group.NAME;PARAM=...:value" of one logical line; false when the
// line has no colon outside quotes.
bool parse_property(const std::string& line, VcardProperty& property, std::string& raw_value) {
  // The first colon outside quotes ends the head, so X;P="a:b":1 has the value 1. Quotes after
  // that colon are not looked at.
  size_t colon = std::string::npos;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return false;
  raw_value = line.substr(colon + 1);
  const std::string head = line.substr(0, colon);
  // The name and its parameters, split at semicolons outside quotes.
  std::vector<std::string> parts(1);
  quoted = false;
  for (char c : head) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  std::string name = parts[0];
  const size_t dot = name.find('.');
  if (dot != std::string::npos) {
    property.group = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  property.name = ascii_upper(name);
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t equals = parts[i].find('=');
    if (equals == std::string::npos) {
      // vCard 2.1's bare parameters.
      const std::string bare = ascii_upper(parts[i]);
      const char* meaning =
          bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT"
              ? "ENCODING"
              : "TYPE";
      // The value is stored in upper case here, unlike values written after an '='.
      property.parameters.emplace_back(meaning, bare);
      continue;
    }
    const std::string parameter = ascii_upper(parts[i].substr(0, equals));
    std::string values = parts[i].substr(equals + 1);
    // Comma-separated values, each perhaps quoted.
    std::string value;
    quoted = false;
    // k runs one step past the end so that the last value is stored by the same branch as those
    // before a comma. TYPE=a,b gives two pairs with the same key, TYPE="a,b" gives one, and an
    // empty list gives one pair with an empty value.
    for (size_t k = 0; k <= values.size(); ++k) {
      if (k < values.size() && values[k] == '"') {
        quoted = !quoted;
        continue;
      }
      if (k == values.size() || (values[k] == ',' && !quoted)) {
        property.parameters.emplace_back(parameter, value);
        value.clear();
        continue;
      }
      value += values[k];
    }
  }
  return true;
}

// The value in UTF-8: quoted-printable decoded, the charset converted.
std::string decode_value(const VcardProperty& property, const std::string& raw) {
  // Quoted-printable has to be undone before the charset is converted, because its escapes spell
  // bytes of that charset: =E9 in ISO-8859-1 becomes the byte E9 first and C3 A9 after. Other
  // encodings, such as BASE64, stay encoded.
  std::string value = equal_ignoring_case(property.parameter("ENCODING"), "QUOTED-PRINTABLE")
                          ? decode_quoted_printable(raw)
                          : raw;
  const std::string charset = property.parameter("CHARSET");
  std::string converted;
  // A charset that cannot be converted falls through to the guess below, and so does a declared
  // UTF-8, which is thus not taken at its word.
  if (!charset.empty() && !equal_ignoring_case(charset, "UTF-8") &&
      to_utf8(value, charset.c_str(), converted)) {
    return converted;
  }
  return utf8_or_windows_1252(value);
}

}  // namespace

// The comparison is exact and stored keys are in upper case, so wanted must be too. Use
// has_parameter to tell an empty value from a missing one.
std::string VcardProperty::parameter(const std::string& wanted) const {
  for (const auto& [key, found] : parameters) {
    if (key == wanted) return found;
  }
  return std::string();
}

bool VcardProperty::has_parameter(const std::string& wanted) const {
  for (const auto& pair : parameters) {
    if (pair.first == wanted) return true;
  }
  return false;
}

// The pointer leads into properties, so it is good only while that vector is unchanged. A visitor
// must not keep it, as the reader clears its card after the visit.
const VcardProperty* Vcard::find(const std::string& name) const {
  for (const VcardProperty& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

// Splitting and unescaping happen in one pass, since after unescaping an escaped semicolon would
// look like a separator. There is one component more than there are separators, so an empty value
// gives one empty component.
std::vector<std::string> text_components(const std::string& value) {
  std::vector<std::string> components(1);
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A backslash at the very end has nothing to escape and is kept.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      components.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (c == ';') {
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  return components;
}

std::string text_value(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      text += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      text += value[i];
    }
  }
  return text;
}

namespace {

// The cards of a text, taken a logical line at a time.
class CardReader {
 public:
  explicit CardReader(const std::function<void(const Vcard&)>& visit) : visit_(visit) {}

  // A logical line: folds and soft line breaks joined.
  void line(const Line& line, bool cut) {
    VcardProperty property;
    std::string raw;
    if (!parse_property(line.text, property, raw)) return;
    property.cut = cut;
    const bool card_line = property.name == "BEGIN" || property.name == "END";
    if (card_line && equal_ignoring_case(raw, "VCARD")) {
      if (property.name == "BEGIN") {
        if (depth_++ == 0) {
          card_ = Vcard{};
          card_.line = line.number;
        }
      } else if (depth_ > 0 && --depth_ == 0) {
        visit_(card_);
        card_ = Vcard{};
      }
      return;
    }
    if (depth_ != 1) return;  // outside a card, or in a card inside one
    property.line = line.number;
    property.value = decode_value(property, raw);
    card_.properties.push_back(std::move(property));
  }

  // A card without its END:VCARD ends where the text does.
  void end() {
    if (depth_ > 0) visit_(card_);
    depth_ = 0;
  }

 private:
  // Held by reference: the function must outlive the reader.
  const std::function<void(const Vcard&)>& visit_;
  Vcard card_;
  int depth_ = 0;
};

}  // namespace

// The name of the property a line starts, in upper case, without its
// group; "" when the line has no colon or semicolon in its first 256
// bytes.
std::string property_name(std::string_view text) {
  const std::string_view head = text.substr(0, 256);
  const size_t end = head.find_first_of(":;");
  if (end == std::string_view::npos) return "";
  std::string_view name = head.substr(0, end);
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return ascii_upper(name);
}

void for_each_vcard(const std::string& bytes, const std::function<void(const Vcard&)>& visit,
                    KeepProperty keep) {
  CardReader cards(visit);
  // The logical line being built, whether it is quoted-printable, and
  // whether it is kept (a line passed over holds its first line's head
  // alone, enough to read its name).
  Line logical{std::string(), 0};
  bool quoted_printable = false;
  bool kept = true;
  bool cut = false;
  const auto append = [&](std::string_view more) {
    if (!kept) return;
    if (logical.text.size() + more.size() > value_max) {
      more = more.substr(0, value_max - logical.text.size());
      cut = true;
    }
    logical.text.append(more);
  };
  const auto finish = [&]() {
    if (logical.number == 0 || !kept) return;
    cards.line(logical, cut);
  };
  for_each_line(bytes, [&](std::string_view text, size_t number) {
    if (text.empty()) return true;
    const bool folded = text[0] == ' ' || text[0] == '\t';
    if (logical.number != 0 && folded) {
      append(text.substr(1));
      return true;
    }
    if (logical.number != 0 && quoted_printable &&
        (logical.text.back() == '=' || text.find(':') == std::string_view::npos)) {
      if (kept && logical.text.back() == '=') logical.text.pop_back();
      append(text);
      return true;
    }
    finish();
    const std::string name = property_name(text);
    kept = keep == nullptr || name == "BEGIN" || name == "END" || keep(name);
    cut = false;
    logical = Line{std::string(), number};
    if (kept) {
      append(text);
    } else {
      // Enough of it to tell a quoted-printable line, which may carry on.
      logical.text = std::string(text.substr(0, std::min<size_t>(text.find(':'), 256) + 1));
    }
    const std::string head = ascii_upper(text.substr(0, std::min<size_t>(text.find(':'), 256)));
    quoted_printable = head.find("QUOTED-PRINTABLE") != std::string::npos;
    return true;
  });
  finish();
  cards.end();
}

std::vector<Vcard> read_vcards(const std::string& bytes) {
  std::vector<Vcard> cards;
  for_each_vcard(bytes, [&cards](const Vcard& card) { cards.push_back(card); });
  return cards;
}

}  // namespace zorv
