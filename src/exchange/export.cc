#include "exchange/export.h"

#include <libical/ical.h>
#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "book/inputs.h"
#include "book/record_clauses.h"
#include "book/record_lines.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/format.h"
#include "datebook/library.h"
#include "datebook/reader.h"
#include "datebook/repeats.h"
#include "exchange/zorv_properties.h"
#include "platform/utf8.h"
#include "version.h"

namespace zorv {

namespace {

// A record as it is exported.
struct ExportRecord {
  bool birthday;
  int32_t month;
  int32_t day;
  int32_t year;  // 0 when it has none
  bool hide_year;
  std::string text;
  std::string day_key;    // the record's kind and day as written (record_day())
  std::string clauses;    // a reminder's attribute lines, each with a line feed
  int32_t warn_days = 0;  // its warning, its own or its file's
};

uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ULL;
  return hash;
}

// The same value for the same record in every run: 64-bit FNV-1a of all
// it holds.
uint64_t content_hash(const ExportRecord& record) {
  return fnv1a(
      format("%s%d%c|", record.day_key.c_str(), record.year, record.hide_year ? 'C' : ' ') +
      record.text + (record.clauses.empty() ? "" : "|" + record.clauses) +
      (record.warn_days == 0 ? "" : format("|warn %d", record.warn_days)));
}

// What an event is known by in a calendar that holds it: the record's kind
// and its text (in Unicode NFC, case folded, spaces made one), never its
// date, so that a corrected date or year updates the event a client
// already holds instead of adding a second one.
uint64_t identity_hash(const ExportRecord& record) {
  std::string folded;
  if (utf8proc_uint8_t* mapped = nullptr;
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(record.text.c_str()), 0, &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_NULLTERM | UTF8PROC_STABLE |
                                                  UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD)) >= 0) {
    folded = reinterpret_cast<const char*>(mapped);
    free(mapped);
  } else {
    folded = record.text;
  }
  std::string key(1, record.day_key.empty() ? 'S' : record.day_key[0]);
  bool space = true;  // none at the start
  for (const char c : folded) {
    const bool blank = c == ' ' || c == '\t';
    if (blank && space) continue;
    key += blank ? ' ' : c;
    space = blank;
  }
  if (!key.empty() && key.back() == ' ') key.pop_back();
  return fnv1a(key);
}

std::string year_text(int32_t year) {
  return year > 0 ? std::to_string(year) : std::to_string(-year) + " B.C.";
}

// The last second iCalendar's four-digit years hold: 9999-12-31T23:59:59Z.
constexpr long long last_stamp = 253402300799LL;

// The DTSTAMP line of a time: built from its text, which libical keeps as
// it is for every four-digit year (a time it is given as fields it writes
// as 00000000T000000 past the year 3000).
std::string stamp_property(time_t stamp) {
  struct tm utc;
  gmtime_r(&stamp, &utc);
  return format("DTSTAMP:%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// A property of zorvbook's own (X-ZORV-...), which calendars pass over.
void add_zorv_property(icalcomponent* event, const char* name, const std::string& value) {
  icalproperty* property = icalproperty_new_x(value.c_str());
  icalproperty_set_x_name(property, name);
  icalcomponent_add_property(event, property);
}

// A component as text, with its line ends; the component is freed.
std::string text_and_free(icalcomponent* component) {
  char* text = icalcomponent_as_ical_string_r(component);
  std::string written = text != nullptr ? text : "";
  free(text);
  icalcomponent_free(component);
  return written;
}

// The event text with an alarm in each of its events: shown (DISPLAY)
// days before the start, saying its summary.
std::string with_alarm(const std::string& event, int32_t days, const std::string& summary) {
  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icaltriggertype trigger{};
  trigger.time = icaltime_null_time();
  trigger.duration = icaldurationtype_null_duration();
  trigger.duration.is_neg = 1;
  trigger.duration.days = static_cast<unsigned int>(days);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
  const std::string text = text_and_free(alarm);
  static const std::string end = "END:VEVENT\r\n";
  std::string out;
  size_t from = 0;
  for (size_t at; (at = event.find(end, from)) != std::string::npos; from = at + end.size()) {
    out.append(event, from, at - from);
    out += text;
    out += end;
  }
  out.append(event, from, std::string::npos);
  return out;
}

icaltimetype date_of(int32_t year, int32_t month, int32_t day) {
  icaltimetype date = icaltime_null_date();
  date.year = year;
  date.month = month;
  date.day = day;
  date.is_date = 1;
  return date;
}

// One event as text, with its line ends.
std::string event_text(const ExportRecord& record, const std::string& uid, LeapDay leap_day,
                       const std::string& stamp) {
  const bool leap_day_record = record.month == 2 && record.day == 29;
  // The year ZORV shows, 0 for none or a hidden one.
  const int32_t shown_year = record.hide_year ? 0 : record.year;
  // A year of ours only where the next day still has one (9999 does not).
  int32_t start_year = shown_year >= 1 && shown_year <= 9998 ? shown_year : placeholder_year;
  if (leap_day_record && !is_leap_year(start_year)) start_year = placeholder_year;
  const icaltimetype start = date_of(start_year, record.month, record.day);
  icaltimetype end = start;
  icaltime_adjust(&end, 1, 0, 0, 0);

  const char* rule = "FREQ=YEARLY";
  if (leap_day_record) {
    if (leap_day == LeapDay::zorv) leap_day = record.birthday ? LeapDay::feb28 : LeapDay::skip;
    // The last day of February, for feb28: ical.js, python-dateutil and
    // calcurse all expand it to the 28th in common years, the 29th in leap.
    rule = leap_day == LeapDay::skip    ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"
           : leap_day == LeapDay::feb28 ? "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"
                                        : "FREQ=YEARLY;BYYEARDAY=60";
  }
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_from_string(stamp.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstart(start));
  icalcomponent_add_property(event, icalproperty_new_dtend(end));
  icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule)));
  icalcomponent_add_property(event, icalproperty_new_summary(record.text.c_str()));
  icalcomponent_add_property(
      event, icalproperty_new_categories(record.birthday ? "Birthday" : "On this day"));
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  if (shown_year != 0) {
    const std::string description = (record.birthday ? "Born in " : "In ") + year_text(shown_year);
    icalcomponent_add_property(event, icalproperty_new_description(description.c_str()));
  }
  // The record's own year and its hidden-year flag, for import to read
  // back the line as it was; calendars pass over properties they do not
  // know.
  if (record.year != 0) add_zorv_property(event, zorv_year_property, std::to_string(record.year));
  if (record.hide_year) add_zorv_property(event, zorv_hide_year_property, "TRUE");
  return text_and_free(event);
}

// The rule of a reminder as iCalendar writes it, from a month file only in
// its month; "" for one that needs RDATEs (Easter) or none (once).
std::string reminder_rrule(const RecordLine& reminder, int32_t file_month) {
  static const char* const days[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  const ReminderRule& rule = reminder.rule;
  std::string text;
  switch (rule.form) {
    case RuleForm::dated:
      text = rule.repeat == 'W'   ? "FREQ=WEEKLY"
             : rule.repeat == 'F' ? "FREQ=WEEKLY;INTERVAL=2"
             : rule.repeat == 'M' ? "FREQ=MONTHLY"
             : rule.repeat == 'D' ? "FREQ=DAILY"
             : rule.repeat == 'Y' ? "FREQ=YEARLY"
                                  : "";
      break;
    case RuleForm::nth_weekday:
      text = format("FREQ=%s;BYDAY=%d%s", rule.month != 0 ? "YEARLY" : "MONTHLY", rule.nth,
                    days[rule.weekday]);
      if (rule.month != 0) text += format(";BYMONTH=%d", rule.month);
      break;
    case RuleForm::weekday:
      text = rule.month != 0
                 ? format("FREQ=YEARLY;BYMONTH=%d;BYDAY=%s", rule.month, days[rule.weekday])
                 : format("FREQ=WEEKLY;BYDAY=%s", days[rule.weekday]);
      break;
    case RuleForm::day_of_month: text = format("FREQ=MONTHLY;BYMONTHDAY=%d", rule.day); break;
    case RuleForm::easter: return "";
  }
  // A month file is read only in its month: so are its reminders shown.
  if (!text.empty() && file_month != 0 && text.find("BYMONTH=") == std::string::npos) {
    text += format(";BYMONTH=%d", file_month);
  }
  return text;
}

// The years an Easter reminder's dates are written for, from the year
// before the time stamp's (whose Easter a year's offset still reaches) on.
constexpr int32_t easter_years = 61;

// One reminder as an event, with its line ends: the days of its rule from
// the first one it gives (from 2000 on, or from its own date); Easter's as
// dates, for iCalendar has no rule for it.
std::string reminder_event_text(const RecordLine& reminder, const ExportRecord& record,
                                int32_t file_month, const std::string& uid,
                                const std::string& stamp, int32_t stamp_year) {
  const ReminderRule& rule = reminder.rule;
  std::vector<icaltimetype> dates;
  const auto shows_on = [&](int32_t year, int32_t month, int32_t day) {
    return (file_month == 0 || month == file_month) &&
           reminder_falls_on(reminder, shown_date(year, month, day));
  };
  if (rule.form == RuleForm::dated) {
    dates.push_back(date_of(reminder.year, reminder.month, reminder.day));
  } else if (rule.form == RuleForm::easter) {
    for (int32_t year = stamp_year - 1; year < stamp_year - 1 + easter_years; ++year) {
      int32_t month, day;
      easter_sunday(year, month, day);
      const CivilDate date = date_of_day_number(day_number(year, month, day) + rule.offset);
      if (file_month == 0 || date.month == file_month) {
        dates.push_back(date_of(date.year, date.month, date.day));
      }
    }
  } else {
    // The first day of the rule from 1 January 2000: four centuries hold
    // every day a rule gives.
    const int32_t first = day_number(2000, 1, 1);
    for (int32_t number = first; number < first + 146097; ++number) {
      const CivilDate date = date_of_day_number(number);
      if (shows_on(date.year, date.month, date.day)) {
        dates.push_back(date_of(date.year, date.month, date.day));
        break;
      }
    }
  }
  if (dates.empty()) return "";
  icaltimetype end = dates[0];
  icaltime_adjust(&end, 1, 0, 0, 0);
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_from_string(stamp.c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstart(dates[0]));
  icalcomponent_add_property(event, icalproperty_new_dtend(end));
  if (const std::string rrule = reminder_rrule(reminder, file_month); !rrule.empty()) {
    icalcomponent_add_property(
        event, icalproperty_new_rrule(icalrecurrencetype_from_string(rrule.c_str())));
  }
  for (size_t i = 1; i < dates.size(); ++i) {
    icaldatetimeperiodtype rdate{};
    rdate.time = dates[i];
    rdate.period = icalperiodtype_null_period();
    icalcomponent_add_property(event, icalproperty_new_rdate(rdate));
  }
  icalcomponent_add_property(event, icalproperty_new_summary(record.text.c_str()));
  icalcomponent_add_property(event, icalproperty_new_categories("Reminder"));
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  // The rule as the line writes it, for import to read back the line as it
  // was (Easter's dates are no rule a calendar knows).
  add_zorv_property(event, zorv_rule_property, record.day_key.substr(1));
  return text_and_free(event);
}

icaltimetype at_time(icaltimetype date, int32_t minute) {
  date.is_date = 0;
  date.hour = minute / 60;
  date.minute = minute % 60;
  date.second = 0;
  return date;
}

icaltimetype ical_date_of_jdn(int32_t jdn) {
  const CivilDate date = date_of_jdn(jdn);
  return date_of(date.year, date.month, date.day);
}

// The first day from jdn on that one of the reminder's showings starts on,
// looked for over four centuries; 0 for none.
int32_t first_start(const RecordLine& reminder, const RecordClauses& clauses, int32_t jdn,
                    int32_t file_month) {
  for (int32_t day = jdn; day < jdn + 146097; ++day) {
    if (clauses.clauses.has(clause_until) && day > clauses.clauses.until + 2) return 0;
    if (reminder_starts_on(reminder, clauses.clauses, clauses.excepts, day) &&
        (file_month == 0 || date_of_jdn(day).month == file_month)) {
      return day;
    }
  }
  return 0;
}

// A reminder with clauses as an event, with its line ends; "" with why in
// left_out when iCalendar cannot hold it. The rule with its step, weekdays,
// end and except days as an RRULE; a weekend move, Easter and a month
// file's rule whose move leaves its month as the days they give (the next
// easter_years years of them); the time or the span in DTSTART and DTEND.
std::string clause_event_text(const RecordLine& reminder, const RecordClauses& clauses,
                              const ExportRecord& record, int32_t file_month,
                              const std::string& uid, const std::string& stamp, int32_t stamp_year,
                              std::string& left_out) {
  static const char* const days[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  const Clauses& c = clauses.clauses;
  const ReminderRule& rule = reminder.rule;
  if (file_month != 0 && c.span > 1) {
    left_out =
        "a span of days in a month file, which ZORV shows only in its month, has no "
        "iCalendar form: it is left out";
    return "";
  }
  const bool as_dates = rule.form == RuleForm::easter || c.weekend != WeekendMove::none;
  const int32_t begin = rule.form == RuleForm::dated
                            ? julian_day_number(reminder.year, reminder.month, reminder.day)
                        : c.has(clause_from) ? c.from
                        : as_dates           ? julian_day_number(stamp_year - 1, 1, 1)
                                             : julian_day_number(2000, 1, 1);
  std::vector<int32_t> starts;
  if (as_dates) {
    // From the year before the stamp's on, or from the rule's start.
    const int32_t from = std::max(begin - 2, julian_day_number(stamp_year - 1, 1, 1));
    const int32_t to = julian_day_number(stamp_year - 1 + easter_years, 1, 1);
    for (int32_t day = from; day < to; ++day) {
      if (reminder_starts_on(reminder, c, clauses.excepts, day) &&
          (file_month == 0 || date_of_jdn(day).month == file_month)) {
        starts.push_back(day);
      }
    }
  } else if (const int32_t first = first_start(reminder, clauses, begin, file_month); first != 0) {
    starts.push_back(first);
  }
  if (starts.empty()) return "";

  const auto when = [&c](int32_t jdn) {
    const icaltimetype date = ical_date_of_jdn(jdn);
    return c.has(clause_at) ? at_time(date, c.start_minute) : date;
  };
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
  icalcomponent_add_property(event, icalproperty_new_from_string(stamp.c_str()));
  const icaltimetype start = when(starts[0]);
  icalcomponent_add_property(event, icalproperty_new_dtstart(start));
  if (c.has(clause_at)) {
    if (c.end_minute >= 0) {
      icalcomponent_add_property(
          event, icalproperty_new_dtend(at_time(ical_date_of_jdn(starts[0]), c.end_minute)));
    }
  } else {
    icaltimetype end = start;
    icaltime_adjust(&end, c.span, 0, 0, 0);
    icalcomponent_add_property(event, icalproperty_new_dtend(end));
  }
  if (as_dates) {
    // Every day as an RDATE, the first too: ical.js passes over the
    // DTSTART of an event of RDATEs that is not one of them.
    for (const int32_t day : starts) {
      icaldatetimeperiodtype rdate{};
      rdate.time = when(day);
      rdate.period = icalperiodtype_null_period();
      icalcomponent_add_property(event, icalproperty_new_rdate(rdate));
    }
  } else if (rule.form != RuleForm::dated || rule.repeat != ' ') {
    // The rule as the line's own, with its step and weekdays.
    std::string text = reminder_rrule(reminder, 0);
    if (c.has(clause_every) && c.every > 1) text += format(";INTERVAL=%d", c.every);
    if (c.has(clause_on)) {
      text += ";BYDAY=";
      bool first = true;
      for (int32_t w = 0; w < 7; ++w) {
        if ((c.on & 1u << w) == 0) continue;
        text += std::string(first ? "" : ",") + days[w];
        first = false;
      }
      if (rule.repeat != 'D') text += ";WKST=MO";
    }
    if (file_month != 0 && text.find("BYMONTH=") == std::string::npos) {
      text += format(";BYMONTH=%d", file_month);
    }
    if (c.has(clause_times)) {
      // COUNT counts from DTSTART: for a rule without a date, its first day
      // from "from", which starts[0] is.
      text += format(";COUNT=%d", c.times - days_given_before(reminder, c, starts[0], c.times));
    }
    if (c.has(clause_until)) {
      const CivilDate until = date_of_jdn(c.until);
      text += c.has(clause_at)
                  ? format(";UNTIL=%04d%02d%02dT235959", until.year, until.month, until.day)
                  : format(";UNTIL=%04d%02d%02d", until.year, until.month, until.day);
    }
    icalcomponent_add_property(
        event, icalproperty_new_rrule(icalrecurrencetype_from_string(text.c_str())));
    // Only the except days the rule gives, after the first: ical.js lets
    // an EXDATE on another day hide the next one.
    static const ExceptList none;
    for (const int32_t day : clauses.excepts.days()) {
      if (day <= starts[0] || !reminder_occurs_on(reminder, c, none, day)) continue;
      if (file_month != 0 && date_of_jdn(day).month != file_month) {
        continue;
      }
      icalcomponent_add_property(event, icalproperty_new_exdate(when(day)));
    }
  }
  icalcomponent_add_property(event, icalproperty_new_summary(record.text.c_str()));
  icalcomponent_add_property(event, icalproperty_new_categories("Reminder"));
  icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
  add_zorv_property(event, zorv_rule_property, record.day_key.substr(1));
  for (size_t at = 0; at < record.clauses.size();) {
    const size_t feed = record.clauses.find('\n', at);
    add_zorv_property(event, zorv_clauses_property, record.clauses.substr(at, feed - at));
    at = feed + 1;
  }
  return text_and_free(event);
}

// The calendar around the events: what comes before the first and after
// the last.
void calendar_frame(std::string& head, std::string& tail) {
  icalcomponent* calendar = icalcomponent_new_vcalendar();
  icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
  icalcomponent_add_property(
      calendar,
      icalproperty_new_prodid((std::string("-//ZORV//zorvbook ") + zorv_version + "//EN").c_str()));
  icalcomponent_add_property(calendar, icalproperty_new_calscale("GREGORIAN"));
  const std::string whole = text_and_free(calendar);
  tail = "END:VCALENDAR\r\n";
  const size_t end = whole.rfind(tail);
  head = whole.substr(0, end == std::string::npos ? whole.size() : end);
}

// The events written, by their identity: open addressing in one array of
// 16 bytes a slot, the identity and the content of the first record of
// it, where a node-based map takes three times that; the few identities
// that more records share (the same text on other days) keep the contents
// of the others beside it.
class EventIds {
 public:
  // The number of the record among those of its identity, from 1, or 0
  // when the same record was written before.
  uint32_t insert(uint64_t identity, uint64_t content) {
    if (identity == 0) identity = 1;  // 0 marks a free slot
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = identity & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.identity == 0) {
        slot = Slot{identity, content};
        ++count_;
        return 1;
      }
      if (slot.identity != identity) continue;
      if (slot.first_content == content) return 0;
      std::vector<uint64_t>& others = more_[identity];
      for (const uint64_t other : others) {
        if (other == content) return 0;
      }
      others.push_back(content);
      return static_cast<uint32_t>(others.size() + 1);
    }
  }

 private:
  struct Slot {
    uint64_t identity;
    uint64_t first_content;
  };
  void grow() {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2, Slot{0, 0});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.identity == 0) continue;
      for (size_t i = slot.identity & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].identity == 0) {
          slots_[i] = slot;
          break;
        }
      }
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  std::unordered_map<uint64_t, std::vector<uint64_t>> more_;
};

// Reads every input as ZORV reads it into sink: a library through
// read_library(), a datebook file alone.
template <class Sink>
void read_inputs(const std::vector<std::string>& paths, Diagnostics& diagnostics, Sink& sink) {
  walk_paths(
      paths, diagnostics,
      [&](const std::string& library) {
        if (const int error = read_library(library.c_str(), every_month, nullptr, sink);
            error != 0) {
          say_unlisted(library, error, diagnostics);
        }
      },
      [&](const std::string& file) {
        sink.datebook(file.c_str(), suffix_month(file_name(file).c_str()));
        const ReadOutcome outcome = read_datebook(file.c_str(), sink);
        if (outcome.status != ReadStatus::read) sink.unread(file.c_str(), outcome);
      });
}

// Opens every datebook and reads its first line, as ZORV does once it has
// all it can keep.
class Probe final : public LibrarySink {
 public:
  explicit Probe(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}
  void message(const char*, size_t) override {}
  void record(const RecordLine&, Place) override {}
  bool full() const override { return true; }
  void datebook(const char*, int32_t) override {}
  // What is not a datebook file is said once, when the events are written.
  void unread(const char* path, const ReadOutcome& outcome) override {
    if (outcome.status != ReadStatus::not_regular) say_unread(path, outcome, diagnostics_);
  }

 private:
  Diagnostics& diagnostics_;
};

// Writes an event of every record read.
class Events final : public LibrarySink {
 public:
  Events(const ExportRequest& request, Diagnostics& diagnostics, const ExportWrite& write)
      : request_(request), diagnostics_(diagnostics), write_(write) {
    stamp_ = stamp_property(request.stamp);
    struct tm utc;
    gmtime_r(&request.stamp, &utc);
    stamp_year_ = utc.tm_year + 1900;
  }

  void message(const char*, size_t) override {}
  bool full() const override { return failed; }
  void datebook(const char* path, int32_t month) override {
    flush();
    file_ = path;
    file_month_ = month;
  }
  void clause_line(const char* line, size_t length, Place place) override {
    if (!pending_) return;
    pending_clauses_.read(line, length, place.line);
    const bool feed = length > 0 && line[length - 1] == '\n';
    pending_lines_.append(line, feed ? length - 1 : length);
    pending_lines_ += '\n';
  }
  void plain_line() override { flush(); }
  void file_start() override { directive_ = 0; }
  void warn_directive(int32_t days) override {
    flush();
    directive_ = days;
  }

  // Writes the record whose attribute lines were being read.
  void flush() {
    if (!pending_ || failed) return;
    pending_ = false;
    write_record(pending_record_, pending_place_, &pending_clauses_, pending_lines_);
  }
  void unread(const char* path, const ReadOutcome& outcome) override {
    say_unread(path, outcome, diagnostics_);
  }

  void record(const RecordLine& record, Place place) override {
    flush();
    // Written once its attribute lines are read.
    pending_ = true;
    pending_record_ = record;
    pending_place_ = place;
    pending_clauses_ = RecordClauses{};
    pending_lines_.clear();
  }

  void write_record(const RecordLine& record, Place place, const RecordClauses* clauses,
                    const std::string& clause_lines) {
    if (is_dated_record(record.kind) && !is_record_date(record.month, record.day)) {
      diagnostics_.warning(file_, place.line, place.column + month_offset,
                           format("month %d, day %d is not a date: the record is left out",
                                  record.month, record.day));
      return;
    }
    if (!is_ever_shown(file_month_, record)) {
      diagnostics_.warning(
          file_, place.line, place.column + month_offset,
          record.kind == EntryKind::reminder
              ? format("a reminder that never falls in %s, in a %s file, which ZORV reads only "
                       "in %s: it never shows, and is left out",
                       english_month(file_month_), english_month(file_month_),
                       english_month(file_month_))
              : format("a record for %s in a %s file, which ZORV reads only in %s: "
                       "it never shows, and is left out",
                       english_month(record.month), english_month(file_month_),
                       english_month(file_month_)));
      return;
    }
    if (record.kind == EntryKind::reminder && record.rule.form == RuleForm::dated &&
        record.year < 1) {
      diagnostics_.warning(file_, place.line, place.column + year_offset,
                           "a reminder that starts in a year B.C., which an iCalendar date cannot "
                           "hold: it is left out");
      return;
    }
    const bool fits = clauses != nullptr && clauses->used_by(record);
    // A birthday's or an event's clauses are its warning alone.
    const bool used = fits && record.kind == EntryKind::reminder;
    const int32_t warn_days =
        fits && clauses->clauses.has(clause_warn) ? clauses->clauses.warn : directive_;
    if (clauses != nullptr && clauses->lines > 0 && !fits) {
      diagnostics_.warning(file_, place.line, place.column,
                           "its clauses do not read or do not fit it (zorvbook check says why): "
                           "it is exported as ZORV shows it, as its columns say");
    }
    const std::string_view text(record.text, record.text_length);
    if (!is_utf8(text.data(), text.size())) {
      diagnostics_.warning(file_, place.line, place.column + text_offset,
                           "the text is not UTF-8: it is exported as Windows-1252 text");
    }
    const ExportRecord exported{record.kind == EntryKind::birthday,
                                record.month,
                                record.day,
                                record.year,
                                record.hide_year,
                                without_controls(utf8_or_windows_1252(text)),
                                record_day(record),
                                used ? clause_lines : "",
                                warn_days};
    const uint64_t identity = identity_hash(exported);
    const uint32_t number = written_.insert(identity, content_hash(exported));
    if (number == 0) return;  // a record written twice is one event
    const std::string uid =
        number == 1
            ? format("%016llx@zorvbook", static_cast<unsigned long long>(identity))
            : format("%016llx-%u@zorvbook", static_cast<unsigned long long>(identity), number);
    std::string left_out;
    std::string event =
        used ? clause_event_text(record, *clauses, exported, file_month_, uid, stamp_, stamp_year_,
                                 left_out)
        : record.kind == EntryKind::reminder
            ? reminder_event_text(record, exported, file_month_, uid, stamp_, stamp_year_)
            : event_text(exported, uid, request_.leap_day, stamp_);
    if (!left_out.empty()) diagnostics_.warning(file_, place.line, place.column, left_out);
    if (!event.empty() && warn_days > 0) event = with_alarm(event, warn_days, exported.text);
    if (!event.empty() && !write_(event)) failed = true;
  }

  bool failed = false;

 private:
  const ExportRequest& request_;
  Diagnostics& diagnostics_;
  const ExportWrite& write_;
  std::string stamp_;
  int32_t stamp_year_ = 0;
  EventIds written_;
  std::string file_;
  int32_t file_month_ = 0;
  int32_t directive_ = 0;  // the warning of the file's last directive
  bool pending_ = false;   // a record whose attribute lines may follow
  RecordLine pending_record_{};
  Place pending_place_{0, 0, 0};
  RecordClauses pending_clauses_;
  std::string pending_lines_;
};

}  // namespace

std::string parse_stamp(std::string_view text, time_t& stamp) {
  const std::string shown(text);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return "SOURCE_DATE_EPOCH is '" + shown + "', not a whole number of seconds since 1970";
  }
  if (seconds < 0 || seconds > last_stamp) {
    return "SOURCE_DATE_EPOCH is " + shown +
           ", a time outside the years 1970 to 9999 that an iCalendar DTSTAMP can hold";
  }
  stamp = static_cast<time_t>(seconds);
  return "";
}

bool export_calendar(const ExportRequest& request, Diagnostics& diagnostics,
                     const ExportWrite& write) {
  Probe probe(diagnostics);
  read_inputs(request.paths, diagnostics, probe);
  if (diagnostics.errors() > 0) return false;

  std::string head, tail;
  calendar_frame(head, tail);
  if (!write(head)) return false;
  Events events(request, diagnostics, write);
  read_inputs(request.paths, diagnostics, events);
  events.flush();
  return !events.failed && diagnostics.errors() == 0 && write(tail);
}

}  // namespace zorv
