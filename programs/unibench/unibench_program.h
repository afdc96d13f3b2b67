#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "experiment/program_exit.h"

// Creates a random device and reads one seed from it; may throw anything.
using seed_reader = std::function<std::uint32_t()>;

// One value from a default-constructed std::random_device.
std::uint32_t read_device_seed();

// The whole of unibench: seed from `read_seed`, write the trials in the padded layout to
// `out`, close it with `close_output`. Returns the exit status: 1, with one line on `err`
// and nothing on `out`, when the seed cannot be read; 1, with one line on `err`, when the
// report cannot be written or closed.
int run_unibench(std::ostream& out, std::ostream& err, const output_closer& close_output,
                 const seed_reader& read_seed);
