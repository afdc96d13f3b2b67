#include "programs/modbench/modbench_program.h"

namespace modbias {

int run_modbench(const program_io& io, const clock_reader& read_clock) {
  return run_program("modbench", io, [&] {
    stdlib_source source(stdlib_source::seed_of(read_clock()));
    return finish_report("modbench", write_modbench_report(source, io.out), io);
  });
}

}  // namespace modbias
