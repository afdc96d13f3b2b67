#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

// An output that a tool writes whole or reports: standard output or a file, written through
// the C library, each write checked as it is made.
namespace modbias {

#if defined(__MINGW32__) && !defined(__clang__)
#define MODBIAS_PRINTF_FORMAT(string, first) [[gnu::format(gnu_printf, string, first)]]
#else
#define MODBIAS_PRINTF_FORMAT(string, first) [[gnu::format(printf, string, first)]]
#endif

class checked_output {
 public:
  // Standard output.
  checked_output();
  // The file at `path`, created or emptied now. A file that cannot be opened fails the
  // output; one that could not be opened for want of memory throws std::bad_alloc.
  explicit checked_output(const std::string& path);
  checked_output(const checked_output&) = delete;
  checked_output& operator=(const checked_output&) = delete;
  // Closes a file that was not finished, its failure unseen.
  ~checked_output();

  // Write unless an earlier write failed, whose cause they keep (a line-buffered stream's
  // C library drops a failed line and would let the next ones through). Return whether
  // every write so far succeeded.
  bool write(std::string_view text);
  MODBIAS_PRINTF_FORMAT(2, 3) bool print(const char* format, ...);

  // Flushes and closes the output (standard output as close_standard_output does), once;
  // returns the first failure of a write or of the close, or an empty error code.
  [[nodiscard]] std::error_code finish();

  // The first failure so far: of the open, or of a write.
  std::error_code failure() const { return failure_; }

  // "to standard output" or the file's path, as failure lines name it.
  const std::string& name() const { return name_; }

 private:
  std::FILE* file_ = nullptr;
  std::string name_;
  std::error_code failure_;
  bool finished_ = false;
};

#undef MODBIAS_PRINTF_FORMAT

// Finishes `output`: 0 when it is whole; else 1, after one line on `err` in one write:
// "<program>: cannot write <output>: <reason>".
int finish_output(std::string_view program, checked_output& output, std::ostream& err);

}  // namespace modbias
