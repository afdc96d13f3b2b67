#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "programs/rangebench/range_answer.h"
#include "reductions/range_reductions.h"

// Every way timed one draw at a time on MT19937 outputs made beforehand, rounds interleaved
// so that a change of the machine's load falls on all; medians and spreads, keyed by way.
namespace modbias {

// `programs_case`: the programs' 10000 from 32-bit outputs, the range a constant when built
// as a program writes it, with the programs' own loops beside. Else the shape as given at
// run time, on MT19937 outputs cut to its width.
// And each function asked about, on MT19937 words cut to its own width, for range n.
timing_figures time_ways(std::optional<reduction_shape> forms, bool programs_case,
                         const std::vector<function_figures>& functions, std::uint64_t n,
                         std::uint64_t draws, std::uint64_t rounds);

}  // namespace modbias

namespace modbias {

// What the request asks for, counted and, with draws, timed: with no range the programs'
// case, with a range alone both common sources, with a source that one; the times on the
// last source.
range_answer answer_request(const range_request& request);

}  // namespace modbias
