// Nanoseconds per draw of each draw source, one at a time and in bulk, beside the standard
// library's engine and distribution doing the same job; of MT19937's bulk call on every
// SIMD target this processor runs (with Highway), and of its twist and tally apart, beside
// their portable forms. The 15-bit source's argument is the number of draws per iteration:
// its bulk call reads its counts off the generator's cycle, so its cost stops growing at
// 2^16 draws.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"
#ifdef MODBIAS_HAVE_HIGHWAY
#include "bench/twist_dispatch.h"
#include "hwy/targets.h"
#endif

namespace {

using namespace modbias;

// The draws per iteration of MT19937's benchmarks and the long stretch of the others.
constexpr std::int64_t long_stretch = 1 << 20;

void report_per_draw(benchmark::State& state, double draws) {
  state.counters["per_draw"] = benchmark::Counter(
      draws, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Source>
void one_draw_at_a_time(benchmark::State& state, Source& source, std::int64_t draws) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(count_one_draw_at_a_time(
        source, static_cast<std::uint64_t>(draws), low_value, high_value));
  }
  report_per_draw(state, draws);
}

template <class Source>
void bulk_draws(benchmark::State& state, Source& source, std::int64_t draws) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        source.count_draws(static_cast<std::uint64_t>(draws), experiment_values));
  }
  report_per_draw(state, draws);
}

void stdlib_source_single(benchmark::State& state) {
  stdlib_source source(1);
  one_draw_at_a_time(state, source, state.range(0));
}

void stdlib_source_bulk(benchmark::State& state) {
  stdlib_source source(1);
  bulk_draws(state, source, state.range(0));
}

// modbench's whole run: the source told its trials of 10^9 draws at once.
void stdlib_source_run(benchmark::State& state) {
  stdlib_source source(1);
  for (auto _ : state) {
    source.count_stretches(static_cast<std::uint64_t>(draws_per_trial), trial_count,
                           experiment_values, [](watched_counts counts) {
                             // A copy: DoNotOptimize of a const reference is deprecated.
                             benchmark::DoNotOptimize(counts);
                             return true;
                           });
  }
  report_per_draw(state, static_cast<double>(draws_per_trial) * trial_count);
}

void std_mt19937_uniform_int_distribution(benchmark::State& state) {
  std::mt19937 engine(5489);
  std::uniform_int_distribution<int> distribution(0, value_range - 1);
  auto draw = [&] { return distribution(engine); };
  one_draw_at_a_time(state, draw, state.range(0));
}

void mt19937_one_draw_at_a_time(benchmark::State& state) {
  mt19937_source source(5489);
  one_draw_at_a_time(state, source, long_stretch);
}

// At the target the dispatcher runs, or is held to (on_target).
void mt19937_bulk(benchmark::State& state) {
  mt19937_source source(5489);
  bulk_draws(state, source, long_stretch);
}

// A state with the scratch words that the fast twist uses after it.
using twist_buffer =
    std::array<std::uint32_t, mt19937_engine::state_size + mt19937_engine::twist_overhang>;

twist_buffer seeded_words() {
  twist_buffer words{};
  std::uint32_t x = 5489;
  for (std::uint32_t& word : words) {
    x = x * 1103515245u + 12345u;
    word = x;
  }
  return words;
}

template <void (*Twist)(std::uint32_t*)>
void mt19937_twist(benchmark::State& state) {
  auto words = seeded_words();
  for (auto _ : state) {
    Twist(words.data());
    benchmark::DoNotOptimize(words.data());
  }
  report_per_draw(state, mt19937_engine::state_size);
}

template <tempered_tally (*Tally)(const std::uint32_t*, std::size_t, watched_values)>
void mt19937_tally(benchmark::State& state) {
  const auto words = seeded_words();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Tally(words.data(), mt19937_engine::state_size, experiment_values));
  }
  report_per_draw(state, mt19937_engine::state_size);
}

BENCHMARK(stdlib_source_single)->Arg(1000)->Arg(long_stretch);
BENCHMARK(stdlib_source_bulk)->Arg(1000)->Arg(long_stretch)->Arg(1'000'000'000);
BENCHMARK(stdlib_source_run);
BENCHMARK(std_mt19937_uniform_int_distribution)->Arg(long_stretch);

#ifdef MODBIAS_HAVE_HIGHWAY
// Runs `body` with the dispatcher held to `target`, then gives back the targets held
// before: not 0, which would have Highway detect them itself where the kernels hand it
// theirs (highway_targets_without_aes.h).
template <class Body>
void on_target(benchmark::State& state, std::int64_t target, Body body) {
  const std::int64_t supported = hwy::SupportedTargets();
  hwy::SetSupportedTargetsForTest(target);
  body(state);
  hwy::SetSupportedTargetsForTest(supported);
}
#endif

#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
// A chain of dependent additions, one cycle each on every core we run on: the clock that
// per-draw times are read against (cycles per draw = per_draw / per_cycle).
void clock_cycle(benchmark::State& state) {
  constexpr int additions = 1 << 16;
  std::uint32_t x = 0;
  for (auto _ : state) {
    for (int i = 0; i < additions; i += 8) {
#if defined(__aarch64__)
      asm volatile(
          "add %w0, %w0, #1\n add %w0, %w0, #1\n add %w0, %w0, #1\n add %w0, %w0, #1\n"
          "add %w0, %w0, #1\n add %w0, %w0, #1\n add %w0, %w0, #1\n add %w0, %w0, #1"
          : "+r"(x));
#else
      asm volatile(
          "add $1, %0\n add $1, %0\n add $1, %0\n add $1, %0\n"
          "add $1, %0\n add $1, %0\n add $1, %0\n add $1, %0"
          : "+r"(x));
#endif
    }
  }
  benchmark::DoNotOptimize(x);
  state.counters["per_cycle"] = benchmark::Counter(
      additions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
  benchmark::RegisterBenchmark("clock_cycle", clock_cycle);
#endif
  benchmark::RegisterBenchmark("mt19937_bulk/one_draw_at_a_time", mt19937_one_draw_at_a_time);
  benchmark::RegisterBenchmark("mt19937_twist/portable", mt19937_twist<twist_words_portable>);
  benchmark::RegisterBenchmark("mt19937_tally/portable",
                               mt19937_tally<tally_tempered_words_portable>);
#ifdef MODBIAS_HAVE_HIGHWAY
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    const std::string name = hwy::TargetName(target);
    const auto at = [target](auto body) {
      return [target, body](benchmark::State& state) { on_target(state, target, body); };
    };
    benchmark::RegisterBenchmark(("mt19937_bulk/" + name).c_str(), at(mt19937_bulk));
    benchmark::RegisterBenchmark(("mt19937_twist/" + name).c_str(),
                                 at(mt19937_twist<dispatched_twist_words>));
    benchmark::RegisterBenchmark(("mt19937_tally/" + name).c_str(),
                                 at(mt19937_tally<tally_tempered_words>));
  }
#else
  // Without Highway the bulk call takes the portable forms.
  benchmark::RegisterBenchmark("mt19937_bulk/portable", mt19937_bulk);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
