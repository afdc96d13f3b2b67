#include "reductions/bias_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"

namespace {

using namespace modbias;

constexpr reduction_shape fifteen_bits{15, 10000};

// Watching 5 and 9995 alone calls the multiply-shift fair: both have 3 preimages, though
// 2768 values have 4. The remainder splits the same 4 to 3, but 5 falls among the fours.
TEST(BiasProfile, MultiplyShiftHidesItsBiasFromTheWatchedPair) {
  const auto shift_of = [](std::uint32_t v) {
    return preimages_of_value(reduction::multiply_shift, fifteen_bits, v);
  };
  EXPECT_EQ(shift_of(5), 3u);
  EXPECT_EQ(shift_of(9995), 3u);
  const bias_profile p = profile_of(count_preimages(reduction::multiply_shift, fifteen_bits));
  EXPECT_EQ(p.most, 4u);
  EXPECT_EQ(p.values_with_most, 2768u);
  EXPECT_EQ(p.fewest, 3u);
  EXPECT_EQ(p.values_with_fewest, 7232u);
  EXPECT_DOUBLE_EQ(p.expected_count(shift_of(5), 1e9), p.expected_count(shift_of(9995), 1e9));

  const auto remainder_of = [](std::uint32_t v) {
    return preimages_of_value(reduction::remainder, fifteen_bits, v);
  };
  const bias_profile remainder = profile_of(count_preimages(reduction::remainder, fifteen_bits));
  EXPECT_EQ(remainder_of(5), 4u);
  EXPECT_EQ(remainder_of(9995), 3u);
  EXPECT_NEAR(remainder.expected_count(remainder_of(5), 1e9), 122070.3125, 1e-6);
  EXPECT_NEAR(remainder.likelihood_ratio(), 4.0 / 3.0, 1e-15);
}

// Rejection costs raw values: the top stretch 2768 of 32768, the bitmask 6384 of 16384.
TEST(BiasProfile, RejectedShareIsTheRawValuesThrownAway) {
  EXPECT_DOUBLE_EQ(profile_of(count_preimages(reduction::top_rejection, fifteen_bits))
                       .rejected_share(),
                   2768.0 / 32768.0);
  EXPECT_DOUBLE_EQ(profile_of(count_preimages(reduction::bitmask_rejection, fifteen_bits))
                       .rejected_share(),
                   6384.0 / 16384.0);
  EXPECT_EQ(profile_of(count_preimages(reduction::remainder, fifteen_bits)).rejected, 0u);
}

// The draws at which the most and least likely value's counts are expected five standard
// deviations apart. The deviation comes from the per-draw distribution of their
// difference, summed over every value's outcome: +1, -1 or 0.
TEST(BiasProfile, BiasShowsWhereTheGapIsFiveDeviationsOfTheDifference) {
  for (const unsigned bits : {15u, 31u, 32u}) {
    const reduction_shape s{bits, 10000};
    const bias_profile p = profile_of(count_preimages(reduction::remainder, s));
    const auto draws = draws_until_bias_shows(p);
    ASSERT_TRUE(draws.has_value());
    double mean = 0.0;
    double square = 0.0;
    const double accepted = static_cast<double>(p.accepted);
    for (std::uint32_t v = 0; v < 10000; ++v) {
      const double step = v == 0 ? 1.0 : v == 9999 ? -1.0 : 0.0;  // 0 most, 9999 least likely
      const double share =
          static_cast<double>(preimages_of_value(reduction::remainder, s, v)) / accepted;
      mean += step * share;
      square += step * step * share;
    }
    const double variance = square - mean * mean;
    EXPECT_NEAR(*draws * mean, 5.0 * std::sqrt(*draws * variance), 1e-9 * *draws * mean)
        << bits << " raw bits";
  }
  // 25 (7 * 32768 - 1) for the 15-bit generator.
  EXPECT_NEAR(*draws_until_bias_shows(profile_of(count_preimages(reduction::remainder,
                                                                 fifteen_bits))),
              5734375.0, 1e-6);
  EXPECT_FALSE(draws_until_bias_shows(
                   profile_of(count_preimages(reduction::top_rejection, fifteen_bits)))
                   .has_value());
}

}  // namespace
