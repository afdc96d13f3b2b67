#include <iostream>

#include "programs/out_of_memory_ending.h"
#include "programs/unibench/unibench_program.h"

MODBIAS_OUT_OF_MEMORY_ENDING("unibench");

int main() {
  return modbias::run_unibench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_device_seed);
}
