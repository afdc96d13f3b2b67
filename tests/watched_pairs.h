#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "experiment/watched_values.h"

namespace modbias {

// A pair of watched values, named for the test that watches it, and whether a bulk call
// may count it (two distinct values of 0..9999), said here apart from watched_values::of.
struct watched_pair {
  const char* name;
  int low;
  int high;
  bool countable;
};

// Every pair the tests watch: the experiment's, the ends of the range, the pair at the bias
// boundary, each in both orders, one from inside the range; then the pairs left to the
// one-draw loop (equal, or either value out of range).
inline const std::vector<watched_pair> every_watched_pair = {
    {"five_and_9995", 5, 9995, true},
    {"reversed", 9995, 5, true},
    {"ends_of_range", 0, 9999, true},
    {"ends_of_range_reversed", 9999, 0, true},
    {"bias_boundary", 2767, 2768, true},
    {"bias_boundary_reversed", 2768, 2767, true},
    {"inside_the_range", 1234, 5678, true},
    {"equal_values", 7, 7, false},
    {"out_of_range", -1, 10000, false},
    {"low_above_the_range", 10005, 5, false},
    {"low_at_the_range_end", 10000, 5, false},
    {"low_below_the_range", -1, 5, false},
    {"high_above_the_range", 5, 10000, false},
    {"high_below_the_range", 9995, -5, false},
    {"high_just_below_the_range", 5, -1, false},
};

// The pairs a bulk call may be handed, as it is handed them.
inline std::vector<watched_values> countable_watched_pairs() {
  std::vector<watched_values> values;
  for (const watched_pair& pair : every_watched_pair) {
    if (pair.countable) {
      values.push_back(*watched_values::of(pair.low, pair.high));
    }
  }
  return values;
}

inline void PrintTo(const watched_pair& pair, std::ostream* out) {
  *out << pair.name << " (" << pair.low << ", " << pair.high << ")";
}

inline std::string watched_pair_name(const ::testing::TestParamInfo<watched_pair>& info) {
  return info.param.name;
}

}  // namespace modbias
