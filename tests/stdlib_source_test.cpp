#include "sources/stdlib_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sources/portable_rand.h"
#include "tests/bulk_draws.h"

namespace {

TEST(PortableRand, MatchesTheCStandardExampleFromSeedOne) {
  portable_rand generator(1);
  const std::array<int, 5> expected = {16838, 5758, 10113, 17515, 31051};
  for (int value : expected) {
    EXPECT_EQ(generator(), value);
  }
}

TEST(PortableRand, StaysWithinFifteenBits) {
  portable_rand generator(0xDEADBEEFu);
  int largest = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const int raw = generator();
    ASSERT_GE(raw, 0);
    largest = std::max(largest, raw);
  }
  EXPECT_EQ(largest, portable_rand::max);
}

TEST(LcgJump, EqualsSteppingOneAtATime) {
  for (std::uint64_t steps : {0ull, 1ull, 2ull, 7ull, 16ull, 1000ull, 123457ull}) {
    portable_rand stepped(42);
    for (std::uint64_t i = 0; i < steps; ++i) {
      stepped();
    }
    EXPECT_EQ(lcg_jump_of(steps).apply(42), stepped.state()) << steps << " steps";
  }
  // The generator's period is 2^32: a jump of a whole period is the identity.
  EXPECT_EQ(lcg_jump_of(std::uint64_t{1} << 32).apply(12345), 12345u);
}

// The state whose next raw value is `raw`: found by undoing one step from raw << 16.
std::uint32_t seed_before_raw(int raw) {
  std::uint32_t inverse = portable_rand::multiplier;  // Newton: correct to 3, 6, 12... bits
  for (int i = 0; i < 5; ++i) {
    inverse *= 2u - portable_rand::multiplier * inverse;
  }
  const std::uint32_t next = static_cast<std::uint32_t>(raw) << 16;
  return (next - portable_rand::increment) * inverse;
}

TEST(StdlibSource, ReducesEachRawValueByItsRemainder) {
  const std::vector<std::pair<int, int>> raw_to_draw = {
      {32767, 2767}, {30000, 0},     {29999, 9999},  {2768, 2768},  {12768, 2768},
      {5, 5},        {10005, 5},     {20005, 5},     {30005, 5},    {9995, 9995},
      {19995, 9995}, {29995, 9995},  {0, 0},         {2767, 2767},  {9999, 9999}};
  for (const auto& [raw, draw] : raw_to_draw) {
    stdlib_source source(seed_before_raw(raw));
    EXPECT_EQ(source(), draw) << "raw value " << raw;
  }
}

TEST(StdlibSource, SameSeedGivesSameDraws) {
  stdlib_source first(20261220);
  stdlib_source second(20261220);
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(first(), second());
  }
}

TEST(StdlibSource, FavoursTheLowValuesByFourToThree) {
  stdlib_source source(7);
  std::vector<std::uint64_t> hits(value_range);
  constexpr int draws = 1 << 25;
  for (int i = 0; i < draws; ++i) {
    ++hits[static_cast<std::size_t>(source())];
  }
  const double low_expected = draws * 4.0 / 32768.0;
  const double high_expected = draws * 3.0 / 32768.0;
  for (int v = 0; v < value_range; ++v) {
    const double expected = v < 2768 ? low_expected : high_expected;
    // Six standard deviations of a binomial count.
    EXPECT_NEAR(static_cast<double>(hits[static_cast<std::size_t>(v)]), expected,
                6.0 * std::sqrt(expected))
        << "value " << v;
  }
}

TEST(StdlibSource, BulkCountsContinueTheSingleDrawSequence) {
  const std::vector<std::uint64_t> lengths = {0, 1, 2, 15, 16, 17, 1000, 65537, 1'000'003};
  // The experiment's pair, pairs around the bias boundary, equal and out-of-range values.
  const std::vector<std::pair<int, int>> watched = {
      {low_value, high_value}, {2767, 2768}, {0, 9999}, {7, 7}, {-1, 10000}, {10005, 5}};
  for (const auto& [low, high] : watched) {
    expect_bulk_as_single_draws(stdlib_source(99), stdlib_source(99), lengths, low, high);
  }
}

}  // namespace
