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

// For 32-bit x and d = 10000 = 625 << 4: x = c + 10000 k exactly when
// x * 625^-1 = c * 625^-1 + 16 k (mod 2^32). Rotated right by 4, the product is then
// rotr(c * 625^-1, 4) + k: for every c in 0..9999 the top 28 bits of c * 625^-1 plus any k
// up to the bound stay below 2^28, so the sum never carries into the rotated-in nibble.
// Conversely such a sum, rotated back, is c * 625^-1 + 16 k. So one rotation of the
// product serves every c, and k <= (2^32 - 1 - c) / 10000 also rules out x < c.
struct remainder_test {
  static constexpr unsigned rotation = 4;

  std::uint32_t rotated_offset;  // rotr(c * inverse, 4)
  std::uint32_t bound;           // (2^32 - 1 - c) / 10000

  explicit constexpr remainder_test(std::uint32_t c)
      : rotated_offset(std::rotr(c * value_range_inverse, rotation)),
        bound((0xFFFFFFFFu - c) / 10000u) {}

  // `rotated_product` is rotr(x * value_range_inverse, 4).
  constexpr bool matches_rotated_product(std::uint32_t rotated_product) const {
    return rotated_product - rotated_offset <= bound;
  }

  // Whether the sum above stays clear of the top nibble for this c.
  constexpr bool exact() const {
    return std::uint64_t{(rotated_offset << rotation) >> rotation} + bound < (1u << 28);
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
