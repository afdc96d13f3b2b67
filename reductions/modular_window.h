#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The k for which k * a mod m falls in a narrow window, found without visiting every k:
// where a floating product can round across an integer, among billions of raw values.
namespace modbias {

// The least t >= 0 with low <= (a * t) mod m <= high, if there is one; 0 <= low <= high < m
// and m below 2^32, so that no product here passes 2^64. Each step is Euclid's: when no
// multiple of a lands in [low, high] before the first wrap, a * t - m * y lies in it for the
// least y whose m * y mod a lies in the window mirrored below a multiple of a.
inline std::optional<std::uint64_t> least_multiple_in_window(std::uint64_t a, std::uint64_t m,
                                                            std::uint64_t low,
                                                            std::uint64_t high) {
  a %= m;
  if (low == 0) {
    return 0;
  }
  if (a == 0) {
    return std::nullopt;
  }
  const std::uint64_t t = (low + a - 1) / a;
  if (a * t <= high) {
    return t;
  }
  const auto y = least_multiple_in_window(m % a, a, (a - high % a) % a, (a - low % a) % a);
  if (!y) {
    return std::nullopt;
  }
  const std::uint64_t wrapped = (low + m * *y + a - 1) / a;
  if (a * wrapped - m * *y > high) {
    return std::nullopt;
  }
  return wrapped;
}

// Every k of first..last with low <= (k * a) mod m <= high, in order; the same bounds.
inline std::vector<std::uint64_t> multiples_in_window(std::uint64_t a, std::uint64_t m,
                                                      std::uint64_t first, std::uint64_t last,
                                                      std::uint64_t low, std::uint64_t high) {
  std::vector<std::uint64_t> found;
  a %= m;
  for (std::uint64_t k = first; k <= last;) {
    // (k * a + a * t) mod m in [low, high]: a * t mod m in the window moved down by k * a,
    // which may wrap past 0 into two windows.
    const std::uint64_t start = (k % m) * a % m;
    const std::uint64_t moved_low = (low + m - start) % m;
    const std::uint64_t moved_high = (high + m - start) % m;
    std::optional<std::uint64_t> t;
    if (moved_low <= moved_high) {
      t = least_multiple_in_window(a, m, moved_low, moved_high);
    } else {
      t = least_multiple_in_window(a, m, 0, moved_high);
      if (const auto upper = least_multiple_in_window(a, m, moved_low, m - 1);
          upper && (!t || *upper < *t)) {
        t = upper;
      }
    }
    if (!t || *t > last - k) {
      break;
    }
    found.push_back(k + *t);
    k += *t + 1;
  }
  return found;
}

}  // namespace modbias
