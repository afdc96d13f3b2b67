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

// The same script for a source that is told the whole run: it records each run it is told,
// then takes each trial as scripted_bulk_source does, reporting it before the next.
class scripted_run_source : public scripted_bulk_source {
 public:
  using scripted_bulk_source::scripted_bulk_source;

  template <class OnStretch>
  void count_stretches(std::uint64_t n, int count, watched_values values,
                       OnStretch&& on_stretch) {
    runs.emplace_back(n, count);
    for (int stretch = 0; stretch < count; ++stretch) {
      if (!on_stretch(count_draws(n, values))) {
        return;
      }
    }
  }

  std::vector<std::pair<std::uint64_t, int>> runs;
};

}  // namespace modbias
