#include <iostream>

#include "programs/unibench/unibench_program.h"

int main() {
  return modbias::run_unibench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_device_seed);
}
