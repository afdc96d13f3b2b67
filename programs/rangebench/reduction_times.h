#pragma once

#include <cstdint>

#include "reductions/range_reductions.h"
#include "programs/rangebench/reduction_report.h"

// Every reduction timed one draw at a time on MT19937 outputs, rounds interleaved so that a
// change of the machine's load falls on all; medians.
namespace modbias {

// `programs_case`: the programs' 10000 from 32-bit outputs, the range known when built as a
// program writes it, with the programs' own loops beside. Else the shape as given at run
// time, on MT19937 outputs cut to its width.
reduction_times time_reductions(reduction_shape s, bool programs_case, std::uint64_t draws,
                                std::uint64_t rounds);

}  // namespace modbias
