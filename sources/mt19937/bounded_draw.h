#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace modbias {

// The largest multiple of n not above 2^32, less one, as the last accepted output; outputs
// above it fall in the incomplete top stretch and are rejected. n from 1 to 2^32 - 1.
constexpr std::uint32_t bounded_draw_last_accepted(std::uint32_t n) {
  const std::uint64_t limit = (std::uint64_t{1} << 32) / n * n;
  return static_cast<std::uint32_t>(limit - 1);
}

// An unbiased draw in 0..n-1 from a 32-bit engine: rejection of the top stretch, then the
// remainder. Each attempt takes a fresh output; n == 1 takes none.
template <class Engine>
  requires std::same_as<std::invoke_result_t<Engine&>, std::uint32_t>
std::uint32_t bounded_draw(Engine& engine, std::uint32_t n) {
  if (n == 1) {
    return 0;
  }
  const std::uint32_t last_accepted = bounded_draw_last_accepted(n);
  std::uint32_t r = engine();
  while (r > last_accepted) {
    r = engine();
  }
  return r % n;
}

}  // namespace modbias
