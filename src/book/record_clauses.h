// A record's attribute lines as zorvbook keeps them: its clauses with every
// except day, read with ZORV's own reading (datebook/clauses.h), and the
// days they give, as ZORV shows them.
#ifndef ZORV_BOOK_RECORD_CLAUSES_H
#define ZORV_BOOK_RECORD_CLAUSES_H

#include <cstdint>
#include <string>
#include <vector>

#include "datebook/clauses.h"
#include "datebook/format.h"

namespace zorv {

/// Except days, kept in order.
class ExceptList final : public ExceptDays {
 public:
  void add(int32_t jdn) override;
  bool has(int32_t jdn) const override;
  const std::vector<int32_t>& days() const { return days_; }

 private:
  std::vector<int32_t> days_;
};

/// What a record's attribute lines say.
struct RecordClauses {
  Clauses clauses;
  ExceptList excepts;
  size_t lines = 0;       // attribute lines read
  ClauseError error;      // of the first clause that does not read
  size_t error_line = 0;  // where it is, from 1 (0 when lines are not counted)

  /// Reads one more attribute line.
  void read(const char* line, size_t length, size_t line_number = 0);
  /// True when the record is shown as its clauses say: it has some, they
  /// all read and they fit it.
  bool used_by(const RecordLine& record) const;
};

/// The record as it is shown on the day jdn, once for each of its
/// showings (a copy of the record with its showing): as its clauses say
/// when they are used, else as its columns say. Appended to shown.
void append_showings(const RecordLine& record, const RecordClauses* clauses, int32_t jdn,
                     std::vector<RecordLine>& shown);

/// A reminder's text as ZORV shows it, with its time before and the day of
/// its span after: "18:00 Yoga", "Holiday (day 2 of 4)".
std::string shown_with_showing(const RecordLine& record, const std::string& text);

/// The lines that write the clauses: the clauses but except on one, then
/// the except days on as many as they take, none at all for no clause.
/// Empty strings are none; an unwritable clause gives a false ok.
std::vector<std::string> clause_lines(const Clauses& clauses, const std::vector<int32_t>& excepts,
                                      bool& ok);

/// "2027-01-06" for a day of the years 1 to 9999.
std::string iso_date(int32_t jdn);

/// What is wrong with a clause (its text as written), and the forms the
/// clauses take.
std::string clause_fault_text(ClauseFault fault, const std::string& clause);

/// Why clauses do not go with their record.
std::string misfit_text(ClauseMisfit misfit, const RecordLine& record, const Clauses& clauses);

}  // namespace zorv

#endif  // ZORV_BOOK_RECORD_CLAUSES_H
