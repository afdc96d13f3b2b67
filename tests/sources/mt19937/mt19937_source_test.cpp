#include "sources/mt19937/mt19937_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "tests/bulk_draws.h"

namespace {

using namespace modbias;

TEST(Mt19937Source, GivesThePublishedDrawsForTheDefaultSeed) {
  mt19937_source source(5489);
  for (int expected : {1612, 9302, 6734, 4585, 4204}) {
    EXPECT_EQ(source(), expected);
  }
  for (int i = 6; i < 10000; ++i) {
    source();
  }
  EXPECT_EQ(source(), 9995);
}

TEST(Mt19937Source, DrawsAsTheStandardEngineWithRejectionDoes) {
  std::mt19937 reference(424242);
  mt19937_source source(424242);
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t r = reference();
    while (r >= 4294960000u) {
      r = reference();
    }
    ASSERT_EQ(source(), static_cast<int>(r % 10000)) << "draw " << i;
  }
}

// The first seed whose first 20000 outputs include a rejected one, by std::mt19937.
std::uint32_t seed_with_early_rejection() {
  for (std::uint32_t seed = 1;; ++seed) {
    std::mt19937 reference(seed);
    for (int i = 0; i < 20000; ++i) {
      if (reference() >= 4294960000u) {
        return seed;
      }
    }
  }
}

class Mt19937SourceBulkCounts : public ::testing::TestWithParam<watched_pair> {};

TEST_P(Mt19937SourceBulkCounts, ContinueTheSingleDrawSequence) {
  const std::uint32_t seed = seed_with_early_rejection();
  // Lengths crossing regenerations at every offset class, with rejections inside.
  const std::vector<std::uint64_t> lengths = {0,   1,   7,    16,   623,   624,  625,
                                              0,   1247, 1248, 3,    20000, 100, 623 * 5};
  expect_bulk_as_single_draws(mt19937_source(seed), mt19937_source(seed),
                              lengths, GetParam().low, GetParam().high);
}

// Runs across regenerations with rejections inside, refused at the first, a middle and no
// stretch; runs of no draws and of no stretches.
TEST_P(Mt19937SourceBulkCounts, ContinueTheSingleDrawSequenceInRuns) {
  const std::uint32_t seed = seed_with_early_rejection();
  const std::vector<stretch_run_case> runs = {{0, 2, 2},    {623, 3, 3},   {624, 2, 2},
                                              {7, 0, 0},    {1249, 4, 2},  {20000, 2, 2},
                                              {1, 5, 0},    {625, 3, 1}};
  expect_runs_as_single_draws(mt19937_source(seed), mt19937_source(seed), runs, GetParam().low,
                              GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(WatchedPairs, Mt19937SourceBulkCounts,
                         ::testing::ValuesIn(every_watched_pair), watched_pair_name);

TEST(Mt19937Source, BulkCountsMatchOverTenMillionDraws) {
  mt19937_source bulk(2026);
  std::mt19937 reference(2026);
  watched_counts expected;
  std::uint64_t rejected = 0;
  constexpr std::uint64_t draws = 10'000'000;
  for (std::uint64_t i = 0; i < draws; ++i) {
    std::uint32_t r = reference();
    while (r >= 4294960000u) {
      ++rejected;
      r = reference();
    }
    const int draw = static_cast<int>(r % 10000);
    expected.low += draw == low_value ? 1 : 0;
    expected.high += draw == high_value ? 1 : 0;
  }
  ASSERT_GT(rejected, 0u);
  EXPECT_EQ(bulk.count_draws(draws, experiment_values), expected);
  std::uint32_t next = reference();
  while (next >= 4294960000u) {
    next = reference();
  }
  EXPECT_EQ(bulk(), static_cast<int>(next % 10000));
}

}  // namespace
