// zorvbook add: one record or message written into a datebook without
// counting columns.
#ifndef ZORV_WRITING_ADD_H
#define ZORV_WRITING_ADD_H

#include <string>
#include <vector>

#include "datebook/format.h"
#include "writing/file_write.h"

namespace zorv {

/// What add writes: a record, or a message line.
struct AddRequest {
  std::string into;  // the datebook file
  bool message = false;
  RecordLine record{};  // for a record
  std::string text;     // for a message
  /// The line as it is written, without its line end.
  std::string line;
};

/// Reads add's words after the subcommand:
///   [--into FILE] birthday YYYY-MM-DD|--MM-DD [--hide-year] TEXT...
///   [--into FILE] event YYYY-MM-DD|--MM-DD TEXT...
///   [--into FILE] message TEXT...
/// (--into may stand anywhere before "--", after which every word is
/// text). The words of the text are joined with single spaces. Returns ""
/// and fills request, or why the words are refused.
std::string parse_add(const std::vector<std::string>& words, AddRequest& request);

/// Why the text cannot be a record's or a message's, or "": empty, longer
/// than the 81 bytes ZORV shows, a line break or another control character,
/// not UTF-8.
std::string add_text_problem(const std::string& text);

/// Writes the request's line into its file, unless the file holds it
/// already (the same kind, month, day and text, or the same message), which
/// sets already_there.
WriteResult add_line(const AddRequest& request, bool& already_there);

}  // namespace zorv

#endif  // ZORV_WRITING_ADD_H
