#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <limits>

// The common ways of turning a raw random value into a value of 0..n-1, each in the
// one-draw form that programs write: a call takes raw values from `raw` until it accepts
// one. Their exact bias is counted in preimage_counts.h.
namespace modbias {

// Raw values 0..2^raw_bits - 1, all equally likely, reduced to 0..range-1.
// raw_bits 1 to 32; range 1 to 2^raw_bits (below 2^32). Past 2^24 float does not hold the
// range itself: the float form then rounds it, and can give values past the range.
struct reduction_shape {
  unsigned raw_bits;
  std::uint32_t range;

  constexpr std::uint64_t raw_values() const { return std::uint64_t{1} << raw_bits; }
  constexpr bool valid() const {
    return raw_bits >= 1 && raw_bits <= 32 && range >= 1 && range <= raw_values();
  }
};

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
  const auto top = static_cast<std::uint32_t>(x >> (raw_bits - kept));
  return static_cast<T>(top) / static_cast<T>(std::uint64_t{1} << kept);
}

template <std::floating_point T, raw_source Raw>
std::uint32_t floating_multiply_draw(Raw& raw, reduction_shape s) {
  const T u = unit_interval_value<T>(raw(), s.raw_bits);
  return static_cast<std::uint32_t>(rounded_to_type<T>(u * static_cast<T>(s.range)));
}

// One value of 0..range-1 by reduction R; R fixed when built, as a program writes it.
template <reduction R, raw_source Raw>
std::uint32_t reduce_one_draw(Raw& raw, reduction_shape s) {
  const std::uint64_t n = s.range;
  const std::uint64_t raw_mask = s.raw_values() - 1;
  const auto next = [&raw]() -> std::uint64_t { return raw(); };
  if constexpr (R == reduction::remainder) {
    return static_cast<std::uint32_t>(next() % n);
  } else if constexpr (R == reduction::top_rejection) {
    const std::uint64_t accepted_below = s.raw_values() / n * n;
    std::uint64_t x = next();
    while (x >= accepted_below) {
      x = next();
    }
    return static_cast<std::uint32_t>(x % n);
  } else if constexpr (R == reduction::multiply_shift) {
    return static_cast<std::uint32_t>((next() * n) >> s.raw_bits);
  } else if constexpr (R == reduction::nearly_divisionless) {
    std::uint64_t product = next() * n;
    std::uint64_t low = product & raw_mask;
    if (low < n) {
      const std::uint64_t threshold = (s.raw_values() - n) % n;
      while (low < threshold) {
        product = next() * n;
        low = product & raw_mask;
      }
    }
    return static_cast<std::uint32_t>(product >> s.raw_bits);
  } else if constexpr (R == reduction::threshold_rejection) {
    const std::uint64_t threshold = (s.raw_values() - n) % n;
    std::uint64_t x = next();
    while (x < threshold) {
      x = next();
    }
    return static_cast<std::uint32_t>(x % n);
  } else if constexpr (R == reduction::bitmask_rejection) {
    const std::uint64_t mask = std::bit_ceil(n) - 1;
    std::uint64_t x = next() & mask;
    while (x >= n) {
      x = next() & mask;
    }
    return static_cast<std::uint32_t>(x);
  } else if constexpr (R == reduction::float_multiply) {
    return floating_multiply_draw<float>(raw, s);
  } else {
    static_assert(R == reduction::double_multiply);
    return floating_multiply_draw<double>(raw, s);
  }
}

// The same, with the reduction chosen when it runs.
template <raw_source Raw>
std::uint32_t reduce_one_draw(reduction r, Raw& raw, reduction_shape s) {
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
