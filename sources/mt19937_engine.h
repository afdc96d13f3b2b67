#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The 32-bit Mersenne Twister, MT19937, with its published one-word seeding: for every
// seed it yields the same sequence as std::mt19937. The 624-word state lives inside the
// object; bulk readers take whole stretches of pending words and temper them themselves.
class mt19937_engine {
 public:
  using result_type = std::uint32_t;
  static constexpr std::size_t state_size = 624;
  static constexpr std::size_t shift_size = 397;
  static constexpr std::uint32_t twist_matrix = 0x9908B0DFu;
  static constexpr std::uint32_t upper_mask = 0x80000000u;
  static constexpr std::uint32_t lower_mask = 0x7FFFFFFFu;
  // Scratch words after the state, where the vector twist mirrors the first new words.
  static constexpr std::size_t twist_overhang = 16;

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
    return temper(words_[position_++]);
  }

  // One word of the regeneration, from the word itself, the next one and the one
  // 397 places on.
  static constexpr std::uint32_t twist(std::uint32_t current, std::uint32_t next,
                                       std::uint32_t far) {
    const std::uint32_t y = (current & upper_mask) | (next & lower_mask);
    return far ^ (y >> 1) ^ ((y & 1u) ? twist_matrix : 0u);
  }

  static constexpr std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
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
  void regenerate();

  alignas(64) std::array<std::uint32_t, state_size + twist_overhang> words_{};
  std::size_t position_ = state_size;
};
