// The rules of check for one datebook: its bytes as a whole, and each line
// as ZORV reads it.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "book/encoding.h"
#include "book/record_clauses.h"
#include "book/starter.h"
#include "book/text.h"
#include "checker/checker.h"
#include "date/gregorian.h"
#include "date/names.h"
#include "datebook/clauses.h"
#include "datebook/format.h"
#include "datebook/library.h"
#include "datebook/reader.h"
#include "datebook/repeats.h"
#include "platform/ascii.h"
#include "platform/text_reader.h"
#include "platform/utf8.h"

namespace zorv {

namespace {

// The bytes of a line in columns from..to (0-based, to excluded), within
// its body, as a message quotes them.
std::string columns(const char* p, size_t body, size_t from, size_t to) {
  // The check keeps min(body, to) - from from wrapping below zero when the line ends before the
  // wanted columns. Callers must pass a to that is not below from.
  if (from >= body) return std::string();
  return printable(std::string_view(p + from, std::min(body, to) - from));
}

// Checks the pieces of one datebook's lines as ZORV reads them, and notes
// its records for the rules across the library.
class LineChecker final : public PieceSink {
 public:
  // The file name, context, diagnostics and facts are kept by reference and must outlive the
  // checker. The message count taken here lets finish() tell whether this file, rather than an
  // earlier one, has drawn a message.
  LineChecker(const std::string& file, const CheckContext& context, Diagnostics& diagnostics,
              FileFacts& facts)
      : file_(file),
        context_(context),
        diagnostics_(diagnostics),
        facts_(facts),
        said_before_(diagnostics.errors() + diagnostics.warnings()) {}

  // Takes one piece at a time, in file order, since the open record, the open directive and the
  // long-line state all carry over from the piece before. It returns true even after an error, so
  // that the whole file is checked.
  bool piece(const char* piece, size_t length, Place place) override {
    place_ = place;
    // Gets the full length and not the body, because it looks for the NUL and the line feed that
    // the body leaves out.
    check_bytes(piece, length);
    // What ZORV sees of the line: up to a NUL, without its line feed.
    const void* nul = memchr(piece, '\0', length);
    // For "B0101", a NUL and "x\n", the body is 5: it stops at the NUL, and no line feed is left
    // to drop. The checks of columns below use this body, so they report nothing about bytes ZORV
    // does not see.
    size_t body =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - piece) : length;
    if (body > 0 && piece[body - 1] == '\n') --body;
    // Tested before end_record(), because an attribute line continues the record above it. Any
    // other line, even a comment, closes that record.
    if (is_clause_line(piece, length)) {
      check_clause_line(piece, length, body);
      return true;
    }
    // Must run before the switch: check_record() and check_reminder() replace open_, and clauses
    // not yet judged would be lost with it.
    end_record();
    if (place.line == 1 && place.column == 1) {
      starter_ = std::string_view(piece, body) == starter_first_line;
    }
    switch (line_kind(piece[0])) {
      case EntryKind::message:
        has_message_ = true;
        check_message(piece, body);
        break;
      case EntryKind::birthday:
      case EntryKind::event: check_record(piece, length, body); break;
      case EntryKind::reminder: check_reminder(piece, length, body); break;
      case EntryKind::comment: check_comment(piece, body); break;
    }
    return true;
  }

  /// The file has ended: the last record's clauses are judged, and the
  /// last directive.
  void finish() {
    // These three may add messages themselves, so they run before said is worked out. A file whose
    // only trouble is found here does not also get the warning about holding no record.
    end_record();
    end_directive();
    say_other_tools();
    // A line that meant to be something else has been said already.
    const bool said = diagnostics_.errors() + diagnostics_.warnings() > said_before_;
    if (facts_.records.empty() && !has_message_ && !starter_ && !said) {
      diagnostics_.warning(file_, 0, 0,
                           "this datebook holds no record, so ZORV shows nothing of it: every "
                           "line is a comment");
    }
  }

 private:
  // The record whose attribute lines are being read, and where each of its
  // clauses was given.
  struct OpenRecord {
    // Tells an open record from the empty state that end_record() leaves behind. Attribute lines
    // that arrive while it is false belong to no record.
    bool open = false;
    RecordLine record;
    RecordClauses clauses;
    Place first_clause{0, 0, 0};
    // Indexed by bit position in the clauses' given mask, 16 slots for its 16 bits. Zero means the
    // clause was not given, as lines count from 1.
    size_t line_of[16] = {};  // of each clause bit's line
  };

  // Called for a record or a valid reminder once piece() has closed the one before. Marking the
  // directive is harmless when there is none, since end_directive() looks at its line first.
  void open_record(const RecordLine& record) {
    directive_.warns = true;
    open_ = OpenRecord{};
    open_.open = true;
    open_.record = record;
  }

  // An attribute line: below a record, its clauses read as ZORV reads
  // them.
  void check_clause_line(const char* p, size_t length, size_t body) {
    if (!open_.open) {
      error(0,
            "this attribute line ('+') is below no record: it belongs to nothing, and ZORV "
            "passes over it (put it directly below its record or its other '+' lines)");
      return;
    }
    RecordClauses& clauses = open_.clauses;
    // Has to come before read(), while a count of zero lines still marks this as the record's
    // first attribute line.
    if (clauses.lines == 0) open_.first_clause = place_;
    // Remembers whether an earlier line already made the clauses faulty, so that a record draws
    // one error for its clauses and not one for each line after the fault.
    const bool faulty_before = static_cast<bool>(clauses.error);
    const uint16_t given = clauses.clauses.given;
    clauses.read(p, length, place_.line);
    for (size_t bit = 0; bit < 16; ++bit) {
      // Picks the bits this line added. With given at 0b0001 before and 0b0101 after, only bit 2
      // is new, so line_of[2] becomes this line and line_of[0] keeps its earlier one.
      if ((clauses.clauses.given & ~given & (1u << bit)) != 0) open_.line_of[bit] = place_.line;
    }
    if (clauses.error && !faulty_before) {
      const ClauseError& e = clauses.error;
      // The fault's columns count from 1 with the end excluded, while columns() counts from 0. A
      // fault at columns 9 to 14 quotes offsets 8 to 12. The max keeps the end from falling before
      // the start, which columns() relies on.
      const std::string text =
          columns(p, body, e.column - 1u, std::max<size_t>(e.end - 1u, e.column - 1u));
      error(e.column - 1u, clause_fault_text(e.fault, trimmed(text)) +
                               ": ZORV shows the record as its columns say, without its clauses");
    }
    // Its bytes need no look of their own: a clause is words of ASCII, and
    // any other byte makes it one that does not read, quoted with escapes.
  }

  // The clauses of the record just read, all of its lines read.
  void end_record() {
    // Clauses are judged only here because they may be spread over several attribute lines, and
    // whether they fit the record shows only when all are read. Calling it with no open record
    // does nothing, so finish() may call it whatever the last line was.
    if (!open_.open) return;
    OpenRecord open = std::move(open_);
    // Reset before any return below, so that a record is judged once and a later '+' line cannot
    // attach to it.
    open_ = OpenRecord{};
    const RecordClauses& clauses = open.clauses;
    // A clause that did not read has had its error in check_clause_line(), and without any clause
    // there is nothing to fit to the record.
    if (clauses.lines == 0 || clauses.error || clauses.clauses.given == 0) return;
    const Clauses& c = clauses.clauses;
    const ClauseMisfit misfit = clause_misfit(open.record, c);
    // Returns after the error, because the checks below reckon with clauses that ZORV does not
    // apply to this record.
    if (misfit != ClauseMisfit::none) {
      const size_t line = misfit_line(open, misfit);
      diagnostics_.error(file_, line, clauses_column,
                         misfit_text(misfit, open.record, c) +
                             ": ZORV shows the record as its columns say, without its clauses");
      return;
    }
    // Each excepted day is tried against the rule with an empty except list. With the record's own
    // list the question would be pointless, since that list is what takes the day out.
    for (const int32_t day : clauses.excepts.days()) {
      static const ExceptList none;
      if (!reminder_occurs_on(open.record, c, none, day)) {
        // Index 4 is the bit position of the except clause, as 2 and 3 further down are those of
        // until and times. These numbers must stay in step with the ClauseBit values, from which
        // misfit_line() gets the same indexes by shifting.
        diagnostics_.warning(file_, open.line_of[4], clauses_column,
                             format("the rule never falls on %s, so 'except' leaves nothing out "
                                    "there",
                                    iso_date(day).c_str()));
      }
    }
    // A month of 0 means the context holds no current day, only perhaps a year. Whether a series
    // has ended cannot be told then.
    if (context_.today_month == 0) return;
    const int32_t today =
        julian_day_number(context_.this_year, context_.today_month, context_.today_day);
    // Strictly before today, so a series whose last day is today has not ended yet.
    const bool ended_until = c.has(clause_until) && c.until < today;
    // Counts the days the series has used up before today. With times at 5, five earlier days end
    // it, while four leave one to come, which may be today. When both this and until hold, the
    // message is about until.
    const bool ended_times =
        c.has(clause_times) && days_given_before(open.record, c, today, c.times) >= c.times;
    if (ended_until || ended_times) {
      diagnostics_.warning(
          file_, open.line_of[ended_until ? 2 : 3], clauses_column,
          ended_until ? format("this series ended on %s: ZORV never shows it again",
                               iso_date(c.until).c_str())
                      : format("all %d times of this series were before today: ZORV never shows "
                               "it again",
                               c.times));
    }
  }

  // Where the clauses of an attribute line start, after "+ ".
  static constexpr size_t clauses_column = 3;

  // The line of the clause a misfit is about.
  static size_t misfit_line(const OpenRecord& open, ClauseMisfit misfit) {
    // Turns a clause bit into its index, so 0b100 looks up line_of[2]. The bit must not be zero,
    // for which __builtin_ctz has no defined result. A clause that has no line of its own falls
    // back to the first attribute line.
    const auto at = [&open](ClauseBit bit) {
      const size_t line = open.line_of[__builtin_ctz(bit)];
      return line != 0 ? line : open.first_clause.line;
    };
    switch (misfit) {
      case ClauseMisfit::every_unfit: return at(clause_every);
      case ClauseMisfit::on_unfit:
      case ClauseMisfit::start_not_on: return at(clause_on);
      case ClauseMisfit::from_on_dated: return at(clause_from);
      case ClauseMisfit::times_without_start:
      case ClauseMisfit::until_and_times: return at(clause_times);
      case ClauseMisfit::until_before_start: return at(clause_until);
      case ClauseMisfit::for_and_at: return at(clause_for);
      default: return open.first_clause.line;
    }
  }

  // Strips spaces only, not tabs. The early return covers text that is empty or all spaces, where
  // find_first_not_of() finds no start for substr().
  static std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }

  // The offset counts from 0 within the piece and place_.column from 1 within the line, so their
  // sum is a column of the line even in a later piece. Offset 9 in a line's first piece is column
  // 10.
  void error(size_t offset, const std::string& message) {
    diagnostics_.error(file_, place_.line, place_.column + offset, message);
  }
  void warning(size_t offset, const std::string& message) {
    diagnostics_.warning(file_, place_.line, place_.column + offset, message);
  }

  // What splits or ends lines otherwise than the writer sees them: a
  // carriage return alone, a NUL, a line too long for one piece. Each is
  // said once: where it first is (once a line for a long line).
  void check_bytes(const char* piece, size_t length) {
    // long_line_ still describes the piece before, so this test must come before it is set again
    // below. A piece holding just the line feed is let pass: the line was then exactly
    // text_piece_max long and nothing was split off. said_long_line_ keeps a line of many pieces
    // to one error.
    if (long_line_ != 0 && long_line_ == place_.line && place_.column > 1 &&
        !(length == 1 && piece[0] == '\n') && said_long_line_ != place_.line) {
      said_long_line_ = place_.line;
      error(0, format("this line is longer than %zu characters: ZORV reads the rest, from here, "
                      "as a line of its own",
                      text_piece_max));
    }
    // A full piece without a line feed means the line may go on in the next piece. Zero stands for
    // no such line.
    long_line_ = length == text_piece_max && piece[length - 1] != '\n' ? place_.line : 0;
    // Both flags last for the whole file, so the scan costs nothing once each kind has been
    // reported.
    for (size_t i = 0; i < length && !(said_return_ && said_nul_); ++i) {
      if (piece[i] == '\r' && !said_return_) {
        said_return_ = true;
        error(i,
              "carriage return without a line feed: ZORV does not end a line here "
              "(save the file with Unix or DOS line ends)");
      } else if (piece[i] == '\0' && !said_nul_) {
        said_nul_ = true;
        error(i, "NUL byte: ZORV reads nothing of this line after it");
      }
    }
  }

  void check_message(const char* p, size_t body) {
    // Offsets 1 to 9 are columns 2 to 10. One warning at the first byte that is not a space is
    // enough for the line.
    for (size_t i = 1; i < text_offset && i < body; ++i) {
      if (p[i] != ' ') {
        warning(i,
                "columns 2 to 10 of a message line are not shown: the message starts in column 11");
        break;
      }
    }
    // A message without text passes silently, unlike a record or a reminder without one.
    if (body > text_offset) check_text_bytes(p, body);
  }

  // The last warning directive, until a record below it is read.
  struct OpenDirective {
    size_t line = 0;  // 0 for none
    size_t column = 0;
    // Zero is a directive that ends a warning, which needs no record below it.
    int16_t warn = 0;
    bool warns = false;
  };

  // Judges the directive that is about to be replaced, or the last one when called from finish().
  // It stays silent if there is none, if it only ends a warning, or if a record followed it.
  void end_directive() {
    const OpenDirective d = directive_;
    directive_ = OpenDirective{};
    if (d.line == 0 || d.warn == 0 || d.warns) return;
    diagnostics_.warning(file_, d.line, d.column,
                         format("this directive warns no record: none is below it before the "
                                "next directive or the end of the file"));
  }

  void check_directive(const char* p, size_t body) {
    const Directive directive = read_directive(p, body);
    if (directive.kind == DirectiveKind::comment) return;
    if (directive.kind == DirectiveKind::fault) {
      // directive_ is left alone on this path: a line that does not read as a directive does not
      // replace the one above, so records further down still count for that one.
      const ClauseError& e = directive.error;
      error(e.column - 1u,
            format("'%s' does not read as a directive (the form: '%% warn N days', N from 0, "
                   "which ends a warning, to %d): ZORV passes over it, and the warning above it "
                   "holds",
                   trimmed(columns(p, body, 0, body)).c_str(), clause_warn_max));
      return;
    }
    // The earlier directive must be judged before it is overwritten, or one without records would
    // go unreported.
    end_directive();
    directive_ = OpenDirective{place_.line, place_.column, directive.warn, false};
  }

  // A line another tool reads, which ZORV takes for a comment: a remind
  // line, a calendar line. Said once a file, at the first, with how many.
  struct OtherTool {
    const char* what;
    const char* from;
    size_t line = 0, column = 0, count = 0;
  };

  void note_other_tool(OtherTool& tool) {
    // The count before the increment is 0 only at the first such line, whose place is the one
    // kept. Later lines only add to the count.
    if (tool.count++ == 0) {
      tool.line = place_.line;
      tool.column = place_.column;
    }
  }

  void say_other_tools() {
    for (const OtherTool* tool : {&remind_, &calendar_}) {
      if (tool->count == 0) continue;
      // The string made for the inner format() lives until this whole call ends, so its c_str()
      // may be passed on. With three such lines the message is placed at the first and mentions 2
      // more.
      diagnostics_.warning(
          file_, tool->line, tool->column,
          format("this line is %s, and ZORV takes it for a comment%s: zorvbook import --from %s "
                 "makes records of such a file",
                 tool->what,
                 tool->count > 1 ? format(", as it does %zu more like it", tool->count - 1).c_str()
                                 : "",
                 tool->from));
    }
  }

  // "REM ..." (any case), or a date of calendar's and a tab: "03/14<TAB>".
  void look_for_other_tools(const char* p, size_t body) {
    // A later piece of a long line starts in the middle of the writer's text, so how it begins
    // says nothing about another tool.
    if (place_.column != 1) return;
    // A body longer than 3 makes p[3] readable, and the blank asked for there keeps out words such
    // as "REMEMBER". Lines in capitals get here through check_reminder(), which passes on an R
    // line that is not written as a rule.
    if (body > 3 && equal_ignoring_case(std::string_view(p, 3), "REM") &&
        (p[3] == ' ' || p[3] == '\t')) {
      note_other_tool(remind_);
      return;
    }
    size_t i = 0;
    const auto digits = [&] {
      // Moves i past one or two digits and is true if there was at least one.
      const size_t start = i;
      while (i < body && i - start < 2 && is_ascii_digit(p[i])) ++i;
      return i > start;
    };
    // For "03/14" and a tab, i goes from 0 to 2, steps over the slash to 3, and reaches 5, where
    // the tab is. A star may stand between the date and the tab. The && order matters, as each
    // part moves i for the next.
    if (digits() && i < body && p[i] == '/' && (++i, digits())) {
      if (i < body && p[i] == '*') ++i;
      if (i < body && p[i] == '\t') note_other_tool(calendar_);
    }
  }

  void check_comment(const char* p, size_t body) {
    // Looked for before directives are handled, and it does not end the checks: a line noted here
    // may still draw the warning below.
    look_for_other_tools(p, body);
    if (body > 0 && p[0] == directive_letter) {
      check_directive(p, body);
      return;
    }
    const auto digits = [p, body](size_t from, size_t to) {
      // A line too short for the range fails at once, so the loop stays within the body.
      if (body < to) return false;
      for (size_t i = from; i < to; ++i) {
        if (!is_ascii_digit(p[i])) return false;
      }
      return true;
    };
    // The first range catches a bare "10261952 Jane", the second the same digits after some other
    // first character, such as "X10261952 Jane".
    if (digits(0, 8) || digits(1, 9)) {
      warning(0,
              "this line looks like a record without its kind letter, so ZORV takes it for a "
              "comment: start it with B (a birthday) or S (an event)");
    }
  }

  void check_record(const char* p, size_t length, size_t body) {
    RecordLine record;
    read_record_line(p, length, record);
    // Noted before the date is checked, so a record with a bad date still counts as a record in
    // finish(), and its attribute lines have something to belong to.
    facts_.records.push_back(DatedRecord{record, place_.line, place_.column});
    open_record(record);

    // The checks inside name the month and compare dates, so they wait for a month and day that
    // exist. The year, column 10 and the text are checked whatever the date is.
    if (check_date(p, body, record)) {
      if (record.month == 2 && record.day == 29 && record.kind == EntryKind::event) {
        warning(day_offset,
                "an event of 29 February is shown only in leap years (a birthday of 29 February "
                "is shown on 28 February in the other years)");
      }
      if (!is_ever_shown(facts_.month, record)) {
        error(month_offset,
              format("a record for %s in a %s file, which ZORV reads only in %s: it never shows",
                     english_month(record.month), english_month(facts_.month),
                     english_month(facts_.month)));
      }
    }
    check_year(p, body, record);
    if (body > hide_year_offset) {
      // In "S1225    Easter", with four spaces, the E lands in column 10 and is taken as the flag,
      // so the text would start at the "a". That is the usual slip of one space too few, reported
      // as an error.
      const char flag = p[hide_year_offset];
      if (flag == 'c') {
        warning(hide_year_offset,
                "a lower-case 'c' in column 10 does not hide the year; only 'C' does");
      } else if (flag != ' ' && flag != hide_year_letter) {
        error(hide_year_offset,
              format("column 10 must be a space or C; %s there makes the text start one "
                     "character late",
                     describe_byte(static_cast<unsigned char>(flag)).c_str()));
      }
    }
    // Reported just past the last character, so "B10261952" is marked at column 10. The return
    // also keeps the subtraction below from wrapping.
    if (body <= text_offset) {
      warning(body, "this record has no text (the text starts in column 11)");
      return;
    }
    const size_t text_length = body - text_offset;
    // The mark comes from the length the record really kept, not from the limit. If 100 of 120
    // bytes were kept, the offset is 10 + 100 = 110, and the cut is placed before column 111.
    if (text_length > record.text_length) {
      warning(
          text_offset + record.text_length,
          format("the text is %zu bytes, more than the %zu ZORV shows: it is cut here, before "
                 "column %zu",
                 text_length, record_text_max, place_.column + text_offset + record.text_length));
    }
    // The range is not empty here, thanks to the return above; all_of would be true for an empty
    // one.
    if (std::all_of(p + text_offset, p + body, [](char c) { return c == ' '; })) {
      warning(text_offset, "the text is only spaces: ZORV shows an entry that looks empty");
    }
    check_text_bytes(p, body);
  }

  // A reminder: its rule read as ZORV reads it, or, when the line is
  // written as one but holds none, why not; a line that only starts with R
  // ("Remember the milk", "REMEMBER") is a comment.
  void check_reminder(const char* p, size_t length, size_t body) {
    RecordLine record;
    if (!read_record_line(p, length, record)) {
      // Missing characters count as spaces, so "R" alone goes to check_comment(), while "RE" alone
      // counts as written as a rule.
      const char second = body > 1 ? p[1] : ' ';
      const char third = body > 2 ? p[2] : ' ';
      // A digit, a star, or E with a sign or space after it shows that a rule was meant. "REM 14
      // March" has M in third place, so it goes to the comment checks, which know remind's lines.
      const bool written_as_rule =
          is_ascii_digit(second) || second == '*' ||
          (second == 'E' && (third == '+' || third == '-' || third == ' '));
      if (written_as_rule) {
        error(1, reminder_problem(p, body) +
                     " (the rules: MMDDYYYY with a repeat letter, MMwwwSN, **wwwSN, MMwww, **www, "
                     "**DD, **-1, E, E+N, E-N; zorvbook add writes them from words)");
      } else {
        check_comment(p, body);
      }
      return;
    }
    facts_.records.push_back(DatedRecord{record, place_.line, place_.column});
    open_record(record);
    if (!is_ever_shown(facts_.month, record)) {
      error(month_offset, format("this reminder never falls in %s, the only month ZORV reads a %s "
                                 "file in: it never shows",
                                 english_month(facts_.month), english_month(facts_.month)));
    }
    const ReminderRule& rule = record.rule;
    // Only a reminder without a repeat letter can be over for good by its date. The tuples compare
    // year, then month, then day: 14 March 2026 has passed on 15 March, but not on the 14th
    // itself.
    if (rule.form == RuleForm::dated && rule.repeat == ' ' && context_.today_month != 0 &&
        std::make_tuple(record.year, record.month, record.day) <
            std::make_tuple(context_.this_year, context_.today_month, context_.today_day)) {
      warning(month_offset, format("this reminder is for %d %s %d, which has passed: ZORV never "
                                   "shows it again",
                                   record.day, english_month(record.month), record.year));
    }
    if (body <= text_offset) {
      warning(body, "this reminder has no text (the text starts in column 11)");
      return;
    }
    check_text_bytes(p, body);
  }

  // Why columns 2 to 10 of a line written as a reminder hold no rule.
  static std::string reminder_problem(const char* p, size_t body) {
    // A copy padded with spaces, so the tests below can look at any column of a short line. Index
    // i is column i + 1, and c[0] is neither filled nor read.
    char c[text_offset];
    for (size_t i = 1; i < text_offset; ++i) c[i] = i < body ? p[i] : ' ';
    const auto is_digits = [&c](size_t from, size_t n) {
      for (size_t i = from; i < from + n; ++i) {
        if (!is_ascii_digit(c[i])) return false;
      }
      return true;
    };
    // In the order english_weekday() counts them, with Sunday as 0, since the index found here is
    // passed to it.
    static const char* const codes[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    // Goes to "ninth" because the digit typed may be any from 0 to 9; the message is built for 0
    // and for 6 to 9.
    static const char* const ordinals[10] = {"zeroth", "first", "second",  "third",  "fourth",
                                             "fifth",  "sixth", "seventh", "eighth", "ninth"};
    if (c[1] == 'E') {
      if (c[2] == '+' || c[2] == '-') {
        // Counts up to four digits, which lie in c[3] to c[6]. "E+400" gives n = 3 and 400, over
        // the limit. "E+0" and "E+049" fail on their leading zero. "E+49x" passes both tests, so
        // the general message about what may follow E is given.
        size_t n = 0;
        while (n < 4 && is_ascii_digit(c[3 + n])) ++n;
        if (n > 0 && field_to_int(c + 3, n) > 365) {
          return format("E%c%d reaches further than a year from Easter: N is 1 to 365", c[2],
                        field_to_int(c + 3, n));
        }
        if (n == 0 || c[3] == '0') {
          return "after E and a sign, the days from Easter: 1 to 365 (RE+49 is Pentecost)";
        }
      }
      return "after E, nothing, or a sign and the days from Easter (E+49, E-2), then spaces to "
             "column 10";
    }
    const bool every_month = c[1] == '*' && c[2] == '*';
    std::string month_text = "a month";
    if (!every_month) {
      // From here on, a line without ** must begin with a valid month, and the later steps, the
      // dated form among them, rely on that.
      if (!is_digits(1, 2)) return "columns 2 and 3 hold a month (01 to 12) or **";
      const int32_t month = field_to_int(c + 1, 2);
      if (month < 1 || month > 12) return format("there is no month %02d", month);
      month_text = english_month(month);
    }
    for (int32_t w = 0; w < 7; ++w) {
      // Compared without regard to case first, so that "Mon" gets the advice about capitals and is
      // not mistaken for a badly written date.
      if (!equal_ignoring_case(std::string_view(c + 3, 3), codes[w])) continue;
      if (memcmp(c + 3, codes[w], 3) != 0) {
        return "weekday names are upper case: SUN MON TUE WED THU FRI SAT";
      }
      // "03MON+6" ends here with "there is no sixth Monday of March". When N is within 1 to 5 the
      // fault lies in what follows it, which the message after this block covers.
      if ((c[6] == '+' || c[6] == '-') && is_ascii_digit(c[7])) {
        const int32_t n = c[7] - '0';
        if (n < 1 || n > 5) {
          return format("there is no %s %s %s %s: N is 1 to 5 (+ from the start, - from the end)",
                        ordinals[n], english_weekday(w), c[6] == '-' ? "from the end of" : "of",
                        month_text.c_str());
        }
      }
      return "after the weekday, +N or -N (N from 1 to 5) for the Nth or the Nth from the end, or "
             "spaces for every one, to column 10";
    }
    if (every_month) {
      // "**32" is told that there is no such day. A day from 1 to 31 falls through, as then
      // something after it is wrong.
      if (is_digits(3, 2)) {
        const int32_t day = field_to_int(c + 3, 2);
        if (day < 1 || day > 31) {
          return format(
              "there is no day %02d of a month: write **01 to **31, or **-1 for the "
              "last day",
              day);
        }
      }
      return "after **, a weekday (SUN to SAT), a day 01 to 31, or -1 for the last day, then "
             "spaces to column 10";
    }
    // MMDDYYYY and the repeat letter.
    if (!is_digits(3, 2)) return "a dated reminder writes its date MMDDYYYY in columns 2 to 9";
    const int32_t month = field_to_int(c + 1, 2), day = field_to_int(c + 3, 2);
    // Four columns, c[5] to c[8], hold the year: spaces, perhaps a minus, then digits up to column
    // 9. " -44" moves at from 5 to 6 at the minus, then to 7, leaving two digits. Reaching 9 means
    // there are no digits at all.
    size_t at = 5;
    while (at < 9 && c[at] == ' ') ++at;
    if (at < 9 && c[at] == '-') ++at;
    if (at == 9 || !is_digits(at, 9 - at) || field_to_int(c + 5, 4) == 0) {
      return "the year of a dated reminder (columns 6 to 9) is a whole number, not 0, ending in "
             "column 9";
    }
    const int32_t year = field_to_int(c + 5, 4);
    // 29 February gets its own message because it fails for the year and not for the month: 2026
    // has none, while 30 February fails in every year.
    if (is_valid_date(year, month, day) == 0) {
      if (month == 2 && day == 29) {
        return format("%d is not a leap year: it has no 29 February", year);
      }
      return format("%s has no day %d", english_month(month), day);
    }
    // Tested last, when month, day and year are known to be good, so the first fault from the left
    // is the one explained.
    if (c[9] != ' ' && c[9] != 'W' && c[9] != 'F' && c[9] != 'M' && c[9] != 'D' && c[9] != 'Y') {
      return format(
          "there is no repeat letter %s: column 10 is a space (once), D (every day), W (every "
          "week), F (every second week), M (every month) or Y (every year)",
          describe_byte(static_cast<unsigned char>(c[9])).c_str());
    }
    return "columns 2 to 10 hold no rule";
  }

  // The text from column 11: UTF-8, without control characters that move
  // the cursor when ZORV prints it, and without characters that are there
  // unseen.
  void check_text_bytes(const char* p, size_t body) {
    // Stops at the first finding, so a line draws at most one warning about its characters. A
    // length of 0 marks bytes that are not UTF-8 and leaves the loop, so i moves forward on each
    // round.
    for (size_t i = text_offset; i < body;) {
      const size_t n = utf8_character_length(p + i, body - i);
      if (n == 0) {
        warning(i, format("the text is not UTF-8 (%s here): ZORV shows its bytes as they are, "
                          "which a UTF-8 terminal shows as \xEF\xBF\xBD; save the file as UTF-8",
                          describe_byte(static_cast<unsigned char>(p[i])).c_str()));
        return;
      }
      // A tab is printed as it is meant; a carriage return is said above.
      const std::string_view character(p + i, n);
      if (is_control_character(character) && character != "\t" && character != "\r") {
        warning(i, format("the text holds a control character (%s), which ZORV prints as it is: "
                          "it can move the cursor or change the terminal",
                          printable(character).c_str()));
        return;
      }
      // One-byte characters are skipped here, as ASCII has been dealt with by the control
      // character test above.
      if (const char* name = n > 1 ? invisible_character_name(code_point(character)) : nullptr) {
        warning(i, format("the text holds %s %s, which is not seen when ZORV prints it but "
                          "changes how the line reads: leave it out",
                          code_point_text(code_point(character)).c_str(), name));
        return;
      }
      i += n;
    }
  }

  // Columns 2 to 5: a month and a day that exist, as ZORV reads them. True
  // when they do.
  bool check_date(const char* p, size_t body, const RecordLine& record) {
    // Zero can stand for none because the date starts after the kind letter, at an offset above 0.
    // A column past the end of the line counts as odd too.
    size_t odd = 0;  // the first column that is not a digit, or 0
    for (size_t i = month_offset; i < month_offset + 4 && odd == 0; ++i) {
      if (i >= body || !is_ascii_digit(p[i])) odd = i;
    }
    // Splits two cases: values that make no date are an error, while a date that is written oddly
    // but still reads is only a warning, given further down with the four digits to write.
    if (!is_record_date(record.month, record.day)) {
      if (odd != 0) {
        // When the line ends inside the date there is no byte to show, so a line feed is described
        // in its place.
        const unsigned char c = odd < body ? static_cast<unsigned char>(p[odd]) : '\n';
        error(odd, format("the date (columns 2 to 5, the month then the day) must be four digits; "
                          "column %zu is %s, and ZORV reads month %d, day %d, which is no date: "
                          "it never shows",
                          odd + 1, describe_byte(c).c_str(), record.month, record.day));
        return false;
      }
      std::string message =
          record.month < 1 || record.month > 12
              ? format("there is no month %02d", record.month)
              : format("%s has no day %02d", english_month(record.month), record.day);
      // Offers the swapped reading only if it is a date. "3112" reads as month 31, day 12, so the
      // hint is that 1231 would be 31 December. "0431" gets no hint, as there is no month 31
      // either way round.
      if (is_record_date(record.day, record.month)) {
        message += format(
            "; written month first, %02d%02d would be %d %s (-F writes the day "
            "first, a record the month first)",
            record.day, record.month, record.month, english_month(record.day));
      }
      // Points at the half that is wrong: "B0431" is marked at column 4, where the day starts.
      error(record.month < 1 || record.month > 12 ? month_offset : day_offset, message);
      return false;
    }
    if (odd != 0) {
      warning(month_offset,
              format("the date (columns 2 to 5) is '%s', not four digits: ZORV reads it as %d "
                     "%s; write it %02d%02d",
                     columns(p, body, month_offset, month_offset + 4).c_str(), record.day,
                     english_month(record.month), record.month, record.day));
    }
    return true;
  }

  // Columns 6 to 9: blank, or a whole number ending in column 9.
  void check_year(const char* p, size_t body, const RecordLine& record) {
    if (body <= year_offset) return;
    // Ends at column 9 or at the end of a shorter line. Only spaces up to there count as a blank
    // year.
    const size_t end = std::min(body, year_offset + year_field_width);
    size_t i = year_offset;
    while (i < end && p[i] == ' ') ++i;
    if (i == end) return;  // blank
    const size_t number = i;
    if (p[i] == '-') ++i;
    // Needs something after any minus and a line that reaches column 9. "B1026195" stops at column
    // 8 and fails, and so does "52" followed by two spaces, since its last two columns are not
    // digits.
    bool good = i < end && end == year_offset + year_field_width;
    for (size_t k = i; k < end; ++k) good = good && is_ascii_digit(p[k]);
    if (!good) {
      error(number, format("the year (columns 6 to 9) must be blank or a whole number ending in "
                           "column 9; ZORV reads '%s' as %d",
                           columns(p, body, year_offset, end).c_str(), record.year));
      return;
    }
    // Skipped when the current year is not known, and for a record whose year is hidden, as the
    // message is about how the year is shown.
    if (context_.this_year != 0 && record.year > context_.this_year && !record.hide_year) {
      warning(number, format("the year %d is after this year: ZORV shows it as 'In %4d'",
                             record.year, record.year));
    }
  }

  const std::string& file_;
  const CheckContext& context_;
  Diagnostics& diagnostics_;
  FileFacts& facts_;
  Place place_{0, 0, 0};
  OpenRecord open_;
  OpenDirective directive_;
  size_t long_line_ = 0;  // the line whose last piece was a full one
  size_t said_long_line_ = 0;
  bool said_return_ = false;
  bool said_nul_ = false;
  size_t said_before_;  // what diagnostics held before this file
  bool has_message_ = false;
  bool starter_ = false;  // the datebook zorvbook init makes, which holds none
  OtherTool remind_{"remind's (a REM line)", "remind"};
  OtherTool calendar_{"BSD calendar's (a date and a tab)", "calendar"};
};

// Collects the first bytes of a file's pieces.
class FirstBytes final : public PieceSink {
 public:
  bool piece(const char* piece, size_t length, Place) override {
    // bytes never grows beyond encoding_sample, so the subtraction cannot wrap. Returning false
    // once it is full ends the reading early.
    bytes.append(piece, std::min(length, encoding_sample - bytes.size()));
    return bytes.size() < encoding_sample;
  }
  std::string bytes;
};

// A file in a wide encoding is said once, at its start, and its lines are
// not checked: they would only repeat it.
bool is_wide(const std::string& first, const std::string& file, Diagnostics& diagnostics) {
  // A null result means that no wide encoding was recognised, and the caller goes on to check the
  // lines.
  const char* encoding = wide_encoding(first);
  if (encoding == nullptr) return false;
  diagnostics.error(
      file, 1, 1, format("this file is %s; ZORV reads 8-bit text, so save it as UTF-8", encoding));
  return true;
}

}  // namespace

// Reads the file twice: a short first pass for the encoding, then a full one through LineChecker.
// For a file in a wide encoding the outcome is still that of a successful read, with the error in
// diagnostics and no records in facts.
ReadOutcome check_datebook_file(const std::string& path, int32_t file_month,
                                const CheckContext& context, Diagnostics& diagnostics,
                                FileFacts& facts) {
  // Set before the file is opened, so the caller has the name and month even when opening fails.
  facts.file = path;
  facts.month = file_month;
  FirstBytes first;
  const ReadOutcome opened = read_pieces(path.c_str(), first);
  if (opened.status != ReadStatus::read || is_wide(first.bytes, path, diagnostics)) return opened;
  LineChecker checker(path, context, diagnostics, facts);
  // This second reading can fail on its own, so its outcome is the one returned. finish() runs
  // either way, to judge the last record that was read.
  const ReadOutcome read = read_pieces(path.c_str(), checker);
  checker.finish();
  return read;
}

// The same checks for bytes in memory. The facts are local and dropped at the end, so the records
// found here take no part in rules that span a library.
void check_datebook_bytes(const std::string& bytes, const std::string& file, int32_t file_month,
                          const CheckContext& context, Diagnostics& diagnostics) {
  FileFacts facts;
  facts.file = file;
  facts.month = file_month;
  if (is_wide(bytes.substr(0, encoding_sample), file, diagnostics)) return;
  LineChecker checker(file, context, diagnostics, facts);
  read_pieces(bytes.data(), bytes.size(), checker);
  checker.finish();
}

// Gives the line of the first record, or 0 if there is none in the part looked at, the file cannot
// be read, or it is in a wide encoding.
size_t first_record_line(const std::string& path) {
  size_t found = 0, seen = 0;
  PieceVisitor visitor([&](const char* piece, size_t length, Place place) {
    seen += length;
    // Asks for a record's letter and four digits at the start of a line, without testing that they
    // form a date. The length test comes first so that piece[4] can be read.
    if (place.column == 1 && length >= 5 && is_record(line_kind(piece[0])) &&
        is_ascii_digit(piece[1]) && is_ascii_digit(piece[2]) && is_ascii_digit(piece[3]) &&
        is_ascii_digit(piece[4])) {
      found = place.line;
    }
    // Ends at the first hit or once 65536 bytes have gone by. The piece that crosses the limit is
    // still looked at, but a record behind 70000 line feeds is not found.
    return found == 0 && seen < 65536;
  });
  FirstBytes first;
  // Tested before the visitor runs, because the bytes of a wide encoding cannot be matched against
  // one-byte letters and digits.
  if (read_pieces(path.c_str(), first).status != ReadStatus::read ||
      wide_encoding(first.bytes) != nullptr) {
    return 0;
  }
  // The outcome is not needed: if reading breaks off, found holds what was seen until then, which
  // is 0 when no record came up.
  read_pieces(path.c_str(), visitor);
  return found;
}

}  // namespace zorv
