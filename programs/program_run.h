#pragma once

#include <functional>
#include <new>
#include <ostream>
#include <string_view>
#include <system_error>

#include "console/failure_line.h"

// How modbench and unibench run: what each takes from outside, and how it ends.
namespace modbias {

// Closes standard output and returns why that failed, or an empty error code.
using output_closer = std::function<std::error_code()>;

// What a program's run takes from outside, handed to both programs alike.
struct program_io {
  std::ostream& out;           // the report
  std::ostream& err;           // failure lines
  output_closer close_output;  // called once the report is whole
};

// Reads the one value that a program seeds its source from; may throw.
template <class Seed>
using seed_reader = std::function<Seed()>;

// The exit status once the report has ended with `report_failure`: standard output closed
// if the report is whole; 1, with one line on io.err, when either failed; else 0. The
// ending of every output (finish_output), with the program's own streams and close.
int finish_report(std::string_view program, std::error_code report_failure,
                  const program_io& io);

// Runs `run`, which returns the exit status, and ends it with one line and status 1 when
// memory runs out anywhere in it.
template <class Run>
int run_program(std::string_view program, const program_io& io, Run&& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    write_failure_line(io.err, program, "out of memory");
    return 1;
  }
}

}  // namespace modbias
