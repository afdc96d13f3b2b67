#pragma once

#include <concepts>
#include <cstdint>
#include <random>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/bounded_draw.h"
#include "sources/mt19937_engine.h"

// Anything that hands out one unsigned 32-bit seed per call, as std::random_device does.
template <class Device>
concept seed_device = requires(Device& device) {
  { device() } -> std::unsigned_integral;
};

// unibench's source: MT19937 seeded once from a random device, reduced to 0..9999 by
// rejection so that every value is equally likely.
class mt19937_source {
 public:
  // Seeds from a default-constructed std::random_device; throws what the device throws.
  mt19937_source() : mt19937_source(std::random_device{}) {}

  // Seeds from one value of `device`, which is not kept.
  template <seed_device Device>
  explicit mt19937_source(Device&& device)
      : engine_(static_cast<std::uint32_t>(device())) {}

  int operator()() {
    return static_cast<int>(bounded_draw(engine_, static_cast<std::uint32_t>(value_range)));
  }

  // The next n draws, counted; the same sequence as n single calls.
  watched_counts count_draws(std::uint64_t n, int low, int high);

 private:
  mt19937_engine engine_;
};
