#pragma once

#include <cstdint>

#include "programs/program_run.h"

namespace modbias {

// The seed that unibench reads: one value from a default-constructed std::random_device.
// Throws what the device throws.
std::uint32_t read_device_seed();

// The whole of unibench: seeds its source from `read_seed`, writes the report to io.out
// and closes it. Returns the exit status; a seed that cannot be read gives 1, one line on
// io.err and nothing on io.out.
int run_unibench(const program_io& io, const seed_reader<std::uint32_t>& read_seed);

}  // namespace modbias
