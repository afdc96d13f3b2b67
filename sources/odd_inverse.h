#pragma once

#include <concepts>
#include <limits>
#include <type_traits>

namespace modbias {

// a * b modulo 2^N, N the bits of their unsigned type, multiplied as at least unsigned int:
// narrower operands would be promoted to int, whose overflow is undefined (60000 * 50001).
// The result is cut back to N bits, so that a vectorized loop can keep N-bit lanes.
template <std::unsigned_integral Unsigned>
constexpr Unsigned wrapping_product(Unsigned a, Unsigned b) {
  using wide = std::common_type_t<Unsigned, unsigned>;
  return static_cast<Unsigned>(static_cast<wide>(a) * static_cast<wide>(b));
}

// The inverse of an odd number modulo 2^N, N the bits of its unsigned type, by Newton's
// iteration: each step doubles the number of correct low bits, starting from 3
// (odd * odd == 1 mod 8).
template <std::unsigned_integral Unsigned>
constexpr Unsigned odd_inverse(Unsigned odd) {
  Unsigned inverse = odd;
  for (int bits = 3; bits < std::numeric_limits<Unsigned>::digits; bits *= 2) {
    inverse = wrapping_product(inverse, static_cast<Unsigned>(2u - wrapping_product(odd, inverse)));
  }
  return inverse;
}

}  // namespace modbias
