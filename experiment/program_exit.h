#pragma once

#include <functional>
#include <ostream>
#include <string_view>
#include <system_error>

// Closes standard output and returns why that failed, or an empty error code.
using output_closer = std::function<std::error_code()>;

// Flushes what standard output still holds and closes it, as coreutils' close_stdout does,
// so that an error a file system reports only at close (network and FUSE ones) is seen.
// Nothing may write to standard output afterwards.
std::error_code close_standard_output();

// Writes "<program>: <what>: <reason>" and a newline to `err` in a single write, so that
// the lines of runs sharing one standard error never interleave.
void write_failure_line(std::ostream& err, std::string_view program, std::string_view what,
                        std::string_view reason);

// The exit status of `program` once its report has ended with `report_failure`: closes
// standard output with `close_output` if the report is whole; 1, with one line on `err`,
// when either failed; else 0.
int finish_report(std::string_view program, std::error_code report_failure, std::ostream& err,
                  const output_closer& close_output);
