#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reductions/range_reductions.h"

// The table program's report: for each raw source, every common reduction's exact counts,
// what they mean to a reader, and the times where they were taken.
namespace modbias {

struct source_table {
  std::string title;      // the source, e.g. "The 15-bit generator (RAND_MAX 32767)"
  reduction_shape shape;
  bool glibc_after = false;  // then glibc's rand() % the same range, for comparison
};

// The times of every reduction (in the order of every_reduction) on one of the sources.
struct reduction_times {
  std::uint64_t draws_per_round = 0;
  std::uint64_t rounds = 0;
  std::string processor;
  std::vector<double> nanoseconds_per_draw;
  struct beside_line {
    std::string name;
    double nanoseconds_per_draw;
  };
  std::vector<beside_line> beside;  // loops timed alongside, for what the times hold
  std::uint64_t values_counted = 0;
};

enum class report_layout { terminal, markdown };

// The programs' case: 10000 values from the 15-bit generator and from MT19937's outputs.
std::vector<source_table> programs_sources();

// A range from the 15-bit generator (where it holds the range) and from 32-bit outputs.
std::vector<source_table> common_sources(std::uint32_t range);

// The report; `times`, when given, belong to the last source.
std::string reduction_report(const std::vector<source_table>& sources,
                             const reduction_times* times, report_layout layout);

}  // namespace modbias
