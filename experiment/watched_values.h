#pragma once

#include <cstdint>
#include <optional>

#include "experiment/experiment_constants.h"

namespace modbias {

// How many of a stretch of draws equal the two watched values. A draw equal to both
// (the two values being the same) counts as low only.
struct watched_counts {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend bool operator==(const watched_counts&, const watched_counts&) = default;
};

// Two distinct values that draws can take: the pairs a bulk call counts. The one check
// is here, in of(); a bulk call that is handed watched_values trusts them.
class watched_values {
 public:
  static constexpr std::optional<watched_values> of(int low, int high) {
    const auto in_range = [](int v) { return v >= 0 && v < value_range; };
    if (low == high || !in_range(low) || !in_range(high)) {
      return std::nullopt;
    }
    return watched_values(low, high);
  }

  constexpr int low() const { return low_; }
  constexpr int high() const { return high_; }

 private:
  constexpr watched_values(int low, int high) : low_(low), high_(high) {}

  int low_;
  int high_;
};

// The experiment's pair, checked when the program is built.
inline constexpr watched_values experiment_values = *watched_values::of(low_value, high_value);

}  // namespace modbias
