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

}  // namespace zorv

#endif  // ZORV_DATEBOOK_LISTS_H
