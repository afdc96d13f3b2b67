#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sources/mt19937/mt19937_core.h"

namespace modbias {

// The 32-bit Mersenne Twister, MT19937, with its published one-word seeding: for every
// seed it yields the same sequence as std::mt19937. The 624-word state lives inside the
// object. The engine is plain code: bulk readers take whole stretches of pending words and
// temper them themselves, or regenerate the state with a fast twist of their own.
class mt19937_engine {
 public:
  using result_type = std::uint32_t;
  static constexpr std::size_t state_size = mt19937_core::state_size;
  static constexpr std::size_t twist_overhang = mt19937_core::twist_overhang;

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }

  explicit mt19937_engine(std::uint32_t seed) {
    words_[0] = seed;
    for (std::uint32_t i = 1; i < state_size; ++i) {
      const std::uint32_t previous = words_[i - 1];
      words_[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
  }

  result_type operator()() {
    if (position_ == state_size) {
      regenerate();
    }
    return mt19937_core::temper(words_[position_++]);
  }

  // The words not yet output, untempered, regenerating the state first when none are
  // left. Never empty.
  std::span<const std::uint32_t> pending_words() {
    if (position_ == state_size) {
      regenerate();
    }
    return std::span<const std::uint32_t>(words_).subspan(position_, state_size - position_);
  }

  // Marks the first `count` pending words as output.
  void consume(std::size_t count) { position_ += count; }

  // Whether every word has been output, so that the next output regenerates the state.
  bool exhausted() const { return position_ == state_size; }

  // Regenerates the state with `twist`, which is handed the 624 words followed by
  // twist_overhang words of scratch; all 624 new words are then pending.
  template <class Twist>
  void regenerate_with(Twist&& twist) {
    twist(words_.data());
    position_ = 0;
  }

 private:
  void regenerate() {
    mt19937_core::regenerate(words_.data());
    position_ = 0;
  }

  alignas(64) std::array<std::uint32_t, state_size + twist_overhang> words_{};
  std::size_t position_ = state_size;
};

}  // namespace modbias
