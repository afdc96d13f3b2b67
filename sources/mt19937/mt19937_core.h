#pragma once

#include <cstddef>
#include <cstdint>

// The arithmetic of the 32-bit Mersenne Twister, MT19937, shared by the engine and the
// bulk kernels and depending on neither.
namespace modbias::mt19937_core {

inline constexpr std::size_t state_size = 624;
inline constexpr std::size_t shift_size = 397;
inline constexpr std::uint32_t twist_matrix = 0x9908B0DFu;
inline constexpr std::uint32_t upper_mask = 0x80000000u;
inline constexpr std::uint32_t lower_mask = 0x7FFFFFFFu;
inline constexpr std::uint32_t temper_mask_b = 0x9D2C5680u;
inline constexpr std::uint32_t temper_mask_c = 0xEFC60000u;
// Scratch words after the state, where the vector twist mirrors the first new words.
inline constexpr std::size_t twist_overhang = 16;

// One word of the regeneration, from the word itself, the next one and the one 397
// places on.
constexpr std::uint32_t twist(std::uint32_t current, std::uint32_t next, std::uint32_t far) {
  const std::uint32_t y = (current & upper_mask) | (next & lower_mask);
  return far ^ (y >> 1) ^ ((y & 1u) ? twist_matrix : 0u);
}

// The regeneration of all 624 words in place, one word at a time.
constexpr void regenerate(std::uint32_t* words) {
  for (std::size_t k = 0; k < state_size; ++k) {
    words[k] = twist(words[k], words[(k + 1) % state_size], words[(k + shift_size) % state_size]);
  }
}

constexpr std::uint32_t temper(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & temper_mask_b;
  y ^= (y << 15) & temper_mask_c;
  y ^= y >> 18;
  return y;
}

}  // namespace modbias::mt19937_core
