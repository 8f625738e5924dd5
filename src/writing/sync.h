// import --sync: a datebook that holds exactly the records its inputs give
// now, every other line of it kept as it was.
#ifndef ZORV_WRITING_SYNC_H
#define ZORV_WRITING_SYNC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "book/outcome.h"
#include "book/record_lines.h"
#include "datebook/format.h"
#include "writing/datebook_lines.h"

namespace zorv {

/// The first line of a file that sync writes, naming the inputs it is
/// written from.
std::string sync_header(const std::vector<std::string>& inputs);

/// True for a line that sync wrote first (whatever its inputs).
bool is_sync_header(std::string_view line);

/// True when the bytes' first line (after a byte-order mark) is one sync
/// wrote: the file is sync's, and nothing else writes records into it.
bool starts_with_sync_header(const std::string& bytes);

/// What a sync does to each piece of a file, and what it adds.
struct SyncPlan {
  enum class Fate : uint8_t {
    keep,        // not a record, or a record given as it is
    change,      // a record given with another date, year or text: its line is rewritten
    remove,      // a record no longer given: its line goes
    neutralise,  // a record not given, or given otherwise, that is only part of a line
                 // (after the 254th character, or before more), or one of its attribute
                 // lines: its first letter becomes '#', and the line is left as it was
                 // otherwise
    follow,      // an attribute line of a record changed or removed: it goes, and the
                 // record's new attribute lines are written with it
  };
  bool has_header = false;     // the first piece is the header, rewritten
  std::vector<Fate> fates;     // one a piece
  std::vector<int32_t> given;  // for change: the record it becomes
  std::vector<size_t> added;   // the records given that the file lacks, in order
  size_t file_records = 0;     // the records the file holds
  size_t kept = 0;
};

/// Plans a sync of a file's pieces to the records given (each a different
/// record, as sorted_unique() leaves them), each record with its attribute
/// lines one unit: a record of the file that is
/// given stays; one given with another date, year or text (the same kind,
/// and the same text or the same date) is changed where it stands; the
/// others go; the records left are added at the end, in order. Every
/// piece that is not a record stays byte for byte.
SyncPlan plan_sync(const std::vector<FilePiece>& pieces, const std::vector<BookRecord>& records);

/// What a sync did to the records of a file, each as its line.
struct SyncReport {
  std::vector<std::string> added;
  std::vector<std::pair<std::string, std::string>> changed;  // from, to
  std::vector<std::string> removed;
  size_t kept = 0;
};

/// The bytes of the file once the plan is carried out, with header as its
/// first line; report says what changed. A file whose records and header
/// are as they were keeps its bytes.
std::string carry_out(const std::string& bytes, const std::vector<FilePiece>& pieces,
                      const SyncPlan& plan, const std::vector<BookRecord>& records,
                      const std::string& header, SyncReport& report);

struct SyncOptions {
  bool allow_empty = false;  // inputs that give no record may empty a file of records
  /// A warning for every record of the file (import --sync --warn N): the
  /// directive "% warn N days" right below the header, in place of one
  /// there; -1 leaves the file's directives as they are.
  int32_t warn = -1;
};

/// The bytes with the directive of a warning right below their first line
/// (the header), in place of a warning directive there, in the line ends
/// of that line.
std::string with_warn_directive(const std::string& bytes, int32_t days);

/// Makes the datebook file hold exactly the records given, and first the
/// header line. Fails, leaving the file as it is, when it holds records
/// but no header (so that no records typed by hand are replaced), and when
/// the inputs give no record while it holds some, unless allow_empty.
Outcome sync_into(const std::string& path, const std::string& header,
                  const std::vector<BookRecord>& records, const SyncOptions& options,
                  SyncReport& report);

}  // namespace zorv

#endif  // ZORV_WRITING_SYNC_H
