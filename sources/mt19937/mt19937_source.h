#pragma once

#include <cstdint>
#include <random>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "sources/mt19937/bounded_draw.h"
#include "sources/mt19937/mt19937_engine.h"

namespace modbias {

// One value from a default-constructed std::random_device; throws what the device throws.
inline std::uint32_t read_device_seed() {
  std::random_device device;
  return static_cast<std::uint32_t>(device());
}

// unibench's source: MT19937 seeded once, reduced to 0..9999 by rejection so that every
// value is equally likely.
class mt19937_source {
 public:
  // Seeds from the random device.
  mt19937_source() : mt19937_source(read_device_seed()) {}
  explicit mt19937_source(std::uint32_t seed) : engine_(seed) {}

  int operator()() {
    return static_cast<int>(bounded_draw(engine_, static_cast<std::uint32_t>(value_range)));
  }

  // The next n draws, counted; the same sequence as n single calls.
  watched_counts count_draws(std::uint64_t n, watched_values values);

 private:
  mt19937_engine engine_;
};

}  // namespace modbias
