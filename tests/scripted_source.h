#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "experiment/draw_source.h"

namespace modbias {

// A bulk source that replays one scripted count per trial. It records each bulk call and
// calls `on_trial` as each trial's draws are taken, so that a test can see the stream (and
// errno) then.
class scripted_bulk_source {
 public:
  explicit scripted_bulk_source(std::vector<watched_counts> trials,
                                std::function<void()> on_trial = {})
      : trials_(std::move(trials)), on_trial_(std::move(on_trial)) {}

  int operator()() {
    ++single_draws;
    return 0;
  }

  watched_counts count_draws(std::uint64_t n, watched_values values) {
    requested.push_back(n);
    watched.emplace_back(values.low(), values.high());
    if (on_trial_) {
      on_trial_();
    }
    return trials_.at(requested.size() - 1);
  }

  std::vector<std::uint64_t> requested;
  std::vector<std::pair<int, int>> watched;
  int single_draws = 0;

 private:
  std::vector<watched_counts> trials_;
  std::function<void()> on_trial_;
};

}  // namespace modbias
