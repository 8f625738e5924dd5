// Splitting text into its lines, for the formats read whole (vCards,
// iCalendar): a line ends at a line feed, and the carriage returns before
// it belong to its end (CR LF, and the CR CR LF some phones write).
#ifndef ZORV_PLATFORM_LINES_H
#define ZORV_PLATFORM_LINES_H

#include <cstddef>
#include <string_view>

namespace zorv {

/// Calls visit(line, number) for every line of text, numbered from 1,
/// without its line end. Text after the last line feed is a last line; a
/// text that ends in a line feed has no empty line after it. visit returns
/// false to stop.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
  size_t number = 1;
  for (size_t start = 0; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    while (end > start && text[end - 1] == '\r') --end;
    if (!visit(text.substr(start, end - start), number)) return;
    start = next;
  }
}

}  // namespace zorv

#endif  // ZORV_PLATFORM_LINES_H
