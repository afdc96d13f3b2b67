#pragma once

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string_view>
#include <system_error>

// A program's one line on standard error when something fails, and the cause of a failed
// write as the C library left it.
namespace modbias {

// Why the write that just failed failed: what it left in errno, or the stream's own error
// where it left nothing.
inline std::error_code last_write_failure() {
  const int error = errno;
  return error != 0 ? std::error_code(error, std::generic_category())
                    : std::make_error_code(std::io_errc::stream);
}

// "<program>: <what>", then ": <reason>" when there is one, and a newline, in storage of its
// own: it allocates nothing, so it works when memory has run out. At most 512 bytes: a
// `what` or an output's name too long for them is shortened in its middle ("..."), so that
// the reason stays whole; a reason too long is cut, the newline kept. A newline inside the
// parts becomes a space, so the failure stays one line.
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
  void build(std::string_view program, std::string_view head, std::string_view name,
             std::string_view reason);
  void append(std::string_view part);
  void append_shortened(std::string_view name, std::size_t room);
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

}  // namespace modbias
