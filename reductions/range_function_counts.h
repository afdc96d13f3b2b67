#pragma once

#include <stdexcept>

#include "reductions/range_functions.h"

// answer_of: each call's exact counts, from the forms' counts in preimage_counts.h.
namespace modbias {

inline range_function_answer answer_of(range_function, std::uint64_t) {
  throw std::logic_error("answer_of: not counted yet");
}

}  // namespace modbias
