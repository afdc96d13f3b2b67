#pragma once

#include <unistd.h>

#include <cstdio>

namespace modbias {

// Points descriptor 1 at `fd`, which it takes (-1: leaves it closed), until restore() or
// its end puts the test's own standard output back. Checks wait until then, since gtest
// prints a failure at once.
class redirected_stdout {
 public:
  explicit redirected_stdout(int fd) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    } else {
      ::close(STDOUT_FILENO);
    }
  }
  redirected_stdout(const redirected_stdout&) = delete;
  redirected_stdout& operator=(const redirected_stdout&) = delete;
  ~redirected_stdout() { restore(); }

  void restore() {
    if (saved_ >= 0) {
      std::clearerr(stdout);
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }

 private:
  int saved_ = -1;
};

}  // namespace modbias
