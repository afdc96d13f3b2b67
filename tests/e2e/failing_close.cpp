// Preloaded into a program by the end-to-end tests: closing standard output closes it and
// then fails with EIO, as a network file system reports at close a write that failed after
// it was accepted. Every other close goes through unchanged.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern "C" int close(int fd) {
  const long result = ::syscall(SYS_close, fd);
  if (result == 0 && fd == STDOUT_FILENO) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(result);
}
