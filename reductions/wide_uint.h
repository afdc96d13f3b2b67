#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <string>

// Unsigned 128-bit arithmetic in two 64-bit halves: the products and counts of 64-bit raw
// values need it, and 32-bit x86 and i686 Windows have no unsigned __int128. Plain code,
// alike on every compiler; tested against unsigned __int128 where there is one.
namespace modbias {

struct wide_uint {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  constexpr wide_uint() = default;
  constexpr wide_uint(std::uint64_t value) : low(value) {}  // NOLINT: widening is lossless
  constexpr wide_uint(std::uint64_t high_half, std::uint64_t low_half)
      : high(high_half), low(low_half) {}

  static constexpr wide_uint power_of_two(unsigned bits) {
    return bits >= 64 ? wide_uint{std::uint64_t{1} << (bits - 64), 0}
                      : wide_uint{0, std::uint64_t{1} << bits};
  }

  constexpr bool fits_64() const { return high == 0; }
  constexpr unsigned bit_width() const {
    return high != 0 ? 64 + static_cast<unsigned>(std::bit_width(high))
                     : static_cast<unsigned>(std::bit_width(low));
  }
  explicit constexpr operator bool() const { return (high | low) != 0; }
  // Nearest double below or at the value: a figure, not a count.
  explicit constexpr operator double() const {
    return static_cast<double>(high) * 18446744073709551616.0 + static_cast<double>(low);
  }
  explicit constexpr operator long double() const {
    return static_cast<long double>(high) * 18446744073709551616.0L +
           static_cast<long double>(low);
  }

  friend constexpr bool operator==(const wide_uint&, const wide_uint&) = default;
  friend constexpr std::strong_ordering operator<=>(const wide_uint& a, const wide_uint& b) {
    if (a.high != b.high) {
      return a.high <=> b.high;
    }
    return a.low <=> b.low;
  }

  friend constexpr wide_uint operator+(wide_uint a, wide_uint b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
  }
  friend constexpr wide_uint operator-(wide_uint a, wide_uint b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
  }
  constexpr wide_uint& operator+=(wide_uint b) { return *this = *this + b; }
  constexpr wide_uint& operator-=(wide_uint b) { return *this = *this - b; }

  friend constexpr wide_uint operator<<(wide_uint a, unsigned s) {
    if (s == 0) {
      return a;
    }
    if (s >= 128) {
      return {};
    }
    if (s >= 64) {
      return {a.low << (s - 64), 0};
    }
    return {(a.high << s) | (a.low >> (64 - s)), a.low << s};
  }
  friend constexpr wide_uint operator>>(wide_uint a, unsigned s) {
    if (s == 0) {
      return a;
    }
    if (s >= 128) {
      return {};
    }
    if (s >= 64) {
      return {0, a.high >> (s - 64)};
    }
    return {a.high >> s, (a.low >> s) | (a.high << (64 - s))};
  }
  friend constexpr wide_uint operator&(wide_uint a, wide_uint b) {
    return {a.high & b.high, a.low & b.low};
  }

  // The low 128 bits of the product.
  friend constexpr wide_uint operator*(wide_uint a, wide_uint b) {
    wide_uint p = full_product(a.low, b.low);
    p.high += a.high * b.low + a.low * b.high;
    return p;
  }

  // The whole 128-bit product of two 64-bit values, from four 32-bit ones.
  static constexpr wide_uint full_product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFF'FFFFu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFF'FFFFu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0;
    const std::uint64_t p01 = a0 * b1;
    const std::uint64_t p10 = a1 * b0;
    const std::uint64_t p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFF'FFFFu) + (p10 & 0xFFFF'FFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
            (middle << 32) | (p00 & 0xFFFF'FFFFu)};
  }

};

struct wide_division {
  wide_uint quotient;
  wide_uint remainder;
};

// Long division, a bit at a time past the 64-bit case: the counts divide a few times per
// range, never in a hot loop. The divisor must not be 0.
constexpr wide_division divide(wide_uint a, wide_uint d) {
  if (a.high == 0 && d.high == 0) {
    return {a.low / d.low, a.low % d.low};
  }
  if (a < d) {
    return {0, a};
  }
  wide_division r{};
  const unsigned shift = a.bit_width() - d.bit_width();
  wide_uint shifted = d << shift;
  for (unsigned i = 0; i <= shift; ++i) {
    r.quotient = r.quotient << 1;
    if (a >= shifted) {
      a -= shifted;
      r.quotient.low |= 1;
    }
    shifted = shifted >> 1;
  }
  r.remainder = a;
  return r;
}
constexpr wide_uint operator/(wide_uint a, wide_uint d) { return divide(a, d).quotient; }
constexpr wide_uint operator%(wide_uint a, wide_uint d) { return divide(a, d).remainder; }

inline std::string decimal_text(wide_uint x) {
  if (x.fits_64()) {
    return std::to_string(x.low);
  }
  const wide_division d = divide(x, wide_uint{10'000'000'000'000'000'000u});
  const std::string tail = std::to_string(d.remainder.low);
  return decimal_text(d.quotient) + std::string(19 - tail.size(), '0') + tail;
}

// ceil(a / d), d not 0.
constexpr wide_uint ceiling_quotient(wide_uint a, wide_uint d) {
  const wide_division q = divide(a, d);
  return q.quotient + (q.remainder ? 1u : 0u);
}

}  // namespace modbias
