#include <iostream>

#include "programs/unibench/unibench_program.h"
#include "sources/mt19937/mt19937_source.h"

int main() {
  return modbias::run_unibench({std::cout, std::cerr, modbias::close_standard_output},
                               modbias::read_device_seed);
}
