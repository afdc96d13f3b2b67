#include "console/failure_line.h"

#include <algorithm>
#include <cstring>

namespace modbias {

void failure_line::append(std::string_view part) {
  // Leaves room for the newline; a device's message or a file's name may hold newlines.
  const std::size_t taken = std::min(part.size(), sizeof text_ - 1 - size_);
  std::replace_copy(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(taken),
                    text_ + size_, '\n', ' ');
  size_ += taken;
}

void failure_line::end() { text_[size_++] = '\n'; }

failure_line::failure_line(std::string_view program, std::string_view what,
                           std::string_view reason) {
  append(program);
  append(": ");
  append(what);
  if (!reason.empty()) {
    append(": ");
    append(reason);
  }
  end();
}

failure_line failure_line::cannot_write(std::string_view program, std::string_view output,
                                        std::string_view reason) {
  failure_line line;
  line.append(program);
  line.append(": cannot write ");
  line.append(output);
  line.append(": ");
  line.append(reason);
  line.end();
  return line;
}

namespace {

void write_line(std::ostream& err, const failure_line& line) {
  // std::cerr is unbuffered: each insertion would be a write of its own.
  err.write(line.text().data(), static_cast<std::streamsize>(line.text().size()));
  err.flush();
}

}  // namespace

void write_failure_line(std::ostream& err, std::string_view program, std::string_view what,
                        std::string_view reason) {
  write_line(err, failure_line(program, what, reason));
}

void write_output_failure(std::ostream& err, std::string_view program, std::string_view output,
                          std::error_code failure) {
  write_line(err, failure_line::cannot_write(program, output, failure_reason(failure)));
}

const char* failure_reason(std::error_code failure) {
  if (failure.category() == std::generic_category()) {
    return std::strerror(failure.value());
  }
  // The stream failed and left no errno: what libstdc++ calls std::io_errc::stream.
  return "iostream error";
}

}  // namespace modbias
