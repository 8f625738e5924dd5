// Today's lists: the kept birthdays and events under their headings, and
// what is coming up.
#ifndef ZORV_DATEBOOK_LISTS_H
#define ZORV_DATEBOOK_LISTS_H

#include <cstdio>

#include "datebook/reader.h"

namespace zorv {

/// Writes the entries of one kind in table order under their heading; writes
/// nothing, not even the heading, when there are none. Each entry that
/// prints anything (its year or its text) ends its output line.
void print_entries(FILE* out, const EntryTable& table, EntryKind kind);

/// Writes the entries coming up under "Coming up...", a line each, in date
/// order, then birthdays, events and reminders, then table order: "In 5
/// days, Sunday, March 14th: Jane Doe (75)", "Tomorrow, ..." for the next
/// day. Nothing, not even the heading, when there are none.
void print_coming(FILE* out, const ComingTable& coming);

/// The order of the entries in that list, as indexes into coming.entries
/// (coming.count of them).
void order_coming(const ComingTable& coming, size_t* order);

/// The parts of such a line around the entry's text, each with a
/// terminator: "In 5 days, Sunday, March 14th: " (the day as the Gregorian
/// line names it, but with February spelt right, and a reminder's time
/// after it), and " (75)", a birthday's age on that day or an event's
/// year (none for a hidden year). Return their lengths.
constexpr size_t coming_before_max = 96;
constexpr size_t coming_after_max = 32;
size_t write_coming_before(const ComingEntry& coming, char* buffer, size_t size);
size_t write_coming_after(const ComingEntry& coming, char* buffer, size_t size);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_LISTS_H
