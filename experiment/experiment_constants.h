#pragma once

#include <cstdint>

namespace modbias {

// The fixed shape of the experiment: ten trials of one billion draws in 0..9999,
// watching one value below the modulo-bias boundary and one above it.
inline constexpr int trial_count = 10;
inline constexpr std::int64_t draws_per_trial = 1'000'000'000;
inline constexpr int value_range = 10000;
inline constexpr int low_value = 5;
inline constexpr int high_value = 9995;

}  // namespace modbias
