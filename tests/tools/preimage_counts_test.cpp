#include "tools/preimage_counts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "tools/range_reductions.h"

namespace {

using namespace modbias;

// Thrown by a raw source whose draw asks for a second raw value.
struct asked_again {};

// A raw value that the one-draw form takes at once. The top one does for every reduction
// here but the bitmask and the top stretch, which take n - 1.
std::uint64_t accepted_raw_value(reduction r, reduction_shape s) {
  for (const std::uint64_t x : {s.raw_values() - 1, std::uint64_t{s.range} - 1}) {
    bool given = false;
    auto raw = [&]() -> std::uint64_t {
      if (given) {
        throw asked_again{};
      }
      given = true;
      return x;
    };
    try {
      reduce_one_draw(r, raw, s);
      return x;
    } catch (const asked_again&) {
    }
  }
  ADD_FAILURE() << "no raw value found that reduction " << static_cast<int>(r) << " accepts";
  return 0;
}

// Every raw value through the one-draw form: the value it gives, or a rejection when the
// form asks for another raw value (then handed one it accepts, so that it returns).
preimage_counts brute_force(reduction r, reduction_shape s) {
  preimage_counts counts{std::vector<std::uint64_t>(s.range, 0), 0};
  const std::uint64_t accepted = accepted_raw_value(r, s);
  for (std::uint64_t x = 0; x < s.raw_values(); ++x) {
    int calls = 0;
    auto raw = [&]() -> std::uint64_t {
      if (++calls > 2) {
        throw asked_again{};  // it rejected the raw value that it took at once before
      }
      return calls == 1 ? x : accepted;
    };
    std::uint32_t v = 0;
    try {
      v = reduce_one_draw(r, raw, s);
    } catch (const asked_again&) {
      ADD_FAILURE() << "raw value " << accepted << " accepted at first, rejected after " << x;
    }
    if (calls > 1) {
      ++counts.rejected;
    } else {
      EXPECT_LT(v, s.range) << "raw value " << x;
      if (v < s.range) {
        ++counts.per_value[v];
      }
    }
  }
  return counts;
}

void expect_counts_equal(const preimage_counts& got, const preimage_counts& want) {
  EXPECT_EQ(got.rejected, want.rejected);
  ASSERT_EQ(got.per_value.size(), want.per_value.size());
  int shown = 0;
  for (std::size_t v = 0; v < want.per_value.size() && shown < 5; ++v) {
    if (got.per_value[v] != want.per_value[v]) {
      ADD_FAILURE() << "value " << v << ": " << got.per_value[v] << " preimages, not "
                    << want.per_value[v];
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

TEST(PreimageCounts, EveryCountIsThatOfTheOneDrawFormOnEveryRawValue) {
  for (const reduction_shape s : brute_force_shapes()) {
    for (const reduction r : every_reduction) {
      SCOPED_TRACE(testing::Message() << "reduction " << static_cast<int>(r) << ", " << s.raw_bits
                                      << " raw bits, range " << s.range);
      expect_counts_equal(count_preimages(r, s), brute_force(r, s));
    }
  }
}

// Past float's 24 significand bits the float form keeps the top 24: each pair of 25-bit raw
// values gives one value.
TEST(PreimageCounts, FloatCountsPastTheSignificandAreThoseOfEveryRawValue) {
  constexpr reduction_shape s{25, 10000};
  expect_counts_equal(count_preimages(reduction::float_multiply, s),
                      brute_force(reduction::float_multiply, s));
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
  preimage_counts want{std::vector<std::uint64_t>(s.range, 0), 0};
  for (std::uint64_t top = 0; top < (std::uint64_t{1} << 24); ++top) {
    want.per_value[rounded_product_value(top, 24, s.range, 24)] += 256;
  }
  expect_counts_equal(count_preimages(reduction::float_multiply, s), want);

  preimage_counts shift{std::vector<std::uint64_t>(s.range, 0), 0};
  for (std::uint64_t v = 0; v < s.range; ++v) {
    const auto first = [&](std::uint64_t w) { return (w * s.raw_values() + s.range - 1) / s.range; };
    shift.per_value[v] = first(v + 1) - first(v);
  }
  expect_counts_equal(count_preimages(reduction::double_multiply, s), shift);
  expect_counts_equal(count_preimages(reduction::multiply_shift, s), shift);
}

}  // namespace
