#pragma once

#include <cstdint>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "sources/mt19937/bounded_draw.h"
#include "sources/mt19937/mt19937_engine.h"

namespace modbias {

// unibench's source: MT19937 seeded once, reduced to 0..9999 by rejection so that every
// value is equally likely.
class mt19937_source {
 public:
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
