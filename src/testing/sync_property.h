// What a sync must leave, checked on any file and any records: the tests'
// and the sync fuzz target's one statement of it.
#ifndef ZORV_TESTING_SYNC_PROPERTY_H
#define ZORV_TESTING_SYNC_PROPERTY_H

#include <string>
#include <vector>

#include "book/record_lines.h"
#include "datebook/format.h"

namespace zorv {

/// Syncs bytes (a file with the sync header, or one without records) to
/// the records (as sorted_unique() leaves them) in memory, and checks what
/// it makes: the header first; the records ZORV reads from it exactly the
/// records given, each with its attribute lines; every other piece of a
/// line as it was, in order, byte for byte (a record that was only part of
/// a line now a comment, its first letter '#', and so its attribute lines).
/// Returns "" or what does not hold.
std::string sync_property(const std::string& bytes, const std::vector<BookRecord>& records);

}  // namespace zorv

#endif  // ZORV_TESTING_SYNC_PROPERTY_H
