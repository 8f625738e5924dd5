// zorvbook add: one record or message written into a datebook without
// counting columns.
#ifndef ZORV_WRITING_ADD_H
#define ZORV_WRITING_ADD_H

#include <string>
#include <vector>

#include "book/outcome.h"
#include "datebook/clauses.h"
#include "datebook/format.h"
#include "settings/shown_date.h"

namespace zorv {

/// What add writes: a record, or a message line.
struct AddRequest {
  std::string into;   // the datebook file
  bool help = false;  // --help was asked for: nothing else is read
  bool message = false;
  RecordLine record{};  // for a record
  Clauses clauses;      // a reminder's, from its WHEN and its options
  std::vector<int32_t> excepts;
  std::string text;  // for a message
  /// The line as it is written (in UTF-8), without its line end.
  std::string line;
  /// The attribute lines written below it.
  std::vector<std::string> clause_lines;
};

/// Refuses a once-only reminder whose every day is before today: it would
/// never show. Done for every other request.
Outcome check_not_past(const AddRequest& request, const ShownDate& today);

/// Reads add's words after the subcommand, the one reading of them:
///   birthday YYYY-MM-DD|--MM-DD [--hide-year] [--warn N] TEXT...
///   event YYYY-MM-DD|--MM-DD [--warn N] TEXT...
///   message TEXT...
///   reminder WHEN [--at TIME] [--from DATE] [--until DATE] [--times N]
///            [--except DATE]... [--for N] [--weekend MOVE] [--warn N] TEXT...
/// with --into FILE (or --into=FILE) anywhere among them, and -- before
/// words that are not options. A date without a year (--02-03) is a date,
/// never an option. The words of the text are joined with single spaces.
/// Done, with request filled, or refused with why.
Outcome parse_add(const std::vector<std::string>& words, AddRequest& request);

/// Refused, with why, for a text that cannot be a record's or a
/// message's: empty or only spaces, longer than the 81 bytes ZORV shows, a
/// line break or another control character, an invisible character
/// (named, with its column in the line), not UTF-8.
Outcome check_add_text(const std::string& text);

/// Reads the day of a reminder, written in words as one argument (WHEN of
/// add): a date (2027-03-14, once); "every week from DATE", "every 2 weeks
/// from DATE", "every month from DATE"; "second Sunday of May" (first to
/// fifth, 1st to 5th, last, second-to-last to fifth-to-last) and "of every
/// month"; "every Monday", "every Sunday of December"; "day 1 of every
/// month", "last day of every month"; "Easter", "Easter+49", "Easter-2";
/// and with clauses: "every day from DATE", "every weekday from DATE",
/// "every 10 days from DATE", "every 3 weeks from DATE", "every 3 months
/// from DATE", "every Mon, Wed, Fri from DATE", "every year from DATE",
/// "every 2 years from DATE". Weekdays and months in English, full or of
/// three letters, any case. Done, with record's rule (and date) and the
/// clauses it takes (every, on) set, or refused with why, and the forms it
/// takes.
Outcome parse_reminder_day(const std::string& when, RecordLine& record, Clauses& clauses);

/// Reads a time of day as add takes it: 18:00, 6pm, 6:30 pm, and a span
/// of two (18:00-19:30, 6pm-7:30pm); minutes after midnight, end -1 for
/// none.
Outcome parse_clock_time(const std::string& text, int32_t& start, int32_t& end);

/// Writes the request's line into its file, in the file's encoding, unless
/// the file holds it already (the same kind, month, day and text, or the
/// same message), which sets already_there. Refused: a file that sync
/// writes, a record the file's month never shows, a text the file's
/// encoding cannot hold.
Outcome add_line(const AddRequest& request, bool& already_there);

}  // namespace zorv

#endif  // ZORV_WRITING_ADD_H
