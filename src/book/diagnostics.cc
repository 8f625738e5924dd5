/*
 * Collects errors and warnings as values and turns them into printable lines. Each report raises
 * the totals, then is stored until its file reaches the limit; after that a single note for the
 * file is kept up to date. The summary therefore counts more than the stored items may show.
 * Messages are stored raw and made printable only when rendered.
 */
#include "book/diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "book/text.h"

namespace zorv {

void Diagnostics::report(Severity severity, const std::string& file, size_t line, size_t column,
                         const std::string& message) {
  ++(severity == Severity::error ? errors_ : warnings_);
  FileCount& count = per_file_[file];
  if (count.kept < per_file_max) {
    ++count.kept;
    items_.push_back(Diagnostic{severity, file, line, column, message});
    return;
  }
  // The first report over the limit reserves the note's place in the list, and later ones rewrite
  // it there. The note is added directly, so it is in no total.
  if (count.more++ == 0) {
    // An index is kept because a pointer into the vector could dangle once it grows.
    count.note = items_.size();
    items_.push_back(Diagnostic{Severity::note, file, 0, 0, ""});
  }
  items_[count.note].message =
      format("%zu more error%s and warning%s in this file are not shown", count.more,
             count.more == 1 ? "" : "s", count.more == 1 ? "" : "s");
}

std::string Diagnostics::summary() const {
  return format("%zu error%s and %zu warning%s", errors_, errors_ == 1 ? "" : "s", warnings_,
                warnings_ == 1 ? "" : "s");
}

std::string render(const Diagnostic& diagnostic) {
  const char* kind = diagnostic.severity == Severity::error     ? "error"
                     : diagnostic.severity == Severity::warning ? "warning"
                                                                : "note";
  std::string line = printable(diagnostic.file);
  if (diagnostic.line != 0) line += format(":%zu:%zu", diagnostic.line, diagnostic.column);
  if (!line.empty()) line += ": ";  // a diagnostic of no file, such as an empty path
  return line + kind + ": " + printable(diagnostic.message) + "\n";
}

std::string describe_byte(unsigned char c) {
  switch (c) {
    case ' ': return "a space";
    case '\t': return "a tab";
    case '\n': return "the end of the line";
    case '\r': return "a carriage return";
    case '\0': return "a NUL byte";
    default: break;
  }
  if (c >= 0x21 && c <= 0x7E) return format("'%c'", c);
  return format("byte 0x%02X", c);
}

std::string format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The first vsnprintf uses up its argument list, so a copy is kept for a second pass over long
  // text.
  va_list again;
  va_copy(again, arguments);
  char buffer[512];
  const int length = vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::string text;
  if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
    text.assign(buffer, static_cast<size_t>(length));
  } else if (length >= 0) {
    // One byte more than the length makes room for the NUL that vsnprintf writes; the next resize
    // drops it. A negative length, an error, leaves the text empty.
    text.resize(static_cast<size_t>(length) + 1);
    vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

}  // namespace zorv
