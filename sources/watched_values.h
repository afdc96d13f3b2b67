#pragma once

#include "experiment/experiment_constants.h"

// The bulk kernels count two distinct values that draws can take; any other pair is
// counted one draw at a time.
constexpr bool kernels_can_watch(int low, int high) {
  return low != high && low >= 0 && low < value_range && high >= 0 && high < value_range;
}
