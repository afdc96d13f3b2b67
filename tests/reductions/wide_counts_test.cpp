#include <gtest/gtest.h>

#include <cstdint>

#include "tests/reductions/brute_force_counts.h"
#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"

namespace {

using namespace modbias;
using namespace modbias::testing_counts;

// At 32 bits itself, over all 2^32 raw values: 1000 values by the remainder and the
// rejection forms (the order-keeping ones' 32-bit counts are held to integer arithmetic
// value by value in preimage_counts_test.cpp), and a range near 2^32, whose products reach
// 2^64 and round in double by up to 2^10, by the double form (counted in order, as no
// count per value fits). About 5 s natively for each pass over 2^32.
TEST(WideCounts, ThirtyTwoBitShapesCountAsEveryRawValueSays) {
  constexpr reduction_shape thousand{32, 1000};
  for (const reduction r : {reduction::remainder, reduction::top_rejection,
                            reduction::nearly_divisionless, reduction::threshold_rejection,
                            reduction::bitmask_rejection}) {
    SCOPED_TRACE(testing::Message() << "reduction " << static_cast<int>(r) << ", 1000 values");
    const value_counts want = brute_force(r, thousand);
    const preimage_counts got = count_preimages(r, thousand);
    EXPECT_EQ(classes_of(got), classes_of(want));
    EXPECT_EQ(got.rejected, want.rejected);
    EXPECT_EQ(preimages_of_value(r, thousand, 999), want.per_value[999]);
  }
  constexpr reduction_shape near_the_top{32, 4294967291};
  const classes_in_order want = brute_force_in_order(reduction::double_multiply, near_the_top);
  const preimage_counts got = count_preimages(reduction::double_multiply, near_the_top);
  EXPECT_EQ(classes_of(got), want.classes) << "double, 2^32 - 5 values";
  EXPECT_EQ(got.out_of_range, want.out_of_range);
  EXPECT_NE(want.unlike_the_shift, 0u) << "no product rounded into the next value";
}

}  // namespace
