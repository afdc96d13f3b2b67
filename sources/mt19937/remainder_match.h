#pragma once

#include <bit>
#include <cstdint>

#include "experiment/experiment_constants.h"
#include "sources/odd_inverse.h"

namespace modbias {

// Exact tests of "x mod 10000 == c" (10000 being value_range) with one multiplication and
// no division, for the bulk kernels. Since (x - c) * inv == x * inv - c * inv, every c
// shares one product x * inv.

// The experiment's divisor, 10000 = 625 << 4, as its odd part and its power of two.
inline constexpr auto value_range_twos = static_cast<unsigned>(
    std::countr_zero(static_cast<std::uint32_t>(value_range)));
inline constexpr std::uint32_t value_range_odd_part =
    static_cast<std::uint32_t>(value_range) >> value_range_twos;
inline constexpr std::uint32_t value_range_inverse = odd_inverse(value_range_odd_part);
static_assert(value_range_odd_part * value_range_inverse == 1u);

// For 32-bit x and d = 10000 = 625 << 4: x = c + 10000 k exactly when
// x * 625^-1 = c * 625^-1 + 16 k (mod 2^32). Rotated right by 4, the product is then
// rotr(c * 625^-1, 4) + k: for every c in 0..9999 the top 28 bits of c * 625^-1 plus any k
// up to the bound stay below 2^28, so the sum never carries into the rotated-in nibble.
// Conversely such a sum, rotated back, is c * 625^-1 + 16 k. So one rotation of the
// product serves every c, and k <= (2^32 - 1 - c) / 10000 also rules out x < c.
struct remainder_match {
  static constexpr unsigned rotation = value_range_twos;

  std::uint32_t rotated_offset;  // rotr(c * inverse, 4)
  std::uint32_t bound;           // (2^32 - 1 - c) / 10000

  explicit constexpr remainder_match(std::uint32_t c)
      : rotated_offset(std::rotr(c * value_range_inverse, rotation)),
        bound((0xFFFFFFFFu - c) / static_cast<std::uint32_t>(value_range)) {}

  // `rotated_product` is rotr(x * value_range_inverse, 4).
  constexpr bool matches_rotated_product(std::uint32_t rotated_product) const {
    return rotated_product - rotated_offset <= bound;
  }

  // Whether the sum above stays clear of the top nibble for this c.
  constexpr bool exact() const {
    return std::uint64_t{(rotated_offset << rotation) >> rotation} + bound <
           (std::uint64_t{1} << (32 - rotation));
  }
};

// What makes one rotation serve every watched value: checked here, when the program is
// built, for every value of the range.
constexpr bool remainder_match_exact_for_every_value() {
  for (int c = 0; c < value_range; ++c) {
    if (!remainder_match(static_cast<std::uint32_t>(c)).exact()) {
      return false;
    }
  }
  return true;
}
static_assert(remainder_match_exact_for_every_value());

}  // namespace modbias
