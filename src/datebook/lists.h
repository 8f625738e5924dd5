// Today's lists: the kept birthdays and events under their headings.
#ifndef ZORV_DATEBOOK_LISTS_H
#define ZORV_DATEBOOK_LISTS_H

#include <cstdio>

#include "datebook/reader.h"

namespace zorv {

/// Writes the entries of one kind in table order under their heading; writes
/// nothing, not even the heading, when there are none. Each entry that
/// prints anything (its year or its text) ends its output line.
void print_entries(FILE* out, const EntryTable& table, EntryKind kind);

}  // namespace zorv

#endif  // ZORV_DATEBOOK_LISTS_H
