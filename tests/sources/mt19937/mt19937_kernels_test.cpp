// Every SIMD target that this build holds and this processor runs, against the portable
// forms, bit for bit. The targets are chosen when the tests run (simd_targets.h), so
// the test names are the same on every processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "tests/bulk_draws.h"
#include "tests/sources/mt19937/simd_targets.h"

namespace {

using namespace modbias;

// Runs `body(target)` on every SIMD target; each must report itself as the kernels' target,
// and every kernel that the body calls must run on it.
template <class Body>
void on_every_target(Body body) {
  simd_targets::on_every_target(mt19937_kernel_target, mt19937_kernel_targets_run, body);
}

const std::vector<watched_values> watched_pairs = countable_watched_pairs();

using state_words = std::array<std::uint32_t, mt19937_engine::state_size>;
// The state as the fast twist takes it, with its scratch words after it.
using twist_buffer =
    std::array<std::uint32_t, mt19937_engine::state_size + mt19937_engine::twist_overhang>;

state_words state_of(const twist_buffer& buffer) {
  state_words state;
  std::copy_n(buffer.begin(), state.size(), state.begin());
  return state;
}

twist_buffer random_buffer(std::mt19937& random) {
  twist_buffer buffer;
  for (std::uint32_t& word : buffer) {
    word = static_cast<std::uint32_t>(random());
  }
  return buffer;
}

TEST(SimdKernels, TwistAsThePortableForm) {
  on_every_target([&](std::int64_t target) {
    std::mt19937 random(target);
    for (int round = 0; round < 50; ++round) {
      twist_buffer fast = random_buffer(random);
      state_words portable = state_of(fast);
      twist_words(fast.data());
      twist_words_portable(portable.data());
      ASSERT_EQ(state_of(fast), portable) << "round " << round;
    }
  });
}

// The word that tempers to `y`: each tempering step undone in reverse order.
std::uint32_t untemper(std::uint32_t y) {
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

TEST(Untemper, UndoesTempering) {
  std::mt19937 random(3);
  for (int i = 0; i < 10000; ++i) {
    const auto y = static_cast<std::uint32_t>(random());
    ASSERT_EQ(mt19937_core::temper(untemper(y)), y);
  }
}

TEST(SimdKernels, TallyTemperedWordsAsThePortableForm) {
  on_every_target([&](std::int64_t target) {
    // Outputs that hit, just miss, fall below the watched values or are rejected,
    // scattered among random ones.
    const std::vector<std::uint32_t> special = {
        5u,          9995u,       10005u,      19995u,      4u,          6u,
        9994u,       9996u,       0u,          9999u,       2767u,       2768u,
        4294959995u, 4294959999u, 4294960005u, 4294960000u, 4294967295u, 1234u};
    std::mt19937 random(target);
    for (std::size_t count : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 227, 396, 623, 624}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::uint32_t> words(count);
        for (std::uint32_t& word : words) {
          const auto pick = static_cast<std::uint32_t>(random());
          word = untemper(pick % 3 == 0 ? special[pick / 3 % special.size()] : pick);
        }
        for (const watched_values values : watched_pairs) {
          const tempered_tally fast = tally_tempered_words(words.data(), count, values);
          const tempered_tally portable =
              tally_tempered_words_portable(words.data(), count, values);
          ASSERT_EQ(fast.rejected, portable.rejected) << count << " words";
          if (!portable.rejected) {
            ASSERT_EQ(fast.counts, portable.counts)
                << count << " words watching " << values.low() << " and " << values.high();
          }
        }
      }
    }
  });
}

// A state whose next regeneration holds a rejected output, `before` regenerations
// ahead of it: found by twisting seeded states until one does.
twist_buffer state_before_rejection(int before) {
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

void expect_twist_and_tally_as_portable(const twist_buffer& start, std::uint64_t regenerations,
                                        watched_values values) {
  twist_buffer fast = start;
  state_words portable = state_of(start);
  const regeneration_tally fast_tally =
      twist_and_tally_words(fast.data(), regenerations, values);
  const regeneration_tally portable_tally =
      twist_and_tally_words_portable(portable.data(), regenerations, values);
  ASSERT_EQ(state_of(fast), portable);
  ASSERT_EQ(fast_tally.rejected, portable_tally.rejected);
  ASSERT_EQ(fast_tally.clean, portable_tally.clean);
  ASSERT_EQ(fast_tally.counts, portable_tally.counts)
      << "watching " << values.low() << " and " << values.high();
}

TEST(SimdKernels, TwistAndTallyAsThePortableForms) {
  on_every_target([&](std::int64_t target) {
    std::mt19937 random(target);
    for (int round = 0; round < 100; ++round) {
      const twist_buffer start = random_buffer(random);
      for (const watched_values values : watched_pairs) {
        expect_twist_and_tally_as_portable(start, 1 + round % 5, values);
      }
    }
  });
}

TEST(SimdKernels, TwistAndTallyStopsAtTheRegenerationWithARejectedOutput) {
  on_every_target([&](std::int64_t) {
    for (int before : {0, 1, 3}) {
      const twist_buffer start = state_before_rejection(before);
      twist_buffer fast = start;
      const regeneration_tally tally = twist_and_tally_words(
          fast.data(), static_cast<std::uint64_t>(before) + 3, experiment_values);
      EXPECT_TRUE(tally.rejected);
      EXPECT_EQ(tally.clean, static_cast<std::uint64_t>(before));
      expect_twist_and_tally_as_portable(start, static_cast<std::uint64_t>(before) + 3,
                                         experiment_values);
    }
  });
}

// Changes the word that the next regeneration makes at `k` by `delta` (xor), leaving the
// words it makes before k as they were: each new word is the word 397 places on (before
// k = 227) or the new word 227 places back, xor a function of two other old words.
void xor_into_new_word(twist_buffer& state, std::size_t k, std::uint32_t delta) {
  if (k < mt19937_engine::state_size - mt19937_core::shift_size) {
    state[k + mt19937_core::shift_size] ^= delta;
  } else {
    xor_into_new_word(state, k - (mt19937_engine::state_size - mt19937_core::shift_size), delta);
  }
}

// A regeneration whose output at `k` is exactly `output`, the others as they come.
twist_buffer state_with_output_at(std::mt19937& random, std::size_t k, std::uint32_t output) {
  twist_buffer state = random_buffer(random);
  state_words next = state_of(state);
  twist_words_portable(next.data());
  xor_into_new_word(state, k, next[k] ^ untemper(output));
  return state;
}

// The edge of rejection, in every lane of a vector and across the wrap at word 227: the
// largest accepted output (it gives 9999) and the smallest rejected one.
TEST(SimdKernels, TwistAndTallyAtTheEdgeOfRejectionAsThePortableForms) {
  on_every_target([&](std::int64_t target) {
    std::mt19937 random(static_cast<std::uint32_t>(target));
    for (const std::uint32_t output : {4294959999u, 4294960000u}) {
      std::vector<std::size_t> words(34);  // every lane of the first vectors
      std::iota(words.begin(), words.end(), std::size_t{0});
      words.insert(words.end(), {226, 227, 228, 396, 397, 453, 454, 607, 608, 622, 623});
      for (const std::size_t k : words) {
        const twist_buffer start = state_with_output_at(random, k, output);
        state_words check = state_of(start);
        twist_words_portable(check.data());
        ASSERT_EQ(mt19937_core::temper(check[k]), output) << "word " << k;
        for (const watched_values values : watched_pairs) {
          expect_twist_and_tally_as_portable(start, 2, values);
        }
        const tempered_tally fast =
            tally_tempered_words(check.data(), check.size(), experiment_values);
        const tempered_tally portable =
            tally_tempered_words_portable(check.data(), check.size(), experiment_values);
        ASSERT_EQ(fast.rejected, portable.rejected) << "output " << output << " at word " << k;
        ASSERT_EQ(portable.rejected, output == 4294960000u) << "word " << k;
        ASSERT_EQ(fast.counts, portable.counts) << "output " << output << " at word " << k;
      }
    }
  });
}

// Ten million draws hold rejections.
TEST(SimdKernels, Mt19937SourceBulkCountsAsSingleDraws) {
  on_every_target([&](std::int64_t) {
    const std::vector<std::uint64_t> lengths = {10'000'003, 1, 624 * 3 + 5};
    expect_bulk_as_single_draws(mt19937_source(2026), mt19937_source(2026), lengths,
                                low_value, high_value);
  });
}

}  // namespace
