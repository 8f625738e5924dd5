// zorvbook's diagnostics, in the form compilers use:
//   FILE:LINE:COLUMN: error: MESSAGE      (or warning)
//   FILE: error: MESSAGE                  when no line is concerned
// They are values: the operations that find them collect them, and the
// command layer prints them, every byte quoted from a file or a file name
// shown safely.
#ifndef ZORV_BOOK_DIAGNOSTICS_H
#define ZORV_BOOK_DIAGNOSTICS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zorv {

enum class Severity { error, warning, note };

struct Diagnostic {
  Severity severity;
  std::string file;
  size_t line;    // from 1; 0 when no line is concerned
  size_t column;  // from 1
  std::string message;
};

class Diagnostics {
 public:
  /// The most diagnostics kept for one file; one note then says how many
  /// more there are.
  static constexpr size_t per_file_max = 100;

  void report(Severity severity, const std::string& file, size_t line, size_t column,
              const std::string& message);
  void error(const std::string& file, size_t line, size_t column, const std::string& message) {
    report(Severity::error, file, line, column, message);
  }
  void warning(const std::string& file, size_t line, size_t column, const std::string& message) {
    report(Severity::warning, file, line, column, message);
  }

  /// What was kept, in the order reported.
  const std::vector<Diagnostic>& items() const { return items_; }

  /// Every error and warning reported, kept or not.
  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }

  /// "2 errors and 1 warning", for the summary.
  std::string summary() const;

 private:
  struct FileCount {
    size_t kept = 0;
    size_t more = 0;
    size_t note = 0;  // the index of the note in items_, once there is one
  };
  std::vector<Diagnostic> items_;
  std::map<std::string, FileCount> per_file_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

/// One diagnostic as a line of text, with its line feed, safe to print.
std::string render(const Diagnostic& diagnostic);

/// How a byte reads in a message: "a space", "a tab", "'x'", "byte 0xE9".
std::string describe_byte(unsigned char c);

/// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zorv

#endif  // ZORV_BOOK_DIAGNOSTICS_H
