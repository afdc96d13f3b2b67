#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "reductions/range_reductions.h"
#include "reductions/wide_uint.h"

// The exact bias of a reduction: how many of the 2^w equally likely raw values give each
// value, and how many are rejected. A value's probability is its count over the raw values
// accepted, so these counts are the whole story; no sampling. The values are gathered in
// classes of equal counts, so that a range near 2^64 takes no memory per value.
namespace modbias {

struct preimage_class {
  std::uint64_t preimages;  // raw values that give each value of the class
  std::uint64_t values;     // how many values have that many, at least 1
};

struct preimage_counts {
  std::vector<preimage_class> classes;  // by preimages, fewest first
  std::uint64_t rejected = 0;           // raw values that make the draw take another
  std::uint64_t out_of_range = 0;       // raw values that give n or more, a fault of the form:
                                        // counted, not assumed away
};

namespace preimage_counts_detail {

// The value that raw value x alone gives, for a reduction that rejects nothing.
inline std::uint64_t value_of_raw(reduction r, std::uint64_t x, reduction_shape s) {
  auto raw = [x] { return x; };
  return reduce_one_draw(r, raw, s);
}

// The first of the top `kept` bits' values t (raw value t 2^(w - kept)) that gives v or more
// under an order-keeping reduction, by bisection: 2^kept when there is none.
inline std::uint64_t first_top_reaching(reduction r, std::uint64_t v, reduction_shape s,
                                        unsigned kept) {
  std::uint64_t low = 0;                          // every t below low gives less than v
  std::uint64_t high = std::uint64_t{1} << kept;  // high gives v or more, or is past the end
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (value_of_raw(r, middle << (s.raw_bits - kept), s) >= v) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The first raw value that the exact multiply-shift takes to v: ceil(v 2^w / n).
inline wide_uint first_raw_of_shift(std::uint64_t v, reduction_shape s) {
  return ceiling_quotient(wide_uint::full_product(v, 1) << s.raw_bits, s.range);
}

// Classes from a count per value, the values not listed having `others` each.
class class_tally {
 public:
  void add(std::uint64_t preimages, std::uint64_t values) {
    if (values != 0) {
      by_preimages_[preimages] += values;
    }
  }
  std::vector<preimage_class> classes() const {
    std::vector<preimage_class> out;
    for (const auto& [preimages, values] : by_preimages_) {
      out.push_back({preimages, values});
    }
    return out;
  }

 private:
  std::map<std::uint64_t, std::uint64_t> by_preimages_;
};

// The float form sees only the top 24 bits of a wider raw value: each of its at most 2^24
// inputs, in order, through the one-draw form; equal values come in runs, as it keeps the
// order.
inline preimage_counts float_counts(reduction_shape s) {
  const unsigned kept = std::min(s.raw_bits, 24u);
  const unsigned dropped = s.raw_bits - kept;
  const std::uint64_t per_input = std::uint64_t{1} << dropped;
  preimage_counts counts;
  class_tally tally;
  std::uint64_t values_seen = 0;
  std::uint64_t run = 0;
  std::uint64_t last = 0;
  for (std::uint64_t top = 0; top < (std::uint64_t{1} << kept); ++top) {
    const std::uint64_t v = value_of_raw(reduction::float_multiply, top << dropped, s);
    if (v >= s.range) {
      counts.out_of_range += per_input;
    } else if (run != 0 && v == last) {
      run += per_input;
    } else {
      if (run != 0 && v < last) {
        throw std::logic_error("count_preimages: the float form does not keep the order");
      }
      tally.add(run, run != 0 ? 1 : 0);
      run = per_input;
      last = v;
      ++values_seen;
    }
  }
  tally.add(run, run != 0 ? 1 : 0);
  tally.add(0, s.range - values_seen);
  counts.classes = tally.classes();
  return counts;
}

// sum of floor((a i + b) / m) over i = 0..len-1, by Euclid's steps on the lattice under the
// line (the classical floor sum): each step swaps the roles of a and m, so a few dozen steps
// for any size. Every figure here stays below 2^128 for the progressions below.
inline wide_uint floor_sum(wide_uint len, wide_uint m, wide_uint a, wide_uint b) {
  wide_uint sum = 0;
  for (;;) {
    if (a >= m) {
      const wide_uint pairs = len.low % 2 == 0 ? (len >> 1) * (len - 1u)
                                               : len * ((len - 1u) >> 1);
      sum += pairs * (a / m);
      a = a % m;
    }
    if (b >= m) {
      sum += len * (b / m);
      b = b % m;
    }
    const wide_uint top = a * len + b;
    if (top < m) {
      return sum;
    }
    len = top / m;
    b = top % m;
    std::swap(m, a);
  }
}

// The double form floor(fl(u n')) with u = k / 2^p, k below 2^p, n' = n as a double, the
// product rounded once to 53 bits, to nearest, ties to even. It keeps the order, so value
// v's count is the distance between first(v) and first(v + 1), first(v) the least k whose
// rounded product reaches v. That is exact, not searched: fl(x) >= d for a double d
// exactly when x passes the midpoint between d and the double below it (or meets it, where
// the tie goes to d: d's significand even), so first(d) = ceil(T / Q) or floor(T / Q) + 1 for
// integers T = 2^S (d - gap / 2) and Q = n' 2^S / 2^p. Within a binade the gap is fixed, so
// first() is the floor of a line along each run of values whose ties go one way (every
// value below 2^52, alternate ones above): the counts of a run are two neighbours q and
// q + 1, how many of each from a floor sum, with no value visited. Past 2^53 only the
// doubles among the values are reached; the integers between have none.
class unit_double_counter {
 public:
  unit_double_counter(unsigned p, std::uint64_t n) : p_(p), n_(n), d_(double_of(n)) {}

  preimage_counts counts() {
    const wide_uint end = wide_uint::power_of_two(p_);
    // W: the least value whose first k is past the raw values (n + 1 when there is none).
    std::uint64_t low = 1;
    std::uint64_t high = n_;  // searching [1, n]; n + 1 stands for none
    if (first(n_) < end) {
      low = n_ + 1;
    }
    while (low < high && low <= n_) {
      const std::uint64_t middle = low + (high - low) / 2;
      if (first(middle) >= end) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    const std::uint64_t w = low;  // in 1..n + 1
    preimage_counts counts;
    if (w > n_) {
      counts.out_of_range = (end - first(n_)).low;
    }
    // Values below w - 1 have both edges within the raw values.
    const std::uint64_t unclamped_end = std::min(w - 1, n_);
    add_unclamped(unclamped_end);
    if (w - 1 < n_) {
      tally_.add((end - first(w - 1)).low, 1);
      tally_.add(0, n_ - w);
    }
    counts.classes = tally_.classes();
    return counts;
  }

  // The least k with fl(k n' / 2^p) >= v, v at least 1; past 2^p where none is below it.
  wide_uint first(std::uint64_t v) const { return v == 0 ? wide_uint{0} : first_of_double(up(v)); }

 private:
  // The least double at least v.
  static wide_uint up(std::uint64_t v) {
    const unsigned length = static_cast<unsigned>(std::bit_width(v));
    if (length <= 53) {
      return v;
    }
    const unsigned shift = length - 53;
    return ((wide_uint{v} + ((std::uint64_t{1} << shift) - 1)) >> shift) << shift;
  }

  struct binade {
    unsigned scale;  // S
    wide_uint q;     // Q
  };
  // d in [2^(length - 1), 2^length): the scale that makes the midpoints below it integers.
  binade binade_of(unsigned length) const {
    const int by_gap = 55 - static_cast<int>(length);
    const int by_product = static_cast<int>(p_) - static_cast<int>(d_.exponent);
    const int scale = std::max({by_gap, by_product, 0});
    return {static_cast<unsigned>(scale),
            wide_uint{d_.significand} << static_cast<unsigned>(
                static_cast<int>(d_.exponent) - static_cast<int>(p_) + scale)};
  }

  // For double d, first(d) = floor((A d - c - tie) / Q) + 1: A = 2^S, c = 2^S gap / 2, tie 1
  // where a product on the midpoint rounds up to d.
  struct line {
    binade b;
    wide_uint c;
  };
  line line_of(unsigned length, bool power) const {
    const binade b = binade_of(length);
    // gap 2^(length - 53), or 2^(length - 54) below a power of two; c = 2^S gap / 2
    const unsigned c_exponent = b.scale + length - (power ? 55 : 54);
    return {b, wide_uint::power_of_two(c_exponent)};
  }

  static bool tie_goes_up(const wide_uint& d, unsigned length) {
    if (length < 53) {
      return true;  // the significand is d shifted up: even
    }
    return ((d >> (length - 53)).low & 1) == 0;
  }

  wide_uint first_of_double(const wide_uint& d) const {
    const unsigned length = d.bit_width();
    const bool power = d == wide_uint::power_of_two(length - 1);
    const line l = line_of(length, power);
    const wide_uint t = (d << l.b.scale) - l.c - (tie_goes_up(d, length) ? 1u : 0u);
    return t / l.b.q + 1u;
  }

  // Values d0 + step j, j below len, whose next value is d0 + step j + next; the ties of
  // the value and of its next one fixed along the run.
  void add_run(const wide_uint& d0, const wide_uint& step, std::uint64_t len,
               const wide_uint& next, unsigned length, bool tie_up, bool next_tie_up) {
    if (len == 0) {
      return;
    }
    const line l = line_of(length, false);
    const wide_uint a = step << l.b.scale;
    const wide_uint b0 = (d0 << l.b.scale) - l.c - (tie_up ? 1u : 0u);
    const wide_uint b1 = ((d0 + next) << l.b.scale) - l.c - (next_tie_up ? 1u : 0u);
    const wide_uint total = floor_sum(len, l.b.q, a, b1) - floor_sum(len, l.b.q, a, b0);
    const std::uint64_t q = ((b1 - b0) / l.b.q).low;  // each count q or q + 1
    const std::uint64_t more = (total - wide_uint::full_product(q, len)).low;
    tally_.add(q, len - more);
    tally_.add(q + 1, more);
  }

  void add_one(std::uint64_t v) {
    tally_.add((first(v + 1) - first(v)).low, 1);
  }

  // Every value below `end`, each with both edges within the raw values.
  void add_unclamped(std::uint64_t end) {
    if (end == 0) {
      return;
    }
    add_one(0);
    for (unsigned length = 1; length <= 64; ++length) {
      const std::uint64_t begin = std::uint64_t{1} << (length - 1);
      if (begin >= end) {
        break;
      }
      const std::uint64_t last = length == 64 ? ~std::uint64_t{0} : (begin << 1) - 1;
      const std::uint64_t stop = std::min(last, end - 1);  // the binade's values in reach
      if (length <= 53) {
        add_one(begin);  // a power of two: its own gap
        if (stop == begin) {
          continue;
        }
        // begin + 1 .. stop, the top one alone where its next value is a power of two
        const std::uint64_t run_end = stop == last ? stop - 1 : stop;
        if (stop == last && last != begin) {
          add_one(last);
        }
        if (run_end <= begin) {
          continue;
        }
        const std::uint64_t count = run_end - begin;  // begin + 1 .. run_end
        if (length < 53) {
          add_run(begin + 1, 1u, count, 1u, length, true, true);
        } else {
          // ties go up on even values alone: even and odd values as two runs
          const std::uint64_t first_odd = begin + 1;
          const std::uint64_t odd = (count + 1) / 2;
          const std::uint64_t even = count / 2;
          add_run(first_odd, 2u, odd, 1u, length, false, true);
          add_run(first_odd + 1, 2u, even, 1u, length, true, false);
        }
      } else {
        // only the doubles, begin + i gap, are reached; each takes the k up to the next
        const unsigned gap_shift = length - 53;
        const std::uint64_t gap = std::uint64_t{1} << gap_shift;
        const std::uint64_t doubles = ((stop - begin) >> gap_shift) + 1;  // i = 0..doubles-1
        const std::uint64_t integers = stop - begin + 1;
        tally_.add(0, integers - doubles);
        add_one(begin);
        const std::uint64_t top_i = (std::uint64_t{1} << 52) - 1;
        std::uint64_t run_last = doubles - 1;  // the last i of the runs
        if (run_last == top_i) {
          add_double(wide_uint{begin} + wide_uint::full_product(top_i, gap), gap);
          --run_last;
        }
        if (run_last == 0) {
          continue;
        }
        // i = 1..run_last: odd i tie down, even i up
        const std::uint64_t count = run_last;
        const std::uint64_t odd = (count + 1) / 2;
        const std::uint64_t even = count / 2;
        const wide_uint step = wide_uint{gap} << 1;
        add_run(wide_uint{begin} + gap, step, odd, gap, length, false, true);
        add_run(wide_uint{begin} + (wide_uint{gap} << 1), step, even, gap, length, true, false);
      }
    }
  }

  // A double past 2^53 whose next double is d + gap.
  void add_double(const wide_uint& d, std::uint64_t gap) {
    tally_.add((first_of_double(d + gap) - first_of_double(d)).low, 1);
  }

  unsigned p_;
  std::uint64_t n_;
  double_of_range d_;
  class_tally tally_;
};

// The double form: the top min(w, 53) bits k of the raw value, u = k / 2^kept; each k stands
// for 2^(w - kept) raw values.
inline preimage_counts double_counts(reduction_shape s) {
  const unsigned kept = std::min(s.raw_bits, 53u);
  preimage_counts counts = unit_double_counter(kept, s.range).counts();
  const unsigned dropped = s.raw_bits - kept;
  for (preimage_class& c : counts.classes) {
    c.preimages <<= dropped;
  }
  counts.out_of_range <<= dropped;
  return counts;
}

}  // namespace preimage_counts_detail

// The raw values that give value v, each count by the formula count_preimages uses, or for
// the floating forms by bisecting the one-draw form itself at v's two edges.
inline std::uint64_t preimages_of_value(reduction r, reduction_shape s, std::uint64_t v) {
  if (!s.valid() || v >= s.range) {
    throw std::invalid_argument("preimages_of_value: raw width, range or value out of bounds");
  }
  const wide_uint raw = s.raw_total();
  const std::uint64_t n = s.range;
  switch (r) {
    case reduction::remainder:
      return (raw / n).low + (v < s.left_over() ? 1 : 0);
    case reduction::top_rejection:
    case reduction::nearly_divisionless:
    case reduction::threshold_rejection:
      return (raw / n).low;
    case reduction::bitmask_rejection:
      return (raw / (wide_uint{next_power_mask(n)} + 1u)).low;
    case reduction::multiply_shift:
      return (preimage_counts_detail::first_raw_of_shift(v + 1, s) -
              preimage_counts_detail::first_raw_of_shift(v, s))
          .low;
    case reduction::float_multiply:
    case reduction::double_multiply:
      break;
  }
  const unsigned kept = std::min(s.raw_bits, r == reduction::float_multiply ? 24u : 53u);
  return (preimage_counts_detail::first_top_reaching(r, v + 1, s, kept) -
          preimage_counts_detail::first_top_reaching(r, v, s, kept))
         << (s.raw_bits - kept);
}

// The counts, each from a formula: the integer reductions' by arithmetic, the float form's
// from its at most 2^24 inputs through the one-draw form, the double form's from the
// boundaries of its rounded product. Milliseconds for every width to 64 and every range
// but the float form's 2^24 inputs, a fraction of a second.
inline preimage_counts count_preimages(reduction r, reduction_shape s) {
  if (!s.valid()) {
    throw std::invalid_argument("count_preimages: raw width or range out of bounds");
  }
  const std::uint64_t n = s.range;
  const std::uint64_t whole = (s.raw_total() / n).low;  // complete stretches of n raw values
  const std::uint64_t left_over = s.left_over();
  preimage_counts counts;
  preimage_counts_detail::class_tally tally;
  switch (r) {
    case reduction::remainder:
    case reduction::multiply_shift:
      // The remainder: the incomplete top stretch adds one to each of the first left_over
      // values. The multiply-shift: value v takes ceil((v + 1) 2^w / n) - ceil(v 2^w / n),
      // whole or whole + 1, summing to 2^w.
      tally.add(whole, n - left_over);
      tally.add(whole + 1, left_over);
      break;
    case reduction::top_rejection:
    case reduction::nearly_divisionless:
    case reduction::threshold_rejection:
      // Each rejects left_over raw values, which leaves each value `whole`: the top stretch,
      // the raw values below (2^w - n) % n = left_over, or for Lemire's method those whose
      // product's low w bits fall below it (left_over of them, one per value that would
      // otherwise have whole + 1).
      tally.add(whole, n);
      counts.rejected = left_over;
      break;
    case reduction::bitmask_rejection: {
      const wide_uint masked_values = wide_uint{next_power_mask(n)} + 1u;
      const std::uint64_t per_masked = (s.raw_total() / masked_values).low;
      tally.add(per_masked, n);
      counts.rejected = ((masked_values - n) * per_masked).low;
      break;
    }
    case reduction::float_multiply:
      return preimage_counts_detail::float_counts(s);
    case reduction::double_multiply:
      return preimage_counts_detail::double_counts(s);
  }
  counts.classes = tally.classes();
  return counts;
}

}  // namespace modbias
