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

void failure_line::append_shortened(std::string_view name, std::size_t room) {
  if (name.size() <= room) {
    append(name);
    return;
  }
  constexpr std::string_view gap = "...";
  if (room <= gap.size()) {
    append(name.substr(0, room));
    return;
  }
  // Its start and its end, which tell most: a path's folder and its file.
  const std::size_t start = (room - gap.size()) / 2;
  const std::size_t end = room - gap.size() - start;
  append(name.substr(0, start));
  append(gap);
  append(name.substr(name.size() - end));
}

void failure_line::build(std::string_view program, std::string_view head, std::string_view name,
                         std::string_view reason) {
  constexpr std::size_t capacity = sizeof text_ - 1;  // and the newline
  append(program);
  append(": ");
  append(head);
  const std::size_t reason_size = reason.empty() ? 0 : 2 + reason.size();
  const std::size_t room = capacity - size_;
  if (name.size() + reason_size <= room) {
    append(name);
  } else {
    // The reason says what went wrong: a long name gives way to it, down to a part of its
    // own; a reason longer still is cut at the line's end.
    constexpr std::size_t least_name = 64;
    const std::size_t name_room =
        std::min(room, std::max(std::min(name.size(), least_name),
                                room > reason_size ? room - reason_size : 0));
    append_shortened(name, name_room);
  }
  if (!reason.empty()) {
    append(": ");
    append(reason);
  }
  end();
}

failure_line::failure_line(std::string_view program, std::string_view what,
                           std::string_view reason) {
  build(program, {}, what, reason);
}

failure_line failure_line::cannot_write(std::string_view program, std::string_view output,
                                        std::string_view reason) {
  failure_line line;
  line.build(program, "cannot write ", output, reason);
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
