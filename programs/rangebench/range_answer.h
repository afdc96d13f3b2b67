#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programs/rangebench/range_command.h"
#include "reductions/bias_profile.h"
#include "reductions/range_functions.h"
#include "reductions/range_reductions.h"

// rangebench's answer for one range: the figures of every way into it on each source asked
// about, counted once here; the layouts only lay them out.
namespace modbias {

// A source whose ways are counted.
struct source_table {
  std::string title;      // "The 15-bit generator (RAND_MAX 32767)"
  std::string remainder;   // the remainder as code writes it: "rand() % 6", "x % 10000"
  std::string remainder_on;  // and its source: "with RAND_MAX 32767", "of a 40-bit source"
  reduction_shape shape;
  bool glibc_after = false;  // then glibc's rand() % the same range, for comparison
};

// Nanoseconds per output over the rounds of one timed loop.
struct time_spread {
  double median = 0;
  double least = 0;
  double most = 0;
};

// A time against another, a difference only where their spreads do not overlap; one round
// has no spread to tell.
enum class time_difference { within_spread, faster, slower, one_round };

// A way's time and how it stands against the remainder's.
struct way_time {
  time_spread time;
  double against_remainder = 1;  // median over the remainder's median
  time_difference difference = time_difference::within_spread;
};

// One way into the range on one source: what its exact counts say.
struct way_figures {
  reduction way;
  bias_profile profile;
  std::optional<double> shows_after;  // draws until the bias stands out, none if exact
  // Preimages of the programs' pair where the range is theirs, else of the most and the
  // least likely values.
  std::uint64_t low_preimages = 0;
  std::uint64_t high_preimages = 0;
  double low_per_billion = 0;   // how often each comes up in 10^9 draws, on average
  double high_per_billion = 0;
  double rejected_share = 0;    // of all raw values
  double raw_per_output = 1;    // raw values drawn per output, on average
  unsigned divisions = 0;       // on the common path, the range known only when it runs
  bool exact() const { return profile.most == profile.fewest && profile.out_of_range == 0; }
};

// One library's range function for the range, on its own raw width: what its exact counts
// say, as reductions/ counts them.
struct function_figures {
  range_function function;
  range_function_answer answer;  // in_domain false: the call does not take the range
  bias_profile profile;
  std::optional<double> shows_after;
  double rejected_share = 0;
  bool counted() const { return answer.in_domain && !answer.out_of_reach; }
  bool exact() const {
    return counted() && profile.most == profile.fewest && profile.out_of_range == 0;
  }
};

// The remainder of glibc's rand(), beside a source: why rand() % n looks fair there.
struct glibc_figures {
  reduction_shape shape;
  std::optional<double> shows_after;
};

struct source_figures {
  source_table source;
  bool watched_pair = false;      // the programs' range: 5 and 9995 watched
  std::vector<way_figures> ways;  // in the order of every_reduction
  std::optional<glibc_figures> glibc;
  const way_figures& of(reduction r) const;
};

// What a timed run measured, each time keyed by its way.
struct timing_figures {
  std::uint64_t draws_per_round = 0;
  std::uint64_t rounds = 0;
  std::string processor;
  reduction_shape shape{32, 2};  // the outputs and range the ways were timed on
  bool range_built_in = false;   // the range a constant when built, as the programs have it
  std::map<reduction, way_time> ways;
  std::map<range_function, way_time> functions;  // each on words of its own width
  time_spread harness;  // reading the pre-made outputs and counting, without a way
  struct beside_line {
    std::string name;
    time_spread time;
  };
  std::vector<beside_line> beside;  // the engine and the programs' own loops
  std::uint64_t values_counted = 0;
};

// The way to use instead of the remainder, and how its cost compares.
struct recommendation {
  reduction way;
  std::optional<time_difference> against_remainder;  // when timed
};

struct range_answer {
  std::uint64_t range = 0;
  std::vector<function_figures> functions;  // the library calls asked about, if any
  std::vector<source_figures> sources;
  std::optional<timing_figures> timing;  // of the source whose shape it names
  std::optional<recommendation> instead;
  // The fastest exact call as timed, where rand() % n was timed beside it.
  std::optional<range_function> fastest_exact_call;
};

// The programs' case: 10000 values from the 15-bit generator and from MT19937's outputs.
std::vector<source_table> programs_sources();

// A range from the 15-bit generator (where it holds the range) and from 32-bit outputs
// (64-bit raw values past 2^32).
std::vector<source_table> common_sources(std::uint64_t range);

// The source that the reader names.
source_table named_source_table(std::uint64_t range, const named_source& source);

// Every way's figures on each source and every function's asked about, and with the
// times, which way to use.
range_answer answer_range(const std::vector<source_table>& sources,
                          std::optional<timing_figures> timing,
                          const std::vector<range_function>& functions = {},
                          std::uint64_t range = 0);

// A function's figures for range n, from answer_of.
function_figures figures_of_function(range_function f, std::uint64_t n);

time_difference compare_times(const time_spread& a, const time_spread& b, std::uint64_t rounds);

// The divisions on a way's common path when the range is known only at run time.
unsigned divisions_on_common_path(reduction r);

}  // namespace modbias
