#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

// The generator's state of a stdlib_source, read from its bytes: the source holds the
// 32-bit state alone, and the product needs no accessor to show it.
inline std::uint32_t generator_state(const stdlib_source& source) {
  static_assert(std::is_trivially_copyable_v<stdlib_source> &&
                    sizeof(stdlib_source) == sizeof(std::uint32_t),
                "stdlib_source must hold its generator's state and nothing else");
  return std::bit_cast<std::uint32_t>(source);
}

}  // namespace modbias
