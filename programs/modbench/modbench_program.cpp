#include "programs/modbench/modbench_program.h"

int run_modbench(std::ostream& out, std::ostream& err, const output_closer& close_output) {
  stdlib_source source;
  return finish_report("modbench", write_modbench_report(source, out), err, close_output);
}
