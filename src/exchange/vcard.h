// A small vCard reader (versions 2.1, 3.0 and 4.0): cards of properties,
// with what address books really write.
//
// It accepts:
//  - line ends of CR LF, LF, or CR CR LF; blank lines between and inside
//    cards (they are skipped, and a folded line may carry on after one);
//  - folded lines (a line starting with a space or a tab carries on the one
//    before, without that character);
//  - "group.NAME;PARAM=value,value;PARAM=\"quoted\";BAREPARAM:value", names
//    and parameter names in any case; vCard 2.1's bare parameters (HOME,
//    QUOTED-PRINTABLE, BASE64) are read as TYPE, ENCODING and ENCODING;
//  - ENCODING=QUOTED-PRINTABLE with soft line breaks (a line ending in '='
//    carries on the next one), and lines without a colon after a
//    quoted-printable line, as some phones write them;
//  - CHARSET=, converted to UTF-8 with iconv; a value in no charset that is
//    not UTF-8 is read as Windows-1252;
//  - properties in any order, and cards inside cards (vCard 2.1's AGENT),
//    whose properties are left out.
// Escapes (\, \; \n \\) are left in the values: text_value() undoes them.
#ifndef ZORV_EXCHANGE_VCARD_H
#define ZORV_EXCHANGE_VCARD_H

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

struct VcardProperty {
  std::string group;  // "item3" of "item3.X-ABDATE", or ""
  std::string name;   // in upper case
  std::vector<std::pair<std::string, std::string>> parameters;  // names in upper case
  std::string value;                                            // decoded, in UTF-8
  size_t line = 0;                                              // where the property starts, from 1
  bool cut = false;  // longer than value_max: the value holds its start

  /// The first value of a parameter, or "" (also when it is there without one).
  std::string parameter(const std::string& wanted) const;
  bool has_parameter(const std::string& wanted) const;
};

struct Vcard {
  std::vector<VcardProperty> properties;
  size_t line = 0;  // of its BEGIN:VCARD

  /// The first property of that name (upper case), or null.
  const VcardProperty* find(const std::string& name) const;
};

/// The most bytes of one logical line (a property with its folds) that
/// are kept: a longer one keeps its start, marked cut.
constexpr size_t value_max = size_t{1} << 20;

/// Which properties a reader keeps, by name (upper case); null keeps all.
using KeepProperty = bool (*)(const std::string& name);

/// Calls visit with every card of the bytes in turn, as soon as it ends. A
/// card without its END:VCARD ends where the bytes do. Only the properties
/// keep names are in the cards: the others (a photo, a thousand e-mail
/// addresses) are passed over without being copied.
void for_each_vcard(const std::string& bytes, const std::function<void(const Vcard&)>& visit,
                    KeepProperty keep = nullptr);

/// Every card of the bytes, in order.
std::vector<Vcard> read_vcards(const std::string& bytes);

/// A text value with its escapes undone (\n and \N become a line feed).
std::string text_value(const std::string& value);

/// The components of a structured value (N), split at unescaped ';', each
/// with its escapes undone.
std::vector<std::string> text_components(const std::string& value);

}  // namespace zorv

#endif  // ZORV_EXCHANGE_VCARD_H
