#pragma once

// How every program of the project ends when memory runs out where no handler catches it,
// or where the exception itself cannot be allocated: std::terminate.
namespace modbias {

// From now on std::terminate, called with a std::bad_alloc or with no exception at all
// (one that could not be allocated), writes "<program>: out of memory" to standard error in
// one write and ends the process with status 1; with any other exception it calls the
// handler there was. `program` must outlive the process.
void end_terminate_as_out_of_memory(const char* program) noexcept;

}  // namespace modbias

// At namespace scope in a program's main source, once: the handler above, installed before
// anything allocates. On ELF systems it runs before any shared library's initializer
// (libhwy's allocates while it loads); elsewhere among the program's own initializers.
#if defined(__ELF__)
#define MODBIAS_OUT_OF_MEMORY_ENDING(program)                                          \
  [[gnu::section(".preinit_array"), gnu::used]] static void (*const                   \
      modbias_install_out_of_memory_ending)() = [] {                                   \
    ::modbias::end_terminate_as_out_of_memory(program);                                \
  }
#else
#define MODBIAS_OUT_OF_MEMORY_ENDING(program)                                          \
  [[maybe_unused]] static const bool modbias_out_of_memory_ending_installed =         \
      (::modbias::end_terminate_as_out_of_memory(program), true)
#endif
