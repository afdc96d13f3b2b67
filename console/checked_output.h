#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

// An output that a program or a tool writes whole or reports: standard output or a file,
// written through the C library, each write checked as it is made.
namespace modbias {

// Flushes what standard output still holds and closes it, as coreutils' close_stdout does,
// so that an error a file system reports only at close (network and FUSE ones) is seen.
// A write that failed earlier fails it too, though the C library dropped what it held and
// the flush finds nothing left to write. Nothing may write to standard output afterwards.
std::error_code close_standard_output();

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
  // Hands what the C library holds to the system, unless an earlier write failed.
  bool flush();

  // Flushes and closes the output (standard output as close_standard_output does), once;
  // returns the first failure of a write or of the close, or an empty error code.
  [[nodiscard]] std::error_code finish();

  // The first failure so far: of the open, or of a write.
  std::error_code failure() const { return failure_; }

  // "to standard output" or the file's path, as failure lines name it.
  std::string_view name() const;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;  // empty for standard output, which allocates nothing
  std::error_code failure_;
  bool finished_ = false;
};

#undef MODBIAS_PRINTF_FORMAT

// A stream that writes through a checked_output, for the programs' reports: an insertion
// whose write failed fails the stream at once, errno still that write's (where libc++'s
// std::cout takes a failed line-buffered write for a success); a flush flushes it.
class checked_output_stream : public std::ostream {
 public:
  explicit checked_output_stream(checked_output& output);
  checked_output_stream(const checked_output_stream&) = delete;
  checked_output_stream& operator=(const checked_output_stream&) = delete;

 private:
  class buffer : public std::streambuf {
   public:
    explicit buffer(checked_output& output) : output_(output) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

   private:
    checked_output& output_;
  };
  buffer buffer_;
};

// How every program and tool of the project ends an output that it writes whole, then
// closes and reports. `written` is how the writes went (empty: all of them succeeded);
// only then does `close` run, returning why it failed or an empty error code. 0 when both
// succeeded; else 1, after one line on `err` in one write:
// "<program>: cannot write <output>: <reason>", the reason of the first failure.
template <class Close>
int finish_output(std::string_view program, std::string_view output, std::error_code written,
                  Close&& close, std::ostream& err);

// Finishes `output` as above: its writes, then its close.
int finish_output(std::string_view program, checked_output& output, std::ostream& err);

// The status and line of finish_output once the output has ended with `failure`.
int output_ending(std::string_view program, std::string_view output, std::error_code failure,
                  std::ostream& err);

template <class Close>
int finish_output(std::string_view program, std::string_view output, std::error_code written,
                  Close&& close, std::ostream& err) {
  return output_ending(program, output, written ? written : close(), err);
}

}  // namespace modbias
