/*
 * Turns the C library's output calls into checked ones: a write, print or flush clears errno,
 * makes its call and stores the cause if it failed. The first failure is kept, and later writes
 * then do nothing but report it. checked_output_stream sends formatted text through the same
 * object, so insertions and direct writes share one FILE and one failure. finish() closes the
 * output once, and output_ending turns its result into an exit status and, on failure, a line on
 * the error stream.
 */
#include "console/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <new>

#include "console/failure_line.h"

namespace modbias {

std::error_code close_standard_output() {
  // A successful call need not reset errno, so a value left by earlier code could be taken for the
  // cause of this failure.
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

checked_output::checked_output() : file_(stdout) {}

checked_output::checked_output(const std::string& path) : path_(path) {
  errno = 0;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    if (errno == ENOMEM) {
      throw std::bad_alloc();
    }
    failure_ = last_write_failure();
  }
}

checked_output::~checked_output() {
  // finish() has already closed the FILE when finished_ is set, and a second fclose on it would be
  // undefined behaviour; stdout stays open for its other users.
  if (file_ != nullptr && file_ != stdout && !finished_) {
    std::fclose(file_);
  }
}

bool checked_output::write(std::string_view text) {
  // A failed open sets failure_, so this test also keeps a null file_ from reaching fwrite.
  if (failure_ || text.empty()) {
    return !failure_;
  }
  errno = 0;
  // glibc's fwrite counts a line as written when the line-buffered flush it starts fails.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::ferror(file_) != 0) {
    failure_ = last_write_failure();
  }
  return !failure_;
}

bool checked_output::print(const char* format, ...) {
  if (failure_) {
    return false;
  }
  std::va_list arguments;
  va_start(arguments, format);
  errno = 0;
  const int printed = std::vfprintf(file_, format, arguments);
  va_end(arguments);
  if (printed < 0 || std::ferror(file_) != 0) {
    failure_ = last_write_failure();
  }
  return !failure_;
}

bool checked_output::flush() {
  if (failure_) {
    return false;
  }
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    failure_ = last_write_failure();
  }
  return !failure_;
}

std::string_view checked_output::name() const {
  return file_ == stdout ? standard_output_name : std::string_view(path_);
}

std::error_code checked_output::finish() {
  // A second call returns the stored result, and an output that never opened returns the failure
  // of its open, with nothing to close.
  if (finished_ || file_ == nullptr) {
    finished_ = true;
    return failure_;
  }
  finished_ = true;
  std::error_code closed;
  if (file_ == stdout) {
    closed = close_standard_output();
  } else {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // The cause is read before fclose can overwrite errno; fclose still runs after a failed flush,
    // so the FILE is released either way.
    const std::error_code flush_failure = flushed ? std::error_code() : last_write_failure();
    errno = 0;
    const bool closed_well = std::fclose(file_) == 0;
    closed = flush_failure ? flush_failure : closed_well ? std::error_code() : last_write_failure();
  }
  // If a write failed with ENOSPC and the close then fails with EIO, ENOSPC is what is returned.
  if (!failure_) {
    failure_ = closed;
  }
  return failure_;
}

checked_output_stream::checked_output_stream(checked_output& output)
    : std::ostream(nullptr), buffer_(output) {
  // buffer_ is constructed after the ostream base, which therefore starts with a null buffer and
  // badbit set; rdbuf attaches the real one and clears that state.
  rdbuf(&buffer_);
}

// The buffer never sets up a put area, so single characters arrive here one by one and nothing
// waits in it for a flush.
checked_output_stream::buffer::int_type checked_output_stream::buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  const char byte = traits_type::to_char_type(c);
  return output_.write({&byte, 1}) ? c : traits_type::eof();
}

std::streamsize checked_output_stream::buffer::xsputn(const char* text, std::streamsize size) {
  return output_.write({text, static_cast<std::size_t>(size)}) ? size : 0;
}

int checked_output_stream::buffer::sync() { return output_.flush() ? 0 : -1; }

int output_ending(std::string_view program, std::string_view output, std::error_code failure,
                  std::ostream& err) {
  if (!failure) {
    return 0;
  }
  write_output_failure(err, program, output, failure);
  return 1;
}

int finish_output(std::string_view program, checked_output& output, std::ostream& err) {
  // finish() reports a write that failed before the close; the file is closed either way.
  return finish_output(program, output.name(), {}, [&output] { return output.finish(); }, err);
}

}  // namespace modbias
