#include "console/out_of_memory_ending.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define MODBIAS_HAVE_CXXABI 1
#endif

#include "console/failure_line.h"

namespace modbias {
namespace {

const char* program_short_of_memory = "";
std::terminate_handler handler_before = nullptr;

[[noreturn]] void terminate_out_of_memory_or_as_before() {
#if defined(MODBIAS_HAVE_CXXABI)
  // The exception's type is read, not rethrown: rethrowing unwinds, and an unwinder short
  // of memory may fail in turn (libunwind under libc++ does).
  const std::type_info* thrown = abi::__cxa_current_exception_type();
  if (thrown == nullptr || *thrown == typeid(std::bad_alloc) ||
      *thrown == typeid(std::bad_array_new_length)) {
    // Straight to the descriptor, in one write: a stream may not be there yet.
    const failure_line line(program_short_of_memory, "out of memory");
    [[maybe_unused]] const auto written =
        ::write(STDERR_FILENO, line.text().data(), static_cast<unsigned>(line.text().size()));
    std::_Exit(1);
  }
#endif
  if (handler_before != nullptr) {
    handler_before();
  }
  std::abort();
}

}  // namespace

void end_terminate_as_out_of_memory(const char* program) noexcept {
  program_short_of_memory = program;
  const std::terminate_handler previous = std::set_terminate(terminate_out_of_memory_or_as_before);
  if (previous != terminate_out_of_memory_or_as_before) {
    handler_before = previous;
  }
}

}  // namespace modbias
