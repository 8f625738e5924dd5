/*
 * Turns the bytes of a vCard file into cards with decoded properties. read_vcards() joins physical
 * lines into logical ones, has parse_property() split each into name, parameters and raw value,
 * and follows the nesting of BEGIN and END to tell which lines belong to a card. decode_value()
 * needs the parameters and so comes after the split. Values keep their backslash escapes: the
 * caller picks text_components() or text_value(), depending on whether semicolons separate.
 */
#include "zorvbook/vcard.h"

#include "platform/ascii.h"
#include "platform/lines.h"
#include "zorvbook/text.h"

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

// "=C3" becomes one byte: C is 12, so 12 * 16 + 3 is 195. An equals sign without two hex digits
// after it stays as it is, unless it is the last character.
std::string decode_quoted_printable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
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
  // A colon within quotes belongs to a parameter's value; the first one outside them ends the
  // head. An unclosed quote hides the colons after it, and the line is then turned down.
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
      // "TEL;HOME" is stored as if it read "TEL;TYPE=HOME", so callers look in one place for both
      // forms.
      const char* meaning =
          bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT"
              ? "ENCODING"
              : "TYPE";
      property.parameters.emplace_back(meaning, bare);
      continue;
    }
    const std::string parameter = ascii_upper(parts[i].substr(0, equals));
    std::string values = parts[i].substr(equals + 1);
    // Comma-separated values, each perhaps quoted.
    std::string value;
    quoted = false;
    // k runs one past the end so that the last value is stored too. TYPE=home,work gives two TYPE
    // entries, TYPE="home,work" one that keeps its comma, and TYPE= one with an empty value.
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
  // Quoted-printable goes first, because the charset describes the decoded bytes. Without a
  // charset, with UTF-8, or when the conversion fails, utf8_or_windows_1252() has the value to
  // settle.
  std::string value = equal_ignoring_case(property.parameter("ENCODING"), "QUOTED-PRINTABLE")
                          ? decode_quoted_printable(raw)
                          : raw;
  const std::string charset = property.parameter("CHARSET");
  std::string converted;
  if (!charset.empty() && !equal_ignoring_case(charset, "UTF-8") &&
      to_utf8(value, charset.c_str(), converted)) {
    return converted;
  }
  return utf8_or_windows_1252(value);
}

}  // namespace

// Gives the first value of a repeated parameter. parse_property() stores names in upper case and
// the comparison is exact, so wanted must be in upper case. An empty result can also be a
// parameter's empty value; has_parameter() tells the two apart.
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

// The pointer leads into properties, so it holds only while that vector stays unchanged.
const VcardProperty* Vcard::find(const std::string& name) const {
  for (const VcardProperty& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

// "Doe;Jane;;" gives four components, the last two empty, and an empty value gives one. An escaped
// semicolon stays in its component, and a lone backslash at the very end is kept.
std::vector<std::string> text_components(const std::string& value) {
  std::vector<std::string> components(1);
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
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

// Undoes the same escapes, but a semicolon is plain text here.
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

std::vector<Vcard> read_vcards(const std::string& bytes) {
  std::vector<Line> lines;
  for_each_line(bytes, [&lines](std::string_view text, size_t number) {
    lines.push_back(Line{std::string(text), number});
    return true;
  });
  // Logical lines: folds joined, blank lines skipped, quoted-printable soft
  // line breaks joined.
  std::vector<Line> logical;
  bool quoted_printable = false;  // the logical line being built is
  for (const Line& line : lines) {
    if (line.text.empty()) continue;
    const bool folded = line.text[0] == ' ' || line.text[0] == '\t';
    if (!logical.empty() && folded) {
      // Only the one blank that marks the fold is dropped; further ones belong to the text.
      logical.back().text += line.text.substr(1);
      continue;
    }
    // Within quoted-printable a line continues the previous one after a closing equals sign, or
    // when it has no colon and so cannot be a property. back() has a character to give because
    // blank lines are skipped, which leaves no logical line empty.
    if (!logical.empty() && quoted_printable &&
        (logical.back().text.back() == '=' || line.text.find(':') == std::string::npos)) {
      std::string& previous = logical.back().text;
      if (previous.back() == '=') previous.pop_back();
      previous += line.text;
      continue;
    }
    logical.push_back(line);
    const std::string head = ascii_upper(line.text.substr(0, line.text.find(':')));
    quoted_printable = head.find("QUOTED-PRINTABLE") != std::string::npos;
  }

  std::vector<Vcard> cards;
  int depth = 0;
  for (const Line& line : logical) {
    VcardProperty property;
    std::string raw;
    if (!parse_property(line.text, property, raw)) continue;
    const std::string value = ascii_upper(raw);
    if (property.name == "BEGIN" && value == "VCARD") {
      // Only an outermost BEGIN starts a card. One inside takes depth from 1 to 2, and its
      // properties are left out until its END brings depth back to 1.
      if (depth++ == 0) {
        cards.emplace_back();
        cards.back().line = line.number;
      }
      continue;
    }
    if (property.name == "END" && value == "VCARD") {
      if (depth > 0) --depth;
      continue;
    }
    if (depth != 1) continue;  // outside a card, or in a card inside one
    property.line = line.number;
    property.value = decode_value(property, raw);
    cards.back().properties.push_back(std::move(property));
  }
  return cards;
}

}  // namespace zorv
