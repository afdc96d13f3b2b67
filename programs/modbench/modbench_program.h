#pragma once

#include <ostream>

// The whole of modbench: seed from the clock, write the RAND_MAX header, run the trials
// in the plain layout. Returns the exit status: 1, with one line on `err`, when the
// report cannot be written.
int run_modbench(std::ostream& out, std::ostream& err);
