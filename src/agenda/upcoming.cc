#include "agenda/upcoming.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>

#include "book/diagnostics.h"
#include "book/text.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/library.h"
#include "datebook/lists.h"
#include "platform/ascii.h"
#include "platform/format_text.h"

namespace zorv {

namespace {

// The records of a library by the month and day they are written for, in
// the order ZORV reads them, each month file's only for its own month; and
// its reminders, which may fall on any day.
class RecordsByDay final : public LibrarySink {
 public:
  void message(const char*, size_t) override {}
  void record(const RecordLine& record, Place place) override {
    open_ = false;
    warned_ = nullptr;
    if (record.kind == EntryKind::reminder) {
      // A month file's reminder shows only on the days of its month, when
      // ZORV reads it.
      reminders_.push_back(Reminder{static_cast<uint32_t>(records_.size()), file_month_});
    } else {
      if (!is_ever_shown(file_month_, record)) return;
      if (!is_record_date(record.month, record.day)) return;
      by_day_[record.month][record.day].push_back(static_cast<uint32_t>(records_.size()));
    }
    records_.push_back(Listed{record, &files_.back(), place.line});
    records_.back().warn_days = directive_;
    warned_ = &records_.back();
    open_ = record.kind == EntryKind::reminder;
    // A birthday's or an event's attribute lines give only its warning.
    own_ = RecordClauses{};
  }
  void clause_line(const char* line, size_t length, Place place) override {
    if (warned_ == nullptr) return;
    const RecordClauses* clauses = &own_;
    if (open_) {
      Listed& last = records_.back();
      if (last.clauses == nullptr) last.clauses = &clauses_.emplace_back();
      clauses_.back().read(line, length, place.line);
      clauses = last.clauses;
    } else {
      own_.read(line, length, place.line);
    }
    // Its own warning, where its clauses are used; else its file's.
    warned_->warn_days = clauses->used_by(warned_->record) && clauses->clauses.has(clause_warn)
                             ? clauses->clauses.warn
                             : directive_;
  }
  void plain_line() override {
    open_ = false;
    warned_ = nullptr;
  }
  void file_start() override { directive_ = 0; }
  void warn_directive(int32_t days) override { directive_ = days; }
  void datebook(const char* path, int32_t month) override {
    open_ = false;
    warned_ = nullptr;
    file_month_ = month;
    files_.emplace_back(path);
  }
  void unread(const char* path, const ReadOutcome& outcome) override {
    if (outcome.status != ReadStatus::not_regular) result.unread.push_back(Unread{path, outcome});
  }

  // The entries ZORV keeps on a date: the records of that month and day,
  // of any other that shows on it, and the reminders that fall on it, in
  // reading order, as many as ZORV keeps.
  void entries_on(const ShownDate& date, std::vector<const Listed*>& entries) {
    entries.clear();
    order_.clear();
    const std::vector<uint32_t>& same = by_day_[date.month][date.day];
    order_.insert(order_.end(), same.begin(), same.end());
    int32_t leap_month, leap_day;
    if (leap_birthdays_shown_on(date, leap_month, leap_day)) {
      const std::vector<uint32_t>& leap = by_day_[leap_month][leap_day];
      order_.insert(order_.end(), leap.begin(), leap.end());
    }
    for (const Reminder& reminder : reminders_) {
      if (reminder.file_month == 0 || reminder.file_month == date.month) {
        order_.push_back(reminder.index);
      }
    }
    std::sort(order_.begin(), order_.end());
    day_.clear();
    for (const uint32_t index : order_) {
      if (day_.size() == entry_table_max) break;
      const Listed& listed = records_[index];
      if (listed.clauses == nullptr) {
        if (is_shown_on(listed.record, date)) day_.push_back(listed);
        continue;
      }
      shown_.clear();
      append_showings(listed.record, listed.clauses, date.jdn, shown_);
      for (const RecordLine& record : shown_) {
        if (day_.size() == entry_table_max) break;
        if (is_shown_on(listed.record, date) || listed.clauses->used_by(listed.record)) {
          day_.push_back(listed);
          day_.back().record = record;
        }
      }
    }
    for (const Listed& listed : day_) entries.push_back(&listed);
  }

  UpcomingResult result;

 private:
  struct Reminder {
    uint32_t index;      // in records_
    int32_t file_month;  // of its datebook, 0 for the own and all ones
  };
  std::deque<std::string> files_;  // where records_ point: a deque keeps them in place
  std::vector<Listed> records_;
  std::vector<uint32_t> by_day_[13][32];
  std::vector<Reminder> reminders_;
  std::vector<uint32_t> order_;  // a day's candidates, by reading order
  std::vector<Listed> day_;      // a day's entries, each with its showing
  std::vector<RecordLine> shown_;
  std::deque<RecordClauses> clauses_;  // where records_ point: kept in place
  bool open_ = false;                  // the last line read was a reminder or its clauses
  Listed* warned_ = nullptr;           // the last record read, while its clauses may follow
  RecordClauses own_;                  // a birthday's or an event's
  int32_t directive_ = 0;              // the warning of the file's last directive
  int32_t file_month_ = 0;
};

// Years from the record's to the shown one, with no year 0 between them.
int32_t years_since(int32_t record_year, int32_t shown_year) {
  return shown_year - record_year - (record_year < 0 && shown_year > 0 ? 1 : 0);
}

}  // namespace

UpcomingResult read_upcoming(const UpcomingRequest& request, const UpcomingDay& visit) {
  RecordsByDay records;
  records.result.listing_error =
      read_library(request.library.c_str(), every_month, nullptr, records);
  if (records.result.listing_error != 0) return records.result;
  // The days by their numbers, as every walk over dates counts them.
  const int32_t first = day_number(request.from.year, request.from.month, request.from.day);
  std::vector<const Listed*> entries;
  for (int32_t number = first; number < first + request.days; ++number) {
    const CivilDate day = date_of_day_number(number);
    const ShownDate date = shown_date(day.year, day.month, day.day);
    records.entries_on(date, entries);
    if (!visit(date, entries)) break;
  }
  return records.result;
}

namespace {

void append_number(std::string& out, int32_t value) {
  char digits[16];
  out.append(digits, format_text(digits, sizeof digits, "%i", value));
}

}  // namespace

void append_day_heading(std::string& out, const ShownDate& date) {
  out += english_weekday(date.weekday);
  out += ", ";
  append_number(out, date.day);
  out += ' ';
  out += english_month(date.month);
  out += ' ';
  append_number(out, date.year);
}

const char* kind_name(EntryKind kind) {
  switch (kind) {
    case EntryKind::birthday: return "birthday";
    case EntryKind::event: return "event";
    case EntryKind::reminder: return "reminder";
    default: return "";
  }
}

namespace {

// A record's text as zorvbook shows it: what a file holds never reaches a
// terminal raw (control characters as escapes such as \x1b, bytes that
// are not UTF-8 too); a tab stays for keep_tabs.
std::string shown_text(const RecordLine& entry, bool keep_tabs = false) {
  const std::string_view text(entry.text, entry.text_length);
  if (!keep_tabs) return printable(text);
  std::string shown;
  for (size_t start = 0; start <= text.size();) {
    const size_t tab = std::min(text.find('\t', start), text.size());
    shown += printable(text.substr(start, tab - start));
    if (tab == text.size()) break;
    shown += '\t';
    start = tab + 1;
  }
  return shown;
}

// The year a record shows, and how many years it is from the date: false
// when it shows none (a reminder's year is the day it starts).
bool shown_years(const RecordLine& entry, const ShownDate& date, int32_t& years) {
  if (entry.kind == EntryKind::reminder || entry.year == 0 || entry.hide_year) return false;
  years = years_since(entry.year, date.year);
  return true;
}

}  // namespace

void append_entry_for_people(std::string& out, const ShownDate& date, const RecordLine& entry) {
  const bool birthday = entry.kind == EntryKind::birthday;
  out += birthday                            ? "  birthday  "
         : entry.kind == EntryKind::reminder ? "  reminder  "
                                             : "  event     ";
  out += shown_with_showing(entry, shown_text(entry));
  int32_t years;
  if (!shown_years(entry, date, years)) return;
  if (years == 0) {
    out += birthday ? " (born this year)" : " (this year)";
    return;
  }
  out += years > 0 ? (birthday ? " (turns " : " (") : " (in ";
  append_number(out, years > 0 ? years : -years);
  if (years > 0 && birthday) {
    out += ')';
  } else {
    out += years == 1 || years == -1 ? " year" : " years";
    out += years > 0 ? " ago)" : ")";
  }
}

void append_entry_as_tsv(std::string& out, const ShownDate& date, const RecordLine& entry) {
  char iso[16];
  out.append(iso, format_text(iso, sizeof iso, "%04i-%02i-%02i", date.year, date.month, date.day));
  out += '\t';
  out += kind_name(entry.kind);
  out += '\t';
  int32_t years;
  if (shown_years(entry, date, years)) append_number(out, entry.year);
  out += '\t';
  out += shown_with_showing(entry, shown_text(entry, true));
}

namespace {

// A JSON string of UTF-8 text (that which is not is read as Windows-1252).
void append_json_string(std::string& out, std::string_view text) {
  const std::string utf8 = utf8_or_windows_1252(text);
  out += '"';
  for (const char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

namespace {

// The fields of an entry's JSON object, without its braces.
void append_entry_fields(std::string& out, const ShownDate& date, const RecordLine& entry,
                         int32_t warn_days);

// "date": "2027-03-14", "weekday": "Sunday"
void append_date_fields(std::string& out, const ShownDate& date) {
  char iso[16];
  format_text(iso, sizeof iso, "%04i-%02i-%02i", date.year, date.month, date.day);
  out += "\"date\": \"";
  out += iso;
  out += "\", \"weekday\": \"";
  out += english_weekday(date.weekday);
  out += '"';
}

}  // namespace

void append_day_as_json(std::string& out, const ShownDate& date,
                        const std::vector<const Listed*>& entries) {
  out += '{';
  append_date_fields(out, date);
  out += ", \"entries\": [";
  bool first = true;
  for_each_listed(entries, [&](const Listed& listed) {
    out += first ? "" : ", ";
    first = false;
    out += '{';
    append_entry_fields(out, date, listed.record, listed.warn_days);
    out += ", \"file\": ";
    append_json_string(out, *listed.file);
    out += ", \"line\": ";
    append_number(out, static_cast<int32_t>(listed.line));
    out += '}';
  });
  out += "]}";
}

namespace {

void append_entry_fields(std::string& out, const ShownDate& date, const RecordLine& entry,
                         int32_t warn_days) {
  {
    out += "\"kind\": \"";
    out += kind_name(entry.kind);
    out += "\", \"text\": ";
    append_json_string(out, std::string_view(entry.text, entry.text_length));
    int32_t years;
    if (shown_years(entry, date, years)) {
      out += ", \"year\": ";
      append_number(out, entry.year);
      if (entry.kind == EntryKind::birthday && years >= 0) {
        out += ", \"age\": ";
        append_number(out, years);
      } else {
        out += ", \"years_ago\": ";
        append_number(out, years);
      }
    }
    const Showing& showing = entry.showing;
    if (showing.timed) {
      char time[16];
      out += ", \"time\": \"";
      out.append(time, write_clock_time(showing.start_minute, -1, time, sizeof time));
      out += '"';
      if (showing.has_end) {
        out += ", \"end_time\": \"";
        out.append(time, write_clock_time(showing.end_minute, -1, time, sizeof time));
        out += '"';
      }
    }
    if (showing.span_day > 0) {
      out += ", \"span_day\": ";
      append_number(out, showing.span_day);
      out += ", \"span_days\": ";
      append_number(out, showing.span_days);
    }
    out += ", \"warn_days\": ";
    append_number(out, warn_days);
  }
}

}  // namespace

namespace {

void collect_unread(void* context, const char* path, const ReadOutcome& outcome) {
  if (outcome.status == ReadStatus::not_regular) return;
  static_cast<WarnedResult*>(context)->unread.push_back(Unread{path, outcome});
}

}  // namespace

WarnedResult read_warned(const ShownDate& date, const std::string& library) {
  WarnedResult result;
  // ZORV's own reading of the day, its messages thrown away.
  FILE* messages = fopen("/dev/null", "w");
  if (messages == nullptr) messages = tmpfile();
  if (messages == nullptr) {
    result.listing_error = errno != 0 ? errno : EIO;
    return result;
  }
  const Settings settings;  // every kind of record
  auto table = std::make_unique<EntryTable>();
  DayReading day(messages, settings, date, *table);
  result.listing_error = scan_library(day, library.c_str(), collect_unread, &result);
  fclose(messages);
  const ComingTable& coming = table->coming;
  size_t order[entry_table_max];
  order_coming(coming, order);
  for (size_t i = 0; i < coming.count; ++i) result.entries.push_back(coming.entries[order[i]]);
  return result;
}

namespace {

ShownDate date_of(const ComingEntry& entry) {
  const CivilDate day = date_of_day_number(entry.jdn - julian_day_number(1, 1, 1) + 1);
  return shown_date(day.year, day.month, day.day);
}

}  // namespace

void append_coming_for_people(std::string& out, const ComingEntry& entry) {
  char before[coming_before_max];
  char after[coming_after_max];
  out.append(before, write_coming_before(entry, before, sizeof before));
  out += printable(std::string_view(entry.record.text, entry.record.text_length));
  out.append(after, write_coming_after(entry, after, sizeof after));
}

void append_coming_as_tsv(std::string& out, const ComingEntry& entry) {
  const ShownDate date = date_of(entry);
  char iso[16];
  out.append(iso, format_text(iso, sizeof iso, "%04i-%02i-%02i", date.year, date.month, date.day));
  out += '\t';
  append_number(out, entry.days_to_go);
  out += '\t';
  out += kind_name(entry.record.kind);
  out += '\t';
  int32_t years;
  if (shown_years(entry.record, date, years)) append_number(out, entry.record.year);
  out += '\t';
  out += shown_with_showing(entry.record, shown_text(entry.record, true));
}

void append_coming_as_json(std::string& out, const ComingEntry& entry) {
  const ShownDate date = date_of(entry);
  out += '{';
  append_date_fields(out, date);
  out += ", \"days_to_go\": ";
  append_number(out, entry.days_to_go);
  out += ", ";
  append_entry_fields(out, date, entry.record, entry.warn_days);
  out += '}';
}

}  // namespace zorv
