#include "reductions/preimage_counts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/reductions/brute_force_counts.h"
#include "reductions/range_reductions.h"

namespace {

using namespace modbias;
using namespace modbias::testing_counts;

void expect_counts_equal(const preimage_counts& got, const value_counts& want) {
  EXPECT_EQ(got.rejected, want.rejected);
  EXPECT_EQ(got.out_of_range, want.out_of_range);
  EXPECT_EQ(classes_of(got), classes_of(want));
}

// Each value's own count, by formula or by bisecting the one-draw form at its edges.
void expect_each_value_as_counted(reduction r, reduction_shape s, const value_counts& want) {
  int shown = 0;
  for (std::uint32_t v = 0; v < s.range && shown < 5; ++v) {
    const std::uint64_t got = preimages_of_value(r, s, v);
    if (got != want.per_value[v]) {
      ADD_FAILURE() << "value " << v << ": " << got << " preimages, not " << want.per_value[v];
      ++shown;
    }
  }
}

// Ranges that divide the raw values, fall one short or one over, are odd, prime, a power
// of two, the whole raw range, and 1; then the 15-bit generator's and wider shapes.
std::vector<reduction_shape> brute_force_shapes() {
  std::vector<reduction_shape> shapes;
  for (unsigned bits = 1; bits <= 12; ++bits) {
    const std::uint32_t raw = std::uint32_t{1} << bits;
    for (const std::uint32_t n : {1u, 2u, 3u, 5u, 6u, 7u, 10u, 100u, 1000u, raw / 2 + 1,
                                  raw - 1, raw}) {
      if (n >= 1 && n <= raw) {
        shapes.push_back({bits, n});
      }
    }
  }
  shapes.push_back({15, 10000});
  shapes.push_back({16, 10000});
  shapes.push_back({18, 199999});
  return shapes;
}

// Every reduction's counts of shape `s` against brute force over every raw value.
void expect_every_reduction_counted_as_every_raw_value_says(reduction_shape s) {
  for (const reduction r : every_reduction) {
    SCOPED_TRACE(testing::Message() << "reduction " << static_cast<int>(r) << ", " << s.raw_bits
                                    << " raw bits, range " << s.range);
    const value_counts want = brute_force(r, s);
    expect_counts_equal(count_preimages(r, s), want);
    expect_each_value_as_counted(r, s, want);
  }
}

TEST(PreimageCounts, EveryCountIsThatOfTheOneDrawFormOnEveryRawValue) {
  for (const reduction_shape s : brute_force_shapes()) {
    expect_every_reduction_counted_as_every_raw_value_says(s);
  }
}

// Past float's 24 significand bits the float form keeps the top 24: each pair of 25-bit raw
// values gives one value.
TEST(PreimageCounts, FloatCountsPastTheSignificandAreThoseOfEveryRawValue) {
  constexpr reduction_shape s{25, 10000};
  const value_counts want = brute_force(reduction::float_multiply, s);
  expect_counts_equal(count_preimages(reduction::float_multiply, s), want);
  expect_each_value_as_counted(reduction::float_multiply, s, want);
}

// The reader's cases: a die from a 15-bit rand() among them. 52 cards from 31 bits and 1000
// from 32 bits as 25 and 26 bits, which past float's 24 and within double's 53 take every
// path that 31 and 32 take (tests/reductions/wide_counts_test.cpp runs 32 bits itself).
TEST(PreimageCounts, CommandLineShapesCountAsEveryRawValueSays) {
  for (const reduction_shape s : {reduction_shape{15, 6}, reduction_shape{15, 52},
                                  reduction_shape{15, 32767}, reduction_shape{15, 32768},
                                  reduction_shape{16, 2}, reduction_shape{25, 52},
                                  reduction_shape{26, 1000}}) {
    expect_every_reduction_counted_as_every_raw_value_says(s);
  }
}

// Past the 53 bits of double's significand (a 27-bit raw value times a range near 2^27)
// the product rounds, and some values' first raw value moves one down; past 2^24 float
// holds neither the raw value nor the range, and leaves most values without a preimage.
// Far wider than the per-value brute force holds, so counted in order.
TEST(PreimageCounts, FloatingFormsPastTheirSignificandCountAsEveryRawValueSays) {
  struct shape_case {
    reduction r;
    reduction_shape s;
    bool moves;  // some value's count differs from the exact multiply-shift's
  };
  for (const shape_case c : {shape_case{reduction::double_multiply, {27, 134217689}, true},
                             shape_case{reduction::double_multiply, {27, 99999989}, true},
                             shape_case{reduction::float_multiply, {26, 67108859}, true},
                             shape_case{reduction::float_multiply, {25, 33554431}, true},
                             shape_case{reduction::multiply_shift, {27, 134217689}, false}}) {
    SCOPED_TRACE(testing::Message() << "reduction " << static_cast<int>(c.r) << ", "
                                    << c.s.raw_bits << " raw bits, range " << c.s.range);
    const classes_in_order want = brute_force_in_order(c.r, c.s);
    const preimage_counts got = count_preimages(c.r, c.s);
    EXPECT_EQ(classes_of(got), want.classes);
    EXPECT_EQ(got.out_of_range, want.out_of_range);
    EXPECT_EQ(want.unlike_the_shift != 0, c.moves) << want.unlike_the_shift << " values unlike";
  }
}

// --- the floating forms against integer arithmetic ---------------------------------

// The product top * n / 2^kept rounded to `digits` significant bits, to nearest with ties
// to even, as IEEE arithmetic rounds it, then truncated: the floating form's value.
std::uint32_t rounded_product_value(std::uint64_t top, unsigned kept, std::uint32_t n,
                                    unsigned digits) {
  std::uint64_t product = top * n;  // exact: at most 24 + 24 bits
  const unsigned length = static_cast<unsigned>(std::bit_width(product));
  if (length > digits) {
    const unsigned dropped = length - digits;
    const std::uint64_t kept_part = product >> dropped;
    const std::uint64_t rest = product & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const bool up = rest > half || (rest == half && (kept_part & 1) != 0);
    product = (kept_part + (up ? 1 : 0)) << dropped;
  }
  return static_cast<std::uint32_t>(product >> kept);
}

std::uint32_t float_reference(std::uint64_t x, reduction_shape s) {
  const unsigned kept = s.raw_bits < 24 ? s.raw_bits : 24;
  return rounded_product_value(x >> (s.raw_bits - kept), kept, s.range, 24);
}

// A double holds every 32-bit raw value and its product with n < 2^21 exactly: the double
// form is the multiply-shift.
std::uint32_t double_reference(std::uint64_t x, reduction_shape s) {
  return static_cast<std::uint32_t>((x * s.range) >> s.raw_bits);
}

std::uint32_t one_draw(reduction r, std::uint64_t x, reduction_shape s) {
  auto raw = [x] { return x; };
  return reduce_one_draw(r, raw, s);
}

void expect_floating_forms_round_as_integers_say(std::uint64_t x, reduction_shape s) {
  EXPECT_EQ(one_draw(reduction::float_multiply, x, s), float_reference(x, s))
      << "float, raw value " << x << " of " << s.raw_bits << " bits";
  EXPECT_EQ(one_draw(reduction::double_multiply, x, s), double_reference(x, s))
      << "double, raw value " << x << " of " << s.raw_bits << " bits";
}

// The 15-bit products reach 29 bits: float rounds them from raw value 26844 up (where
// x * 625 passes 2^24), where the float form's value can be one above the truncated one.
TEST(FloatingReductions, EveryFifteenBitRawValueRoundsAsIntegerArithmeticSays) {
  constexpr reduction_shape s{15, 10000};
  int rounded_up = 0;
  for (std::uint64_t x = 0; x < s.raw_values(); ++x) {
    expect_floating_forms_round_as_integers_say(x, s);
    rounded_up += float_reference(x, s) != double_reference(x, s) ? 1 : 0;
  }
  // 26991, 29039 and 31087, as docs/reductions.md says.
  EXPECT_EQ(rounded_up, 3) << "15-bit raw values whose float product rounds up to an integer";
}

// On either side of every value's first raw value (the exact n-th parts of 2^32) and of
// each 256-wide stretch near it that the float form sees as one (where its rounding moves
// the edge), and at the top raw values, which (float)x / 2^32 would round to u = 1.
TEST(FloatingReductions, ThirtyTwoBitEdgeValuesRoundAsIntegerArithmeticSays) {
  constexpr reduction_shape s{32, 10000};
  std::vector<std::uint64_t> edges;
  for (std::uint64_t v = 0; v <= s.range; ++v) {
    const std::uint64_t first = (v * s.raw_values() + s.range - 1) / s.range;
    for (const std::uint64_t x : {first - 1, first, first + 1}) {
      edges.push_back(x);
    }
    for (std::uint64_t top = first / 256 - 3; top != first / 256 + 3; ++top) {
      for (const std::uint64_t x : {top * 256 - 1, top * 256, top * 256 + 255}) {
        edges.push_back(x);
      }
    }
  }
  for (std::uint64_t x = s.raw_values() - 512; x < s.raw_values(); ++x) {
    edges.push_back(x);
  }
  for (const std::uint64_t x : edges) {
    if (x < s.raw_values()) {
      expect_floating_forms_round_as_integers_say(x, s);
      EXPECT_LT(one_draw(reduction::float_multiply, x, s), s.range) << x;
    }
  }
}

// Every top 24 bits of a 32-bit raw value through the integer rounding, each standing for
// 256 raw values: the float form's counts; the double form's are the multiply-shift's.
TEST(FloatingReductions, ThirtyTwoBitCountsAreThoseOfIntegerRounding) {
  constexpr reduction_shape s{32, 10000};
  value_counts want{std::vector<std::uint64_t>(s.range, 0)};
  for (std::uint64_t top = 0; top < (std::uint64_t{1} << 24); ++top) {
    want.per_value[rounded_product_value(top, 24, s.range, 24)] += 256;
  }
  expect_counts_equal(count_preimages(reduction::float_multiply, s), want);

  value_counts shift{std::vector<std::uint64_t>(s.range, 0)};
  for (std::uint64_t v = 0; v < s.range; ++v) {
    const auto first = [&](std::uint64_t w) { return (w * s.raw_values() + s.range - 1) / s.range; };
    shift.per_value[v] = first(v + 1) - first(v);
  }
  expect_counts_equal(count_preimages(reduction::double_multiply, s), shift);
  expect_counts_equal(count_preimages(reduction::multiply_shift, s), shift);
}

}  // namespace
