/*
 * Checks the 128-bit arithmetic in three independent ways, with fixed seeds so that a failure
 * repeats. Random divisions must satisfy the identity that defines quotient and remainder, and a
 * few products and powers must match values worked out by hand. Where the compiler has a native
 * 128-bit integer, each operator must also agree with it bit for bit.
 */
#include "reductions/wide_uint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using modbias::wide_uint;

// Division's own identity, true on every platform: a = q d + r with r below d.
TEST(WideUint, DivisionLeavesARemainderBelowTheDivisor) {
  std::mt19937_64 engine(7);
  for (int i = 0; i < 2000; ++i) {
    const wide_uint a{engine(), engine()};
    // The low bit set by `| 1` keeps the divisor from being zero, while the varying shift spreads
    // its size.
    const wide_uint d{i % 3 == 0 ? 0 : engine() >> (i % 64), engine() | 1};
    const modbias::wide_division q = modbias::divide(a, d);
    EXPECT_LT(q.remainder, d);
    EXPECT_EQ(q.quotient * d + q.remainder, a);
  }
}

// (2^64 - 1)^2 = 2^128 - 2^65 + 1, and 10^19 * 10^19 = 10^38 in decimal.
TEST(WideUint, KnownProducts) {
  const wide_uint top = wide_uint::full_product(~std::uint64_t{0}, ~std::uint64_t{0});
  EXPECT_EQ(top.high, ~std::uint64_t{0} - 1);
  EXPECT_EQ(top.low, 1u);
  EXPECT_EQ(modbias::decimal_text(wide_uint::full_product(10'000'000'000'000'000'000u,
                                                          10'000'000'000'000'000'000u)),
            "100000000000000000000000000000000000000");
  EXPECT_EQ(modbias::decimal_text(wide_uint::power_of_two(64)), "18446744073709551616");
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 native_u128;

native_u128 native(wide_uint x) { return (native_u128{x.high} << 64) | x.low; }

TEST(WideUint, EveryOperationAsUnsignedInt128) {
  std::mt19937_64 engine(11);
  for (int i = 0; i < 20000; ++i) {
    // Mixed sizes: halves zero, small, full, so that each path of division runs.
    const auto part = [&](int k) -> std::uint64_t {
      // Each k reads its own two bits of i, so any 256 consecutive rounds pair every kind of half
      // with every other: i = 27 gives kinds 3, 2, 1 and 0 for k = 0, 2, 4 and 6.
      switch ((i >> k) % 4) {
        case 0: return 0;
        case 1: return engine() % 1000;
        case 2: return engine() >> (engine() % 64);
        default: return engine();
      }
    };
    const wide_uint a{part(0), part(2)};
    wide_uint d{part(4), part(6)};
    if (!d) {
      d = 1u;
    }
    // Kept below 128, since a built-in shift by the full width is undefined.
    const unsigned s = static_cast<unsigned>(engine() % 128);
    EXPECT_EQ(native(wide_uint::full_product(a.low, d.low)), native_u128{a.low} * d.low);
    EXPECT_EQ(native(a * d), native(a) * native(d));
    EXPECT_EQ(native(a + d), native(a) + native(d));
    // When d exceeds a, both sides must wrap modulo 2^128.
    EXPECT_EQ(native(a - d), native(a) - native(d));
    EXPECT_EQ(native(a / d), native(a) / native(d));
    EXPECT_EQ(native(a % d), native(a) % native(d));
    EXPECT_EQ(native(a << s), native(a) << s);
    EXPECT_EQ(native(a >> s), native(a) >> s);
    EXPECT_EQ(a < d, native(a) < native(d));
    // __builtin_clzll is undefined for zero, hence the separate cases; a = 1 gives 128 - (64 + 63)
    // = 1.
    EXPECT_EQ(a.bit_width(), native(a) == 0 ? 0u : 128u - static_cast<unsigned>(
        native(a) >> 64 != 0 ? __builtin_clzll(a.high) : 64 + __builtin_clzll(a.low)));
  }
}
#endif

}  // namespace
