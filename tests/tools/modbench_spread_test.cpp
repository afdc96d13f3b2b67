#include "tools/modbench_spread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/portable_rand/stdlib_source.h"
#include "tools/modbench_spread_table.h"

namespace {

using namespace modbias;

struct shortened_reports {
  std::vector<std::uint32_t> seeds;
  int trials;
  std::uint64_t draws_per_trial;
};

// Each seed's report the plain way: one draw after another through operator(), tallied.
std::vector<watched_counts> one_draw_counts(const shortened_reports& r) {
  std::vector<watched_counts> counts;
  for (const std::uint32_t seed : r.seeds) {
    stdlib_source source(seed);
    for (int trial = 0; trial < r.trials; ++trial) {
      counts.push_back(count_one_draw_at_a_time(source, r.draws_per_trial, low_value, high_value));
    }
  }
  return counts;
}

// Mean and standard deviation over the seeds, in two passes.
mean_and_deviation two_pass(const std::vector<double>& xs) {
  const double n = static_cast<double>(xs.size());
  const double mean = std::accumulate(xs.begin(), xs.end(), 0.0) / n;
  double squares = 0.0;
  for (const double x : xs) {
    squares += (x - mean) * (x - mean);
  }
  return {mean, std::sqrt(squares / n)};
}

void expect_near(const mean_and_deviation& got, const mean_and_deviation& want) {
  EXPECT_NEAR(got.mean, want.mean, 1e-9 * std::abs(want.mean) + 1e-12);
  EXPECT_NEAR(got.deviation, want.deviation, 1e-9 * std::abs(want.mean) + 1e-12);
}

// Trials shorter than a lap of 2^16 steps, across laps, and of many laps; trials of one
// draw; seeds on both halves of the 32-bit state.
const shortened_reports cases[] = {
    {{1, 2, 3}, 10, 1000},
    {{0, 12345, 0x80000000u, 0xFFFFFFFFu}, 10, 70'000},
    {{7, 0x40000000u}, 3, 300'001},
    {{42, 43, 44, 45, 46}, 4, 1},
    {seeds_along_cycle(6), 2, 2'000'003},
};

TEST(ModbenchSpread, TrialCountsAreThoseOfTheOneDrawLoop) {
  for (const shortened_reports& r : cases) {
    EXPECT_EQ(modbench_trial_counts(r.seeds, r.trials, r.draws_per_trial), one_draw_counts(r))
        << r.seeds.size() << " seeds, " << r.trials << " trials of " << r.draws_per_trial;
  }
}

TEST(ModbenchSpread, SpreadIsThatOfTheOneDrawLoopsCounts) {
  for (const shortened_reports& r : cases) {
    const std::vector<watched_counts> counts = one_draw_counts(r);
    std::vector<double> trial_low, trial_high, average_low, average_high;
    for (std::size_t seed = 0; seed < r.seeds.size(); ++seed) {
      double low_sum = 0.0;
      double high_sum = 0.0;
      for (int trial = 0; trial < r.trials; ++trial) {
        const watched_counts& c = counts[seed * static_cast<std::size_t>(r.trials) +
                                         static_cast<std::size_t>(trial)];
        trial_low.push_back(static_cast<double>(c.low));
        trial_high.push_back(static_cast<double>(c.high));
        low_sum += static_cast<double>(c.low);
        high_sum += static_cast<double>(c.high);
      }
      average_low.push_back(low_sum / r.trials);
      average_high.push_back(high_sum / r.trials);
    }
    SCOPED_TRACE(testing::Message() << r.seeds.size() << " seeds, " << r.trials
                                    << " trials of " << r.draws_per_trial);
    const report_spread got = modbench_spread(r.seeds, r.trials, r.draws_per_trial);
    expect_near(got.trial_low, two_pass(trial_low));
    expect_near(got.trial_high, two_pass(trial_high));
    expect_near(got.average_low, two_pass(average_low));
    expect_near(got.average_high, two_pass(average_high));
  }
}

// Evenly along the cycle: each seed is 2^31 / count steps of one-at-a-time draws past the
// one before.
TEST(ModbenchSpread, SeedsFollowOneAnotherAlongTheCycle) {
  const std::vector<std::uint32_t> seeds = seeds_along_cycle(1 << 13);
  ASSERT_EQ(seeds.size(), 1u << 13);
  portable_rand generator(seeds[0]);
  for (std::size_t i = 1; i < 4; ++i) {
    for (int step = 0; step < (1 << 18); ++step) {
      generator();
    }
    EXPECT_EQ(generator.state() % (1u << 31), seeds[i] % (1u << 31)) << "seed " << i;
  }
}

// Every figure of the computed rows distinct, so that a row showing another's figure is seen.
TEST(ModbenchSpreadTable, EachRowShowsItsOwnFigures) {
  report_spread spread;
  spread.trial_low = {121000.5, 301.25};
  spread.trial_high = {91000.5, 194.75};
  spread.average_low = {121000.25, 27.5};
  spread.average_high = {91000.25, 17.25};
  std::istringstream table(modbench_spread_table(20000, spread));
  struct row {
    std::string program;
    int value;
    std::string figures;
    double mean, trial, average;
  };
  std::vector<row> rows;
  // A row's cells between its bars, the spreads without their "±".
  const auto number = [](std::string cell) {
    const std::string plus_minus = "±";
    if (cell.rfind(plus_minus, 0) == 0) {
      cell.erase(0, plus_minus.size());
    }
    return std::stod(cell);
  };
  for (std::string line; std::getline(table, line);) {
    std::vector<std::string> cells;
    std::istringstream bars(line);
    for (std::string cell; std::getline(bars, cell, '|');) {
      const auto first = cell.find_first_not_of(' ');
      const auto last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (cells.size() == 7 && (cells[1] == "modbench" || cells[1] == "unibench")) {
      rows.push_back({cells[1], std::stoi(cells[2]), cells[3], number(cells[4]), number(cells[5]),
                      number(cells[6])});
    }
  }
  ASSERT_EQ(rows.size(), 6u) << modbench_spread_table(20000, spread);
  const auto expect_row = [](const row& got, const char* program, int value, double mean,
                             double trial, double average) {
    SCOPED_TRACE(testing::Message() << program << ' ' << value << ' ' << got.figures);
    EXPECT_EQ(got.program, program);
    EXPECT_EQ(got.value, value);
    EXPECT_NEAR(got.mean, mean, 0.051);
    EXPECT_NEAR(got.trial, trial, 0.051);
    EXPECT_NEAR(got.average, average, 0.051);
  };
  // Independent draws: sqrt(10^9 p (1 - p)), and that over sqrt(10) for the average.
  const auto binomial = [](double p) { return std::sqrt(1e9 * p * (1 - p)); };
  expect_row(rows[0], "modbench", 5, 121000.5, 301.25, 27.5);
  expect_row(rows[1], "modbench", 5, 1e9 * 4 / 32768, binomial(4.0 / 32768),
             binomial(4.0 / 32768) / std::sqrt(10.0));
  expect_row(rows[2], "modbench", 9995, 91000.5, 194.75, 17.25);
  expect_row(rows[3], "modbench", 9995, 1e9 * 3 / 32768, binomial(3.0 / 32768),
             binomial(3.0 / 32768) / std::sqrt(10.0));
  for (std::size_t k : {4u, 5u}) {
    expect_row(rows[k], "unibench", k == 4 ? 5 : 9995, 1e5, binomial(1e-4),
               binomial(1e-4) / std::sqrt(10.0));
  }
}

}  // namespace
