#include "sources/mt19937/remainder_match.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace modbias;

const std::vector<std::uint32_t> watched_values = {0,    1,    5,    2767, 2768, 5535,
                                                   5536, 9994, 9995, 9999};

TEST(RemainderMatch, AgreesWithTheRemainderOnThirtyTwoBitValues) {
  std::mt19937 random(12);
  std::vector<std::uint32_t> samples = {0u, 4294959999u, 4294960000u, 4294967295u,
                                        4294959995u, 4294960005u, 0x80000000u};
  for (int i = 0; i < 200000; ++i) {
    samples.push_back(static_cast<std::uint32_t>(random()));
  }
  for (std::uint32_t c : watched_values) {
    const remainder_match match(c);
    // Values just around each hit, and below c, where x - c wraps.
    std::vector<std::uint32_t> near = samples;
    for (std::uint32_t q : {0u, 1u, 2u, 429494u, 429495u}) {
      for (std::uint32_t delta : {0u, 1u, 9999u}) {
        near.push_back(q * 10000 + c + delta);
        near.push_back(q * 10000 + c - delta);
      }
    }
    for (std::uint32_t x : near) {
      ASSERT_EQ(match.matches_rotated_product(std::rotr(x * value_range_inverse, 4)),
                x % 10000 == c)
          << "x " << x << ", c " << c;
    }
  }
}

}  // namespace
