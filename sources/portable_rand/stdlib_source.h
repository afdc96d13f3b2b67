#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "sources/portable_rand/portable_rand.h"

namespace modbias {

// modbench's source: a 15-bit generator reduced to 0..9999 by the remainder, which
// favours 0..2767 by 4 to 3. Seeded once, when created.
class stdlib_source {
 public:
  // RAND_MAX of the generator, fixed when the program is built.
  static constexpr int rand_max = portable_rand::max;

  // The seed that a clock reading gives: its low 32 bits, nothing mixed in.
  static constexpr std::uint32_t seed_of(std::time_t clock_reading) {
    return static_cast<std::uint32_t>(clock_reading);
  }

  explicit stdlib_source(std::uint32_t seed) : generator_(seed) {}

  int operator()() { return generator_() % value_range; }

  // The next n draws, counted; the same sequence as n single calls.
  watched_counts count_draws(std::uint64_t n, watched_values values);

  std::uint32_t generator_state() const { return generator_.state(); }

 private:
  // The experiment asks for its trials one after another, and one pass over the cycle
  // counts them all as cheaply as one: so a bulk call counts the trial_count stretches of
  // its length from its state, and the calls after it that continue them take their
  // counts from here.
  struct counted_ahead {
    std::uint64_t n = 0;
    int low = 0;
    int high = 0;
    std::size_t next = trial_count;  // none left
    std::array<watched_counts, trial_count> counts;
    std::array<std::uint32_t, trial_count + 1> states{};  // before each, and after the last
  };

  portable_rand generator_;
  counted_ahead ahead_;
};

}  // namespace modbias
