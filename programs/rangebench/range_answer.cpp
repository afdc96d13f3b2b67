/*
 * Turns exact preimage counts and optional measured times into one answer. The table builders pick
 * the sources for a range; answer_range then counts every reduction on each source and every
 * library function asked for. Where times are given, it sets each against the remainder's, and it
 * recommends an exact way from the last source. The times are moved into the answer only at the
 * end, because the steps before read them and update them in place.
 */
#include "programs/rangebench/range_answer.h"

#include <algorithm>
#include <stdexcept>

#include "experiment/experiment_constants.h"
#include "reductions/preimage_counts.h"
#include "sources/portable_rand/portable_rand.h"

namespace modbias {

namespace {

constexpr std::uint64_t fifteen_bit_raw_values = std::uint64_t{portable_rand::max} + 1;
constexpr unsigned fifteen_bits = std::bit_width(static_cast<unsigned>(portable_rand::max));
constexpr unsigned glibc_rand_bits = 31;

// For x % 10000 on 15 bits, 5 has four preimages (5, 10005, 20005, 30005) and 9995 has three, so
// in 10^9 draws they come up about 122070 and 91553 times. Without the watched pair the extremes
// of the profile take their place.
way_figures figures_of(reduction r, reduction_shape s, bool watched_pair) {
  const preimage_counts counts = count_preimages(r, s);
  way_figures f;
  f.way = r;
  f.profile = profile_of(counts);
  f.shows_after = draws_until_bias_shows(f.profile);
  f.low_preimages = watched_pair ? preimages_of_value(r, s, low_value) : f.profile.most;
  f.high_preimages = watched_pair ? preimages_of_value(r, s, high_value) : f.profile.fewest;
  f.low_per_billion = f.profile.expected_count(f.low_preimages, 1e9);
  f.high_per_billion = f.profile.expected_count(f.high_preimages, 1e9);
  f.rejected_share = f.profile.rejected_share();
  // 2^w itself at 64 bits: in 128 bits, then a double.
  const wide_uint raw_values = s.raw_total();
  // The mean number of tries when a share of raw values is thrown away: rejecting 2768 of 32768
  // leaves 30000, so 32768 / 30000, about 1.09 raw values per output. Without rejection it is
  // exactly 1.
  f.raw_per_output = static_cast<double>(raw_values) /
                     static_cast<double>(raw_values - f.profile.rejected);
  f.divisions = divisions_on_common_path(r);
  return f;
}

}  // namespace

const way_figures& source_figures::of(reduction r) const {
  for (const way_figures& f : ways) {
    if (f.way == r) {
      return f;
    }
  }
  // Reached only when the ways were not filled from every_reduction, a mistake of the caller
  // rather than of the input.
  throw std::logic_error("source_figures: a way not counted");
}

unsigned divisions_on_common_path(reduction r) {
  switch (r) {
    case reduction::remainder:
      return 1;
    case reduction::top_rejection:        // the largest multiple of n, then x % n
    case reduction::threshold_rejection:  // (2^w - n) % n, then x % n
      return 2;
    case reduction::nearly_divisionless:  // its one division only where the low part is short
    case reduction::multiply_shift:
    case reduction::bitmask_rejection:
    case reduction::float_multiply:
    case reduction::double_multiply:
      return 0;
  }
  // A reduction added without a case above would count as free of divisions here, and so be
  // favoured by an untimed recommendation.
  return 0;
}

std::vector<source_table> programs_sources() { return common_sources(value_range); }

std::vector<source_table> common_sources(std::uint64_t range) {
  std::vector<source_table> sources;
  const std::string n = std::to_string(range);
  // The bound is inclusive: a range of 32768 still gives every value one raw value, while 32769
  // could not be reached and the source is left out.
  if (range <= fifteen_bit_raw_values) {
    sources.push_back({"The 15-bit generator (RAND_MAX 32767)",
                       "x % " + n, "of the 15-bit generator (RAND_MAX 32767)",
                       {fifteen_bits, range}});
  }
  // Exactly one table of 32 or 64 bits is added, and it comes last, where answer_range looks for
  // the way to recommend. The glibc comparison is asked for only up to 2^31, as many values as 31
  // bits hold.
  if (range <= std::uint64_t{1} << 32) {
    sources.push_back({"MT19937, 32-bit outputs", "x % " + n, "of MT19937's 32-bit outputs",
                       {32, range}, range <= (std::uint64_t{1} << glibc_rand_bits)});
  } else {
    sources.push_back({"64-bit raw values (two MT19937 outputs)", "x % " + n,
                       "of 64-bit raw values", {64, range}});
  }
  return sources;
}

source_table named_source_table(std::uint64_t range, const named_source& source) {
  const std::string n = std::to_string(range);
  const reduction_shape shape{source.raw_bits, range};
  // The shape is the same either way; a given RAND_MAX changes only the wording, from x to rand().
  if (source.rand_max) {
    const std::string rand_max = std::to_string(*source.rand_max);
    return {"rand() with RAND_MAX " + rand_max, "rand() % " + n, "with RAND_MAX " + rand_max,
            shape};
  }
  const std::string bits = std::to_string(source.raw_bits);
  return {"A " + bits + "-bit source", "x % " + n, "of a " + bits + "-bit source", shape};
}

time_difference compare_times(const time_spread& a, const time_spread& b, std::uint64_t rounds) {
  // A single round has equal least and most, so any small difference would pass for a real one
  // below.
  if (rounds < 2) {
    return time_difference::one_round;
  }
  // Spreads that merely touch count as overlapping: 1.0 to 1.2 against 1.3 to 1.5 is faster,
  // against 1.2 to 1.5 it is within the spread.
  if (a.most < b.least) {
    return time_difference::faster;
  }
  if (a.least > b.most) {
    return time_difference::slower;
  }
  return time_difference::within_spread;
}

function_figures figures_of_function(range_function f, std::uint64_t n) {
  function_figures figures{f, answer_of(f, n), {}, {}, 0};
  // A function that does not take the range, or is out of reach of counting, keeps its default
  // profile; exact() asks counted() first, so those defaults never pass for an exact result.
  if (figures.counted()) {
    figures.profile = profile_of(figures.answer.counts);
    figures.shows_after = draws_until_bias_shows(figures.profile);
    figures.rejected_share = figures.profile.rejected_share();
  }
  return figures;
}

range_answer answer_range(const std::vector<source_table>& sources,
                          std::optional<timing_figures> timing,
                          const std::vector<range_function>& functions, std::uint64_t range) {
  range_answer answer;
  // The sources are expected to share one range, since the first one's stands for the whole
  // answer. The range argument matters only when there are no sources.
  answer.range = sources.empty() ? range : sources.front().shape.range;
  for (const range_function f : functions) {
    answer.functions.push_back(figures_of_function(f, answer.range));
  }
  for (const source_table& t : sources) {
    source_figures s{t, t.shape.range == static_cast<std::uint64_t>(value_range), {}, {}};
    for (const reduction r : every_reduction) {
      s.ways.push_back(figures_of(r, t.shape, s.watched_pair));
    }
    if (t.glibc_after) {
      const reduction_shape glibc{glibc_rand_bits, t.shape.range};
      s.glibc = glibc_figures{
          glibc, draws_until_bias_shows(profile_of(count_preimages(reduction::remainder, glibc)))};
    }
    answer.sources.push_back(std::move(s));
  }
  if (timing) {
    const auto remainder = timing->ways.find(reduction::remainder);
    const auto c_rand = timing->functions.find(range_function::c_rand);
    // The base is copied before the entry is changed. With neither rand() nor the remainder timed,
    // each function is set against itself, which gives a ratio of 1.
    for (auto& [f, t] : timing->functions) {
      // Against rand() % n where it was timed, else against the forms' remainder.
      const time_spread base = c_rand != timing->functions.end() ? c_rand->second.time
                               : remainder != timing->ways.end() ? remainder->second.time
                                                                 : t.time;
      t.against_remainder = t.time.median / base.median;
      t.difference = compare_times(t.time, base, timing->rounds);
    }
  }
  if (timing && timing->functions.count(range_function::c_rand) != 0) {
    for (const function_figures& f : answer.functions) {
      const auto t = timing->functions.find(f.function);
      // The at() for the current fastest cannot throw: a function is stored there only after it
      // was found among the times.
      if (f.exact() && t != timing->functions.end() &&
          (!answer.fastest_exact_call ||
           t->second.time.median < timing->functions.at(*answer.fastest_exact_call).time.median)) {
        answer.fastest_exact_call = f.function;
      }
    }
  }
  // With library functions alone there are no ways to choose from, and the lookups of timed ways
  // below would throw on an empty map.
  if (answer.sources.empty()) {
    answer.timing = std::move(timing);
    return answer;
  }
  // Instead of the remainder: the fastest exact way where timed, else the exact way with the
  // fewest divisions and raw values per output, on the source the times are of.
  const source_figures& last = answer.sources.back();
  // Points into answer.sources, so that vector must not grow or move while this is in use.
  const way_figures* best = nullptr;
  for (const way_figures& f : last.ways) {
    if (!f.exact()) {
      continue;
    }
    const auto better = [&](const way_figures& a, const way_figures& b) {
      if (timing) {
        // Given times together with sources, every exact way and the remainder must have been
        // timed, or at() throws.
        return timing->ways.at(a.way).time.median < timing->ways.at(b.way).time.median;
      }
      return a.divisions != b.divisions ? a.divisions < b.divisions
                                        : a.raw_per_output < b.raw_per_output;
    };
    // The comparison is strict, so of equal ways the first in the order of every_reduction stays.
    if (best == nullptr || better(f, *best)) {
      best = &f;
    }
  }
  if (timing) {
    const time_spread remainder = timing->ways.at(reduction::remainder).time;
    for (auto& [way, t] : timing->ways) {
      t.against_remainder = t.time.median / remainder.median;
      t.difference = compare_times(t.time, remainder, timing->rounds);
    }
  }
  if (best != nullptr) {
    recommendation rec{best->way, std::nullopt};
    if (timing) {
      // Reads the difference that the loop over the timed ways has just set; before that loop it
      // would still hold its default.
      rec.against_remainder = timing->ways.at(best->way).difference;
    }
    answer.instead = rec;
  }
  answer.timing = std::move(timing);
  return answer;
}

}  // namespace modbias
