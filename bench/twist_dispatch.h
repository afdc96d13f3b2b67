#pragma once

#include <cstdint>

namespace modbias {

// The kernels' twist alone, dispatched at run time as the product's entry points are, so
// that the benchmark times it on each target it holds the dispatcher to. The product
// twists only within twist_and_tally_words.
void dispatched_twist_words(std::uint32_t* words);

}  // namespace modbias
