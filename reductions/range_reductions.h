#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "reductions/wide_uint.h"

// The common ways of turning a raw random value into a value of 0..n-1, each in the
// one-draw form that programs write: a call takes raw values from `raw` until it accepts
// one. Their exact bias is counted in preimage_counts.h.
namespace modbias {

// Raw values 0..2^raw_bits - 1, all equally likely, reduced to 0..range-1.
// raw_bits 1 to 64; range 1 to 2^raw_bits, and at 64 bits 2 to 2^64 - 1 (a range of 1
// would give its one value 2^64 raw values, past a count's 64 bits). Past 2^24 float does
// not hold the range itself, past 2^53 double does not: the floating forms then round
// it, and can give values past the range.
struct reduction_shape {
  unsigned raw_bits;
  std::uint64_t range;

  // 2^raw_bits, for raw_bits below 64; raw_total() holds 2^64 too.
  constexpr std::uint64_t raw_values() const {
    return raw_bits >= 64 ? 0 : std::uint64_t{1} << raw_bits;
  }
  constexpr wide_uint raw_total() const { return wide_uint::power_of_two(raw_bits); }
  constexpr std::uint64_t raw_max() const {
    return raw_bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << raw_bits) - 1;
  }
  // (2^w - n) mod n = 2^w mod n: the raw values past the last whole stretch of n.
  constexpr std::uint64_t left_over() const { return (raw_max() - range + 1) % range; }
  constexpr bool valid() const {
    if (raw_bits < 1 || raw_bits > 64 || range < 1) {
      return false;
    }
    return raw_bits == 64 ? range >= 2 : range <= raw_values();
  }
};

// The high part (x n) >> w and the low w bits of x n, for x below 2^w and n at most 2^w.
struct split_product {
  std::uint64_t high;
  std::uint64_t low;
};
constexpr split_product multiply_split(std::uint64_t x, std::uint64_t n, unsigned w) {
  if (w <= 32) {  // x n below 2^64: the common case, one multiplication
    const std::uint64_t p = x * n;
    return {p >> w, p & ((std::uint64_t{1} << w) - 1)};
  }
  const wide_uint p = wide_uint::full_product(x, n);
  const wide_uint low_mask = wide_uint::power_of_two(w) - 1u;
  return {(p >> w).low, (p & low_mask).low};
}

// The mask of the least power of two at least n, n at least 1: 2^64 - 1 past 2^63.
constexpr std::uint64_t next_power_mask(std::uint64_t n) {
  return n <= 1 ? 0 : ~std::uint64_t{0} >> std::countl_zero(n - 1);
}

// n as a double holds it: n itself to 2^53, then rounded to 53 bits, to nearest, ties to
// even, as the conversion rounds it; significand * 2^exponent.
struct double_of_range {
  std::uint64_t significand;
  unsigned exponent;
};
constexpr double_of_range double_of(std::uint64_t n) {
  const unsigned length = static_cast<unsigned>(std::bit_width(n));
  if (length <= 53) {
    return {n, 0};
  }
  unsigned shift = length - 53;
  std::uint64_t m = n >> shift;
  const std::uint64_t rest = n & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (m & 1) != 0)) {
    ++m;
    if (m == std::uint64_t{1} << 53) {
      m >>= 1;
      ++shift;
    }
  }
  return {m, shift};
}

// floor(k / 2^p * double(n)) with the product rounded once to double's 53 bits, to
// nearest, ties to even, as IEEE arithmetic rounds it; k below 2^p, p at most 53. In
// integers: x87 arithmetic (FLT_EVAL_METHOD 2) rounds a product of more than 64 bits
// twice, once to 64 bits and again when stored, and this is the value it should have.
constexpr std::uint64_t double_product_floor(std::uint64_t k, unsigned p, std::uint64_t n) {
  const double_of_range d = double_of(n);
  wide_uint product = wide_uint::full_product(k, d.significand);
  const unsigned length = product.bit_width();
  if (length > 53) {
    const unsigned dropped = length - 53;
    const wide_uint kept = product >> dropped;
    const wide_uint rest = product - (kept << dropped);
    const wide_uint half = wide_uint::power_of_two(dropped - 1);
    const bool up = rest > half || (rest == half && (kept.low & 1) != 0);
    product = (kept + (up ? 1u : 0u)) << dropped;
  }
  // value = product * 2^exponent / 2^p, floored
  if (d.exponent >= p) {
    return (product << (d.exponent - p)).low;
  }
  return (product >> (p - d.exponent)).low;
}

enum class reduction {
  remainder,                   // x % n
  top_rejection,               // x below the largest multiple of n, then x % n (unibench's)
  multiply_shift,              // (x * n) >> w
  nearly_divisionless,         // Lemire's: multiply-shift, rejecting where the low part is short
  threshold_rejection,         // x at least (2^w - n) % n, then x % n (the common library form)
  bitmask_rejection,           // x masked to the next power of two, rejected from n up
  float_multiply,              // (int)(u * n), u in [0, 1) a float from x
  double_multiply,             // (int)(u * n), u in [0, 1) a double from x
};

inline constexpr reduction every_reduction[] = {
    reduction::remainder,           reduction::top_rejection,
    reduction::multiply_shift,      reduction::nearly_divisionless,
    reduction::threshold_rejection, reduction::bitmask_rejection,
    reduction::float_multiply,      reduction::double_multiply};

template <class Raw>
concept raw_source = requires(Raw& raw) {
  { raw() } -> std::convertible_to<std::uint64_t>;
};

// The value as T holds it. Where the compiler carries floating arithmetic wider than its
// type (x87: FLT_EVAL_METHOD 2), a product would reach the conversion to int unrounded; a
// store to memory rounds it, so that every platform reduces alike.
template <std::floating_point T>
inline T rounded_to_type(T x) {
#if FLT_EVAL_METHOD == 0
  return x;
#else
  volatile T stored = x;
  return stored;
#endif
}

// u in [0, 1) from raw value x, exactly: x's top k bits over 2^k, k the raw width or the
// significand of T if that is shorter (24 for float, 53 for double), so u = x / 2^w when x
// fits. Nothing rounds: the naive (float)x / 2^32 rounds the top 128 outputs of a 32-bit
// source up to u = 1.
template <std::floating_point T>
inline T unit_interval_value(std::uint64_t x, unsigned raw_bits) {
  constexpr unsigned significand = static_cast<unsigned>(std::numeric_limits<T>::digits);
  const unsigned kept = raw_bits < significand ? raw_bits : significand;
  const std::uint64_t top = x >> (raw_bits - kept);
  return static_cast<T>(top) / static_cast<T>(std::uint64_t{1} << kept);
}

template <std::floating_point T, raw_source Raw>
std::uint64_t floating_multiply_draw(Raw& raw, reduction_shape s) {
#if FLT_EVAL_METHOD != 0
  if constexpr (std::is_same_v<T, double>) {
    // A product past 64 bits would round twice in x87's registers.
    const unsigned kept = s.raw_bits < 53 ? s.raw_bits : 53;
    if (kept + static_cast<unsigned>(std::bit_width(s.range)) > 64) {
      return double_product_floor(static_cast<std::uint64_t>(raw()) >> (s.raw_bits - kept),
                                  kept, s.range);
    }
  }
#endif
  const T u = unit_interval_value<T>(raw(), s.raw_bits);
  return static_cast<std::uint64_t>(rounded_to_type<T>(u * static_cast<T>(s.range)));
}

// One value of 0..range-1 by reduction R; R fixed when built, as a program writes it.
template <reduction R, raw_source Raw>
std::uint64_t reduce_one_draw(Raw& raw, reduction_shape s) {
  const std::uint64_t n = s.range;
  const auto next = [&raw]() -> std::uint64_t { return raw(); };
  if constexpr (R == reduction::remainder) {
    return next() % n;
  } else if constexpr (R == reduction::top_rejection) {
    const std::uint64_t last_accepted = s.raw_max() - s.left_over();
    std::uint64_t x = next();
    while (x > last_accepted) {
      x = next();
    }
    return x % n;
  } else if constexpr (R == reduction::multiply_shift) {
    return multiply_split(next(), n, s.raw_bits).high;
  } else if constexpr (R == reduction::nearly_divisionless) {
    split_product p = multiply_split(next(), n, s.raw_bits);
    if (p.low < n) {
      const std::uint64_t threshold = s.left_over();
      while (p.low < threshold) {
        p = multiply_split(next(), n, s.raw_bits);
      }
    }
    return p.high;
  } else if constexpr (R == reduction::threshold_rejection) {
    const std::uint64_t threshold = s.left_over();
    std::uint64_t x = next();
    while (x < threshold) {
      x = next();
    }
    return x % n;
  } else if constexpr (R == reduction::bitmask_rejection) {
    const std::uint64_t mask = next_power_mask(n);
    std::uint64_t x = next() & mask;
    while (x >= n) {
      x = next() & mask;
    }
    return x;
  } else if constexpr (R == reduction::float_multiply) {
    return floating_multiply_draw<float>(raw, s);
  } else {
    static_assert(R == reduction::double_multiply);
    return floating_multiply_draw<double>(raw, s);
  }
}

// The same, with the reduction chosen when it runs.
template <raw_source Raw>
std::uint64_t reduce_one_draw(reduction r, Raw& raw, reduction_shape s) {
  switch (r) {
    case reduction::remainder:
      return reduce_one_draw<reduction::remainder>(raw, s);
    case reduction::top_rejection:
      return reduce_one_draw<reduction::top_rejection>(raw, s);
    case reduction::multiply_shift:
      return reduce_one_draw<reduction::multiply_shift>(raw, s);
    case reduction::nearly_divisionless:
      return reduce_one_draw<reduction::nearly_divisionless>(raw, s);
    case reduction::threshold_rejection:
      return reduce_one_draw<reduction::threshold_rejection>(raw, s);
    case reduction::bitmask_rejection:
      return reduce_one_draw<reduction::bitmask_rejection>(raw, s);
    case reduction::float_multiply:
      return reduce_one_draw<reduction::float_multiply>(raw, s);
    case reduction::double_multiply:
      return reduce_one_draw<reduction::double_multiply>(raw, s);
  }
  return 0;
}

}  // namespace modbias
