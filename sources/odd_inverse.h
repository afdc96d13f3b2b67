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
  // At least unsigned int: narrower operands would be promoted to int, whose overflow is
  // undefined. The low N bits of the wider product are those of the narrow one.
  using wide = std::common_type_t<Unsigned, unsigned>;
  const wide w = odd;
  wide inverse = w;
  for (int bits = 3; bits < std::numeric_limits<Unsigned>::digits; bits *= 2) {
    inverse *= 2u - w * inverse;
  }
  return static_cast<Unsigned>(inverse);
}

}  // namespace modbias
