// Preloaded into a program by the end-to-end tests: malloc fails, as when memory has run
// out, from its call number FAILING_MALLOC on (1: every call).

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

long failing_call() {
  // getenv allocates nothing; the number is read once.
  static const long first_failing = [] {
    const char* text = std::getenv("FAILING_MALLOC");
    long value = 0;
    while (text != nullptr && *text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return value;
  }();
  return first_failing;
}

long calls = 0;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (failing_call() > 0 && ++calls >= failing_call()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
