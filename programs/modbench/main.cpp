#include <iostream>

#include "programs/modbench/modbench_program.h"

int main() { return run_modbench(std::cout, std::cerr, close_standard_output); }
