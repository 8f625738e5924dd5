// iCalendar files as records: the days that come back every year (a
// yearly rule, the same day in several years, a birthday), and with
// --one-off the days that happen once.
#include <libical/ical.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "book/diagnostics.h"
#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "date/gregorian.h"
#include "datebook/clauses.h"
#include "datebook/repeats.h"
#include "exchange/import.h"
#include "exchange/zorv_properties.h"
#include "platform/ascii.h"
#include "platform/lines.h"

namespace zorv {

namespace {

// Where each VEVENT of the text begins, found by its UID, in order: libical
// keeps no line numbers.
class EventPlaces {
 public:
  explicit EventPlaces(const std::string& bytes) {
    // Each property unfolded (a line that starts with a space or a tab
    // carries on the one before), and the UID's value after its
    // parameters.
    std::string property;
    bool in_uid = false, in_rule = false;
    const auto end_property = [&]() {
      if (in_uid && !uids_.empty() && uids_.back().empty()) {
        uids_.back() = property;
        by_uid_[property].push_back(lines_.size() - 1);
      }
      if (in_rule && !lines_.empty()) rules_[lines_.back()].push_back(property);
      in_uid = in_rule = false;
    };
    const auto starts = [](std::string_view line, std::string_view name) {
      return line.size() > name.size() && equal_ignoring_case(line.substr(0, name.size()), name) &&
             (line[name.size()] == ':' || line[name.size()] == ';');
    };
    for_each_line(bytes, [&](std::string_view line, size_t number) {
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        if (in_uid || in_rule) property += line.substr(1);
        return true;
      }
      end_property();
      if (equal_ignoring_case(line, "begin:vevent")) {
        lines_.push_back(number);
        uids_.emplace_back();
      } else if (starts(line, "uid") || starts(line, "rrule")) {
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
          (starts(line, "uid") ? in_uid : in_rule) = true;
          property = line.substr(colon + 1);
        }
      }
      return true;
    });
    end_property();
    used_.assign(lines_.size(), false);
  }

  // The line of the next event of that UID (of any, for none), or 0.
  size_t take(const char* uid) {
    if (uid != nullptr && *uid != '\0') {
      auto found = by_uid_.find(uid);
      if (found != by_uid_.end()) {
        auto& queue = found->second;
        while (next_of_[uid] < queue.size()) {
          const size_t i = queue[next_of_[uid]++];
          if (!used_[i]) return use(i);
        }
      }
    }
    while (next_ < lines_.size() && used_[next_]) ++next_;
    return next_ < lines_.size() ? use(next_) : 0;
  }

  // The repeat rules (RRULE values) of the event that begins on a line, as
  // written.
  const std::vector<std::string>& rules_at(size_t line) const {
    static const std::vector<std::string> none;
    const auto found = rules_.find(line);
    return found == rules_.end() ? none : found->second;
  }

 private:
  size_t use(size_t i) {
    used_[i] = true;
    return lines_[i];
  }

  std::vector<size_t> lines_;
  std::vector<std::string> uids_;
  std::vector<bool> used_;
  std::map<std::string, std::vector<size_t>> by_uid_;
  std::map<std::string, size_t> next_of_;
  std::map<size_t, std::vector<std::string>> rules_;
  size_t next_ = 0;
};

// Why a repeat rule as written holds a number that iCalendar does not
// allow there, or "": read by libical, such a number would wrap round
// (INTERVAL=4294967298 would be 2) and the rule would be another.
std::string rule_number_fault(std::string_view rule) {
  struct Range {
    const char* part;
    long long lowest, highest;
    bool signed_part;  // -N counts from the end
  };
  static const Range ranges[] = {
      {"COUNT", 1, 2147483647, false}, {"INTERVAL", 1, 2147483647, false},
      {"BYSECOND", 0, 60, false},      {"BYMINUTE", 0, 59, false},
      {"BYHOUR", 0, 23, false},        {"BYDAY", 1, 53, true},
      {"BYMONTHDAY", 1, 31, true},     {"BYYEARDAY", 1, 366, true},
      {"BYWEEKNO", 1, 53, true},       {"BYMONTH", 1, 12, false},
      {"BYSETPOS", 1, 366, true},
  };
  while (!rule.empty()) {
    const size_t end = std::min(rule.find(';'), rule.size());
    const std::string_view part = rule.substr(0, end);
    rule.remove_prefix(end == rule.size() ? end : end + 1);
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = ascii_upper(part.substr(0, equals));
    const Range* range = nullptr;
    for (const Range& r : ranges) {
      if (name == r.part) range = &r;
    }
    if (range == nullptr) continue;
    std::string_view values = part.substr(equals + 1);
    while (!values.empty()) {
      const size_t comma = std::min(values.find(','), values.size());
      std::string_view value = values.substr(0, comma);
      values.remove_prefix(comma == values.size() ? comma : comma + 1);
      const std::string written(value);
      if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        if (!range->signed_part) return name + "=" + written;
        value.remove_prefix(1);
      }
      size_t digits = 0;
      while (digits < value.size() && is_ascii_digit(value[digits])) ++digits;
      // BYDAY's ordinal may be left out (MO, every Monday).
      if (digits == 0 && name == "BYDAY") continue;
      if (digits == 0 || digits > 10) return name + "=" + written;
      const long long number = std::stoll(std::string(value.substr(0, digits)));
      if (number < range->lowest || number > range->highest) return name + "=" + written;
    }
  }
  return "";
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

// True for a rule that comes back every year on the date it starts, as a
// record of every year does (29 February as zorvbook export writes it for
// each choice of --leap-day too); its end is not looked at.
bool every_year_rule(const icalrecurrencetype& rule, const icaltimetype& start) {
  if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval > 1 || has_entries(rule.by_day)) {
    return false;
  }
  const bool leap_day_rule = start.month == 2 && start.day == 29 && rule.by_year_day[0] == 60 &&
                             !has_entries(rule.by_year_day + 1);
  if (has_entries(rule.by_set_pos) || has_entries(rule.by_week_no) ||
      (has_entries(rule.by_year_day) && !leap_day_rule)) {
    return false;
  }
  // 29 February: the last day of February, or the 60th day of the year.
  if (start.month == 2 && start.day == 29 && !has_entries(rule.by_month_day + 1) &&
      ((rule.by_month[0] == 2 && !has_entries(rule.by_month + 1) && rule.by_month_day[0] == -1 &&
        !has_entries(rule.by_year_day)) ||
       (rule.by_year_day[0] == 60 && !has_entries(rule.by_year_day + 1) &&
        !has_entries(rule.by_month) && !has_entries(rule.by_month_day)))) {
    return true;
  }
  const bool one_month = !has_entries(rule.by_month) ||
                         (rule.by_month[0] == start.month && !has_entries(rule.by_month + 1));
  const bool one_day = !has_entries(rule.by_month_day) ||
                       (rule.by_month_day[0] == start.day && !has_entries(rule.by_month_day + 1));
  return one_month && one_day;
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
  const std::string low = ascii_lower(summary);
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

// The value of an X- property of the event, or null.
const char* x_property(icalcomponent* event, const char* wanted) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    if (name != nullptr && equal_ignoring_case(name, wanted)) return icalproperty_get_x(p);
  }
  return nullptr;
}

std::string text_of(const char* summary) { return record_text(summary != nullptr ? summary : ""); }

// A number of digits alone, at most nine of them read; -1 for anything else.
int32_t number_in(std::string_view text) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), is_ascii_digit)) {
    return -1;
  }
  return field_to_int(text.data(), text.size());
}

// A year written in a summary, "(1931)", "born 1931" or "*1931": the year,
// with the summary left without it. 0 when there is none.
int32_t year_in_summary(std::string& summary) {
  const std::string low = ascii_lower(summary);
  const auto digits_at = [&summary](size_t at) {
    size_t end = at;
    while (end < summary.size() && is_ascii_digit(summary[end])) ++end;
    return end - at >= 3 && end - at <= 4 ? end : std::string::npos;
  };
  for (size_t i = 0; i < summary.size(); ++i) {
    size_t from = i, digits = std::string::npos, to = std::string::npos;
    if (summary[i] == '(') {
      digits = i + 1;
      const size_t end = digits_at(digits);
      if (end != std::string::npos && end < summary.size() && summary[end] == ')') to = end + 1;
    } else if (summary[i] == '*') {
      digits = i + 1;
      to = digits_at(digits);
    } else if (low.compare(i, 5, "born ") == 0 && (i == 0 || !is_ascii_letter(low[i - 1]))) {
      digits = i + 5;
      to = digits_at(digits);
    }
    if (to == std::string::npos) continue;
    size_t end = digits;
    while (end < summary.size() && is_ascii_digit(summary[end])) ++end;
    const int32_t year = field_to_int(summary.data() + digits, end - digits);
    if (year < 1) continue;
    std::string rest = summary.substr(0, from) + " " + summary.substr(to);
    // What the year stood with: spaces, a comma or a dash at the ends.
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '-' || c == ';'; };
    while (!rest.empty() && separator(rest.back())) rest.pop_back();
    size_t first = 0;
    while (first < rest.size() && separator(rest[first])) ++first;
    rest = rest.substr(first);
    for (size_t k = rest.find("  "); k != std::string::npos; k = rest.find("  ")) rest.erase(k, 1);
    summary = rest;
    return year;
  }
  return 0;
}

// A summary a server's birthday calendar writes, "🎂 Greta Holm (1952)":
// the name alone, without the symbols before it and the year after it.
std::string name_in_summary(const std::string& summary) {
  size_t at = 0;
  while (at < summary.size()) {
    utf8proc_int32_t c;
    const utf8proc_ssize_t n =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(summary.data() + at),
                         static_cast<utf8proc_ssize_t>(summary.size() - at), &c);
    if (n <= 0) break;
    const utf8proc_category_t category = utf8proc_category(c);
    const bool letter_or_digit =
        category <= UTF8PROC_CATEGORY_LO ||
        (category >= UTF8PROC_CATEGORY_ND && category <= UTF8PROC_CATEGORY_NO);
    if (letter_or_digit) break;
    at += static_cast<size_t>(n);
  }
  std::string name = summary.substr(at);
  const size_t open = name.rfind(" (");
  if (open != std::string::npos && name.back() == ')' &&
      number_in(std::string_view(name).substr(open + 2, name.size() - open - 3)) >= 0) {
    name.resize(open);
  }
  return record_text(name);
}

// The kind of day of an event of a server's birthday calendar (Nextcloud
// marks them X-NEXTCLOUD-BC-FIELD-TYPE), and its true year: those
// calendars start a birth before 1970, and one of unknown year, in 1970.
struct ServerBirthday {
  bool is_one = false;
  EntryKind kind = EntryKind::birthday;
  const char* label = nullptr;  // for an event: "Anniversary", "Death"
  int32_t year = 0;
};

ServerBirthday server_birthday(icalcomponent* event) {
  ServerBirthday day;
  const char* type = x_property(event, "X-NEXTCLOUD-BC-FIELD-TYPE");
  if (type == nullptr) return day;
  day.is_one = true;
  if (equal_ignoring_case(type, "ANNIVERSARY")) {
    day.kind = EntryKind::event;
    day.label = "Anniversary";
  } else if (equal_ignoring_case(type, "DEATHDATE")) {
    day.kind = EntryKind::event;
    day.label = "Death";
  }
  const char* unknown = x_property(event, "X-NEXTCLOUD-BC-UNKNOWN-YEAR");
  const char* year = x_property(event, "X-NEXTCLOUD-BC-YEAR");
  if ((unknown == nullptr || number_in(unknown) != 1) && year != nullptr) {
    day.year = std::max(0, number_in(year));
  }
  return day;
}

// The reminder's rule zorvbook export wrote, as the line's columns 2 to
// 10: true with the record's rule (and date) set, false for none.
bool written_rule(const char* columns, RecordLine& record) {
  std::string line = "R" + std::string(columns);
  line.resize(text_offset, ' ');
  RecordLine read;
  if (!read_record_line(line.data(), line.size(), read)) return false;
  record.rule = read.rule;
  record.month = read.month;
  record.day = read.day;
  record.year = read.year;
  return true;
}

// An event of a calendar, as the import looks at it.
struct Event {
  icalcomponent* component;
  size_t line;
  std::string uid;
  std::string summary;
  icaltimetype start;
  bool has_rule;
  bool override_of_series;          // has a RECURRENCE-ID
  std::vector<icaltimetype> dates;  // the start and every RDATE
  std::vector<std::string> rules;   // its RRULE values as written
  bool has_rdate = false;
};

// What the events of one UID have in common: whether one is the series
// itself (not an override of one of its days), on which month and day
// their dates fall, and in which years.
struct Series {
  bool has_series = false;
  int32_t month = 0, day = 0;
  bool one_day = true;
  int32_t first_year = 0;
  bool several_years = false;
};

// The calendars of a text: the root, to be freed, or null with why in
// outcome.
icalcomponent* parse_calendars(const std::string& bytes, const std::string& input,
                               std::vector<icalcomponent*>& calendars, Outcome& outcome) {
  icalcomponent* root = icalparser_parse_string(bytes.c_str());
  if (root == nullptr && ascii_lower(bytes).find("end:vcalendar") == std::string::npos) {
    // Cut short: read what is there.
    root = icalparser_parse_string((bytes + "\r\nEND:VCALENDAR\r\n").c_str());
  }
  if (root == nullptr) {
    outcome = Outcome::failure(input + " cannot be read as an iCalendar file");
    return nullptr;
  }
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
      outcome = Outcome::failure(input + " is a vCalendar " + number +
                                 " file, which zorvbook does not read: export the calendar as "
                                 "iCalendar (version 2.0)");
      icalcomponent_free(root);
      return nullptr;
    }
  }
  return root;
}

// Every event of the calendars, in order, with the line it begins on.
std::vector<Event> collect_events(const std::vector<icalcomponent*>& calendars,
                                  const std::string& bytes) {
  std::vector<Event> events;
  EventPlaces places(bytes);
  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      Event event{c, 0, "", "", icaltime_null_time(), false, false, {}, {}};
      const char* uid = icalcomponent_get_uid(c);
      event.uid = uid != nullptr ? uid : "";
      event.line = places.take(uid);
      event.rules = places.rules_at(event.line);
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
        event.has_rdate = true;
      }
      events.push_back(std::move(event));
    }
  }
  return events;
}

// An event's dates added to what its series has in common.
void add_dates(Series& series, const Event& event) {
  series.has_series = series.has_series || !event.override_of_series;
  for (const icaltimetype& when : event.dates) {
    if (series.month == 0) {
      series.month = when.month;
      series.day = when.day;
      series.first_year = when.year;
    }
    series.one_day = series.one_day && when.month == series.month && when.day == series.day;
    series.several_years = series.several_years || when.year != series.first_year;
    series.first_year = std::min(series.first_year, when.year);
  }
}

// The series of each UID, gathered once.
std::map<std::string, Series> read_series(const std::vector<Event>& events) {
  std::map<std::string, Series> series;
  for (const Event& event : events) {
    if (!event.uid.empty()) add_dates(series[event.uid], event);
  }
  return series;
}

// What an event gives: a record, nothing to say (a day of a series that
// the series stands for), or why it gives none.
enum class Made { record, nothing, skipped };

// A time of an event in the local zone (as TZ says): the day and the
// minute after midnight. A floating time and a date are as written.
struct LocalTime {
  int32_t year, month, day;
  int32_t minute;  // -1 for a date
  int32_t jdn() const { return julian_day_number(year, month, day); }
};

// True for a time of the years 1 to 9999, the ones clauses hold: only such
// a time is converted between zones, whose rules libical would otherwise
// work out year by year up to it.
bool in_clause_years(const icaltimetype& when) {
  return when.year >= 1 && when.year <= 9999 && is_valid_date(when.year, when.month, when.day) != 0;
}

LocalTime local_of(icaltimetype when) {
  if (when.is_date) return LocalTime{when.year, when.month, when.day, -1};
  // A time without a zone is floating: as written wherever it is read.
  if (when.zone == nullptr) {
    return LocalTime{when.year, when.month, when.day, when.hour * 60 + when.minute};
  }
  const time_t instant = icaltime_as_timet_with_zone(when, when.zone);
  struct tm local;
  localtime_r(&instant, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour * 60 + local.tm_min};
}

// The minutes the local zone is ahead of an event's zone at its time of
// day, on each day of the year of its start: the least and the most. Both
// 0 for a floating time.
void zone_gaps(icaltimetype when, int32_t& least, int32_t& most) {
  least = most = 0;
  if (when.is_date || when.zone == nullptr) return;
  bool first = true;
  icaltimetype at = when;
  at.month = 1;
  at.day = 1;
  // Weekly: the zones whose summer times differ start or end them a week
  // apart at the least.
  for (int32_t week = 0; week < 53; ++week) {
    const time_t instant = icaltime_as_timet_with_zone(at, when.zone);
    struct tm local;
    localtime_r(&instant, &local);
    int is_daylight = 0;
    const int zone_offset =
        icaltimezone_get_utc_offset(const_cast<icaltimezone*>(when.zone), &at, &is_daylight);
    const int32_t gap = static_cast<int32_t>((local.tm_gmtoff - zone_offset) / 60);
    least = first ? gap : std::min(least, gap);
    most = first ? gap : std::max(most, gap);
    first = false;
    icaltime_adjust(&at, 7, 0, 0, 0);
  }
}

const char* zone_name(icaltimetype when) {
  if (when.zone == nullptr || icaltime_is_utc(when)) return "UTC";
  // A zone of libical's own is known by its place; one of the file by its
  // TZID.
  const char* name = icaltimezone_get_location(const_cast<icaltimezone*>(when.zone));
  if (name == nullptr || *name == '\0') {
    name = icaltimezone_get_tzid(const_cast<icaltimezone*>(when.zone));
  }
  return name != nullptr ? name : "its zone";
}

std::string iso(int32_t year, int32_t month, int32_t day) {
  return format("%04d-%02d-%02d", year, month, day);
}

// The weekdays of a rule's BYDAY list without ordinals, as on's bits; -1
// when it has an ordinal.
int32_t weekday_bits(const icalrecurrencetype& rule) {
  int32_t bits = 0;
  for (size_t i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
    if (icalrecurrencetype_day_position(rule.by_day[i]) != 0) return -1;
    bits |= 1 << (static_cast<int32_t>(icalrecurrencetype_day_day_of_week(rule.by_day[i])) - 1);
  }
  return bits;
}

size_t entries(const short* list, size_t size) {
  size_t n = 0;
  while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

// The rule and clauses of a reminder that an iCalendar rule is, from its
// local start: "" with record's rule (and date) and clauses set, or why a
// datebook has no form for it. Its end (COUNT, UNTIL) is the caller's.
std::string rule_with_clauses(const icalrecurrencetype& rule, const LocalTime& start, int32_t shift,
                              RecordLine& record, Clauses& clauses) {
  const size_t days = entries(rule.by_day, ICAL_BY_DAY_SIZE);
  const size_t month_days = entries(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  const size_t months = entries(rule.by_month, ICAL_BY_MONTH_SIZE);
  if (has_entries(rule.by_set_pos) || has_entries(rule.by_week_no) ||
      has_entries(rule.by_year_day) || has_entries(rule.by_hour) || has_entries(rule.by_minute) ||
      has_entries(rule.by_second)) {
    return "its rule picks its days by position, week, day of the year or hour (BYSETPOS, "
           "BYWEEKNO, BYYEARDAY, BYHOUR), which a reminder line has no form for";
  }
  if (months > 1) return "it repeats in more than one month (BYMONTH)";
  if (month_days > 1) return "it repeats on more than one day of the month (BYMONTHDAY)";
  const int32_t interval = rule.interval < 1 ? 1 : rule.interval;
  const int32_t start_weekday = weekday(start.year, start.month, start.day);
  int32_t on = weekday_bits(rule);
  // A time whose zone puts it on another day than here (shift days later):
  // its weekdays move with it; days of the month and of the year do not.
  if (shift != 0) {
    const bool by_days_only =
        (rule.freq == ICAL_DAILY_RECURRENCE || rule.freq == ICAL_WEEKLY_RECURRENCE) && on >= 0 &&
        month_days == 0 && months == 0;
    if (!by_days_only && (days > 0 || month_days > 0 || months > 0)) {
      return "its time falls on another day here than in its zone, and its days of the month "
             "or weekdays of the month would not move with it";
    }
    if (on > 0) {
      const int32_t turn = ((shift % 7) + 7) % 7;
      on = ((on << turn) | (on >> (7 - turn))) & 0x7F;
    }
  }
  const auto dated = [&](char repeat) {
    record.rule = ReminderRule{};
    record.rule.form = RuleForm::dated;
    record.rule.repeat = repeat;
    record.month = start.month;
    record.day = start.day;
    record.year = start.year;
    if (interval > 1 && !(repeat == 'F')) {
      clauses.given = static_cast<uint16_t>(clauses.given | clause_every);
      clauses.every = interval;
      clauses.every_unit = repeat;
    }
  };
  const auto from_start = [&] {
    clauses.given = static_cast<uint16_t>(clauses.given | clause_from);
    clauses.from = start.jdn();
  };
  const auto weekdays = [&](int32_t bits) {
    if (bits == 0 || bits == (1 << start_weekday)) return;
    clauses.given = static_cast<uint16_t>(clauses.given | clause_on);
    clauses.on = static_cast<uint8_t>(bits);
  };
  const int32_t ordinal = days == 1 ? icalrecurrencetype_day_position(rule.by_day[0]) : 0;
  const int32_t day_of_week =
      days == 1 ? static_cast<int32_t>(icalrecurrencetype_day_day_of_week(rule.by_day[0])) - 1 : 0;
  switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
      if (months > 0 || month_days > 0) return "it repeats daily in some months or days only";
      if (on < 0) return "its weekdays (BYDAY) have ordinals, which a daily rule does not take";
      dated('D');
      weekdays(on);
      return "";
    case ICAL_WEEKLY_RECURRENCE:
      if (month_days > 0) return "it repeats weekly on days of the month (BYMONTHDAY)";
      if (on < 0) return "its weekdays (BYDAY) have ordinals, which a weekly rule does not take";
      if (months == 1) {
        // Every such weekday of one month, as a line writes it.
        if (interval != 1 || days != 1) {
          return "it repeats weekly in one month on more than one weekday, or every few weeks";
        }
        record.rule = ReminderRule{};
        record.rule.form = RuleForm::weekday;
        record.rule.weekday = static_cast<int8_t>(day_of_week);
        record.rule.month = static_cast<int8_t>(rule.by_month[0]);
        from_start();
        return "";
      }
      if (interval > 1 && days > 1 && rule.week_start != ICAL_MONDAY_WEEKDAY) {
        return "its weeks start on another day than Monday (WKST), which a datebook does not "
               "count weeks from";
      }
      dated(interval == 2 ? 'F' : 'W');
      weekdays(on);
      return "";
    case ICAL_MONTHLY_RECURRENCE:
      if (months > 0) return "it repeats monthly in one month only (BYMONTH)";
      if (days == 0 && (month_days == 0 || rule.by_month_day[0] == start.day)) {
        dated('M');
        return "";
      }
      if (interval > 1) {
        return format(
            "it repeats every %d months on a weekday or another day than its start's, "
            "which a reminder line has no form for",
            interval);
      }
      record.rule = ReminderRule{};
      if (days == 1 && month_days == 0 && ordinal != 0 && ordinal >= -5 && ordinal <= 5) {
        record.rule.form = RuleForm::nth_weekday;
        record.rule.weekday = static_cast<int8_t>(day_of_week);
        record.rule.nth = static_cast<int8_t>(ordinal);
      } else if (days == 0 && month_days == 1 &&
                 (rule.by_month_day[0] == -1 ||
                  (rule.by_month_day[0] >= 1 && rule.by_month_day[0] <= 31))) {
        record.rule.form = RuleForm::day_of_month;
        record.rule.day = static_cast<int8_t>(rule.by_month_day[0]);
      } else if (days == 1 && ordinal == 0 && month_days == 0) {
        record.rule.form = RuleForm::weekday;
        record.rule.weekday = static_cast<int8_t>(day_of_week);
      } else {
        return "its monthly rule is none a reminder line holds";
      }
      from_start();
      return "";
    case ICAL_YEARLY_RECURRENCE: {
      const bool on_start = (months == 0 || rule.by_month[0] == start.month) &&
                            (month_days == 0 || rule.by_month_day[0] == start.day);
      if (days == 0 && on_start) {
        dated('Y');
        return "";
      }
      if (interval > 1) {
        return format(
            "it repeats every %d years on a weekday, which a reminder line has no form "
            "for",
            interval);
      }
      if (days == 1 && months == 1 && month_days == 0 && ordinal >= -5 && ordinal <= 5) {
        record.rule = ReminderRule{};
        record.rule.form = ordinal == 0 ? RuleForm::weekday : RuleForm::nth_weekday;
        record.rule.month = static_cast<int8_t>(rule.by_month[0]);
        record.rule.weekday = static_cast<int8_t>(day_of_week);
        record.rule.nth = static_cast<int8_t>(ordinal);
        from_start();
        return "";
      }
      return "it repeats on more than one date a year";
    }
    default:
      return std::string("it repeats ") + frequency_name(rule.freq) +
             ", and a reminder line repeats by days at the least";
  }
}

// The reminder an event is that a record of every year cannot be: one
// with a time, a span of days, a rule of its own, an end or left-out
// days. Made::record with the record and its clauses, or skipped with why;
// notes gets what is worth a word.
Made reminder_event(const Event& event, const icalrecurrencetype* rule,
                    const ImportOptions& options, BookRecord& made, std::string& why,
                    std::string& note) {
  const auto skip = [&why](std::string reason) {
    why = std::move(reason);
    return Made::skipped;
  };
  const std::string text = record_text(event.summary);
  if (text.empty()) return skip("it has no summary (SUMMARY) to show");
  if (rule != nullptr && event.has_rdate) {
    return skip("it has dates (RDATE) beside its rule, which a reminder line does not hold");
  }
  if (!in_clause_years(event.start)) {
    return skip(
        format("its start date (DTSTART) %04d-%02d-%02d does not exist, or is not of "
               "the years 1 to 9999",
               event.start.year, event.start.month, event.start.day));
  }
  const LocalTime start = local_of(event.start);
  if (start.year < 1 || start.year > 9999) return skip("its start is not of the years 1 to 9999");
  Clauses clauses;
  const bool repeats = rule != nullptr && rule->count != 1;
  // Its time, in the local zone.
  if (start.minute >= 0) {
    int32_t least = 0, most = 0;
    if (repeats) zone_gaps(event.start, least, most);
    const int32_t written = event.start.hour * 60 + event.start.minute;
    const auto day_moves = [written](int32_t gap) {
      return written + gap < 0 || written + gap >= 24 * 60;
    };
    if (repeats && least != most) {
      if (day_moves(least) || day_moves(most)) {
        return skip(format("its time in %s falls on another local day in part of the year",
                           zone_name(event.start)));
      }
      note = format(
          "its time is of %s, whose offset from the local zone changes during the "
          "year: it is written as the local time of its start, %02d:%02d",
          zone_name(event.start), start.minute / 60, start.minute % 60);
    }
    clauses.given = clause_at;
    clauses.start_minute = static_cast<int16_t>(start.minute);
    icaltimetype end = icalcomponent_get_dtend(event.component);
    if (!icaltime_is_null_time(end)) {
      if (!in_clause_years(end)) {
        return skip("it ends on another day than it starts, and a time (at) is of one day");
      }
      const LocalTime stop = local_of(end);
      if (stop.jdn() != start.jdn() && !(stop.jdn() == start.jdn() + 1 && stop.minute == 0)) {
        return skip("it ends on another day than it starts, and a time (at) is of one day");
      }
      const int32_t stop_minute = stop.jdn() == start.jdn() ? stop.minute : 24 * 60;
      if (stop_minute >= 24 * 60) {
        return skip("it ends at midnight, and a time (at) ends by 23:59");
      }
      if (stop_minute > start.minute) clauses.end_minute = static_cast<int16_t>(stop_minute);
    }
  } else {
    // A span of whole days.
    const icaltimetype end = icalcomponent_get_dtend(event.component);
    if (!icaltime_is_null_time(end) && end.is_date) {
      const int32_t span = julian_day_number(end.year, end.month, end.day) - start.jdn();
      if (span > clause_span_max) {
        return skip(
            format("it lasts %d days, more than the %d a span (for) holds", span, clause_span_max));
      }
      if (span > 1) {
        clauses.given = clause_for;
        clauses.span = static_cast<int16_t>(span);
      }
    }
  }
  RecordLine record = new_record(EntryKind::reminder, 0, 0, 0, text);
  if (!repeats) {
    if (!options.one_off) {
      return skip(format("it happens once (on %s); --one-off imports it as a reminder of that day",
                         iso(start.year, start.month, start.day).c_str()));
    }
    const int32_t last = start.jdn() + clauses.span - 1;
    if (options.today_year != 0 &&
        last < julian_day_number(options.today_year, options.today_month, options.today_day)) {
      return skip(format("it happened once, on %s, which has passed",
                         iso(start.year, start.month, start.day).c_str()));
    }
    record.rule.form = RuleForm::dated;
    record.rule.repeat = ' ';
    record.month = start.month;
    record.day = start.day;
    record.year = start.year;
  } else {
    const int32_t shift =
        start.jdn() - julian_day_number(event.start.year, event.start.month, event.start.day);
    if (const std::string shape = rule_with_clauses(*rule, start, shift, record, clauses);
        !shape.empty()) {
      return skip(shape);
    }
    if (rule->count > 0) {
      if (rule->count > clause_times_max) {
        return skip(format("it comes back %d times (COUNT), more than the %d a reminder counts",
                           rule->count, clause_times_max));
      }
      clauses.given = static_cast<uint16_t>(clauses.given | clause_times);
      clauses.times = rule->count;
    } else if (!icaltime_is_null_time(rule->until) && rule->until.year < 1) {
      return skip("its end (UNTIL) is before the year 1");
    } else if (!icaltime_is_null_time(rule->until) && rule->until.year <= 9999 &&
               !in_clause_years(rule->until)) {
      // Not a day at all: no end can be made of it, and none is left out.
      return skip(format("its end (UNTIL) %04d-%02d-%02d does not exist", rule->until.year,
                         rule->until.month, rule->until.day));
    } else if (!icaltime_is_null_time(rule->until) && rule->until.year <= 9999) {
      // An end after 9999 ends it after every day a datebook holds: none.
      const LocalTime until = local_of(rule->until);
      int32_t last = until.jdn();
      if (until.minute >= 0 && start.minute >= 0 && until.minute < start.minute) --last;
      clauses.given = static_cast<uint16_t>(clauses.given | clause_until);
      clauses.until = last;
    }
    // Its start must be a day of its rule: iCalendar counts it whatever it
    // is, and a reminder line only the days of its rule.
    if (clause_misfit(record, clauses) == ClauseMisfit::none &&
        !rule_gives(record, clauses, start.jdn())) {
      return skip(
          "its start (DTSTART) is not a day of its rule, which a reminder line cannot "
          "hold");
    }
  }
  if (const ClauseMisfit misfit = clause_misfit(record, clauses); misfit != ClauseMisfit::none) {
    return skip(misfit_text(misfit, record, clauses));
  }
  // The days it leaves out (EXDATE) that its rule gives: any other leaves
  // nothing out.
  ExceptList excepts;
  static const ExceptList none;
  for (icalproperty* p = icalcomponent_get_first_property(event.component, ICAL_EXDATE_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(event.component, ICAL_EXDATE_PROPERTY)) {
    icaltimetype left_out = icalproperty_get_exdate(p);
    if (left_out.zone == nullptr && !left_out.is_date) {
      left_out.zone = event.start.zone;  // in the zone of its start
    }
    if (!in_clause_years(left_out)) continue;
    const LocalTime day = local_of(left_out);
    if (day.year < 1 || day.year > 9999) continue;
    if (repeats && reminder_occurs_on(record, clauses, none, day.jdn())) {
      excepts.add(day.jdn());
      clauses.given = static_cast<uint16_t>(clauses.given | clause_except);
    }
  }
  if (!repeats && excepts.days().size() > 0) return skip("it leaves out its only day (EXDATE)");
  // A series that has ended.
  if (repeats && options.today_year != 0) {
    const int32_t today =
        julian_day_number(options.today_year, options.today_month, options.today_day);
    if (clauses.has(clause_until) && clauses.until + clauses.span - 1 < today) {
      return skip("the series ended on " + iso_date(clauses.until) + " (UNTIL)");
    }
    if (clauses.has(clause_times) && days_given_before(record, clauses, today - clauses.span + 1,
                                                       clauses.times) >= clauses.times) {
      return skip(format("all %d times of the series (COUNT) were before today", clauses.times));
    }
  }
  bool written = true;
  made = BookRecord(record, clause_lines(clauses, excepts.days(), written));
  if (!written) return skip("its clauses cannot be written");
  return Made::record;
}

// The reminder zorvbook export wrote, as its lines wrote it: its rule
// (X-ZORV-RULE) and attribute lines (X-ZORV-CLAUSES).
Made written_reminder(const Event& event, const char* columns, BookRecord& made, std::string& why) {
  const std::string text = record_text(event.summary);
  if (text.empty()) {
    why = "it has no summary (SUMMARY) to show";
    return Made::skipped;
  }
  RecordLine record = new_record(EntryKind::reminder, 0, 0, 0, text);
  if (!written_rule(columns, record)) {
    why = std::string("its ") + zorv_rule_property + " is no rule of a reminder";
    return Made::skipped;
  }
  RecordClauses clauses;
  for (icalproperty* p = icalcomponent_get_first_property(event.component, ICAL_X_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(event.component, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    if (name == nullptr || value == nullptr || !equal_ignoring_case(name, zorv_clauses_property)) {
      continue;
    }
    clauses.read(value, strlen(value));
  }
  if (clauses.lines > 0 && !clauses.used_by(record)) {
    why = std::string("its ") + zorv_clauses_property + " do not read, or do not fit its rule";
    return Made::skipped;
  }
  bool written = true;
  made = BookRecord(record, clauses.lines > 0
                                ? clause_lines(clauses.clauses, clauses.excepts.days(), written)
                                : std::vector<std::string>{});
  if (!written) {
    why = "its clauses cannot be written";
    return Made::skipped;
  }
  return Made::record;
}

Made make_record(const Event& event, const Series& mates, const ImportOptions& options,
                 BookRecord& made, std::string& why, std::string& note) {
  RecordLine record{};
  const auto done = [&made, &record] {
    made = BookRecord(record);
    return Made::record;
  };
  const int32_t month = event.start.month, day = event.start.day;
  // An override of one instance of a series: the series stands for it.
  // One moved to another day or time, or cancelled, is a change the series'
  // line does not hold: said, so that nothing changes without a word.
  if (event.override_of_series && mates.has_series) {
    icalproperty* id =
        icalcomponent_get_first_property(event.component, ICAL_RECURRENCEID_PROPERTY);
    const icaltimetype was = icalproperty_get_recurrenceid(id);
    if (icalcomponent_get_status(event.component) == ICAL_STATUS_CANCELLED) {
      why = format(
          "it cancels the day %04d-%02d-%02d of its series, which is imported without "
          "that change",
          was.year, was.month, was.day);
      return Made::skipped;
    }
    if (icaltime_compare(was, event.start) != 0) {
      why = format(
          "it moves the day %04d-%02d-%02d of its series to %04d-%02d-%02d, which is "
          "imported without that change",
          was.year, was.month, was.day, event.start.year, event.start.month, event.start.day);
      return Made::skipped;
    }
    return Made::nothing;
  }
  const auto skip = [&why](std::string reason) {
    why = std::move(reason);
    return Made::skipped;
  };
  if (icalcomponent_get_status(event.component) == ICAL_STATUS_CANCELLED) {
    return skip("it is cancelled");
  }
  // The birthday calendars of servers: Nextcloud's, and Google's (BIRTHDAY
  // in the UID). Their events are days of every year whatever their rule.
  const ServerBirthday server = server_birthday(event.component);
  const bool birthday_calendar = server.is_one || contains_ignoring_case(event.uid, "birthday");
  const bool birthday = birthday_calendar || is_birthday(event.component, event.summary);
  int32_t year = event.start.year;
  bool yearly = birthday_calendar;
  // A reminder zorvbook export wrote: its rule as the line wrote it.
  if (const char* columns = x_property(event.component, zorv_rule_property)) {
    return written_reminder(event, columns, made, why);
  }
  for (const std::string& written : event.rules) {
    if (const std::string fault = rule_number_fault(written); !fault.empty()) {
      return skip("its repeat rule (RRULE) holds " + record_text(fault) +
                  ", a number out of the range iCalendar allows there");
    }
    // A rule of another calendar, a lunar year, a Hebrew month: its days
    // are no Gregorian rule's.
    const std::string upper = ascii_upper(written);
    if (upper.find("RSCALE=") != std::string::npos) {
      const size_t at = upper.find("RSCALE=") + 7;
      return skip("it repeats in another calendar (RSCALE=" +
                  record_text(upper.substr(at, upper.find(';', at) - at)) +
                  "), which a datebook does not hold");
    }
    const size_t freq = upper.find("FREQ=");
    if (freq != std::string::npos) {
      const std::string name = upper.substr(freq + 5, upper.find(';', freq) - freq - 5);
      static const char* const known[] = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY",
                                          "WEEKLY",   "MONTHLY",  "YEARLY"};
      if (std::find_if(std::begin(known), std::end(known),
                       [&name](const char* k) { return name == k; }) == std::end(known)) {
        return skip("it repeats in another calendar (FREQ=" + record_text(name) +
                    "), which a datebook does not hold");
      }
    }
  }
  const icalrecurrencetype rule = event.has_rule
                                      ? icalproperty_get_rrule(icalcomponent_get_first_property(
                                            event.component, ICAL_RRULE_PROPERTY))
                                      : icalrecurrencetype{};
  // What a record of every year does not hold: a time, a span of days, a
  // rule that is not every year without end, days left out. Birthdays of
  // servers' calendars are days of every year whatever they say.
  if (!birthday_calendar) {
    const icaltimetype end = icalcomponent_get_dtend(event.component);
    const bool timed = !event.start.is_date;
    const bool spans =
        !timed && !icaltime_is_null_time(end) && end.is_date &&
        julian_day_number(end.year, end.month, end.day) >
            julian_day_number(event.start.year, event.start.month, event.start.day) + 1;
    const bool every_year = event.has_rule && rule.count == 0 &&
                            icaltime_is_null_time(rule.until) && every_year_rule(rule, event.start);
    const bool excepts =
        icalcomponent_get_first_property(event.component, ICAL_EXDATE_PROPERTY) != nullptr;
    if (timed || spans || (event.has_rule && !every_year) || (every_year && excepts)) {
      if (rule.freq == ICAL_NO_RECURRENCE && event.has_rule) {
        return skip("its repeat rule (RRULE) cannot be read");
      }
      return reminder_event(event, event.has_rule ? &rule : nullptr, options, made, why, note);
    }
  }
  if (event.has_rule && !birthday_calendar) {
    yearly = true;  // every year without end: every other rule is a reminder's, above
  } else if (!event.has_rule) {
    // Without a rule: the events and RDATEs of one UID on one month and
    // day, in more than one year, are a day that comes back every year.
    if (mates.one_day && mates.several_years) {
      yearly = true;
      year = mates.first_year;
    } else if (birthday) {
      yearly = true;
    }
    // The years of a birthday's celebrations are not the year of birth.
    if (birthday) year = 0;
  }
  if (!yearly && !options.one_off) {
    return skip(
        format("it happens once (on %04d-%02d-%02d); --one-off imports it as a reminder "
               "of that day",
               event.start.year, month, day));
  }
  if (!yearly) {
    // Once: a reminder of that day, when it is still to come.
    if (options.today_year != 0 &&
        std::make_tuple(event.start.year, month, day) <
            std::make_tuple(options.today_year, options.today_month, options.today_day)) {
      return skip(format("it happened once, on %04d-%02d-%02d, which has passed", event.start.year,
                         month, day));
    }
    if (text_of(event.summary.c_str()).empty()) return skip("it has no summary (SUMMARY) to show");
    if (event.start.year < record_year_min || event.start.year > record_year_max ||
        !date_exists(event.start.year, month, day)) {
      return skip("its date does not exist, or its year does not fit four columns");
    }
    record =
        new_record(EntryKind::reminder, month, day, event.start.year, record_text(event.summary));
    record.rule.form = RuleForm::dated;
    record.rule.repeat = ' ';
    return done();
  }
  if (text_of(event.summary.c_str()).empty()) return skip("it has no summary (SUMMARY) to show");
  if (!date_exists(event.start.year, month, day)) return skip("its date does not exist");
  EntryKind kind = birthday && yearly ? EntryKind::birthday : EntryKind::event;
  std::string text = event.summary;
  if (server.is_one) {
    kind = server.kind;
    year = server.year;
    const std::string name = name_in_summary(event.summary);
    text = server.label != nullptr ? std::string(server.label) + ": " + name : name;
  } else if (const char* written = x_property(event.component, zorv_year_property)) {
    year = field_to_int(written, strlen(written));  // as zorvbook export writes the year it shows
  } else {
    if (yearly) {
      if (const int32_t in_summary = year_in_summary(text); in_summary != 0) year = in_summary;
    }
    if (year == placeholder_year) year = 0;
  }
  if (kind == EntryKind::birthday && !server.is_one) text = birthday_name(text);
  if (year < record_year_min || year > record_year_max) year = 0;
  record = new_record(kind, month, day, year, record_text(text));
  const char* hidden = x_property(event.component, zorv_hide_year_property);
  record.hide_year = hidden != nullptr && equal_ignoring_case(hidden, "TRUE");
  return done();
}

}  // namespace

namespace {

// The longest warning an event's alarms give: those shown whole days
// before its start (TRIGGER:-P7D, -P1W). The others, which no warning of
// whole days holds, are named in not_kept.
int32_t alarm_warning(icalcomponent* event, std::string& not_kept) {
  int32_t most = 0;
  for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
       alarm != nullptr; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
    icalproperty* property = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (property == nullptr) {
      not_kept += (not_kept.empty() ? "" : "; ") + std::string("an alarm without a TRIGGER");
      continue;
    }
    const icaltriggertype trigger = icalproperty_get_trigger(property);
    const char* written = icalproperty_get_value_as_string(property);
    const std::string shown = written != nullptr ? written : "";
    std::string why;
    icalparameter* related = icalproperty_get_first_parameter(property, ICAL_RELATED_PARAMETER);
    const icaldurationtype d = trigger.duration;
    const int64_t days = int64_t{d.weeks} * 7 + d.days;
    if (!icaltime_is_null_time(trigger.time)) {
      why = "at a time of its own";
    } else if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END) {
      why = "before its end";
    } else if (!d.is_neg || days == 0) {
      why = "less than a day before its start";
    } else if (d.hours != 0 || d.minutes != 0 || d.seconds != 0) {
      why = "not whole days before its start";
    } else if (days > clause_warn_max) {
      why = format("more than the %d days a warning holds", clause_warn_max);
    } else {
      most = std::max(most, static_cast<int32_t>(days));
      continue;
    }
    not_kept += (not_kept.empty() ? "" : "; ") +
                format("an alarm %s (TRIGGER:%s)", why.c_str(), shown.c_str());
  }
  return most;
}

// The record with a warning of days: a clause of its own, with the
// clauses it has.
bool add_warning(BookRecord& record, int32_t days) {
  RecordClauses clauses;
  for (const std::string& line : record.clauses) clauses.read(line.data(), line.size());
  if (clauses.error) return false;
  clauses.clauses.given = static_cast<uint16_t>(clauses.clauses.given | clause_warn);
  clauses.clauses.warn = static_cast<int16_t>(days);
  bool ok = true;
  std::vector<std::string> lines = clause_lines(clauses.clauses, clauses.excepts.days(), ok);
  if (!ok) return false;
  std::erase(lines, std::string());
  record.clauses = std::move(lines);
  return true;
}

}  // namespace

void import_icalendar(const std::string& bytes, const std::string& input,
                      const ImportOptions& options, Imported& imported) {
  std::vector<icalcomponent*> calendars;
  icalcomponent* root = parse_calendars(bytes, input, calendars, imported.outcome);
  if (root == nullptr) return;
  const std::vector<Event> events = collect_events(calendars, bytes);
  std::map<std::string, Series> series = read_series(events);
  std::set<std::tuple<std::string, int, int>> done;  // UID, month, day: one record each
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
    const std::tuple<std::string, int, int> key{event.uid, event.start.month, event.start.day};
    if (!event.uid.empty() && done.count(key) != 0) continue;
    Series alone;
    if (event.uid.empty()) add_dates(alone, event);
    BookRecord record;
    std::string why, note;
    switch (make_record(event, event.uid.empty() ? alone : series[event.uid], options, record, why,
                        note)) {
      case Made::record:
        // A record no datebook line can hold (a repeat from a day that
        // does not exist) is skipped, and never stops the others.
        if (line_of(record).empty()) {
          skip(record.kind == EntryKind::reminder && record.rule.form == RuleForm::dated
                   ? format("its start date (DTSTART) %04d-%02d-%02d does not exist",
                            event.start.year, event.start.month, event.start.day)
                   : "it cannot be written as a datebook line");
          break;
        }
        if (!event.uid.empty()) done.insert(key);
        if (!note.empty()) {
          imported.notes.push_back(Skipped{input, event.line, note + " (" + summary + ")"});
        }
        {
          std::string not_kept;
          const int32_t warn = alarm_warning(event.component, not_kept);
          if (warn > 0 && !add_warning(record, warn)) {
            not_kept +=
                (not_kept.empty() ? "" : "; ") +
                format("an alarm %d days before it, which its clauses leave no room for", warn);
          }
          if (!not_kept.empty()) {
            imported.notes.push_back(
                Skipped{input, event.line,
                        "not kept: " + not_kept + (summary.empty() ? "" : " (" + summary + ")")});
          }
        }
        imported.records.push_back(std::move(record));
        break;
      case Made::nothing: break;
      case Made::skipped: skip(why); break;
    }
  }
  icalcomponent_free(root);
}

}  // namespace zorv
