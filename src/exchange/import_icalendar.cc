// iCalendar files as records: the days that come back every year (a
// yearly rule, the same day in several years, a birthday), and with
// --one-off the days that happen once.
#include <libical/ical.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "book/diagnostics.h"
#include "book/record_lines.h"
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

// The last year a yearly rule reaches, or 0 when it has no end.
int32_t last_year_of(const icalrecurrencetype& rule, const icaltimetype& start) {
  if (rule.count > 0) return start.year + (rule.count - 1) * std::max<int32_t>(1, rule.interval);
  if (icaltime_is_null_time(rule.until)) return 0;
  const bool before_its_day = rule.until.month < start.month ||
                              (rule.until.month == start.month && rule.until.day < start.day);
  return rule.until.year - (before_its_day ? 1 : 0);
}

// The rule of a reminder that an iCalendar rule is, in the shapes phones,
// servers and zorvbook export write: a yearly rule of one month and one
// weekday (ordinal or every), a monthly one of one ordinal weekday or one
// day of the month, a weekly one of every week or every second week, a
// monthly one from its start. Returns "" and fills the record's rule (and
// its date for the dated forms), or why it is none; an ended series is
// said by the caller.
std::string reminder_of(const icalrecurrencetype& rule, const icaltimetype& start,
                        RecordLine& record) {
  const bool one_day = has_entries(rule.by_day) && !has_entries(rule.by_day + 1);
  const bool one_month = has_entries(rule.by_month) && !has_entries(rule.by_month + 1);
  const bool one_month_day = has_entries(rule.by_month_day) && !has_entries(rule.by_month_day + 1);
  const bool others = has_entries(rule.by_set_pos) || has_entries(rule.by_week_no) ||
                      has_entries(rule.by_year_day) || has_entries(rule.by_hour) ||
                      has_entries(rule.by_minute) || has_entries(rule.by_second);
  ReminderRule reminder{};
  int32_t weekday = -1, position = 0;
  if (one_day) {
    weekday = static_cast<int32_t>(icalrecurrencetype_day_day_of_week(rule.by_day[0])) - 1;
    position = icalrecurrencetype_day_position(rule.by_day[0]);
  }
  const int32_t interval = rule.interval < 1 ? 1 : rule.interval;
  const auto from_start = [&](char repeat) {
    reminder.form = RuleForm::dated;
    reminder.repeat = repeat;
    record.month = start.month;
    record.day = start.day;
    record.year = start.year;
  };
  const char* shape = nullptr;
  if (others || interval > 2 || (interval == 2 && rule.freq != ICAL_WEEKLY_RECURRENCE)) {
    shape = "its rule is none a reminder line holds";
  } else if (rule.freq == ICAL_YEARLY_RECURRENCE && one_month && one_day && position >= -5 &&
             position <= 5 && !has_entries(rule.by_month_day)) {
    reminder.form = position == 0 ? RuleForm::weekday : RuleForm::nth_weekday;
    reminder.month = static_cast<int8_t>(rule.by_month[0]);
    reminder.weekday = static_cast<int8_t>(weekday);
    reminder.nth = static_cast<int8_t>(position);
  } else if (rule.freq == ICAL_MONTHLY_RECURRENCE && one_day && position != 0 && position >= -5 &&
             position <= 5 && !has_entries(rule.by_month) && !has_entries(rule.by_month_day)) {
    reminder.form = RuleForm::nth_weekday;
    reminder.weekday = static_cast<int8_t>(weekday);
    reminder.nth = static_cast<int8_t>(position);
  } else if (rule.freq == ICAL_MONTHLY_RECURRENCE && one_month_day && !has_entries(rule.by_day) &&
             !has_entries(rule.by_month) &&
             (rule.by_month_day[0] == -1 ||
              (rule.by_month_day[0] >= 1 && rule.by_month_day[0] <= 31))) {
    reminder.form = RuleForm::day_of_month;
    reminder.day = static_cast<int8_t>(rule.by_month_day[0]);
  } else if (rule.freq == ICAL_WEEKLY_RECURRENCE && !has_entries(rule.by_month) &&
             !has_entries(rule.by_month_day) &&
             (!has_entries(rule.by_day) ||
              (one_day && position == 0 && weekday == icaltime_day_of_week(start) - 1))) {
    from_start(interval == 2 ? 'F' : 'W');
  } else if (rule.freq == ICAL_WEEKLY_RECURRENCE && interval == 1 && one_day && position == 0 &&
             !has_entries(rule.by_month_day)) {
    // Every such weekday, of one month or of all.
    if (has_entries(rule.by_month) && !one_month) {
      shape = "it repeats in more than one month";
    } else {
      reminder.form = RuleForm::weekday;
      reminder.weekday = static_cast<int8_t>(weekday);
      reminder.month = static_cast<int8_t>(one_month ? rule.by_month[0] : 0);
    }
  } else if (rule.freq == ICAL_MONTHLY_RECURRENCE && !has_entries(rule.by_day) &&
             !has_entries(rule.by_month) &&
             (!has_entries(rule.by_month_day) ||
              (one_month_day && rule.by_month_day[0] == start.day))) {
    from_start('M');
  } else {
    shape = rule.freq == ICAL_DAILY_RECURRENCE
                ? "it repeats daily, and a reminder line holds no daily rule"
                : "its rule is none a reminder line holds";
  }
  if (shape != nullptr) return shape;
  record.rule = reminder;
  return "";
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

Made make_record(const Event& event, const Series& mates, const ImportOptions& options,
                 RecordLine& record, std::string& why) {
  const int32_t month = event.start.month, day = event.start.day;
  // An override of one instance of a series: the series stands for it.
  if (event.override_of_series && mates.has_series) return Made::nothing;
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
    const std::string text = record_text(event.summary);
    if (text.empty()) return skip("it has no summary (SUMMARY) to show");
    record = new_record(EntryKind::reminder, 0, 0, 0, text);
    if (!written_rule(columns, record)) {
      return skip(std::string("its ") + zorv_rule_property + " is no rule of a reminder");
    }
    return Made::record;
  }
  for (const std::string& written : event.rules) {
    if (const std::string fault = rule_number_fault(written); !fault.empty()) {
      return skip("its repeat rule (RRULE) holds " + record_text(fault) +
                  ", a number out of the range iCalendar allows there");
    }
  }
  const icalrecurrencetype rule = event.has_rule
                                      ? icalproperty_get_rrule(icalcomponent_get_first_property(
                                            event.component, ICAL_RRULE_PROPERTY))
                                      : icalrecurrencetype{};
  if (event.has_rule && !birthday_calendar && rule.count == 1) {
    // A rule that falls once (COUNT=1): the day of its start alone.
  } else if (event.has_rule && !birthday_calendar) {
    if (const std::string fault = yearly_fault(rule, event.start); !fault.empty()) {
      // The days that are not one date a year: a reminder, when a line
      // holds its rule and it has no end.
      RecordLine reminder = new_record(EntryKind::reminder, 0, 0, 0, record_text(event.summary));
      const std::string not_one = reminder_of(rule, event.start, reminder);
      if (!not_one.empty()) return skip(fault);
      if (rule.count > 0 || !icaltime_is_null_time(rule.until)) {
        return skip(std::string("it repeats until ") +
                    (rule.count > 0 ? format("its %dth time (COUNT)", rule.count)
                                    : format("%04d-%02d-%02d (UNTIL)", rule.until.year,
                                             rule.until.month, rule.until.day)) +
                    ", and a reminder line has no end");
      }
      if (text_of(reminder).empty()) return skip("it has no summary (SUMMARY) to show");
      record = reminder;
      return Made::record;
    }
    const int32_t last = last_year_of(rule, event.start);
    if (last != 0 && options.today_year != 0 &&
        std::make_tuple(last, month, day) <
            std::make_tuple(options.today_year, options.today_month, options.today_day)) {
      return skip(format("the series ended in %d (%s)", last, rule.count > 0 ? "COUNT" : "UNTIL"));
    }
    if (rule.count > 1) {
      return skip(
          format("it comes back %d times (COUNT), the last in %d, and a record comes "
                 "back every year without end",
                 rule.count, last));
    }
    yearly = true;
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
    return Made::record;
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
  return Made::record;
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
    RecordLine record;
    std::string why;
    switch (
        make_record(event, event.uid.empty() ? alone : series[event.uid], options, record, why)) {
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
        imported.records.push_back(record);
        break;
      case Made::nothing: break;
      case Made::skipped: skip(why); break;
    }
  }
  icalcomponent_free(root);
}

}  // namespace zorv
