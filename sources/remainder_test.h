#pragma once

#include <bit>
#include <cstdint>

// Whether x mod d == c, for d = odd << Shift, with one multiplication and no division.
// (x - c) is a multiple of d exactly when (x - c) * odd^-1 (mod 2^32), rotated right by
// Shift, is at most (2^32 - 1) / d; bounding it by (2^32 - 1 - c) / d instead also rules
// out x < c, where x - c wraps. Since (x - c) * inv == x * inv - c * inv, several values
// of c share one product x * inv.
template <unsigned Shift>
struct remainder_test {
  std::uint32_t offset;  // c * inverse
  std::uint32_t bound;   // (2^32 - 1 - c) / d

  constexpr remainder_test(std::uint32_t odd, std::uint32_t c)
      : offset(c * inverse_of(odd)),
        bound(static_cast<std::uint32_t>((0xFFFFFFFFu - c) / (std::uint64_t{odd} << Shift))) {}

  // `product` is x * inverse_of(odd).
  constexpr bool matches_product(std::uint32_t product) const {
    return std::rotr(product - offset, Shift) <= bound;
  }

  // The inverse of an odd number modulo 2^32, by Newton's iteration: each step doubles
  // the number of correct low bits, starting from 3 (odd * odd == 1 mod 8).
  static constexpr std::uint32_t inverse_of(std::uint32_t odd) {
    std::uint32_t inverse = odd;
    for (int i = 0; i < 4; ++i) {
      inverse *= 2u - odd * inverse;
    }
    return inverse;
  }
};

// The experiment's divisor 10000 is 625 << 4.
inline constexpr std::uint32_t value_range_odd_part = 625;
inline constexpr std::uint32_t value_range_inverse =
    remainder_test<4>::inverse_of(value_range_odd_part);
