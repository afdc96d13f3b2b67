#pragma once

// MT19937 states built for the kernel tests: random ones, and ones whose next
// regeneration holds a chosen output or a rejected one. Built with the portable forms.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "experiment/watched_values.h"
#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "tests/watched_pairs.h"

namespace modbias::twist_states {

inline const std::vector<watched_values> watched_pairs = countable_watched_pairs();

using state_words = std::array<std::uint32_t, mt19937_engine::state_size>;
// The state as the fast twist takes it, with its scratch words after it.
using twist_buffer =
    std::array<std::uint32_t, mt19937_engine::state_size + mt19937_engine::twist_overhang>;

inline state_words state_of(const twist_buffer& buffer) {
  state_words state;
  std::copy_n(buffer.begin(), state.size(), state.begin());
  return state;
}

inline twist_buffer random_buffer(std::mt19937& random) {
  twist_buffer buffer;
  for (std::uint32_t& word : buffer) {
    word = static_cast<std::uint32_t>(random());
  }
  return buffer;
}

// The word that tempers to `y`: each tempering step undone in reverse order.
inline std::uint32_t untemper(std::uint32_t y) {
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  // The two shift-xor steps each fix 7 or 11 more bits per pass.
  std::uint32_t x = y;
  for (int i = 0; i < 5; ++i) {
    x = y ^ ((x << 7) & 0x9D2C5680u);
  }
  y = x;
  for (int i = 0; i < 3; ++i) {
    x = y ^ (x >> 11);
  }
  return x;
}

// A state whose next regeneration holds a rejected output, `before` regenerations
// ahead of it: found by twisting seeded states until one does.
inline twist_buffer state_before_rejection(int before) {
  for (std::uint32_t seed = 1;; ++seed) {
    mt19937_engine engine(seed);
    const std::span<const std::uint32_t> first = engine.pending_words();
    std::vector<state_words> history(1);
    std::copy(first.begin(), first.end(), history.back().begin());
    for (int regeneration = 0; regeneration < 64; ++regeneration) {
      state_words next = history.back();
      twist_words_portable(next.data());
      const bool rejected = std::any_of(next.begin(), next.end(), [](std::uint32_t word) {
        return mt19937_core::temper(word) >= 4294960000u;
      });
      if (rejected && static_cast<int>(history.size()) > before) {
        twist_buffer buffer{};
        const state_words& start = history[history.size() - 1 - static_cast<std::size_t>(before)];
        std::copy(start.begin(), start.end(), buffer.begin());
        return buffer;
      }
      history.push_back(next);
    }
  }
}

// Changes the word that the next regeneration makes at `k` by `delta` (xor), leaving the
// words it makes before k as they were: each new word is the word 397 places on (before
// k = 227) or the new word 227 places back, xor a function of two other old words.
inline void xor_into_new_word(twist_buffer& state, std::size_t k, std::uint32_t delta) {
  if (k < mt19937_engine::state_size - mt19937_core::shift_size) {
    state[k + mt19937_core::shift_size] ^= delta;
  } else {
    xor_into_new_word(state, k - (mt19937_engine::state_size - mt19937_core::shift_size), delta);
  }
}

// A regeneration whose output at `k` is exactly `output`, the others as they come.
inline twist_buffer state_with_output_at(std::mt19937& random, std::size_t k,
                                         std::uint32_t output) {
  twist_buffer state = random_buffer(random);
  state_words next = state_of(state);
  twist_words_portable(next.data());
  xor_into_new_word(state, k, next[k] ^ untemper(output));
  return state;
}

}  // namespace modbias::twist_states
