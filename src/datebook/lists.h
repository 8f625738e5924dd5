// Today's lists: the kept birthdays and events under their headings.
#ifndef ZORV_DATEBOOK_LISTS_H
#define ZORV_DATEBOOK_LISTS_H

#include <cstdio>

#include "datebook/reader.h"

/// Writes the entries of one kind in table order under their heading; writes
/// nothing, not even the heading, when there are none.
void print_entries(FILE* out, const EntryTable& table, EntryKind kind);

#endif  // ZORV_DATEBOOK_LISTS_H
