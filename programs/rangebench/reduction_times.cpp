#include "programs/rangebench/reduction_times.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "experiment/watched_values.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"
#include "programs/rangebench/processor_name.h"

namespace modbias {

namespace {

// A loop timed in rounds: it runs the given number of draws and returns their counts of
// two values, so that nothing is left out.
struct timed_loop {
  std::string name;
  std::function<watched_counts(std::uint64_t)> run;
  std::vector<double> nanoseconds_per_draw{};
};

// The two values each loop counts: the programs' pair, or the range's two ends.
struct counted_pair {
  std::uint64_t low;
  std::uint64_t high;
};

// MT19937's outputs for the timed reductions, made in bulk beforehand so that a time is
// the reduction's own and not the engine's: 2^16 outputs (256 KiB), read in a ring.
class output_ring {
 public:
  static constexpr std::size_t size = std::size_t{1} << 16;

  explicit output_ring(std::shared_ptr<const std::vector<std::uint32_t>> outputs)
      : outputs_(std::move(outputs)) {}

  std::uint32_t operator()() {
    const std::uint32_t x = (*outputs_)[next_];
    next_ = (next_ + 1) & (size - 1);
    return x;
  }

 private:
  std::shared_ptr<const std::vector<std::uint32_t>> outputs_;
  std::size_t next_ = 0;
};

// One draw at a time through the one-draw form, each counted as the programs count; the
// shape from `shape_of`, a constant where the range is known when built.
template <reduction R, class ShapeOf>
timed_loop one_draw_loop(const std::shared_ptr<const std::vector<std::uint32_t>>& outputs,
                         ShapeOf shape_of, counted_pair watched) {
  auto ring = std::make_shared<output_ring>(outputs);
  return {"", [ring, shape_of, watched](std::uint64_t draws) {
            watched_counts counts;
            for (std::uint64_t i = 0; i < draws; ++i) {
              const std::uint32_t v = reduce_one_draw<R>(*ring, shape_of());
              counts.low += v == watched.low ? 1 : 0;
              counts.high += v == watched.high ? 1 : 0;
            }
            return counts;
          }};
}

template <class ShapeOf>
void add_reduction_loops(std::vector<timed_loop>& loops,
                         const std::shared_ptr<const std::vector<std::uint32_t>>& outputs,
                         ShapeOf shape_of, counted_pair watched) {
  loops.push_back(one_draw_loop<reduction::remainder>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::top_rejection>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::multiply_shift>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::nearly_divisionless>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::threshold_rejection>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::bitmask_rejection>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::float_multiply>(outputs, shape_of, watched));
  loops.push_back(one_draw_loop<reduction::double_multiply>(outputs, shape_of, watched));
}

// Counts two values among the draws of `draw`, one at a time.
template <class Draw>
watched_counts count_each(Draw& draw, std::uint64_t draws, counted_pair watched) {
  watched_counts counts;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const std::uint32_t x = draw();
    counts.low += x == watched.low ? 1 : 0;
    counts.high += x == watched.high ? 1 : 0;
  }
  return counts;
}

std::vector<timed_loop> timed_loops(reduction_shape s, bool programs_case) {
  auto outputs = std::make_shared<std::vector<std::uint32_t>>(output_ring::size);
  mt19937_engine engine(5489u);
  for (std::uint32_t& x : *outputs) {
    x = engine() >> (32 - s.raw_bits);
  }
  const counted_pair watched = programs_case ? counted_pair{low_value, high_value}
                                             : counted_pair{0, s.range - 1u};
  std::vector<timed_loop> loops;
  if (programs_case) {
    add_reduction_loops(loops, outputs, [] { return reduction_shape{32, 10000}; }, watched);
  } else {
    add_reduction_loops(loops, outputs, [s] { return s; }, watched);
  }
  // What the reductions' times hold besides the reduction, and the programs' own loops.
  auto ring = std::make_shared<output_ring>(outputs);
  loops.push_back({"the same outputs counted unreduced (the reading and counting in each "
                   "time above)",
                   [ring, watched](std::uint64_t draws) { return count_each(*ring, draws, watched); }});
  auto plain_engine = std::make_shared<mt19937_engine>(5489u);
  loops.push_back({"this project's MT19937 engine, one output at a time, counted unreduced",
                   [plain_engine, watched](std::uint64_t draws) {
                     return count_each(*plain_engine, draws, watched);
                   }});
  if (programs_case) {
    auto unibench_source = std::make_shared<mt19937_source>(5489u);
    loops.push_back({std::string("unibench's own loop, MT19937 with its rejection in bulk, "
                                 "kernels for ") +
                         mt19937_kernel_target(),
                     [unibench_source](std::uint64_t draws) {
                       return unibench_source->count_draws(draws, experiment_values);
                     }});
    auto modbench_source = std::make_shared<stdlib_source>(1u);
    loops.push_back({"modbench's own loop, the 15-bit generator's counts read off its cycle",
                     [modbench_source](std::uint64_t draws) {
                       return modbench_source->count_draws(draws, experiment_values);
                     }});
  }
  return loops;
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  const std::size_t k = xs.size() / 2;
  return xs.size() % 2 == 1 ? xs[k] : (xs[k - 1] + xs[k]) / 2.0;
}

}  // namespace

reduction_times time_reductions(reduction_shape s, bool programs_case, std::uint64_t draws,
                                std::uint64_t rounds) {
  std::vector<timed_loop> loops = timed_loops(s, programs_case);
  std::uint64_t seen = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    for (timed_loop& loop : loops) {
      const auto start = std::chrono::steady_clock::now();
      const watched_counts counts = loop.run(draws);
      const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
      seen += counts.low + counts.high;
      loop.nanoseconds_per_draw.push_back(took.count() / static_cast<double>(draws));
    }
  }
  reduction_times times;
  times.draws_per_round = draws;
  times.rounds = rounds;
  times.processor = processor_name();
  for (std::size_t k = 0; k < loops.size(); ++k) {
    const double ns = median(loops[k].nanoseconds_per_draw);
    if (k < std::size(every_reduction)) {
      times.nanoseconds_per_draw.push_back(ns);
    } else {
      times.beside.push_back({loops[k].name, ns});
    }
  }
  // Summed only so that no loop's work can be left out.
  times.values_counted = seen;
  return times;
}

}  // namespace modbias
