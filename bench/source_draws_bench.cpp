// Nanoseconds per draw of each source, one at a time and in bulk, beside the standard
// library's engine and distribution doing the same job. The argument is the number of draws
// per iteration: the 15-bit source's bulk call reads its counts off the generator's cycle,
// so its cost stops growing at 2^16 draws.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"

namespace {

using namespace modbias;

void report_per_draw(benchmark::State& state) {
  state.counters["per_draw"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Source>
void one_draw_at_a_time(benchmark::State& state, Source& source) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(count_one_draw_at_a_time(
        source, static_cast<std::uint64_t>(state.range(0)), low_value, high_value));
  }
  report_per_draw(state);
}

template <class Source>
void bulk_draws(benchmark::State& state, Source& source) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        source.count_draws(static_cast<std::uint64_t>(state.range(0)), experiment_values));
  }
  report_per_draw(state);
}

void stdlib_source_single(benchmark::State& state) {
  stdlib_source source(1);
  one_draw_at_a_time(state, source);
}

void stdlib_source_bulk(benchmark::State& state) {
  stdlib_source source(1);
  bulk_draws(state, source);
}

void mt19937_source_single(benchmark::State& state) {
  mt19937_source source(5489);
  one_draw_at_a_time(state, source);
}

void mt19937_source_bulk(benchmark::State& state) {
  mt19937_source source(5489);
  bulk_draws(state, source);
}

void std_mt19937_uniform_int_distribution(benchmark::State& state) {
  std::mt19937 engine(5489);
  std::uniform_int_distribution<int> distribution(0, value_range - 1);
  auto draw = [&] { return distribution(engine); };
  one_draw_at_a_time(state, draw);
}

constexpr std::int64_t long_stretch = 1 << 20;

BENCHMARK(stdlib_source_single)->Arg(1000)->Arg(long_stretch);
BENCHMARK(stdlib_source_bulk)->Arg(1000)->Arg(long_stretch)->Arg(1'000'000'000);
BENCHMARK(mt19937_source_single)->Arg(long_stretch);
BENCHMARK(mt19937_source_bulk)->Arg(long_stretch);
BENCHMARK(std_mt19937_uniform_int_distribution)->Arg(long_stretch);

}  // namespace

BENCHMARK_MAIN();
