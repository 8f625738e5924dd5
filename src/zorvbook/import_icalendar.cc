// iCalendar files as records: the days that come back every year (a
// yearly rule, the same day in several years, a birthday), and with
// --one-off the days that happen once.
#include <libical/ical.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/ascii.h"
#include "platform/lines.h"
#include "zorvbook/diagnostics.h"
#include "zorvbook/exchange.h"
#include "zorvbook/import.h"
#include "zorvbook/records.h"

namespace zorv {

namespace {

// Where each VEVENT of the text begins, with its UID, in order: libical
// keeps no line numbers.
struct EventPlace {
  size_t line;
  std::string uid;
  // Set once place_of has handed the line out, so that two events with one UID get a line each.
  bool used = false;
};

// Walks the raw text separately from libical's parse. Each BEGIN:VEVENT opens a place, and the
// first line after it that starts with UID: fills in its UID. Such a line ahead of the first event
// is passed over, as places is still empty.
std::vector<EventPlace> event_places(const std::string& bytes) {
  std::vector<EventPlace> places;
  for_each_line(bytes, [&places](std::string_view line, size_t number) {
    if (equal_ignoring_case(line, "begin:vevent")) places.push_back(EventPlace{number, ""});
    if (line.size() >= 4 && equal_ignoring_case(line.substr(0, 4), "uid:") && !places.empty() &&
        places.back().uid.empty()) {
      places.back().uid = line.substr(4);
    }
    return true;
  });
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

// libical ends a BY list with ICAL_RECURRENCE_ARRAY_MAX, so a list that starts with it is empty.
// Passing list + 1 asks whether there is a second entry, which makes sense only when the first is
// known to be there or is compared as well.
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
  // A day of the year falls on different dates in leap and common years. Day 60 is let through for
  // a start on 29 February, since it is that very day in a leap year (31 + 29).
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
    // Returned ahead of the checks below, where BYMONTHDAY=-1 would differ from the start's day,
    // 29, and count as another date.
    return std::string();
  }
  // An empty list stands for the start's own month or day. For a start on 12 May, BYMONTH=5 with
  // BYMONTHDAY=12 passes, while BYMONTH=5,11 has a second entry and fails.
  const bool one_month = !has_entries(rule.by_month) ||
                         (rule.by_month[0] == start.month && !has_entries(rule.by_month + 1));
  const bool one_day = !has_entries(rule.by_month_day) ||
                       (rule.by_month_day[0] == start.day && !has_entries(rule.by_month_day + 1));
  if (!one_month || !one_day) return "it repeats on more than one date a year";
  return std::string();
}

bool is_birthday(icalcomponent* event, const std::string& summary) {
  // libical keeps the position of this walk inside the event, so the loop must not start another
  // property walk on the same event.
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
  // Lowering ASCII letters moves no bytes, so lengths and positions found in low hold in summary
  // too.
  const std::string low = ascii_lower(summary);
  std::string name = summary;
  // The longer endings come first: " birthday" also ends "Ted's birthday" and would leave "Ted's".
  for (const char* ending : {"'s birthday", "\xE2\x80\x99s birthday", " birthday"}) {
    const size_t n = strlen(ending);
    if (low.size() > n && low.compare(low.size() - n, n, ending) == 0) {
      name = summary.substr(0, summary.size() - n);
      break;
    }
  }
  for (const char* opening : {"birthday of ", "birthday: ", "birthday - ", "birthday "}) {
    const size_t n = strlen(opening);
    // An opening is tried only when no ending was cut. The bare "birthday " stands last, as it
    // would turn "Birthday of Ted" into "of Ted".
    if (name == summary && low.size() > n && low.compare(0, n, opening) == 0) {
      name = summary.substr(n);
      break;
    }
  }
  name = record_text(name);
  // A name of blanks alone, as after "Birthday:" and several spaces, cleans to nothing; the whole
  // summary then serves as the name.
  return name.empty() ? record_text(summary) : name;
}

// The value of X-ZORV-YEAR, or null.
const char* zorv_year(icalcomponent* event) {
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    // The string belongs to the event, so it must be used before the calendar is freed.
    if (name != nullptr && strcmp(name, zorv_year_property) == 0) return icalproperty_get_x(p);
  }
  return nullptr;
}

std::string text_of(const char* summary) { return record_text(summary != nullptr ? summary : ""); }

}  // namespace

// Goes over the events twice. The first pass copies out what is needed, and the second judges each
// event with the dates of its whole UID at hand, giving a record, a Skipped with a reason, or
// nothing when another event stands for it. The component pointers in events belong to root, so
// root is freed only after the second pass, or at once when a calendar's version is refused.
void import_icalendar(const std::string& bytes, const std::string& input, bool one_off,
                      Imported& imported) {
  icalcomponent* root = icalparser_parse_string(bytes.c_str());
  if (root == nullptr && ascii_lower(bytes).find("end:vcalendar") == std::string::npos) {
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
    // Several calendars in one text come back from libical under one outer component, and its
    // children are the calendars.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(c);
    }
  }
  for (icalcomponent* calendar : calendars) {
    // Each calendar is checked before any event is read, so a refused file gives no records at
    // all. A calendar without a VERSION passes.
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
      // Each call uses up a place, so it is made once for each event, in the order libical gives
      // them.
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
        // An RDATE can hold a period in place of a time; libical then leaves time null, and the
        // period's start gives the date.
        const icaltimetype when =
            icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (!icaltime_is_null_time(when)) event.dates.push_back(when);
      }
      events.push_back(std::move(event));
    }
  }

  // The series of each UID: its events' dates together.
  std::map<std::string, std::vector<const Event*>> series;
  // series points into events, so events must not grow or be reordered from here on.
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
    // The date is taken as written, with no change of time zone: 20241231T233000Z stays 31
    // December.
    const int32_t month = event.start.month, day = event.start.day;
    if (!event.uid.empty() && done.count({event.uid, month, day}) != 0)
      continue;  // one record a UID and day
    // An override of one instance of a series: the series stands for it.
    if (event.override_of_series && !event.uid.empty()) {
      const auto& mates = series[event.uid];
      // Overrides without such an event beside them go on and are judged like other events.
      if (std::any_of(mates.begin(), mates.end(),
                      [](const Event* e) { return !e->override_of_series; })) {
        continue;
      }
    }
    // This comes after the test for overrides, so a cancelled instance of a series is passed over
    // without a word, and the series still gives its record.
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
      // One date on another day rules out a yearly day. A start on 2020-03-04 with RDATEs on 4
      // March of 2021 and 2022 gives three years, and so a yearly record from 2020.
      bool same_day = true;
      // Both branches give a temporary vector, the second a copy, which the reference keeps alive.
      // An event without a UID is compared with its own dates only, so that unrelated events are
      // not joined.
      const auto& mates = event.uid.empty() ? std::vector<const Event*>{&event} : series[event.uid];
      for (const Event* mate : mates) {
        for (const icaltimetype& when : mate->dates) {
          same_day = same_day && when.month == month && when.day == day;
          years.insert(when.year);
        }
      }
      if (same_day && years.size() > 1) {
        yearly = true;
        // The set is ordered, so this is the earliest year, whatever the order of the events.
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
    // The written year wins over the start's: a start in 1604 with X-ZORV-YEAR:-44 gives -44.
    // Without it, a start in placeholder_year means that the year is not known.
    if (const char* written = zorv_year(event.component)) {
      year = field_to_int(written, strlen(written));  // as zorvbook export writes the year it shows
    } else if (year == placeholder_year) {
      year = 0;
    }
    // The check uses the start's own year, because year may by now be 0 or a written one, and 0
    // would let 29 February through in a common year.
    if (!date_exists(event.start.year, month, day)) {
      skip("its date does not exist");
      continue;
    }
    // A year out of range costs the record its year, not its place.
    if (year < record_year_min || year > record_year_max) year = 0;
    // Noted only when a record is made, so a skipped event does not hide a later one with the same
    // UID and day.
    if (!event.uid.empty()) done.insert({event.uid, month, day});
    const bool kept_birthday = birthday && yearly;
    imported.records.push_back(new_record(kept_birthday ? EntryKind::birthday : EntryKind::event,
                                          month, day, year,
                                          kept_birthday ? birthday_name(event.summary) : summary));
  }
  icalcomponent_free(root);
}

}  // namespace zorv
