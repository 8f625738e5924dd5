// The run sequence: from the banner to the closing line.
#ifndef ZORV_DRIVER_RUN_H
#define ZORV_DRIVER_RUN_H

/// Runs ZORV with the program's arguments and ends the process: status 0
/// after a normal run or the information block, 1 after the usage text, an
/// invalid date or a failed write to standard output.
[[noreturn]] void run(int argc, const char* const* argv);

/// Writes the formatted message and a line feed to standard error (after
/// whatever standard output still holds) and ends the process with status 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif  // ZORV_DRIVER_RUN_H
