#include <iostream>

#include "programs/unibench/unibench_program.h"

int main() { return run_unibench(std::cout, std::cerr, close_standard_output, read_device_seed); }
