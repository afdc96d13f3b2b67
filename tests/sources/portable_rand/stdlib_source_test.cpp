#include "sources/portable_rand/stdlib_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sources/odd_inverse.h"
#include "sources/portable_rand/lcg_cycle_counts.h"
#include "sources/portable_rand/portable_rand.h"
#include "tests/bulk_draws.h"
#include "tests/golden/golden_file.h"
#include "tests/sources/portable_rand/cycle_counts_check.h"

namespace {

using namespace modbias;

// The C standard's example has no peer in the standard library to test against many seeds:
// its first 2000 raw values from seed 1, as the example compiled as C gives them.
TEST(PortableRand, MatchesTheCStandardExampleFromSeedOne) {
  std::istringstream expected(golden_file("portable_rand_seed_1.txt"));
  portable_rand generator(1);
  int lines = 0;
  for (int value; expected >> value; ++lines) {
    ASSERT_EQ(generator(), value) << "raw value " << lines;
  }
  EXPECT_EQ(lines, 2000);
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
  const std::uint32_t next = static_cast<std::uint32_t>(raw) << 16;
  return (next - portable_rand::increment) * odd_inverse(portable_rand::multiplier);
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
  constexpr int draws = 1 << 25;
  const std::vector<std::uint64_t> hits = value_histogram(source, draws);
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

class StdlibSourceBulkCounts : public ::testing::TestWithParam<watched_pair> {};

TEST_P(StdlibSourceBulkCounts, ContinueTheSingleDrawSequence) {
  // Around the 2^16-step lap of the generator's low bits, and a stretch of several laps.
  const std::vector<std::uint64_t> lengths = {0,     1,     2,     15,        1000, 65535,
                                              65536, 65537, 0,     1'000'003, 7,    131071};
  expect_bulk_as_single_draws(stdlib_source(99), stdlib_source(99), lengths, GetParam().low,
                              GetParam().high);
}

// Runs around the lap, refused at the first, a middle and no stretch; runs of no draws and
// of no stretches.
TEST_P(StdlibSourceBulkCounts, ContinueTheSingleDrawSequenceInRuns) {
  const std::vector<stretch_run_case> runs = {
      {0, 3, 3},     {1, 10, 10},   {65535, 2, 2}, {65536, 3, 1},     {7, 0, 0},
      {65537, 10, 4}, {131071, 1, 0}, {1'000'003, 2, 2}, {3, 4, 0}};
  expect_runs_as_single_draws(stdlib_source(99), stdlib_source(99), runs, GetParam().low,
                              GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(WatchedPairs, StdlibSourceBulkCounts,
                         ::testing::ValuesIn(every_watched_pair), watched_pair_name);

struct cycle_case {
  std::uint32_t seed;
  std::uint64_t n;
};

void PrintTo(const cycle_case& c, std::ostream* out) {
  *out << "seed " << c.seed << ", " << c.n << " draws";
}

class LcgCycleCounts : public ::testing::TestWithParam<cycle_case> {};

TEST_P(LcgCycleCounts, EqualTheOneDrawLoop) {
  const auto [seed, n] = GetParam();
  stdlib_source single(seed);
  const std::vector<std::uint64_t> hits = value_histogram(single, n);
  expect_bulk_counts_as_histogram(seed, n, hits, generator_state(single));
}

std::vector<cycle_case> short_cycle_cases() {
  std::vector<cycle_case> cases;
  for (const std::uint32_t seed : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 20261220u, 0x9E3779B9u}) {
    for (const std::uint64_t n : {0ull, 1ull, 65535ull, 65536ull, 65537ull, 1'000'000ull}) {
      cases.push_back({seed, n});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SeedsAndLengths, LcgCycleCounts,
                         ::testing::ValuesIn(short_cycle_cases()),
                         [](const auto& info) {
                           return "seed_" + std::to_string(info.param.seed) + "_draws_" +
                                  std::to_string(info.param.n);
                         });

// Random seeds and lengths, each watching a random pair of distinct values.
TEST(LcgCycleCounts, EqualTheOneDrawLoopForRandomCases) {
  std::mt19937_64 random(6);
  for (int round = 0; round < 100; ++round) {
    const auto seed = static_cast<std::uint32_t>(random());
    const std::uint64_t n = random() % 300'000;
    const int low = static_cast<int>(random() % 10000);
    const int high = static_cast<int>((static_cast<std::uint64_t>(low) + 1 + random() % 9999) %
                                      10000);
    stdlib_source single(seed);
    stdlib_source bulk(seed);
    const std::vector<std::uint64_t> hits = value_histogram(single, n);
    ASSERT_EQ(bulk.count_draws(n, *watched_values::of(low, high)),
              (watched_counts{hits[static_cast<std::size_t>(low)],
                              hits[static_cast<std::size_t>(high)]}))
        << "seed " << seed << ", " << n << " draws watching " << low << ", " << high;
    ASSERT_EQ(bulk(), single());
  }
}

// Every value of the range, watched beside its mirror, over several laps of the low bits.
TEST(LcgCycleCounts, CountEveryValueOfTheRange) {
  constexpr std::uint64_t n = 5 * 65536 + 4321;
  stdlib_source single(314159);
  const std::vector<std::uint64_t> hits = value_histogram(single, n);
  for (int low = 0; low < value_range / 2; ++low) {
    const int high = value_range - 1 - low;
    stdlib_source bulk(314159);
    ASSERT_EQ(bulk.count_draws(n, *watched_values::of(low, high)),
              (watched_counts{hits[static_cast<std::size_t>(low)],
                              hits[static_cast<std::size_t>(high)]}))
        << "watching " << low << ", " << high;
  }
}

}  // namespace

namespace {

// Stretches counted in one pass must equal the same stretches counted one call each, which
// never wrap past the period from their own start: lengths around the lap, the period and
// the experiment's trial (whose ten stretches wrap four times).
TEST(LcgCycleCounts, StretchesInOnePassEqualOneCallEach) {
  const std::vector<std::uint64_t> lengths = {
      1, 6553, 65536, 65537, 1'000'000'000, (1ull << 31) - 1, 1ull << 31, (1ull << 31) + 3,
      3ull << 30};
  for (const std::uint32_t seed : {0u, 20261220u, 0xFFFFFFFFu}) {
    for (const watched_values values : countable_watched_pairs()) {
      for (const std::uint64_t n : lengths) {
        std::array<watched_counts, 4> stretches;
        std::uint32_t together = seed;
        count_lcg_stretches(together, n, stretches, values);
        std::uint32_t apart = seed;
        for (std::size_t s = 0; s < stretches.size(); ++s) {
          ASSERT_EQ(stretches[s], count_lcg_draws(apart, n, values))
              << "seed " << seed << ", stretch " << s << " of " << n << " draws watching "
              << values.low() << ", " << values.high();
        }
        ASSERT_EQ(together, apart);
      }
    }
  }
}

// Bulk calls in a row, of one length and one pair or not, with single draws between or
// not, must all give what the one-draw loop gives.
TEST(StdlibSource, BulkCallsInARowContinueTheSingleDrawSequence) {
  struct call {
    std::uint64_t n;
    int low;
    int high;
    int single_draws_after;
  };
  const std::vector<call> calls = {
      {70'000, 5, 9995, 0}, {70'000, 5, 9995, 0},  {70'000, 5, 9995, 1},
      {70'000, 5, 9995, 0}, {70'000, 9995, 5, 0},  {70'000, 9995, 5, 0},
      {3, 5, 9995, 0},      {3, 5, 9995, 0},       {70'000, 5, 9995, 0}};
  stdlib_source bulk(271828);
  stdlib_source single(271828);
  for (int round = 0; round < 2; ++round) {
    for (const call& c : calls) {
      const watched_counts expected =
          counts_from_histogram(value_histogram(single, c.n), c.low, c.high);
      ASSERT_EQ(bulk.count_draws(c.n, *watched_values::of(c.low, c.high)), expected)
          << c.n << " draws watching " << c.low << ", " << c.high;
      ASSERT_EQ(generator_state(bulk), generator_state(single));
      for (int d = 0; d < c.single_draws_after; ++d) {
        ASSERT_EQ(bulk(), single());
      }
    }
  }
  // More calls of one length than a report has trials.
  for (int trial = 0; trial < 3 * trial_count; ++trial) {
    const watched_counts expected = counts_from_histogram(value_histogram(single, 1000), 5, 9995);
    ASSERT_EQ(bulk.count_draws(1000, experiment_values), expected) << "call " << trial;
  }
}

// modbench's source is told the whole run.
static_assert(run_draw_source<stdlib_source>);

// Told a run, the source reports each stretch standing where the single draws stand after
// it: a caller that stops there leaves it as if it had drawn no further.
TEST(StdlibSource, StandsAfterEachStretchAsItReportsIt) {
  for (const std::uint64_t n : {0ull, 1ull, 65536ull, 1'000'003ull}) {
    for (const int count : {0, 1, 3}) {
      stdlib_source bulk(20261220);
      stdlib_source single(20261220);
      std::vector<std::uint32_t> states_reported;
      bulk.count_stretches(n, count, experiment_values, [&](const watched_counts&) {
        states_reported.push_back(generator_state(bulk));
        return true;
      });
      std::vector<std::uint32_t> states_after;
      for (int s = 0; s < count; ++s) {
        value_histogram(single, n);
        states_after.push_back(generator_state(single));
      }
      EXPECT_EQ(states_reported, states_after) << count << " stretches of " << n;
      EXPECT_EQ(generator_state(bulk), generator_state(single)) << count << " stretches of " << n;
    }
  }
}

}  // namespace

namespace {

// The bulk count keeps a lap's hits of one watched value in 16 bits, which holds as long
// as no 2^16 draws in a row have raw values of one parity. The parity is bit 16 of the
// state, which bits 0..16 decide, with the period 2^17: a period and a half from any start
// holds every stretch of 2^16 draws.
TEST(LcgCycleCounts, EveryLapOfDrawsHoldsBothParities) {
  portable_rand generator(0);
  int previous = -1;
  std::uint32_t run = 0;
  std::uint32_t longest = 0;
  for (std::uint32_t step = 0; step < (1u << 17) + (1u << 16); ++step) {
    const int parity = generator() & 1;
    run = parity == previous ? run + 1 : 1;
    previous = parity;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 1u << 16);
}

}  // namespace
