#pragma once

#include <cstdint>

#include "programs/rangebench/range_answer.h"
#include "reductions/range_reductions.h"

// Every way timed one draw at a time on MT19937 outputs made beforehand, rounds interleaved
// so that a change of the machine's load falls on all; medians and spreads, keyed by way.
namespace modbias {

// `programs_case`: the programs' 10000 from 32-bit outputs, the range a constant when built
// as a program writes it, with the programs' own loops beside. Else the shape as given at
// run time, on MT19937 outputs cut to its width.
timing_figures time_ways(reduction_shape s, bool programs_case, std::uint64_t draws,
                         std::uint64_t rounds);

}  // namespace modbias

namespace modbias {

// What the request asks for, counted and, with draws, timed: with no range the programs'
// case, with a range alone both common sources, with a source that one; the times on the
// last source.
range_answer answer_request(const range_request& request);

}  // namespace modbias
