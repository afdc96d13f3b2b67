/*
 * Runs modbench on the process's own streams and clock, returning its status.
 */
#include <iostream>

#include "programs/modbench/modbench_program.h"

int main() {
  return modbias::run_modbench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_calendar_clock);
}
