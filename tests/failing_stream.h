#pragma once

#include <cerrno>
#include <ostream>
#include <streambuf>

// A stream whose writes fail as a full disk does: every write sets errno to ENOSPC
// and reports failure, so the stream goes bad at its first output.
class full_device_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

class full_device_stream : public std::ostream {
 public:
  full_device_stream() : std::ostream(&buffer_) {}

 private:
  full_device_buffer buffer_;
};
