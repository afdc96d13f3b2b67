#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// How the table writes its figures: integers grouped by thousands, shares, times.
namespace modbias {

template <class... Values>
std::string formatted(const char* pattern, Values... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// "5734375" as "5,734,375": a comma before each group of three digits from the right.
inline std::string grouped_digits(const std::string& digits) {
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k != 0 && (digits.size() - k) % 3 == 0) {
      grouped += ',';
    }
    grouped += digits[k];
  }
  return grouped;
}

inline std::string grouped(std::uint64_t x) {
  return grouped_digits(std::to_string(x));
}

// A number of draws: grouped below 10^15, from there as "9.22 × 10^16", `times` the sign.
inline std::string draws_text(double draws, const char* times = "×") {
  if (draws >= 1e15) {
    const int exponent = static_cast<int>(std::floor(std::log10(draws)));
    return formatted("%.2f %s 10^%d", draws / std::pow(10.0, exponent), times, exponent);
  }
  return grouped_digits(formatted("%.0f", draws));
}

inline std::string share_text(double share) {
  return share == 0.0 ? "0" : formatted("%.3g %%", 100.0 * share);
}

}  // namespace modbias
