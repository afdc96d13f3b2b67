#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/portable_rand/portable_rand.h"
#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

// How modbench's counts spread from seed to seed. Its raw values repeat with the state
// modulo 2^31, and every full period holds each raw value equally often, so the counts of a
// long report are mostly fixed: they spread far less than independent draws would.

// `count` seeds, one every 2^31 / count steps of the generator's cycle modulo 2^31, so that
// the reports start evenly along it.
inline std::vector<std::uint32_t> seeds_along_cycle(std::uint32_t count) {
  const std::uint64_t stride = (std::uint64_t{1} << 31) / count;
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t i = 0; i < count; ++i) {
    seeds.push_back(lcg_jump_of(i * stride).apply(0));
  }
  return seeds;
}

// The counts of every trial of the report that stdlib_source(seed) gives, seed after seed:
// `trials` consecutive stretches of `draws_per_trial` draws of one sequence per seed.
// `after_seed(n)` is called once n seeds are done.
template <class AfterSeed>
std::vector<watched_counts> modbench_trial_counts(const std::vector<std::uint32_t>& seeds,
                                                  int trials, std::uint64_t draws_per_trial,
                                                  AfterSeed&& after_seed) {
  std::vector<watched_counts> counts;
  // Reserved whole: growing by doubling would hold twice the counts at a million seeds.
  counts.reserve(seeds.size() * static_cast<std::size_t>(trials));
  std::uint64_t done = 0;
  for (const std::uint32_t seed : seeds) {
    stdlib_source source(seed);
    source.count_stretches(draws_per_trial, trials, experiment_values,
                           [&counts](const watched_counts& trial) {
                             counts.push_back(trial);
                             return true;
                           });
    after_seed(++done);
  }
  return counts;
}

inline std::vector<watched_counts> modbench_trial_counts(const std::vector<std::uint32_t>& seeds,
                                                         int trials,
                                                         std::uint64_t draws_per_trial) {
  return modbench_trial_counts(seeds, trials, draws_per_trial, [](std::uint64_t) {});
}

struct mean_and_deviation {
  double mean = 0.0;
  double deviation = 0.0;  // over the seeds, not estimated for a larger population
};

// The spread of one trial's count, and of the average of a report's trials as modbench
// writes it (the sum divided by the number of trials), of either watched value.
struct report_spread {
  mean_and_deviation trial_low;
  mean_and_deviation trial_high;
  mean_and_deviation average_low;
  mean_and_deviation average_high;
};

namespace modbench_spread_detail {

// Welford's update: no cancellation between sums of squares near 10^10.
class running_spread {
 public:
  void add(double x) {
    ++n_;
    const double delta = x - mean_;
    mean_ += delta / static_cast<double>(n_);
    squares_ += delta * (x - mean_);
  }
  mean_and_deviation result() const {
    return {mean_, n_ == 0 ? 0.0 : std::sqrt(squares_ / static_cast<double>(n_))};
  }

 private:
  std::uint64_t n_ = 0;
  double mean_ = 0.0;
  double squares_ = 0.0;
};

}  // namespace modbench_spread_detail

// The average line of each report in `counts` from modbench_trial_counts, `trials` to a
// report: the sums divided by the number of trials, as modbench writes them.
struct report_averages {
  double low = 0.0;
  double high = 0.0;
};
inline std::vector<report_averages> averages_of_reports(const std::vector<watched_counts>& counts,
                                                        int trials) {
  std::vector<report_averages> averages;
  const auto per_report = static_cast<std::size_t>(trials);
  for (std::size_t first = 0; first + per_report <= counts.size(); first += per_report) {
    double low_sum = 0.0;
    double high_sum = 0.0;
    for (std::size_t k = first; k < first + per_report; ++k) {
      low_sum += static_cast<double>(counts[k].low);
      high_sum += static_cast<double>(counts[k].high);
    }
    averages.push_back({low_sum / static_cast<double>(trials),
                        high_sum / static_cast<double>(trials)});
  }
  return averages;
}

// The spread of `counts` from modbench_trial_counts, `trials` to a report.
inline report_spread spread_of_reports(const std::vector<watched_counts>& counts, int trials) {
  modbench_spread_detail::running_spread trial_low, trial_high, average_low, average_high;
  for (const watched_counts& c : counts) {
    trial_low.add(static_cast<double>(c.low));
    trial_high.add(static_cast<double>(c.high));
  }
  for (const report_averages& a : averages_of_reports(counts, trials)) {
    average_low.add(a.low);
    average_high.add(a.high);
  }
  return {trial_low.result(), trial_high.result(), average_low.result(), average_high.result()};
}

// modbench's reports from `seeds`, shortened to `trials` of `draws_per_trial` when asked.
inline report_spread modbench_spread(const std::vector<std::uint32_t>& seeds, int trials,
                                     std::uint64_t draws_per_trial) {
  return spread_of_reports(modbench_trial_counts(seeds, trials, draws_per_trial), trials);
}

}  // namespace modbias
