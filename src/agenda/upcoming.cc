#include "agenda/upcoming.h"

#include "book/diagnostics.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/library.h"
#include "platform/ascii.h"
#include "platform/format_text.h"

namespace zorv {

namespace {

// The records of a library by the month and day they are written for, in
// the order ZORV reads them, each month file's only for its own month.
class RecordsByDay final : public LibrarySink {
 public:
  void message(const char*, size_t) override {}
  void record(const RecordLine& record, Place) override {
    if (!is_ever_shown(file_month_, record)) return;
    if (!is_record_date(record.month, record.day)) return;
    by_day_[record.month][record.day].push_back(static_cast<uint32_t>(records_.size()));
    records_.push_back(record);
  }
  void datebook(const char*, int32_t month) override { file_month_ = month; }
  void unread(const char* path, const ReadOutcome& outcome) override {
    if (outcome.status != ReadStatus::not_regular) result.unread.push_back(Unread{path, outcome});
  }

  // The entries ZORV keeps on a date: the records of that month and day,
  // and of any other that shows on it, in reading order, as many as ZORV
  // keeps.
  void entries_on(const ShownDate& date, std::vector<const RecordLine*>& entries) const {
    entries.clear();
    const std::vector<uint32_t>& same = by_day_[date.month][date.day];
    static const std::vector<uint32_t> none;
    int32_t leap_month, leap_day;
    const std::vector<uint32_t>& leap =
        leap_birthdays_shown_on(date, leap_month, leap_day) ? by_day_[leap_month][leap_day] : none;
    size_t a = 0, b = 0;
    while ((a < same.size() || b < leap.size()) && entries.size() < entry_table_max) {
      const bool from_same = b == leap.size() || (a < same.size() && same[a] < leap[b]);
      const RecordLine& record = records_[from_same ? same[a++] : leap[b++]];
      if (is_shown_on(record, date)) entries.push_back(&record);
    }
  }

  UpcomingResult result;

 private:
  std::vector<RecordLine> records_;
  std::vector<uint32_t> by_day_[13][32];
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
  CivilDate day{request.from.year, request.from.month, request.from.day};
  std::vector<const RecordLine*> entries;
  for (int32_t i = 0; i < request.days; ++i, day = next_day(day)) {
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

void append_entry_for_people(std::string& out, const ShownDate& date, const RecordLine& entry) {
  const bool birthday = entry.kind == EntryKind::birthday;
  out += birthday ? "  birthday  " : "  event     ";
  out.append(entry.text, entry.text_length);
  if (entry.year == 0 || entry.hide_year) return;
  const int32_t years = years_since(entry.year, date.year);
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
  out += entry.kind == EntryKind::birthday ? "\tbirthday\t" : "\tevent\t";
  if (entry.year != 0 && !entry.hide_year) append_number(out, entry.year);
  out += '\t';
  out.append(entry.text, entry.text_length);
}

}  // namespace zorv
