#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>

namespace modbias {

// A stream buffer that accepts `capacity` bytes and then fails as a full disk does: the
// write that would pass the limit keeps what fits, sets errno to ENOSPC and reports the
// short count. It has no buffer of its own, so every write of the stream reaches it.
class capped_buffer : public std::streambuf {
 public:
  explicit capped_buffer(std::size_t capacity) : capacity_(capacity) {}

  // What it accepted.
  const std::string& text() const { return text_; }
  // How much of it had been accepted at the last flush (sync).
  std::size_t flushed_size() const { return flushed_size_; }
  // How many writes handed it bytes.
  int writes() const { return writes_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    ++writes_;
    const std::size_t wanted = static_cast<std::size_t>(count);
    const std::size_t taken = std::min(wanted, capacity_ - text_.size());
    text_.append(bytes, taken);
    if (taken < wanted) {
      errno = ENOSPC;
    }
    return static_cast<std::streamsize>(taken);
  }

  int sync() override {
    flushed_size_ = text_.size();
    return 0;
  }

 private:
  std::size_t capacity_;
  std::string text_;
  std::size_t flushed_size_ = 0;
  int writes_ = 0;
};

class capped_stream : public std::ostream {
 public:
  explicit capped_stream(std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : std::ostream(nullptr), buffer_(capacity) {
    rdbuf(&buffer_);
  }

  const capped_buffer& buffer() const { return buffer_; }

 private:
  capped_buffer buffer_;
};

// A stream on a full disk: its first write fails with ENOSPC.
class full_device_stream : public capped_stream {
 public:
  full_device_stream() : capped_stream(0) {}
};

}  // namespace modbias
