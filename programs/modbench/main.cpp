/*
 * Seeds modbench from the calendar clock and sends its report through a checked stream, whose
 * finish() is the close behind the exit status.
 */
#include <iostream>

#include "console/checked_output.h"
#include "programs/modbench/modbench_program.h"
#include "console/out_of_memory_ending.h"

MODBIAS_OUT_OF_MEMORY_ENDING("modbench");

int main() {
  modbias::checked_output standard_output;
  modbias::checked_output_stream out(standard_output);
  return modbias::run_modbench({out, std::cerr, [&] { return standard_output.finish(); }},
                               modbias::read_calendar_clock);
}
