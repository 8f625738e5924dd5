#include "zorvbook/import.h"

#include <fcntl.h>
#include <libical/ical.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "date/gregorian.h"
#include "datebook/format.h"
#include "zorvbook/diagnostics.h"
#include "zorvbook/files.h"
#include "zorvbook/vcard.h"

namespace zorv {

namespace {

// The year phones and address books write for a birthday without one, and
// that zorvbook export writes for a record without a shown year.
constexpr int32_t placeholder_year = 1604;

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool contains_ignoring_case(const std::string& text, const char* word) {
  return lower(text).find(word) != std::string::npos;
}

bool all_digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool date_exists(int32_t year, int32_t month, int32_t day) {
  return year == 0 ? is_record_date(month, day) : is_valid_date(year, month, day) != 0;
}

// A vCard date: "19800118", "1963-09-21", "19531015T231000Z" (the date as
// written), "--0203" or "--02-03" (no year). Returns "" and fills the
// fields, or why it is not a date.
std::string parse_vcard_date(const VcardProperty& property, int32_t& year, int32_t& month,
                             int32_t& day) {
  if (lower(property.parameter("VALUE")) == "text") {
    return "the date is written in words ('" + record_text(text_value(property.value)) +
           "'), not as a date";
  }
  std::string value = property.value;
  value.erase(0, value.find_first_not_of(' '));
  value = value.substr(0, value.find('T'));  // a time of day keeps its date
  std::string digits;
  if (value.compare(0, 2, "--") == 0) {
    digits = value.substr(2);
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    if (digits.size() != 4 || !all_digits(digits)) return "'" + property.value + "' is not a date";
    year = 0;
    month = std::stoi(digits.substr(0, 2));
    day = std::stoi(digits.substr(2, 2));
  } else {
    digits = value;
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    if (all_digits(digits) && (digits.size() == 4 || digits.size() == 6)) {
      return "'" + property.value + "' has no month and day";
    }
    if (digits.size() != 8 || !all_digits(digits)) return "'" + property.value + "' is not a date";
    year = std::stoi(digits.substr(0, 4));
    month = std::stoi(digits.substr(4, 2));
    day = std::stoi(digits.substr(6, 2));
  }
  const std::string omitted = property.parameter("X-APPLE-OMIT-YEAR");
  if (year == placeholder_year || (all_digits(omitted) && std::stoi(omitted) == year)) year = 0;
  if (!date_exists(year, month, day))
    return "'" + property.value + "' is a day that does not exist";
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

void import_vcards(const std::string& bytes, const std::string& input, Imported& imported) {
  for (const Vcard& card : read_vcards(bytes)) {
    const std::string name = contact_name(card);
    const auto skip = [&](size_t line, const std::string& reason) {
      imported.skipped.push_back(
          Skipped{input, line, reason + (name.empty() ? "" : " (" + name + ")")});
    };
    bool birthday_done = false;
    for (const VcardProperty& property : card.properties) {
      std::string what;  // the event's kind of day, for an anniversary
      if (property.name == "BDAY") {
        if (birthday_done) continue;  // the same birthday again (ALTID) or a second one
      } else if (is_anniversary(property.name)) {
        what = "Anniversary";
      } else if (property.name == "X-ABDATE") {
        what = "Date";
        for (const VcardProperty& other : card.properties) {
          if (other.name == "X-ABLABEL" && !property.group.empty() &&
              other.group == property.group) {
            what = apple_label(text_value(other.value));
          }
        }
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
        skip(property.line, (what.empty() ? "birthday: " : lower(what) + ": ") + fault);
        continue;
      }
      if (what.empty()) {
        birthday_done = true;
        imported.records.push_back(NewRecord{'B', month, day, year, name});
      } else {
        imported.records.push_back(
            NewRecord{'S', month, day, year, record_text(what + ": " + name)});
      }
    }
  }
}

// Where each VEVENT of the text begins, with its UID, in order: libical
// keeps no line numbers.
struct EventPlace {
  size_t line;
  std::string uid;
  bool used = false;
};

std::vector<EventPlace> event_places(const std::string& bytes) {
  std::vector<EventPlace> places;
  size_t number = 0;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    ++number;
    std::string line = bytes.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string low_line = lower(line);
    if (low_line == "begin:vevent") places.push_back(EventPlace{number, ""});
    if (low_line.compare(0, 4, "uid:") == 0 && !places.empty() && places.back().uid.empty()) {
      places.back().uid = line.substr(4);
    }
    start = end + 1;
  }
  return places;
}

size_t place_of(std::vector<EventPlace>& places, const char* uid) {
  const std::string wanted = uid != nullptr ? uid : "";
  for (EventPlace& place : places) {
    if (!place.used && (wanted.empty() || place.uid == wanted)) {
      place.used = true;
      return place.line;
    }
  }
  for (EventPlace& place : places) {
    if (!place.used) {
      place.used = true;
      return place.line;
    }
  }
  return 0;
}

const char* frequency_name(icalrecurrencetype_frequency frequency) {
  switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE: return "every second";
    case ICAL_MINUTELY_RECURRENCE: return "every minute";
    case ICAL_HOURLY_RECURRENCE: return "every hour";
    case ICAL_DAILY_RECURRENCE: return "daily";
    case ICAL_WEEKLY_RECURRENCE: return "weekly";
    case ICAL_MONTHLY_RECURRENCE: return "monthly";
    default: return "irregularly";
  }
}

bool has_entries(const short* list) { return list[0] != ICAL_RECURRENCE_ARRAY_MAX; }

// Why a rule does not come back every year on the date it starts, or "".
std::string yearly_fault(const icalrecurrencetype& rule, const icaltimetype& start) {
  if (rule.freq == ICAL_NO_RECURRENCE) return "its repeat rule (RRULE) cannot be read";
  if (rule.freq != ICAL_YEARLY_RECURRENCE) {
    return std::string("it repeats ") + frequency_name(rule.freq) +
           ", and a datebook holds only days that come back every year";
  }
  if (rule.interval > 1) return format("it repeats every %d years", rule.interval);
  if (has_entries(rule.by_day)) {
    return "it falls on a weekday of the month (BYDAY), such as the second Sunday of May, not on "
           "one date";
  }
  const bool leap_day_rule = start.month == 2 && start.day == 29 && rule.by_year_day[0] == 60 &&
                             !has_entries(rule.by_year_day + 1);
  if (has_entries(rule.by_set_pos) || has_entries(rule.by_week_no) ||
      (has_entries(rule.by_year_day) && !leap_day_rule)) {
    return "its date moves from year to year (BYSETPOS, BYWEEKNO or BYYEARDAY)";
  }
  // 29 February, as zorvbook export writes it for the other choices of
  // --leap-day: the last day of February, or the 60th day of the year.
  if (start.month == 2 && start.day == 29 && !has_entries(rule.by_month_day + 1) &&
      ((rule.by_month[0] == 2 && !has_entries(rule.by_month + 1) && rule.by_month_day[0] == -1 &&
        !has_entries(rule.by_year_day)) ||
       (rule.by_year_day[0] == 60 && !has_entries(rule.by_year_day + 1) &&
        !has_entries(rule.by_month) && !has_entries(rule.by_month_day)))) {
    return std::string();
  }
  const bool one_month = !has_entries(rule.by_month) ||
                         (rule.by_month[0] == start.month && !has_entries(rule.by_month + 1));
  const bool one_day = !has_entries(rule.by_month_day) ||
                       (rule.by_month_day[0] == start.day && !has_entries(rule.by_month_day + 1));
  if (!one_month || !one_day) return "it repeats on more than one date a year";
  return std::string();
}

bool is_birthday(icalcomponent* event, const std::string& summary) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    const char* categories = icalproperty_get_categories(p);
    if (categories != nullptr && contains_ignoring_case(categories, "birthday")) return true;
  }
  return contains_ignoring_case(summary, "birthday");
}

// "Ted's Birthday", "Ted birthday", "Birthday: Ted" and "Birthday of Ted"
// are all Ted's: what is left when the words about the birthday at either
// end go. A summary that only mentions a birthday keeps it.
std::string birthday_name(const std::string& summary) {
  const std::string low = lower(summary);
  std::string name = summary;
  for (const char* ending : {"'s birthday", "\xE2\x80\x99s birthday", " birthday"}) {
    const size_t n = strlen(ending);
    if (low.size() > n && low.compare(low.size() - n, n, ending) == 0) {
      name = summary.substr(0, summary.size() - n);
      break;
    }
  }
  for (const char* opening : {"birthday of ", "birthday: ", "birthday - ", "birthday "}) {
    const size_t n = strlen(opening);
    if (name == summary && low.size() > n && low.compare(0, n, opening) == 0) {
      name = summary.substr(n);
      break;
    }
  }
  name = record_text(name);
  return name.empty() ? record_text(summary) : name;
}

// The value of X-ZORV-YEAR, or null.
const char* zorv_year(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    if (name != nullptr && strcmp(name, "X-ZORV-YEAR") == 0) return icalproperty_get_x(p);
  }
  return nullptr;
}

std::string text_of(const char* summary) { return record_text(summary != nullptr ? summary : ""); }

void import_icalendar(const std::string& bytes, const std::string& input, bool one_off,
                      Imported& imported) {
  icalcomponent* root = icalparser_parse_string(bytes.c_str());
  if (root == nullptr && lower(bytes).find("end:vcalendar") == std::string::npos) {
    // Cut short: read what is there.
    root = icalparser_parse_string((bytes + "\r\nEND:VCALENDAR\r\n").c_str());
  }
  if (root == nullptr) {
    imported.error = input + " cannot be read as an iCalendar file";
    return;
  }
  std::vector<icalcomponent*> calendars;
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(c);
    }
  }
  for (icalcomponent* calendar : calendars) {
    icalproperty* version = icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY);
    const char* number = version != nullptr ? icalproperty_get_version(version) : nullptr;
    if (number != nullptr && strcmp(number, "2.0") != 0) {
      imported.error = input + " is a vCalendar " + number +
                       " file, which zorvbook does not read: export the calendar as iCalendar "
                       "(version 2.0)";
      icalcomponent_free(root);
      return;
    }
  }

  struct Event {
    icalcomponent* component;
    size_t line;
    std::string uid;
    std::string summary;
    icaltimetype start;
    bool has_rule;
    bool override_of_series;          // has a RECURRENCE-ID
    std::vector<icaltimetype> dates;  // the start and every RDATE
  };
  std::vector<Event> events;
  std::vector<EventPlace> places = event_places(bytes);
  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      Event event{c, 0, "", "", icaltime_null_time(), false, false, {}};
      const char* uid = icalcomponent_get_uid(c);
      event.uid = uid != nullptr ? uid : "";
      event.line = place_of(places, uid);
      event.summary = icalcomponent_get_summary(c) != nullptr ? icalcomponent_get_summary(c) : "";
      event.start = icalcomponent_get_dtstart(c);
      event.has_rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr;
      event.override_of_series =
          icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
      if (!icaltime_is_null_time(event.start)) event.dates.push_back(event.start);
      for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
           p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const icaltimetype when =
            icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (!icaltime_is_null_time(when)) event.dates.push_back(when);
      }
      events.push_back(std::move(event));
    }
  }

  // The series of each UID: its events' dates together.
  std::map<std::string, std::vector<const Event*>> series;
  for (const Event& event : events) {
    if (!event.uid.empty()) series[event.uid].push_back(&event);
  }
  std::set<std::tuple<std::string, int, int>> done;  // UID, month, day
  for (const Event& event : events) {
    const std::string summary = text_of(event.summary.c_str());
    const auto skip = [&](const std::string& reason) {
      imported.skipped.push_back(
          Skipped{input, event.line, reason + (summary.empty() ? "" : " (" + summary + ")")});
    };
    if (icaltime_is_null_time(event.start)) {
      skip("it has no start date (DTSTART)");
      continue;
    }
    const int32_t month = event.start.month, day = event.start.day;
    if (!event.uid.empty() && done.count({event.uid, month, day}) != 0)
      continue;  // one record a UID and day
    // An override of one instance of a series: the series stands for it.
    if (event.override_of_series && !event.uid.empty()) {
      const auto& mates = series[event.uid];
      if (std::any_of(mates.begin(), mates.end(),
                      [](const Event* e) { return !e->override_of_series; })) {
        continue;
      }
    }
    if (icalcomponent_get_status(event.component) == ICAL_STATUS_CANCELLED) {
      skip("it is cancelled");
      continue;
    }
    const bool birthday = is_birthday(event.component, event.summary);
    int32_t year = event.start.year;
    bool yearly = false;
    if (event.has_rule) {
      const icalrecurrencetype rule = icalproperty_get_rrule(
          icalcomponent_get_first_property(event.component, ICAL_RRULE_PROPERTY));
      const std::string fault = yearly_fault(rule, event.start);
      if (!fault.empty()) {
        skip(fault);
        continue;
      }
      yearly = true;
    } else {
      // Without a rule: the events and RDATEs of one UID on one month and
      // day, in more than one year, are a day that comes back every year.
      std::set<int32_t> years;
      bool same_day = true;
      const auto& mates = event.uid.empty() ? std::vector<const Event*>{&event} : series[event.uid];
      for (const Event* mate : mates) {
        for (const icaltimetype& when : mate->dates) {
          same_day = same_day && when.month == month && when.day == day;
          years.insert(when.year);
        }
      }
      if (same_day && years.size() > 1) {
        yearly = true;
        year = *years.begin();
      } else if (birthday) {
        yearly = true;
      }
      // The years of a birthday's celebrations are not the year of birth.
      if (birthday) year = 0;
    }
    if (!yearly && !one_off) {
      skip(format("it happens once (on %04d-%02d-%02d); --one-off imports it as a dated event",
                  event.start.year, month, day));
      continue;
    }
    if (summary.empty()) {
      skip("it has no summary (SUMMARY) to show");
      continue;
    }
    if (const char* written = zorv_year(event.component)) {
      year = atoi(written);  // as zorvbook export writes the year it shows
    } else if (year == placeholder_year) {
      year = 0;
    }
    if (!date_exists(event.start.year, month, day)) {
      skip("its date does not exist");
      continue;
    }
    if (year < record_year_min || year > record_year_max) year = 0;
    if (!event.uid.empty()) done.insert({event.uid, month, day});
    imported.records.push_back(
        NewRecord{birthday && yearly ? 'B' : 'S', month, day, year,
                  birthday && yearly ? birthday_name(event.summary) : summary});
  }
  icalcomponent_free(root);
}

// The first line that is not blank, in upper case.
std::string first_line(const std::string& bytes) {
  size_t start = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    line.erase(0, line.find_first_not_of(" \t"));
    if (!line.empty()) {
      for (char& c : line) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      return line;
    }
    start = end + 1;
  }
  return std::string();
}

bool write_all(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool read_input(const std::string& path, std::string& bytes, std::string& error) {
  if (read_whole_file(path, bytes)) return true;
  error = "cannot read " + (path == "-" ? std::string("standard input") : path) + ": " +
          strerror(errno);
  return false;
}

std::string NewRecord::line() const {
  char buffer[text_offset + record_text_max + 16];
  const size_t length =
      write_record(buffer, sizeof buffer, kind, month, day, year, false, text.data(), text.size());
  return std::string(buffer, length);
}

std::string record_text(const std::string& text) {
  std::string clean;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t') {
      clean += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      clean += c;
    }
  }
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  clean = clean.substr(first, clean.find_last_not_of(' ') - first + 1);
  if (clean.size() > record_text_max) {
    clean.resize(character_boundary(clean.data(), clean.size(), record_text_max));
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  }
  return clean;
}

std::vector<NewRecord> sorted_unique(std::vector<NewRecord> records) {
  std::stable_sort(records.begin(), records.end(), [](const NewRecord& a, const NewRecord& b) {
    return std::tie(a.month, a.day, a.text, a.kind) < std::tie(b.month, b.day, b.text, b.kind);
  });
  std::vector<NewRecord> unique;
  for (NewRecord& record : records) {
    if (!unique.empty() && unique.back().kind == record.kind &&
        unique.back().month == record.month && unique.back().day == record.day &&
        unique.back().text == record.text) {
      continue;
    }
    unique.push_back(std::move(record));
  }
  return unique;
}

Imported import_bytes(const std::string& bytes, const std::string& input, bool one_off) {
  Imported imported;
  const std::string first = first_line(bytes);
  if (first == "BEGIN:VCARD") {
    import_vcards(bytes, input, imported);
  } else if (first == "BEGIN:VCALENDAR") {
    import_icalendar(bytes, input, one_off, imported);
  } else {
    imported.error =
        input + " is neither a vCard file (BEGIN:VCARD) nor an iCalendar file (BEGIN:VCALENDAR)";
  }
  return imported;
}

std::string merge_into(const std::string& path, const std::vector<NewRecord>& records,
                       MergeCount& count) {
  // Write beside the file itself, not beside a link to it.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  std::string existing, error;
  struct stat status;
  const bool exists = stat(target.c_str(), &status) == 0;
  if (exists && !read_input(target, existing, error)) return error;

  // The records already there, and the file's line end.
  std::set<std::tuple<char, int32_t, int32_t, std::string>> there;
  size_t start = 0;
  while (start < existing.size()) {
    size_t end = existing.find('\n', start);
    if (end == std::string::npos) end = existing.size();
    std::string line = existing.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const LineKind kind = line.empty() ? LineKind::comment : line_kind(line[0]);
    if (kind == LineKind::birthday || kind == LineKind::event) {
      const Record record = read_record(line.data(), line.size());
      there.insert({kind == LineKind::birthday ? 'B' : 'S', record.month, record.day,
                    std::string(record.text, record.text_length)});
    }
    start = end + 1;
  }
  const std::string line_end = existing.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  std::string added;
  for (const NewRecord& record : records) {
    if (!there.insert({record.kind, record.month, record.day, record.text}).second) {
      ++count.already_there;
      continue;
    }
    added += record.line() + line_end;
    ++count.added;
  }
  if (added.empty()) return std::string();  // nothing to write: the file stays untouched
  // A last line without its line end gets one, so that the first new record
  // starts a line of its own.
  std::string content = existing;
  if (!content.empty() && content.back() != '\n') content += line_end;
  content += added;

  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = dir + "/." + base + ".zorvbook-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return "cannot write beside " + path + ": " + strerror(errno);
  const mode_t mode = exists ? (status.st_mode & 07777) : [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  const bool written = fchmod(fd, mode) == 0 && write_all(fd, content) && fsync(fd) == 0;
  const int write_error = errno;
  if (close(fd) != 0 || !written) {
    unlink(temporary.c_str());
    return "cannot write " + path + ": " + strerror(written ? errno : write_error) +
           "; it is unchanged";
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int rename_error = errno;
    unlink(temporary.c_str());
    return "cannot replace " + path + ": " + strerror(rename_error) + "; it is unchanged";
  }
  return std::string();
}

}  // namespace zorv
