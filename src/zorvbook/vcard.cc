#include "zorvbook/vcard.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace zorv {

namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool equal_ignoring_case(const std::string& a, const char* b) { return upper(a) == b; }

// A physical line of the bytes, its line end left out, with its number.
struct Line {
  std::string text;
  size_t number;
};

// Splits at line feeds and at carriage returns that no line feed follows
// within the same line end (CR LF and CR CR LF are one line end).
std::vector<Line> physical_lines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t number = 1, start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n') continue;
    size_t end = i;
    while (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(Line{bytes.substr(start, end - start), number++});
    start = i + 1;
  }
  return lines;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
  property.name = upper(name);
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t equals = parts[i].find('=');
    if (equals == std::string::npos) {
      // vCard 2.1's bare parameters.
      const std::string bare = upper(parts[i]);
      const char* meaning =
          bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT"
              ? "ENCODING"
              : "TYPE";
      property.parameters.emplace_back(meaning, bare);
      continue;
    }
    const std::string parameter = upper(parts[i].substr(0, equals));
    std::string values = parts[i].substr(equals + 1);
    // Comma-separated values, each perhaps quoted.
    std::string value;
    quoted = false;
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
  std::string value = equal_ignoring_case(property.parameter("ENCODING"), "QUOTED-PRINTABLE")
                          ? decode_quoted_printable(raw)
                          : raw;
  const std::string charset = property.parameter("CHARSET");
  std::string converted;
  if (!charset.empty() && !equal_ignoring_case(charset, "UTF-8") &&
      to_utf8(value, charset, converted)) {
    return converted;
  }
  if (!is_utf8(value) && to_utf8(value, "WINDOWS-1252", converted)) return converted;
  return value;
}

}  // namespace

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

const VcardProperty* Vcard::find(const std::string& name) const {
  for (const VcardProperty& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

bool is_utf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t n = c < 0x80                 ? 1
               : c >= 0xC2 && c <= 0xDF ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    // Overlong three- and four-byte forms, surrogates, and beyond U+10FFFF.
    const unsigned char second = n > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
        (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F)) {
      return false;
    }
    i += n;
  }
  return true;
}

bool to_utf8(const std::string& bytes, const std::string& charset, std::string& out) {
  out.clear();
  const iconv_t converter = iconv_open("UTF-8", charset.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = bytes;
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
  const std::vector<Line> lines = physical_lines(bytes);
  // Logical lines: folds joined, blank lines skipped, quoted-printable soft
  // line breaks joined.
  std::vector<Line> logical;
  bool quoted_printable = false;  // the logical line being built is
  for (const Line& line : lines) {
    if (line.text.empty()) continue;
    const bool folded = line.text[0] == ' ' || line.text[0] == '\t';
    if (!logical.empty() && folded) {
      logical.back().text += line.text.substr(1);
      continue;
    }
    if (!logical.empty() && quoted_printable &&
        (logical.back().text.back() == '=' || line.text.find(':') == std::string::npos)) {
      std::string& previous = logical.back().text;
      if (previous.back() == '=') previous.pop_back();
      previous += line.text;
      continue;
    }
    logical.push_back(line);
    const std::string head = upper(line.text.substr(0, line.text.find(':')));
    quoted_printable = head.find("QUOTED-PRINTABLE") != std::string::npos;
  }

  std::vector<Vcard> cards;
  int depth = 0;
  for (const Line& line : logical) {
    VcardProperty property;
    std::string raw;
    if (!parse_property(line.text, property, raw)) continue;
    const std::string value = upper(raw);
    if (property.name == "BEGIN" && value == "VCARD") {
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
