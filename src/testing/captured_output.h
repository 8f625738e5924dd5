// A stream whose output a test reads back.
#ifndef ZORV_TESTING_CAPTURED_OUTPUT_H
#define ZORV_TESTING_CAPTURED_OUTPUT_H

#include <cstdio>
#include <cstdlib>
#include <string>

class CapturedOutput {
 public:
  CapturedOutput() : file_(open_memstream(&buffer_, &size_)) {}
  ~CapturedOutput() {
    fclose(file_);
    free(buffer_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  FILE* file() const { return file_; }

  /// Everything written so far.
  std::string text() {
    fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

#endif  // ZORV_TESTING_CAPTURED_OUTPUT_H
