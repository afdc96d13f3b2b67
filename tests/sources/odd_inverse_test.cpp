#include "sources/odd_inverse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using namespace modbias;

// The inverse's one property, x * inverse == 1 modulo 2^N, checked in the type's own
// arithmetic: every odd 16-bit number, and 32- and 64-bit ones from the ends and at random.
TEST(OddInverse, TimesTheNumberGivesOneForEveryOddSixteenBitNumber) {
  for (std::uint32_t odd = 1; odd < (1u << 16); odd += 2) {
    const auto x = static_cast<std::uint16_t>(odd);
    ASSERT_EQ(static_cast<std::uint16_t>(x * odd_inverse(x)), 1u) << odd;
  }
}

template <class Unsigned>
void expect_inverses_of_ends_and_random(std::mt19937_64& random) {
  const Unsigned top = ~Unsigned{0};
  for (const Unsigned x : {Unsigned{1}, Unsigned{3}, Unsigned(625), Unsigned(top - 2), top,
                           Unsigned(top / 2), Unsigned(top / 2 + 2)}) {
    EXPECT_EQ(static_cast<Unsigned>(x * odd_inverse(x)), Unsigned{1}) << +x;
  }
  for (int i = 0; i < 100000; ++i) {
    const auto x = static_cast<Unsigned>(random() | 1u);
    ASSERT_EQ(static_cast<Unsigned>(x * odd_inverse(x)), Unsigned{1}) << +x;
  }
}

TEST(OddInverse, TimesTheNumberGivesOneInEightThirtyTwoAndSixtyFourBits) {
  std::mt19937_64 random(27);
  expect_inverses_of_ends_and_random<std::uint32_t>(random);
  expect_inverses_of_ends_and_random<std::uint64_t>(random);
  expect_inverses_of_ends_and_random<std::uint8_t>(random);
}

}  // namespace
