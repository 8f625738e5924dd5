// vCards as records: each contact's birthday, anniversaries and the dates
// Apple's address book labels.
#include <algorithm>
#include <map>

#include "book/dates.h"
#include "book/record_lines.h"
#include "exchange/import.h"
#include "exchange/vcard.h"
#include "exchange/zorv_properties.h"
#include "platform/ascii.h"

namespace zorv {

namespace {

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

// The number of a run of digits, at most nine of them read.
int32_t number_of(const std::string& digits) { return field_to_int(digits.data(), digits.size()); }

// A vCard date: "19800118", "1963-09-21", "19531015T231000Z" (the date as
// written), "--0203" or "--02-03" (no year). Returns "" and fills the
// fields, or why it is not a date.
std::string parse_vcard_date(const VcardProperty& property, int32_t& year, int32_t& month,
                             int32_t& day) {
  if (ascii_lower(property.parameter("VALUE")) == "text") {
    return "the date is written in words ('" + record_text(text_value(property.value)) +
           "'), not as a date";
  }
  // A date of another calendar (vCard 4's CALSCALE) is not this day in the
  // Gregorian calendar, nor the same day of it every year.
  if (const std::string scale = ascii_lower(property.parameter("CALSCALE"));
      !scale.empty() && scale != "gregorian") {
    return "the date is one of another calendar (CALSCALE=" + record_text(scale) +
           "), and a record holds Gregorian days";
  }
  if (property.cut) return "the date is longer than any date";
  std::string value = property.value;
  value.erase(0, value.find_first_not_of(' '));
  value = value.substr(0, value.find('T'));  // a time of day keeps its date
  std::string digits = value;
  digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  if (value.compare(0, 2, "--") != 0 && all_digits(digits) &&
      (digits.size() == 4 || digits.size() == 6)) {
    return "'" + property.value + "' has no month and day";
  }
  WrittenDate date;
  if (!read_iso_date(value, date)) return "'" + property.value + "' is not a date";
  year = date.year;
  month = date.month;
  day = date.day;
  // The year Apple's address book writes in place of one it does not know.
  const std::string omitted = property.parameter("X-APPLE-OMIT-YEAR");
  if (all_digits(omitted) && omitted.size() > 4) {
    return "X-APPLE-OMIT-YEAR=" + record_text(omitted) + " is not a year";
  }
  if (year == placeholder_year || (all_digits(omitted) && number_of(omitted) == year)) year = 0;
  if (!date_exists(year, month, day)) {
    return "'" + property.value + "' is a day that does not exist";
  }
  return std::string();
}

// The contact's name: FN, else the parts of N in reading order.
std::string contact_name(const Vcard& card) {
  if (const VcardProperty* fn = card.find("FN")) {
    const std::string name = record_text(text_value(fn->value));
    if (!name.empty()) return name;
  }
  if (const VcardProperty* n = card.find("N")) {
    std::vector<std::string> parts = text_components(n->value);
    parts.resize(5);
    std::string name;
    for (size_t i : {3, 1, 2, 0, 4}) {  // prefix, given, additional, family, suffix
      std::string part = parts[i];
      std::replace(part.begin(), part.end(), ',', ' ');
      if (part.empty()) continue;
      if (!name.empty()) name += ' ';
      name += part;
    }
    return record_text(name);
  }
  return std::string();
}

// An Apple label: "_$!<Anniversary>!$_" is "Anniversary".
std::string apple_label(std::string label) {
  if (label.compare(0, 4, "_$!<") == 0 && label.size() >= 8 &&
      label.compare(label.size() - 4, 4, ">!$_") == 0) {
    label = label.substr(4, label.size() - 8);
  }
  return record_text(label);
}

bool is_anniversary(const std::string& name) {
  static const char* const names[] = {"ANNIVERSARY", "X-ANNIVERSARY", "X-MS-ANNIVERSARY",
                                      "X-EVOLUTION-ANNIVERSARY", "X-KADDRESSBOOK-X-ANNIVERSARY"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The kind of day of a property of a card, for those that are not the
// birthday: an anniversary, or the day of death.
const char* day_of(const std::string& name) {
  if (name == "DEATHDATE") return "Death";
  return is_anniversary(name) ? "Anniversary" : nullptr;
}

}  // namespace

namespace {

// The properties the import reads: the names, the dates and Apple's labels
// of dates.
bool is_read(const std::string& name) {
  return name == "FN" || name == "N" || name == "BDAY" || name == "X-ABDATE" ||
         name == "X-ABLABEL" || day_of(name) != nullptr;
}

}  // namespace

void import_vcards(const std::string& bytes, const std::string& input, Imported& imported) {
  for_each_vcard(
      bytes,
      [&](const Vcard& card) {
        const std::string name = contact_name(card);
        const auto skip = [&](size_t line, const std::string& reason) {
          imported.skipped.push_back(
              Skipped{input, line, reason + (name.empty() ? "" : " (" + name + ")")});
        };
        // Apple's labels of the card's dates, by their group, found once.
        std::map<std::string, std::string> labels;
        for (const VcardProperty& property : card.properties) {
          if (property.name == "X-ABLABEL" && !property.group.empty()) {
            labels[property.group] = apple_label(text_value(property.value));
          }
        }
        bool birthday_done = false;
        for (const VcardProperty& property : card.properties) {
          std::string what;  // the event's kind of day, for an anniversary
          if (property.name == "BDAY") {
            if (birthday_done) continue;  // the same birthday again (ALTID) or a second one
          } else if (const char* day = day_of(property.name)) {
            what = day;
          } else if (property.name == "X-ABDATE") {
            const auto label = labels.find(property.group);
            what = label != labels.end() && !property.group.empty() ? label->second : "";
            if (what.empty()) what = "Date";
          } else {
            continue;
          }
          if (name.empty()) {
            skip(property.line, "a contact without a name");
            continue;
          }
          int32_t year = 0, month = 0, day = 0;
          const std::string fault = parse_vcard_date(property, year, month, day);
          if (!fault.empty()) {
            skip(property.line, (what.empty() ? "birthday: " : ascii_lower(what) + ": ") + fault);
            continue;
          }
          if (what.empty()) {
            birthday_done = true;
            imported.records.push_back(new_record(EntryKind::birthday, month, day, year, name));
          } else {
            imported.records.push_back(
                new_record(EntryKind::event, month, day, year, record_text(what + ": " + name)));
          }
        }
      },
      is_read);
}

}  // namespace zorv
