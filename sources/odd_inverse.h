#pragma once

#include <concepts>
#include <limits>
#include <type_traits>

namespace modbias {

// The inverse of an odd number modulo 2^N, N the bits of its unsigned type, by Newton's
// iteration: each step doubles the number of correct low bits, starting from 3
// (odd * odd == 1 mod 8).
template <std::unsigned_integral Unsigned>
constexpr Unsigned odd_inverse(Unsigned odd) {
  // Multiplied as at least unsigned int: narrower operands would be promoted to int, whose
  // overflow is undefined. Each product is cut back to N bits, so that a vectorized loop
  // can keep N-bit lanes.
  using wide = std::common_type_t<Unsigned, unsigned>;
  const auto times = [](Unsigned a, Unsigned b) {
    return static_cast<Unsigned>(static_cast<wide>(a) * static_cast<wide>(b));
  };
  Unsigned inverse = odd;
  for (int bits = 3; bits < std::numeric_limits<Unsigned>::digits; bits *= 2) {
    inverse = times(inverse, static_cast<Unsigned>(2u - times(odd, inverse)));
  }
  return inverse;
}

}  // namespace modbias
