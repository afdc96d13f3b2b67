#include <exception>
#include <iostream>

#include "programs/unibench/unibench_program.h"

#if defined(__ELF__)
#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <typeinfo>

namespace {

// libhwy's own static initializer allocates while the library loads, before main. Short of
// memory, the bad_alloc it throws cannot even be allocated, and the process would end by
// std::terminate (status 134). Until main starts, a terminate with a bad_alloc, or with no
// exception (one that could not be allocated), ends unibench as running out of memory does
// anywhere else; any other exception goes to the handler there was.
std::terminate_handler handler_before_main = nullptr;

[[noreturn]] void terminate_before_main() {
  // The exception's type is read, not rethrown: rethrowing unwinds, and an unwinder short
  // of memory may fail in turn (libunwind under libc++ does).
  const std::type_info* thrown = abi::__cxa_current_exception_type();
  if (thrown == nullptr || *thrown == typeid(std::bad_alloc) ||
      *thrown == typeid(std::bad_array_new_length)) {
    // No stream yet: the line goes straight to the descriptor, in one write.
    const modbias::failure_line line("unibench", "out of memory");
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.text().data(),
                                                     line.text().size());
    std::_Exit(1);
  }
  if (handler_before_main != nullptr) {
    handler_before_main();
  }
  std::abort();
}

// Run by the loader before any shared library's initializer.
void install_terminate_before_main() {
  handler_before_main = std::set_terminate(terminate_before_main);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const install_before_libraries)() =
    install_terminate_before_main;

}  // namespace
#endif

int main() {
#if defined(__ELF__)
  if (handler_before_main != nullptr) {
    std::set_terminate(handler_before_main);
  }
#endif
  return modbias::run_unibench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_device_seed);
}
