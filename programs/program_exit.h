#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <ostream>
#include <string_view>
#include <system_error>

// How both programs end: the checked close of standard output, one failure line on
// standard error, the exit status.
namespace modbias {

// Closes standard output and returns why that failed, or an empty error code.
using output_closer = std::function<std::error_code()>;

// What a program's run takes from outside, handed to both programs alike.
struct program_io {
  std::ostream& out;           // the report
  std::ostream& err;           // failure lines
  output_closer close_output;  // called once the report is whole
};

// Reads the one value that a program seeds its source from; may throw.
template <class Seed>
using seed_reader = std::function<Seed()>;

// Flushes what standard output still holds and closes it, as coreutils' close_stdout does,
// so that an error a file system reports only at close (network and FUSE ones) is seen.
// A write that failed earlier fails it too, though the C library dropped what it held and
// the flush finds nothing left to write. Nothing may write to standard output afterwards.
std::error_code close_standard_output();

// "<program>: <what>", then ": <reason>" when there is one, and a newline, in storage of its
// own: it allocates nothing, so it works when memory has run out. Parts too long for the
// line are cut, the newline kept; a newline inside the parts becomes a space, so the
// failure stays one line.
class failure_line {
 public:
  failure_line(std::string_view program, std::string_view what, std::string_view reason = {});

  // "<program>: cannot write <output>: <reason>", where `output` is "to standard output" or
  // the name of a file.
  static failure_line cannot_write(std::string_view program, std::string_view output,
                                   std::string_view reason);

  std::string_view text() const { return {text_, size_}; }

 private:
  failure_line() = default;
  void append(std::string_view part);
  void end();

  char text_[512];
  std::size_t size_ = 0;
};

// Writes the failure line to `err` in one write, so that the lines of runs sharing one
// standard error never interleave.
void write_failure_line(std::ostream& err, std::string_view program, std::string_view what,
                        std::string_view reason = {});

// The text of a write failure, from storage that needs no allocation.
const char* failure_reason(std::error_code failure);

// How failure lines name standard output.
inline constexpr std::string_view standard_output_name = "to standard output";

// Writes "<program>: cannot write <output>: <reason of failure>" to `err` in one write.
void write_output_failure(std::ostream& err, std::string_view program, std::string_view output,
                          std::error_code failure);

// The exit status once the report has ended with `report_failure`: standard output closed
// if the report is whole; 1, with one line on io.err, when either failed; else 0.
int finish_report(std::string_view program, std::error_code report_failure,
                  const program_io& io);

// Runs `run`, which returns the exit status, and ends it with one line and status 1 when
// memory runs out anywhere in it.
template <class Run>
int run_program(std::string_view program, const program_io& io, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    write_failure_line(io.err, program, "out of memory");
    return 1;
  }
}

}  // namespace modbias
