#include "sources/mt19937_engine.h"

void twist_words_portable(std::uint32_t* words) {
  constexpr std::size_t n = mt19937_engine::state_size;
  constexpr std::size_t m = mt19937_engine::shift_size;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t y = (words[k] & mt19937_engine::upper_mask) |
                            (words[(k + 1) % n] & mt19937_engine::lower_mask);
    words[k] = words[(k + m) % n] ^ (y >> 1) ^ ((y & 1u) ? mt19937_engine::twist_matrix : 0u);
  }
}

void mt19937_engine::regenerate() {
  twist_words_portable(words_.data());
  position_ = 0;
}
