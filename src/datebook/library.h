// The library directory: which datebook files a run reads, in which order.
#ifndef ZORV_DATEBOOK_LIBRARY_H
#define ZORV_DATEBOOK_LIBRARY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "datebook/format.h"
#include "datebook/reader.h"
#include "platform/dir_listing.h"
#include "settings/settings.h"
#include "settings/shown_date.h"

namespace zorv {

/// Room for a library directory and the separator normalisation may add.
constexpr size_t library_dir_room = library_dir_max + 2;

/// The longest path of a datebook file that is opened.
constexpr size_t path_max = 255;

/// Removes trailing white space and appends '\\' unless the text is empty or
/// already ends in '\\' or '/'. dir holds library_dir_room bytes.
void trim_and_add_separator(char* dir);

/// The directory as ZORV opens it: as the user spelled it, trimmed, with its
/// separator, and '\\' read as '/'. out holds library_dir_room bytes; ""
/// stands for the current directory.
void library_access_dir(const char* library_dir, char* out);

/// The month of a datebook's name: that of its month suffix (".Oct" in any
/// case is 10), 0 for any other name (the own and all datebooks).
int32_t suffix_month(const char* name);

/// True for a name ZORV reads in some month: one that ends in ".own",
/// ".all" or a month's suffix, in any case, and does not start with a dot.
bool is_datebook_name(const char* name);

/// True when a record of a datebook of the month group file_month (0 for
/// the own and all datebooks) is ever shown: a month file shows only the
/// records of its own month, and the reminders that fall in it.
inline bool is_ever_shown(int32_t file_month, const RecordLine& record) {
  if (file_month == 0) return true;
  if (record.kind == EntryKind::reminder) return reminder_falls_in_month(record, file_month);
  return record.month == file_month;
}

/// The month files a reading takes: bit m for the files of month m (1 to
/// 12). The own and all datebooks are always read.
using MonthSet = uint16_t;
constexpr MonthSet every_month = 0x1FFE;
constexpr MonthSet only_month(int32_t month) { return static_cast<MonthSet>(1u << month); }

/// What reading a library hands on: the datebooks' lines (DatebookSink),
/// and which file each comes from.
class LibrarySink : public DatebookSink {
 public:
  /// A datebook is about to be read: its path as ZORV names it, and the
  /// month of its suffix (0 for the own and all datebooks, whose records
  /// show in every month).
  virtual void datebook(const char* path, int32_t month) = 0;
  /// A datebook that could not be read to its end, and why. ZORV says
  /// only those that cannot be opened, and passes over the rest.
  virtual void unread(const char* path, const ReadOutcome& outcome) = 0;

 protected:
  ~LibrarySink() = default;
};

/// How sure read_library() makes of each listed datebook that it is a
/// regular file: an fstat() before it is read, or only once it reads on
/// beyond a block (the listing said it is one, and it is opened without
/// waiting, so a FIFO put in its place gives nothing and a device is not
/// read for ever). The second spares a library of small files a system
/// call each.
enum class FileCheck { each_file, as_listed };

/// Reads the library directory as ZORV does, into sink: every "own"
/// datebook, then every "all" datebook, then those of each month of months
/// in turn ("Oct" in October), each group in name order, from one listing
/// of the directory, each file once. With day, only the lines that can
/// matter on that day are read. A path longer than path_max is not opened:
/// it is unread, as a file that cannot be opened (ENAMETOOLONG). Returns
/// 0, or the errno of a directory that cannot be listed (then nothing is
/// read).
int read_library(const char* library_dir, MonthSet months, const ShownDate* day, LibrarySink& sink,
                 FileCheck check = FileCheck::each_file);

/// How read_library() reads ahead a library of many files listed as
/// regular (FileCheck::as_listed): from from files to read on (128 unless a
/// test asks for fewer), by helpers threads on other processors (4; at most
/// max_read_ahead_helpers, and no more than there are other processors).
/// With fewer than two, or none to be had, the files are read one by one.
constexpr uint32_t max_read_ahead_helpers = 8;
/// It gives up, and reads the rest of the files one by one, once a window
/// of files read ahead takes more than worth times what the first files
/// took read one by one (1; 0 gives up at the first look, as a test may
/// ask).
struct ReadAheadRule {
  uint32_t from;
  uint32_t helpers;
  uint32_t worth;
};

/// Makes read_library() read ahead so from now on; returns the rule it had.
/// Not while a reading is under way.
ReadAheadRule read_library_ahead(ReadAheadRule rule);

/// Reads the library for one run: the own, all and shown month's datebooks,
/// each file that cannot be opened said on out. Returns as read_library().
int scan_library(FILE* out, const Settings& settings, const ShownDate& date, EntryTable& table);

/// The same into a reading of the caller's, each datebook that cannot be
/// read handed to unread(context, path, outcome) instead of said.
using UnreadHandler = void (*)(void* context, const char* path, const ReadOutcome& outcome);
int scan_library(DayReading& day, const char* library_dir, UnreadHandler unread, void* context);

/// Calls visit(i, month) for each entry i of a listing of a library
/// directory that ZORV reads in some month of months, in its order of
/// reading: the "own" datebooks, the "all" ones (month 0), then those of
/// each month of months (month 1 to 12), each group in name order.
template <class Visit>
void for_each_datebook(const DirListing& listing, MonthSet months, Visit&& visit) {
  for (const char* suffix : {own_suffix, all_suffix}) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing.is_datebook(i, suffix)) visit(i, 0);
    }
  }
  for (int32_t month = 1; month <= 12; ++month) {
    if ((months & only_month(month)) == 0) continue;
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing.is_datebook(i, month_suffix(month))) visit(i, month);
    }
  }
}

}  // namespace zorv

#endif  // ZORV_DATEBOOK_LIBRARY_H
