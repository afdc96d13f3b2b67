#pragma once

#include <bit>
#include <cstdint>

// Exact tests of "x mod 10000 == c" with one multiplication and no division, for the bulk
// kernels. Since (x - c) * inv == x * inv - c * inv, every c shares one product x * inv.

// The inverse of an odd number modulo 2^32, by Newton's iteration: each step doubles the
// number of correct low bits, starting from 3 (odd * odd == 1 mod 8).
constexpr std::uint32_t odd_inverse(std::uint32_t odd) {
  std::uint32_t inverse = odd;
  for (int i = 0; i < 4; ++i) {
    inverse *= 2u - odd * inverse;
  }
  return inverse;
}

// The experiment's divisor 10000 is 625 << 4.
inline constexpr std::uint32_t value_range_odd_part = 625;
inline constexpr std::uint32_t value_range_inverse = odd_inverse(value_range_odd_part);

// For 32-bit x and d = 625 << 4: (x - c) is a multiple of d exactly when (x - c) * 625^-1
// (mod 2^32), rotated right by 4, is at most (2^32 - 1) / d; bounding it by
// (2^32 - 1 - c) / d instead also rules out x < c, where x - c wraps.
struct remainder_test {
  static constexpr unsigned rotation = 4;

  std::uint32_t offset;  // c * inverse
  std::uint32_t bound;   // (2^32 - 1 - c) / 10000

  explicit constexpr remainder_test(std::uint32_t c)
      : offset(c * value_range_inverse), bound((0xFFFFFFFFu - c) / 10000u) {}

  // `product` is x * value_range_inverse.
  constexpr bool matches_product(std::uint32_t product) const {
    return std::rotr(product - offset, rotation) <= bound;
  }
};

// For a 15-bit raw value, in 16-bit arithmetic: raw - c is one of 0, 10000, 20000, 30000
// exactly when (raw - c) * 625^-1 (mod 2^16) is one of 0, 16, 32, 48, since multiplying
// by the inverse maps each multiple 625 q to q and every other value elsewhere. For
// raw < c, raw - c wraps to 55537 or more, whose multiples of 625 map to 89 and more.
struct fifteen_bit_remainder_test {
  static constexpr std::uint16_t inverse = static_cast<std::uint16_t>(value_range_inverse);
  // The bits that a matching product lacks: it is 16 times a quotient from 0 to 3.
  static constexpr std::uint16_t non_quotient_bits = 0xFFCF;

  std::uint16_t offset;  // c * inverse

  explicit constexpr fifteen_bit_remainder_test(std::uint32_t c)
      : offset(static_cast<std::uint16_t>(c * inverse)) {}

  // `product` is raw * inverse (mod 2^16).
  constexpr bool matches_product(std::uint16_t product) const {
    return (static_cast<std::uint16_t>(product - offset) & non_quotient_bits) == 0;
  }
};
