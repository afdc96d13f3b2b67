#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"

// Counts by brute force: every raw value through the one-draw form, the references that
// the counts by formula are held to.
namespace modbias::testing_counts {

// Thrown by a raw source whose draw asks for a second raw value.
struct asked_again {};

// A raw value that the one-draw form takes at once. The top one does for every reduction
// here but the bitmask and the top stretch, which take n - 1.
inline std::uint64_t accepted_raw_value(reduction r, reduction_shape s) {
  for (const std::uint64_t x : {s.raw_values() - 1, std::uint64_t{s.range} - 1}) {
    bool given = false;
    auto raw = [&]() -> std::uint64_t {
      if (given) {
        throw asked_again{};
      }
      given = true;
      return x;
    };
    try {
      reduce_one_draw(r, raw, s);
      return x;
    } catch (const asked_again&) {
    }
  }
  ADD_FAILURE() << "no raw value found that reduction " << static_cast<int>(r) << " accepts";
  return 0;
}

// The value one raw value gives, for a form that rejects nothing.
inline std::uint64_t one_draw_of(reduction r, std::uint64_t x, reduction_shape s) {
  auto raw = [x] { return x; };
  return reduce_one_draw(r, raw, s);
}

// A count for every value, as brute force finds them.
struct value_counts {
  std::vector<std::uint64_t> per_value;  // indexed by value, 0..range-1
  std::uint64_t rejected = 0;
  std::uint64_t out_of_range = 0;
};

// Every raw value through the one-draw form: the value it gives, or a rejection when the
// form asks for another raw value (then handed one it accepts, so that it returns).
inline value_counts brute_force(reduction r, reduction_shape s) {
  value_counts counts{std::vector<std::uint64_t>(s.range, 0)};
  const std::uint64_t accepted = accepted_raw_value(r, s);
  for (std::uint64_t x = 0; x < s.raw_values(); ++x) {
    int calls = 0;
    auto raw = [&]() -> std::uint64_t {
      if (++calls > 2) {
        throw asked_again{};  // it rejected the raw value that it took at once before
      }
      return calls == 1 ? x : accepted;
    };
    std::uint64_t v = 0;
    try {
      v = reduce_one_draw(r, raw, s);
    } catch (const asked_again&) {
      ADD_FAILURE() << "raw value " << accepted << " accepted at first, rejected after " << x;
    }
    if (calls > 1) {
      ++counts.rejected;
    } else if (v < s.range) {
      ++counts.per_value[v];
    } else {
      ++counts.out_of_range;
    }
  }
  return counts;
}

// The values with each count: the classes the counts must come in.
inline std::map<std::uint64_t, std::uint64_t> classes_of(const value_counts& counts) {
  std::map<std::uint64_t, std::uint64_t> classes;
  for (const std::uint64_t c : counts.per_value) {
    ++classes[c];
  }
  return classes;
}

inline std::map<std::uint64_t, std::uint64_t> classes_of(const preimage_counts& counts) {
  std::map<std::uint64_t, std::uint64_t> classes;
  std::uint64_t last = 0;
  for (const preimage_class& c : counts.classes) {
    EXPECT_NE(c.values, 0u) << "an empty class of " << c.preimages << " preimages";
    EXPECT_TRUE(classes.empty() || c.preimages > last) << "classes out of order";
    last = c.preimages;
    classes[c.preimages] += c.values;
  }
  return classes;
}

// The classes of an order-keeping form from every raw value in turn, with no count per
// value held: equal values come in runs, the values between runs have none. Also how many
// values differ from the exact multiply-shift's count, to show what a fixture exercises.
struct classes_in_order {
  std::map<std::uint64_t, std::uint64_t> classes;
  std::uint64_t out_of_range = 0;
  std::uint64_t unlike_the_shift = 0;
};

inline classes_in_order brute_force_in_order(reduction r, reduction_shape s) {
  classes_in_order found;
  const auto shift_count = [&s](std::uint64_t v) {
    const auto first = [&s](std::uint64_t w) { return (w * s.raw_values() + s.range - 1) / s.range; };
    return first(v + 1) - first(v);
  };
  const auto close_value = [&](std::uint64_t v, std::uint64_t count) {
    ++found.classes[count];
    found.unlike_the_shift += count != shift_count(v) ? 1 : 0;
  };
  std::uint64_t next_value = 0;  // values below it are closed
  std::uint64_t run = 0;
  for (std::uint64_t x = 0; x < s.raw_values(); ++x) {
    const std::uint64_t v = one_draw_of(r, x, s);
    if (v >= s.range) {
      ++found.out_of_range;
      continue;
    }
    if (v + 1 < next_value) {
      ADD_FAILURE() << "raw value " << x << " gives " << v << ", below the value before it";
      return found;
    }
    while (next_value <= v) {  // closes the value of the run and those none reached
      if (next_value != 0 || run != 0) {
        close_value(next_value == 0 ? 0 : next_value - 1, run);
      }
      run = 0;
      ++next_value;
    }
    ++run;
  }
  for (; next_value <= s.range; ++next_value) {
    close_value(next_value - 1, run);
    run = 0;
  }
  found.classes.erase(0);  // counted again below, as the values none reached
  std::uint64_t reached = 0;
  for (const auto& [count, values] : found.classes) {
    reached += values;
  }
  if (reached < s.range) {
    found.classes[0] = s.range - reached;
  }
  return found;
}

}  // namespace modbias::testing_counts
