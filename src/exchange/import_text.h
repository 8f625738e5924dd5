// What the imports of the plain-text tools' files (remind's and calendar's)
// share: the names of months and weekdays as their users shorten them,
// days as numbers, and the record a reminder and its clauses make.
#ifndef ZORV_EXCHANGE_IMPORT_TEXT_H
#define ZORV_EXCHANGE_IMPORT_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/record_lines.h"
#include "date/gregorian.h"
#include "datebook/clauses.h"
#include "datebook/repeats.h"
#include "exchange/import.h"

namespace zorv {

/// The month of a word that is the start of an English month's name, three
/// letters at least, in any case ("Sep", "sept", "September"): 1 to 12; 0
/// for any other word.
int32_t month_of_prefix(std::string_view word);

/// The same for weekdays: 0 = Sunday to 6; -1 for any other word.
int32_t weekday_of_prefix(std::string_view word);

/// The number of a word of digits alone, at most six of them; -1 for any
/// other word.
int32_t number_word(std::string_view word);

/// The record a reminder and its clauses (and except days) make, when the
/// clauses fit it and can be written: true; else false with why.
bool clauses_record(const RecordLine& record, const Clauses& clauses,
                    const std::vector<int32_t>& excepts, BookRecord& made, std::string& why);

/// Reads a file that an input includes, as import reads its inputs.
Outcome read_included(const std::string& path, std::string& bytes);

/// The folder a file's path is in ("." for a bare name, "/" for the root).
std::string folder_of(const std::string& path);

}  // namespace zorv

#endif  // ZORV_EXCHANGE_IMPORT_TEXT_H
