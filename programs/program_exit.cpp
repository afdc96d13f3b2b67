#include "programs/program_exit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "experiment/report_lines.h"

namespace modbias {

std::error_code close_standard_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    return last_write_failure();
  }
  // The cause went with the write that failed; whoever wrote could have kept it.
  if (std::ferror(stdout) != 0) {
    return std::make_error_code(std::io_errc::stream);
  }
  // The descriptor rather than fclose(stdout): std::cout flushes the stdout FILE once more
  // at exit, so the FILE must stay open.
  if (::close(STDOUT_FILENO) != 0) {
    return last_write_failure();
  }
  return {};
}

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

int finish_report(std::string_view program, std::error_code report_failure,
                  const program_io& io) {
  const std::error_code failure = report_failure ? report_failure : io.close_output();
  if (!failure) {
    return 0;
  }
  write_output_failure(io.err, program, standard_output_name, failure);
  return 1;
}

}  // namespace modbias
