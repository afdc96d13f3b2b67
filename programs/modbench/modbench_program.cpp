#include "programs/modbench/modbench_program.h"

namespace modbias {

// A seed from the clock outlives 2038 only with a 64-bit time_t; cmake/time64.cmake asks
// for one on 32-bit platforms.
static_assert(sizeof(std::time_t) >= 8, "build with a 64-bit time_t (see cmake/time64.cmake)");

std::time_t read_calendar_clock() { return std::time(nullptr); }

int run_modbench(const program_io& io, const seed_reader<std::time_t>& read_clock) {
  return run_program("modbench", io, [&] {
    stdlib_source source(stdlib_source::seed_of(read_clock()));
    return finish_report("modbench", write_modbench_report(source, io.out), io);
  });
}

}  // namespace modbias
