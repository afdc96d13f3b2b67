#include "sources/odd_inverse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using namespace modbias;

// Operands whose product as int overflows (the sanitizer builds report it), and small
// ones, against 64-bit arithmetic, which holds every product of 32-bit numbers whole.
TEST(WrappingProduct, IsTheLowBitsOfTheWholeProduct) {
  struct operands {
    std::uint32_t a;
    std::uint32_t b;
  };
  const operands cases[] = {{60000, 50001}, {65535, 65535}, {32768, 2},   {46341, 46341},
                            {10000, 52429}, {0, 65535},     {1, 65535},   {255, 255},
                            {3, 21846},     {4294967295u, 4294967295u}, {2147483648u, 3}};
  for (const auto [a, b] : cases) {
    const std::uint64_t whole = std::uint64_t{a} * b;
    if (a < (1u << 16) && b < (1u << 16)) {
      EXPECT_EQ(wrapping_product(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)),
                whole % (1u << 16))
          << a << " * " << b;
    }
    if (a < (1u << 8) && b < (1u << 8)) {
      EXPECT_EQ(wrapping_product(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)),
                whole % (1u << 8))
          << a << " * " << b;
    }
    EXPECT_EQ(wrapping_product(a, b), static_cast<std::uint32_t>(whole)) << a << " * " << b;
  }
}

// The inverse's one property, x * inverse == 1 modulo 2^N, checked in 64-bit arithmetic:
// every odd 16-bit number, and 32- and 64-bit ones from the ends and at random.
TEST(OddInverse, TimesTheNumberGivesOneForEveryOddSixteenBitNumber) {
  for (std::uint32_t odd = 1; odd < (1u << 16); odd += 2) {
    const std::uint64_t inverse = odd_inverse(static_cast<std::uint16_t>(odd));
    ASSERT_EQ(odd * inverse % (1u << 16), 1u) << odd;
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
