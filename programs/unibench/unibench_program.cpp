#include "programs/unibench/unibench_program.h"

#include <exception>
#include <optional>
#include <random>

#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "sources/mt19937_source.h"

std::uint32_t read_device_seed() {
  std::random_device device;
  return static_cast<std::uint32_t>(device());
}

int run_unibench(std::ostream& out, std::ostream& err, const output_closer& close_output,
                 const seed_reader& read_seed) {
  constexpr const char* cannot_seed = "cannot seed from the random device";
  std::optional<mt19937_source> source;
  try {
    source.emplace(read_seed);
  } catch (const std::exception& failure) {
    write_failure_line(err, "unibench", cannot_seed, failure.what());
    return 1;
  } catch (...) {
    // Whatever else a device throws must not end the process through std::terminate.
    write_failure_line(err, "unibench", cannot_seed, "unknown error");
    return 1;
  }
  return finish_report("unibench", run_trials(*source, report_layout::padded, out), err,
                       close_output);
}
