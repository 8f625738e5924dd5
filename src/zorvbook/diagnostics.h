// zorvbook's diagnostics, in the form compilers use:
//   FILE:LINE:COLUMN: error: MESSAGE      (or warning)
//   FILE: error: MESSAGE                  when no line is concerned
#ifndef ZORV_ZORVBOOK_DIAGNOSTICS_H
#define ZORV_ZORVBOOK_DIAGNOSTICS_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace zorv {

enum class Severity { error, warning };

class Diagnostics {
 public:
  explicit Diagnostics(FILE* out) : out_(out) {}

  /// Writes one diagnostic; line 0 leaves out the line and the column.
  void report(Severity severity, const std::string& file, size_t line, size_t column,
              const std::string& message);

  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }

  /// "2 errors and 1 warning", for the summary.
  std::string summary() const;

 private:
  FILE* out_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

/// How a byte reads in a message: "a space", "a tab", "'x'", "byte 0xE9".
std::string describe_byte(unsigned char c);

/// printf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zorv

#endif  // ZORV_ZORVBOOK_DIAGNOSTICS_H
