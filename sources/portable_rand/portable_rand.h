#pragma once

#include <cstdint>

namespace modbias {

// The rand/srand pair that the C standard gives as its portable example: a 32-bit
// linear congruential generator whose raw values are bits 16..30 of the state, so
// every platform draws the same 15-bit sequence from the same seed.
class portable_rand {
 public:
  static constexpr int max = 32767;
  static constexpr std::uint32_t multiplier = 1103515245u;
  static constexpr std::uint32_t increment = 12345u;

  explicit portable_rand(std::uint32_t seed) : next_(seed) {}

  int operator()() {
    next_ = next_ * multiplier + increment;
    return raw_value(next_);
  }

  // The raw value that a state yields: (next / 65536) % 32768.
  static constexpr int raw_value(std::uint32_t state) {
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }

  std::uint32_t state() const { return next_; }
  void set_state(std::uint32_t next) { next_ = next; }

 private:
  std::uint32_t next_;
};

// The affine map state -> a * state + c (mod 2^32) that advances the generator by
// several steps at once.
struct lcg_jump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;

  constexpr std::uint32_t apply(std::uint32_t state) const {
    return state * multiplier + increment;
  }
};

// The jump of `steps` steps, by squaring: O(log steps).
constexpr lcg_jump lcg_jump_of(std::uint64_t steps) {
  lcg_jump result;
  lcg_jump power{portable_rand::multiplier, portable_rand::increment};
  for (; steps != 0; steps >>= 1) {
    if (steps & 1) {
      result = {result.multiplier * power.multiplier,
                result.increment * power.multiplier + power.increment};
    }
    power = {power.multiplier * power.multiplier,
             power.increment * power.multiplier + power.increment};
  }
  return result;
}

}  // namespace modbias
