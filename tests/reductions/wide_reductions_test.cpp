#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "reductions/bias_profile.h"
#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"
#include "tests/reductions/brute_force_counts.h"

namespace {

using namespace modbias;
using namespace modbias::testing_counts;

std::map<std::uint64_t, std::uint64_t> classes(const preimage_counts& c) { return classes_of(c); }

// 13 to 20 bits: ranges of 2, 2^k +- 1, powers of two, odd ones and the whole raw range,
// every form against every raw value through its one-draw form.
TEST(WideReductions, ThirteenToTwentyBitsCountAsEveryRawValueSays) {
  for (unsigned bits = 13; bits <= 20; bits += (bits < 16 ? 1 : 2)) {
    const std::uint64_t raw = std::uint64_t{1} << bits;
    for (const std::uint64_t n : {std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{10000},
                                  raw / 2 - 1, raw / 2, raw / 2 + 1, raw - 3, raw}) {
      const reduction_shape s{bits, n};
      if (n > raw) {
        continue;
      }
      for (const reduction r : every_reduction) {
        SCOPED_TRACE(testing::Message() << "reduction " << static_cast<int>(r) << ", " << bits
                                        << " bits, range " << n);
        const value_counts want = brute_force(r, s);
        const preimage_counts got = count_preimages(r, s);
        EXPECT_EQ(classes(got), classes_of(want));
        EXPECT_EQ(got.rejected, want.rejected);
        EXPECT_EQ(got.out_of_range, want.out_of_range);
      }
    }
  }
}

// Every count, rejection and value past the range sums to the 2^w raw values, in 128 bits.
wide_uint total_of(const preimage_counts& c) {
  wide_uint t = wide_uint{c.rejected} + c.out_of_range;
  for (const preimage_class& k : c.classes) {
    t += wide_uint::full_product(k.preimages, k.values);
  }
  return t;
}

// At 64 bits the counts follow from 2^64 mod n alone (1616 for 10000: 2^64 =
// 1844674407370955 * 10000 + 1616), which python3 confirms: pow(2, 64, 10000).
TEST(WideReductions, SixtyFourBitCountsFollowFromTheLeftOver) {
  struct wide_case {
    std::uint64_t n;
    std::uint64_t each;       // floor(2^64 / n)
    std::uint64_t left_over;  // 2^64 mod n
  };
  for (const wide_case c : {wide_case{10000, 1844674407370955u, 1616},
                            wide_case{3, 6148914691236517205u, 1},
                            wide_case{std::uint64_t{1} << 40, std::uint64_t{1} << 24, 0},
                            wide_case{(std::uint64_t{1} << 32) + 1, 4294967295u, 1},
                            wide_case{~std::uint64_t{0}, 1, 1},
                            wide_case{std::uint64_t{1} << 63, 2, 0},
                            wide_case{(std::uint64_t{1} << 63) + 1, 1, (std::uint64_t{1} << 63) - 1}}) {
    SCOPED_TRACE(testing::Message() << "range " << c.n);
    const reduction_shape s{64, c.n};
    std::map<std::uint64_t, std::uint64_t> uneven;
    uneven[c.each] = c.n - c.left_over;
    if (c.left_over != 0) {
      uneven[c.each + 1] = c.left_over;
    }
    const std::map<std::uint64_t, std::uint64_t> even{{c.each, c.n}};
    EXPECT_EQ(classes(count_preimages(reduction::remainder, s)), uneven);
    EXPECT_EQ(classes(count_preimages(reduction::multiply_shift, s)), uneven);
    for (const reduction r : {reduction::top_rejection, reduction::nearly_divisionless,
                              reduction::threshold_rejection}) {
      const preimage_counts got = count_preimages(r, s);
      EXPECT_EQ(classes(got), even);
      EXPECT_EQ(got.rejected, c.left_over);
    }
    for (const reduction r : every_reduction) {
      EXPECT_EQ(total_of(count_preimages(r, s)), wide_uint::power_of_two(64))
          << "reduction " << static_cast<int>(r);
    }
    // Value 0 and the last: by the formula, against their classes.
    EXPECT_EQ(preimages_of_value(reduction::remainder, s, 0), c.each + (c.left_over ? 1 : 0));
    EXPECT_EQ(preimages_of_value(reduction::remainder, s, c.n - 1), c.each);
  }
  const bias_profile p = profile_of(count_preimages(reduction::remainder, {64, 10000}));
  EXPECT_EQ(p.accepted, wide_uint::power_of_two(64));
  EXPECT_EQ(p.values_with_most, 1616u);
  EXPECT_EQ(p.values_with_fewest, 8384u);
}

#if defined(__SIZEOF_INT128__)
// The 64-bit one-draw forms against unsigned __int128's product, at random raw values and
// at the edges of rejection.
TEST(WideReductions, SixtyFourBitOneDrawFormsAsUnsignedInt128) {
  __extension__ typedef unsigned __int128 u128;
  std::mt19937_64 engine(3);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t n = i % 2 == 0 ? engine() | 2 : (engine() >> (engine() % 62)) | 2;
    const std::uint64_t x = engine();
    const reduction_shape s{64, n};
    const std::uint64_t threshold = (0 - n) % n;
    EXPECT_EQ(one_draw_of(reduction::multiply_shift, x, s),
              static_cast<std::uint64_t>((u128{x} * n) >> 64));
    EXPECT_EQ(one_draw_of(reduction::remainder, x, s), x % n);
    // Lemire's at a raw value it accepts at once: its low part at or past the threshold.
    if (static_cast<std::uint64_t>(u128{x} * n) >= threshold) {
      EXPECT_EQ(one_draw_of(reduction::nearly_divisionless, x, s),
                static_cast<std::uint64_t>((u128{x} * n) >> 64));
    }
  }
}
#endif

// The double form with u = k / 2^p at small p, every k through real double arithmetic,
// for ranges far past 2^p and past 2^53, where only the doubles among the values are
// reached and n itself rounds (2^53 + 1 to 2^53, 2^64 - 1 to 2^64).
TEST(WideReductions, DoubleFormsOfFewBitsForAnyRangeAsEveryKSays) {
  for (const unsigned p : {1u, 4u, 9u, 14u}) {
    for (const std::uint64_t n :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}, std::uint64_t{10000},
          std::uint64_t{4294966272}, (std::uint64_t{1} << 52) + 1, 3 * (std::uint64_t{1} << 51),
          (std::uint64_t{1} << 53) - 1, (std::uint64_t{1} << 53) + 1,
          (std::uint64_t{1} << 60) + 12345, ~std::uint64_t{0}}) {
      SCOPED_TRACE(testing::Message() << p << "-bit doubles, range " << n);
#if FLT_EVAL_METHOD != 0
      // x87 rounds a product past 64 bits twice: no IEEE reference here for those.
      if (p + static_cast<unsigned>(std::bit_width(double_of(n).significand)) > 64) {
        continue;
      }
#endif
      std::map<std::uint64_t, std::uint64_t> per_value;
      std::uint64_t out_of_range = 0;
      for (std::uint64_t k = 0; k < (std::uint64_t{1} << p); ++k) {
        const double u = static_cast<double>(k) / static_cast<double>(std::uint64_t{1} << p);
        const volatile double product = u * static_cast<double>(n);
        const double floored = std::floor(product);
        if (floored >= 18446744073709551616.0 || static_cast<std::uint64_t>(floored) >= n) {
          ++out_of_range;
        } else {
          ++per_value[static_cast<std::uint64_t>(floored)];
        }
      }
      std::map<std::uint64_t, std::uint64_t> want;
      for (const auto& [v, count] : per_value) {
        ++want[count];
      }
      if (per_value.size() < n) {
        want[0] += n - per_value.size();
      }
      const preimage_counts got = preimage_counts_detail::unit_double_counter(p, n).counts();
      EXPECT_EQ(classes(got), want);
      EXPECT_EQ(got.out_of_range, out_of_range);
    }
  }
}

// 53-bit doubles, as Python's random() and V8's Math.random() make them: every value's
// count by bisecting the one-draw form at its edges, against the classes.
TEST(WideReductions, FiftyThreeBitDoubleCountsAsTheOneDrawFormsEdges) {
  for (const std::uint64_t n : {std::uint64_t{10000}, std::uint64_t{6}, std::uint64_t{9999991}}) {
    const reduction_shape s{53, n};
    std::map<std::uint64_t, std::uint64_t> want;
    const std::uint64_t step = n > 20000 ? n / 20000 : 1;
    std::map<std::uint64_t, std::uint64_t> sampled;
    for (std::uint64_t v = 0; v < n; v += step) {
      ++sampled[preimages_of_value(reduction::double_multiply, s, v)];
    }
    const preimage_counts got = count_preimages(reduction::double_multiply, s);
    const auto got_classes = classes(got);
    if (step == 1) {
      EXPECT_EQ(got_classes, sampled) << "range " << n;
    } else {
      for (const auto& [count, values] : sampled) {
        EXPECT_TRUE(got_classes.count(count)) << "range " << n << ": a value with " << count;
      }
    }
    EXPECT_EQ(total_of(got), wide_uint::power_of_two(53));
  }
}

// A 32-bit source into 4294966272 values: the product passes 53 bits, and 1024 values
// take two raw values, the rest one (tests/reductions/wide_counts_test.cpp sees every one).
TEST(WideReductions, DoubleFormNearTwoToThe32) {
  const std::map<std::uint64_t, std::uint64_t> want{{1, 4294965248u}, {2, 1024}};
  EXPECT_EQ(classes(count_preimages(reduction::double_multiply, {32, 4294966272u})), want);
}

}  // namespace
