/*
 * Connects unibench to a checked standard output and standard error, handing it a callback that
 * finishes that output; run_unibench's result becomes the exit status.
 */
#include <iostream>

#include "console/checked_output.h"
#include "programs/unibench/unibench_program.h"
#include "console/out_of_memory_ending.h"

MODBIAS_OUT_OF_MEMORY_ENDING("unibench");

int main() {
  modbias::checked_output standard_output;
  modbias::checked_output_stream out(standard_output);
  return modbias::run_unibench({out, std::cerr, [&] { return standard_output.finish(); }},
                               modbias::read_device_seed);
}
