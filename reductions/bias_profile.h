#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "reductions/preimage_counts.h"
#include "reductions/wide_uint.h"

// What a reduction's preimage counts say to a reader: how unequal the values are, how
// often a watched value comes up, what is thrown away, and how long a run must be before
// the inequality stands out of chance.
namespace modbias {

struct bias_profile {
  std::uint64_t most = 0;            // preimages of the most likely values
  std::uint64_t values_with_most = 0;
  std::uint64_t fewest = 0;          // preimages of the least likely values
  std::uint64_t values_with_fewest = 0;
  // Raw values that give a value of the range: 2^64 itself for a 64-bit source that rejects
  // none, so 128 bits, exact (a double would lose the last units of 2^64 - 1616).
  wide_uint accepted = 0;
  std::uint64_t rejected = 0;
  std::uint64_t out_of_range = 0;    // raw values that give a value past it

  // The most likely value's probability over the least likely one's; 1 is no bias,
  // infinite where some value never comes up.
  double likelihood_ratio() const {
    return static_cast<double>(most) / static_cast<double>(fewest);
  }
  // The share of raw values thrown away, each costing another raw value.
  double rejected_share() const {
    return static_cast<double>(rejected) /
           static_cast<double>(accepted + rejected + out_of_range);
  }
  // How often a value with `preimages` raw values comes up in `draws` draws, on average.
  double expected_count(std::uint64_t preimages, double draws) const {
    return draws * static_cast<double>(preimages) / static_cast<double>(accepted);
  }
};

inline bias_profile profile_of(const preimage_counts& counts) {
  bias_profile p;
  if (!counts.classes.empty()) {
    p.fewest = counts.classes.front().preimages;
    p.values_with_fewest = counts.classes.front().values;
    p.most = counts.classes.back().preimages;
    p.values_with_most = counts.classes.back().values;
  }
  for (const preimage_class& c : counts.classes) {
    p.accepted += wide_uint::full_product(c.preimages, c.values);
  }
  p.rejected = counts.rejected;
  p.out_of_range = counts.out_of_range;
  return p;
}

// The number of draws at which a most likely and a least likely value are expected to
// differ by five standard deviations of their difference; none for an unbiased reduction.
// Per draw the difference of their counts moves by +1 with probability p, by -1 with q:
// mean p - q, variance p + q - (p - q)^2, so after N draws the mean is N (p - q) and the
// deviation sqrt(N (p + q - (p - q)^2)); they meet five deviations apart at
// N = 25 (p + q - (p - q)^2) / (p - q)^2.
inline std::optional<double> draws_until_bias_shows(const bias_profile& profile) {
  if (profile.most == profile.fewest) {
    return std::nullopt;
  }
  const double accepted = static_cast<double>(profile.accepted);
  const double p = static_cast<double>(profile.most) / accepted;
  const double q = static_cast<double>(profile.fewest) / accepted;
  return 25.0 * (p + q - (p - q) * (p - q)) / ((p - q) * (p - q));
}

}  // namespace modbias
