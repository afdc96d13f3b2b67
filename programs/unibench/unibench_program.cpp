/*
 * Seeds a Mersenne Twister source through the caller's reader, then streams the trials' report to
 * io.out; the read comes first, so a failed one returns before any trial runs.
 */
#include "programs/unibench/unibench_program.h"

#include <exception>
#include <random>

#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "sources/mt19937/mt19937_source.h"

namespace modbias {

std::uint32_t read_device_seed() {
  std::random_device device;
  return static_cast<std::uint32_t>(device());
}

int run_unibench(const program_io& io, const seed_reader<std::uint32_t>& read_seed) {
  return run_program("unibench", io, [&] {
    constexpr const char* cannot_seed = "cannot seed from the random device";
    std::uint32_t seed = 0;
    try {
      seed = read_seed();
    } catch (const std::bad_alloc&) {
      // std::bad_alloc derives from std::exception, so this handler must stand before the next
      // one; rethrowing passes it out to run_program instead of reporting it as a seeding failure.
      throw;
    } catch (const std::exception& failure) {
      write_failure_line(io.err, "unibench", cannot_seed, failure.what());
      return 1;
    } catch (...) {
      // Whatever else a device throws must not end the process through std::terminate.
      write_failure_line(io.err, "unibench", cannot_seed, "unknown error");
      return 1;
    }
    mt19937_source source(seed);
    return finish_report("unibench", run_trials(source, report_layout::padded, io.out), io);
  });
}

}  // namespace modbias
