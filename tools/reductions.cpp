// Every common way of reducing a raw random value to 0..9999, side by side: its exact bias,
// counted over every raw value of the 15-bit generator and of MT19937's 32-bit outputs,
// and its time per draw on MT19937 output on this machine, beside the programs' own loops.
//
// Usage: reductions [DRAWS [ROUNDS]]   DRAWS per timed loop and round (default 10^8; 0
// leaves the times out), ROUNDS of every loop in turn (default 5), medians shown.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "programs/program_exit.h"
#include "sources/mt19937/mt19937_engine.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"
#include "tools/bias_profile.h"
#include "tools/preimage_counts.h"
#include "tools/range_reductions.h"

namespace {

using namespace modbias;

constexpr std::uint32_t n = value_range;
constexpr reduction_shape fifteen_bits{15, n};
constexpr reduction_shape thirty_two_bits{32, n};

std::string format(const char* pattern, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string reduction_name(reduction r, reduction_shape s) {
  switch (r) {
    case reduction::remainder:
      return s.raw_bits == 15 ? "`x % 10000` (modbench's)" : "`x % 10000`";
    case reduction::top_rejection:
      return s.raw_bits == 32 ? "top stretch rejected, then `x % 10000` (unibench's)"
                              : "top stretch rejected, then `x % 10000`";
    case reduction::multiply_shift:
      return format("multiply-shift `(x * 10000) >> %u`", s.raw_bits);
    case reduction::nearly_divisionless:
      return "Lemire's nearly divisionless (multiply-shift with rejection)";
    case reduction::threshold_rejection:
      return format("`x < %llu` rejected (`(2^%u - 10000) %% 10000`), then `x %% 10000` "
                    "(the library form)",
                    static_cast<unsigned long long>((s.raw_values() - n) % n), s.raw_bits);
    case reduction::bitmask_rejection:
      return "bitmask `x & 16383`, rejected from 10000 up";
    case reduction::float_multiply:
      return s.raw_bits <= 24 ? format("`(int)(u * 10000.0f)`, float `u = x / 2^%u`", s.raw_bits)
                              : format("`(int)(u * 10000.0f)`, float `u = (x >> %u) / 2^24`",
                                       s.raw_bits - 24);
    case reduction::double_multiply:
      return format("`(int)(u * 10000.0)`, double `u = x / 2^%u`", s.raw_bits);
  }
  return "";
}

std::string share_text(double share) {
  return share == 0.0 ? "0" : format("%.3g %%", 100.0 * share);
}

// 5734375 as "5,734,375"; from 10^15 on as "9.22 × 10^16".
std::string draws_text(double draws) {
  if (draws >= 1e15) {
    const int exponent = static_cast<int>(std::floor(std::log10(draws)));
    return format("%.2f × 10^%d", draws / std::pow(10.0, exponent), exponent);
  }
  const std::string digits = format("%.0f", draws);
  std::string grouped;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k != 0 && (digits.size() - k) % 3 == 0) {
      grouped += ',';
    }
    grouped += digits[k];
  }
  return grouped;
}

std::string duration_text(double seconds) {
  constexpr double day = 86400.0;
  if (seconds < 1.0) {
    return format("%.3g ms", seconds * 1e3);
  }
  if (seconds < 2 * day) {
    return format("%.3g s", seconds);
  }
  if (seconds < 730 * day) {
    return format("%.3g days", seconds / day);
  }
  return format("%.3g years", seconds / (365.25 * day));
}

std::string bias_line(const char* source, reduction_shape s) {
  const auto draws = draws_until_bias_shows(profile_of(count_preimages(reduction::remainder, s)));
  return format("%s, `x %% 10000`: the most and least likely values stand five standard "
                "deviations apart after %s draws (%s at 10^9 draws a second).\n",
                source, draws_text(*draws).c_str(), duration_text(*draws / 1e9).c_str());
}

// --- times ------------------------------------------------------------------

// A loop timed in rounds: it runs the given number of draws and returns their counts of
// the watched values, so that nothing is left out.
struct timed_loop {
  std::string name;
  std::function<watched_counts(std::uint64_t)> run;
  std::vector<double> nanoseconds_per_draw{};
};

constexpr watched_values watched = *watched_values::of(low_value, high_value);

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

// One draw at a time through the one-draw form, each counted as the programs count.
template <reduction R>
timed_loop one_draw_loop(const std::shared_ptr<const std::vector<std::uint32_t>>& outputs) {
  auto ring = std::make_shared<output_ring>(outputs);
  return {reduction_name(R, thirty_two_bits), [ring](std::uint64_t draws) {
            watched_counts counts;
            for (std::uint64_t i = 0; i < draws; ++i) {
              const std::uint32_t v = reduce_one_draw<R>(*ring, thirty_two_bits);
              counts.low += v == low_value ? 1 : 0;
              counts.high += v == high_value ? 1 : 0;
            }
            return counts;
          }};
}

// Counts the watched values among the draws of `draw`, one at a time.
template <class Draw>
watched_counts count_each(Draw& draw, std::uint64_t draws) {
  watched_counts counts;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const std::uint32_t x = draw();
    counts.low += x == low_value ? 1 : 0;
    counts.high += x == high_value ? 1 : 0;
  }
  return counts;
}

std::vector<timed_loop> timed_loops() {
  auto outputs = std::make_shared<std::vector<std::uint32_t>>(output_ring::size);
  mt19937_engine engine(5489u);
  for (std::uint32_t& x : *outputs) {
    x = engine();
  }
  std::vector<timed_loop> loops;
  loops.push_back(one_draw_loop<reduction::remainder>(outputs));
  loops.push_back(one_draw_loop<reduction::top_rejection>(outputs));
  loops.push_back(one_draw_loop<reduction::multiply_shift>(outputs));
  loops.push_back(one_draw_loop<reduction::nearly_divisionless>(outputs));
  loops.push_back(one_draw_loop<reduction::threshold_rejection>(outputs));
  loops.push_back(one_draw_loop<reduction::bitmask_rejection>(outputs));
  loops.push_back(one_draw_loop<reduction::float_multiply>(outputs));
  loops.push_back(one_draw_loop<reduction::double_multiply>(outputs));
  // What the reductions' times hold besides the reduction, and the programs' own loops.
  auto ring = std::make_shared<output_ring>(outputs);
  loops.push_back({"the same outputs counted unreduced (the reading and counting in each "
                   "time above)",
                   [ring](std::uint64_t draws) { return count_each(*ring, draws); }});
  auto plain_engine = std::make_shared<mt19937_engine>(5489u);
  loops.push_back({"this project's MT19937 engine, one output at a time, counted unreduced",
                   [plain_engine](std::uint64_t draws) { return count_each(*plain_engine, draws); }});
  auto unibench_source = std::make_shared<mt19937_source>(5489u);
  loops.push_back(
      {format("unibench's own loop, MT19937 with its rejection in bulk, kernels for %s",
              mt19937_kernel_target()),
       [unibench_source](std::uint64_t draws) { return unibench_source->count_draws(draws, watched); }});
  auto modbench_source = std::make_shared<stdlib_source>(1u);
  loops.push_back({"modbench's own loop, the 15-bit generator's counts read off its cycle",
                   [modbench_source](std::uint64_t draws) {
                     return modbench_source->count_draws(draws, watched);
                   }});
  return loops;
}

// Every loop once a round, in turn, so that a change of the machine's load falls on all.
void time_loops(std::vector<timed_loop>& loops, std::uint64_t draws, int rounds) {
  std::uint64_t seen = 0;
  for (int round = 0; round < rounds; ++round) {
    for (timed_loop& loop : loops) {
      const auto start = std::chrono::steady_clock::now();
      const watched_counts counts = loop.run(draws);
      const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
      seen += counts.low + counts.high;
      loop.nanoseconds_per_draw.push_back(took.count() / static_cast<double>(draws));
    }
  }
  if (seen == 0) {
    std::fputs("(no watched value came up)\n", stderr);
  }
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  const std::size_t k = xs.size() / 2;
  return xs.size() % 2 == 1 ? xs[k] : (xs[k - 1] + xs[k]) / 2.0;
}

// The processor as it names itself, with its family and model; Linux only.
std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string name, vendor, family, model;
  for (std::string line; std::getline(cpuinfo, line);) {
    const auto value = [&line] {
      const auto colon = line.find(':');
      return colon == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', colon + 1));
    };
    const auto is = [&line](const char* key) { return line.rfind(key, 0) == 0; };
    for (auto [key, field] : {std::pair{"model name", &name}, std::pair{"vendor_id", &vendor},
                              std::pair{"cpu family", &family}, std::pair{"model\t", &model}}) {
      if (field->empty() && is(key)) {
        *field = value();
      }
    }
  }
  if (name.empty()) {
    return "a processor that does not name itself here";
  }
  return name + " (" + vendor + " family " + family + ", model " + model + ")";
}

// --- the tables -------------------------------------------------------------

void print_table(reduction_shape s, const std::vector<timed_loop>* loops) {
  std::printf("| reduction | most likely: values × preimages | least likely: values × preimages "
              "| most / least likely | 5 per 10^9 draws | 9995 per 10^9 draws | raw values "
              "rejected | bias shows after (draws) |%s\n|---|---:|---:|---:|---:|---:|---:|---:|%s\n",
              loops ? " ns per draw | time against `x % 10000` |" : "", loops ? "---:|---:|" : "");
  for (std::size_t k = 0; k < std::size(every_reduction); ++k) {
    const reduction r = every_reduction[k];
    const preimage_counts counts = count_preimages(r, s);
    const bias_profile p = profile_of(counts);
    const auto shows_after = draws_until_bias_shows(p);
    std::printf("| %s | %u × %llu | %u × %llu | %.7f | %.2f | %.2f | %s | %s |",
                reduction_name(r, s).c_str(),
                p.values_with_most, static_cast<unsigned long long>(p.most), p.values_with_fewest,
                static_cast<unsigned long long>(p.fewest), p.likelihood_ratio(),
                expected_count(counts, low_value, 1e9), expected_count(counts, high_value, 1e9),
                share_text(p.rejected_share()).c_str(),
                shows_after ? draws_text(*shows_after).c_str() : "never");
    if (loops) {
      const double time = median((*loops)[k].nanoseconds_per_draw);
      std::printf(" %.2f | %.2fx |", time, time / median((*loops)[0].nanoseconds_per_draw));
    }
    std::printf("\n");
  }
}

std::optional<std::uint64_t> number_argument(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') {
    return std::nullopt;
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const auto draws = argc >= 2 ? number_argument(argv[1]) : std::optional<std::uint64_t>(100'000'000);
  const auto rounds = argc >= 3 ? number_argument(argv[2]) : std::optional<std::uint64_t>(5);
  if (argc > 3 || !draws || !rounds || *rounds == 0 || *rounds > 1000) {
    std::cerr << "usage: reductions [DRAWS [ROUNDS]]   (DRAWS 0 leaves the times out; ROUNDS 1 to 1000)\n";
    return 2;
  }

  std::vector<timed_loop> loops;
  if (*draws != 0) {
    loops = timed_loops();
    time_loops(loops, *draws, static_cast<int>(*rounds));
  }

  std::printf("Each common way of reducing a raw random value to 0..9999, its bias counted "
              "exactly over every raw value: a value's probability is its number of "
              "preimages over the raw values accepted.\n\n");
  std::printf("## The 15-bit generator (RAND_MAX 32767): 32768 raw values\n\n");
  print_table(fifteen_bits, nullptr);
  std::printf("\n%s", bias_line("The 15-bit generator", fifteen_bits).c_str());
  std::printf("\n## MT19937, 32-bit outputs: 4294967296 raw values\n\n");
  print_table(thirty_two_bits, loops.empty() ? nullptr : &loops);
  std::printf("\n%s", bias_line("MT19937", thirty_two_bits).c_str());
  std::printf("\n%s", bias_line("glibc's rand() (RAND_MAX 2147483647)", {31, n}).c_str());
  if (!loops.empty()) {
    std::printf("\nTimes: the median of %llu rounds of %llu draws each, one draw at a time "
                "through the reduction from MT19937 outputs made beforehand in bulk, counting "
                "5 and 9995 as the programs do; on %s. Beside them, per draw:\n\n",
                static_cast<unsigned long long>(*rounds), static_cast<unsigned long long>(*draws),
                processor_name().c_str());
    for (std::size_t k = std::size(every_reduction); k < loops.size(); ++k) {
      std::printf("- %s: %.4f ns\n", loops[k].name.c_str(), median(loops[k].nanoseconds_per_draw));
    }
  }

  if (const std::error_code failure = close_standard_output()) {
    write_failure_line(std::cerr, "reductions", "cannot write to standard output",
                       failure_reason(failure));
    return 1;
  }
  return 0;
}
