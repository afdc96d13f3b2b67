#include "reductions/modular_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace modbias;

// Every t below m, the period of a * t mod m: the least one in the window, or none.
std::optional<std::uint64_t> least_by_search(std::uint64_t a, std::uint64_t m, std::uint64_t low,
                                             std::uint64_t high) {
  for (std::uint64_t t = 0; t < m; ++t) {
    if (a * t % m >= low && a * t % m <= high) {
      return t;
    }
  }
  return std::nullopt;
}

// Every multiplier, modulus and window up to a small modulus, coprime or not, a = 0 and
// a above m among them.
TEST(ModularWindow, LeastMultipleIsThatOfASearch) {
  for (std::uint64_t m = 1; m <= 40; ++m) {
    for (std::uint64_t a = 0; a <= m + 1; ++a) {
      for (std::uint64_t low = 0; low < m; ++low) {
        for (std::uint64_t high = low; high < m; ++high) {
          ASSERT_EQ(least_multiple_in_window(a, m, low, high), least_by_search(a, m, low, high))
              << a << " * t mod " << m << " in [" << low << ", " << high << "]";
        }
      }
    }
  }
}

// Every k in a stretch, including stretches longer than m and windows that the moved start
// wraps past 0; then a modulus near 2^32 with a narrow window, as the double form asks.
TEST(ModularWindow, EveryMultipleInTheWindowAndNoOther) {
  const auto by_search = [](std::uint64_t a, std::uint64_t m, std::uint64_t first,
                            std::uint64_t last, std::uint64_t low, std::uint64_t high) {
    std::vector<std::uint64_t> found;
    for (std::uint64_t k = first; k <= last; ++k) {
      if (k % m * (a % m) % m >= low && k % m * (a % m) % m <= high) {
        found.push_back(k);
      }
    }
    return found;
  };
  for (std::uint64_t m = 1; m <= 30; ++m) {
    for (std::uint64_t a = 0; a < m; ++a) {
      for (std::uint64_t low = 0; low < m; low += 3) {
        for (const std::uint64_t high : {low, (low + m) / 2, m - 1}) {
          for (const std::uint64_t first : {0u, 1u, 7u}) {
            ASSERT_EQ(multiples_in_window(a, m, first, first + 2 * m, low, high),
                      by_search(a, m, first, first + 2 * m, low, high))
                << a << " k mod " << m << " in [" << low << ", " << high << "] from " << first;
          }
        }
      }
    }
  }
  constexpr std::uint64_t m = 4294967291;  // the largest prime below 2^32
  constexpr std::uint64_t a = (std::uint64_t{1} << 32) % m;
  const std::vector<std::uint64_t> found = multiples_in_window(a, m, 1, m - 1, 1, 2048);
  EXPECT_EQ(found.size(), 2048u) << "a is a unit: each residue once among 1..m-1";
  for (const std::uint64_t k : found) {
    EXPECT_GE(k * a % m, 1u);
    EXPECT_LE(k * a % m, 2048u);
  }
}

}  // namespace
