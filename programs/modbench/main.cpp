#include <iostream>

#include "programs/modbench/modbench_program.h"
#include "programs/out_of_memory_ending.h"

MODBIAS_OUT_OF_MEMORY_ENDING("modbench");

int main() {
  return modbias::run_modbench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_calendar_clock);
}
