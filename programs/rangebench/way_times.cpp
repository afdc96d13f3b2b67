#include "programs/rangebench/way_times.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/progress.h"
#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "programs/rangebench/processor_name.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

namespace {

// A loop timed in rounds: it runs the given number of draws and returns their counts of
// two values, so that nothing is left out.
struct timed_loop {
  std::function<watched_counts(std::uint64_t)> run;
  std::vector<double> nanoseconds_per_draw{};
};

// The two values each loop counts: the programs' pair, or the range's two ends.
struct counted_pair {
  std::uint64_t low;
  std::uint64_t high;
};

template <class Word>
using output_list = std::shared_ptr<const std::vector<Word>>;

// The programs' range from 32-bit outputs, a constant when built.
constexpr reduction_shape programs_shape{32, value_range};

// MT19937's outputs for the timed ways, made in bulk beforehand so that a time is the
// way's own and not the engine's: 2^16 of them (256 KiB of 32-bit words), read in a ring.
template <class Word>
class output_ring {
 public:
  static constexpr std::size_t size = std::size_t{1} << 16;

  explicit output_ring(output_list<Word> outputs) : outputs_(std::move(outputs)) {}

  Word operator()() {
    const Word x = (*outputs_)[next_];
    next_ = (next_ + 1) & (size - 1);
    return x;
  }

 private:
  output_list<Word> outputs_;
  std::size_t next_ = 0;
};

// Counts two values among the draws of `draw`, one at a time.
template <class Draw>
watched_counts count_each(Draw draw, std::uint64_t draws, counted_pair watched) {
  watched_counts counts;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const std::uint64_t x = draw();
    counts.low += x == watched.low ? 1 : 0;
    counts.high += x == watched.high ? 1 : 0;
  }
  return counts;
}

// One draw at a time through way R's one-draw form; the shape from `shape_of`, a constant
// where the range is known when built.
template <reduction R, class Word, class ShapeOf>
timed_loop one_draw_loop(const output_list<Word>& outputs, ShapeOf shape_of,
                         counted_pair watched) {
  auto ring = std::make_shared<output_ring<Word>>(outputs);
  return {[ring, shape_of, watched](std::uint64_t draws) {
    return count_each([&] { return reduce_one_draw<R>(*ring, shape_of()); }, draws, watched);
  }};
}

// A loop for every way of every_reduction, made from the list itself.
template <class Word, class ShapeOf, std::size_t... K>
std::vector<std::pair<reduction, timed_loop>> way_loops(const output_list<Word>& outputs,
                                                         ShapeOf shape_of, counted_pair watched,
                                                         std::index_sequence<K...>) {
  return {{every_reduction[K],
           one_draw_loop<every_reduction[K]>(outputs, shape_of, watched)}...};
}

template <class Word, class ShapeOf>
std::vector<std::pair<reduction, timed_loop>> way_loops(const output_list<Word>& outputs,
                                                         ShapeOf shape_of, counted_pair watched) {
  return way_loops(outputs, shape_of, watched,
                   std::make_index_sequence<std::size(every_reduction)>{});
}

time_spread spread_of(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  const std::size_t k = xs.size() / 2;
  const double median = xs.size() % 2 == 1 ? xs[k] : (xs[k - 1] + xs[k]) / 2.0;
  return {median, xs.front(), xs.back()};
}

// Runs every loop `rounds` times in turn; the sum of what they counted. The meter moves
// between loops, never inside a timed one.
std::uint64_t run_rounds(const std::vector<timed_loop*>& loops, std::uint64_t draws,
                         std::uint64_t rounds) {
  std::uint64_t seen = 0;
  progress_meter progress("rangebench", "timed draws", draws * rounds * loops.size());
  std::uint64_t done = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    for (timed_loop* loop : loops) {
      progress.advance(done);
      done += draws;
      const auto start = std::chrono::steady_clock::now();
      const watched_counts counts = loop->run(draws);
      const std::chrono::duration<double, std::nano> took =
          std::chrono::steady_clock::now() - start;
      seen += counts.low + counts.high;
      loop->nanoseconds_per_draw.push_back(took.count() / static_cast<double>(draws));
    }
  }
  return seen;
}

}  // namespace

namespace {

// The top w bits of one 32-bit output, or past 32 bits of two, the first the high word.
template <class Word>
Word raw_value_of(mt19937_engine& engine, unsigned w) {
  if constexpr (sizeof(Word) == 4) {
    return engine() >> (32 - w);
  } else {
    const std::uint64_t high = engine();
    return ((high << 32) | engine()) >> (64 - w);
  }
}

template <class Word>
output_list<Word> made_outputs(unsigned w) {
  std::vector<Word> made(output_ring<Word>::size);
  mt19937_engine engine(5489u);
  for (Word& x : made) {
    x = raw_value_of<Word>(engine, w);
  }
  return std::make_shared<const std::vector<Word>>(std::move(made));
}

// One draw at a time through library call F, on words of its own width.
template <range_function F, class Word>
timed_loop function_loop(const output_list<Word>& outputs, std::uint64_t n,
                         counted_pair watched) {
  auto ring = std::make_shared<output_ring<Word>>(outputs);
  return {[ring, n, watched](std::uint64_t draws) {
    return count_each([&] { return draw_with<F>(*ring, n); }, draws, watched);
  }};
}

template <range_function F>
void add_function_loop(std::vector<std::pair<range_function, timed_loop>>& loops,
                       const std::vector<function_figures>& functions, std::uint64_t n,
                       counted_pair watched) {
  for (const function_figures& f : functions) {
    if (f.function == F && f.answer.in_domain) {
      const unsigned w = f.answer.word_bits;
      loops.emplace_back(F, w <= 32 ? function_loop<F>(made_outputs<std::uint32_t>(w), n, watched)
                                    : function_loop<F>(made_outputs<std::uint64_t>(w), n, watched));
    }
  }
}

// A loop for each function asked about, made from the list of every function itself.
template <std::size_t... K>
std::vector<std::pair<range_function, timed_loop>> function_loops(
    const std::vector<function_figures>& functions, std::uint64_t n, counted_pair watched,
    std::index_sequence<K...>) {
  std::vector<std::pair<range_function, timed_loop>> loops;
  (add_function_loop<range_function_table[K].function>(loops, functions, n, watched), ...);
  return loops;
}

template <class Word>
timing_figures timed_on(std::optional<reduction_shape> forms, bool programs_case,
                        const std::vector<function_figures>& functions, std::uint64_t n,
                        std::uint64_t draws, std::uint64_t rounds) {
  const reduction_shape s = forms.value_or(reduction_shape{32, n});
  const output_list<Word> outputs = made_outputs<Word>(s.raw_bits);
  const counted_pair watched =
      programs_case ? counted_pair{low_value, high_value} : counted_pair{0, n - 1};
  std::vector<std::pair<reduction, timed_loop>> ways;
  if (forms) {
    ways = programs_case ? way_loops(outputs, [] { return programs_shape; }, watched)
                         : way_loops(outputs, [s] { return s; }, watched);
  }
  auto calls = function_loops(functions, n, watched,
                              std::make_index_sequence<range_function_table.size()>{});
  auto ring = std::make_shared<output_ring<Word>>(outputs);
  timed_loop harness{[ring, watched](std::uint64_t k) {
    return count_each([&] { return (*ring)(); }, k, watched);
  }};
  std::vector<std::pair<std::string, timed_loop>> beside;
  auto plain_engine = std::make_shared<mt19937_engine>(5489u);
  beside.push_back({"this project's MT19937 engine, one output at a time",
                    {[plain_engine, watched](std::uint64_t k) {
                      return count_each([&] { return (*plain_engine)(); }, k, watched);
                    }}});
  if (programs_case) {
    auto unibench_source = std::make_shared<mt19937_source>(5489u);
    beside.push_back({std::string("unibench's loop: MT19937, its rejection in bulk, ") +
                          mt19937_kernel_target(),
                      {[unibench_source](std::uint64_t k) {
                        return unibench_source->count_draws(k, experiment_values);
                      }}});
    auto modbench_source = std::make_shared<stdlib_source>(1u);
    beside.push_back({"modbench's loop: the 15-bit counts read off its cycle",
                      {[modbench_source](std::uint64_t k) {
                        return modbench_source->count_draws(k, experiment_values);
                      }}});
  }
  std::vector<timed_loop*> loops;
  for (auto& [way, loop] : ways) {
    loops.push_back(&loop);
  }
  for (auto& [f, loop] : calls) {
    loops.push_back(&loop);
  }
  loops.push_back(&harness);
  for (auto& [name, loop] : beside) {
    loops.push_back(&loop);
  }
  timing_figures t;
  // Summed only so that no loop's work can be left out.
  t.values_counted = run_rounds(loops, draws, rounds);
  t.draws_per_round = draws;
  t.rounds = rounds;
  t.processor = processor_name();
  t.shape = programs_case ? programs_shape : s;
  t.range_built_in = programs_case;
  for (auto& [way, loop] : ways) {
    t.ways[way].time = spread_of(loop.nanoseconds_per_draw);
  }
  for (auto& [f, loop] : calls) {
    t.functions[f].time = spread_of(loop.nanoseconds_per_draw);
  }
  t.harness = spread_of(harness.nanoseconds_per_draw);
  for (auto& [name, loop] : beside) {
    t.beside.push_back({name, spread_of(loop.nanoseconds_per_draw)});
  }
  return t;
}

}  // namespace

timing_figures time_ways(std::optional<reduction_shape> forms, bool programs_case,
                         const std::vector<function_figures>& functions, std::uint64_t n,
                         std::uint64_t draws, std::uint64_t rounds) {
  return forms && forms->raw_bits > 32
             ? timed_on<std::uint64_t>(forms, programs_case, functions, n, draws, rounds)
             : timed_on<std::uint32_t>(forms, programs_case, functions, n, draws, rounds);
}

}  // namespace modbias

namespace modbias {

range_answer answer_request(const range_request& request) {
  std::vector<source_table> sources;
  const bool programs_case = !request.range && !request.function;
  const std::uint64_t n = request.range.value_or(value_range);
  std::vector<range_function> functions;
  if (request.function) {
    functions.push_back(*request.function);
  } else if (!request.source) {
    for (const range_function_facts& f : every_range_function()) {
      functions.push_back(f.function);
    }
  }
  if (request.function) {
    // The call alone.
  } else if (programs_case) {
    sources = programs_sources();
  } else if (!request.source) {
    sources = common_sources(n);
  } else {
    sources.push_back(named_source_table(n, *request.source));
  }
  std::optional<timing_figures> timing;
  if (request.draws != 0) {
    std::vector<function_figures> asked;
    for (const range_function f : functions) {
      asked.push_back(figures_of_function(f, n));
    }
    std::optional<reduction_shape> forms;
    if (!sources.empty()) {
      forms = sources.back().shape;
    }
    timing = time_ways(forms, programs_case, asked, n, request.draws, request.rounds);
  }
  return answer_range(sources, std::move(timing), functions, n);
}

}  // namespace modbias
