// rangebench: every common way of reducing a raw random value to a range, side by side:
// its exact bias, counted over every raw value, and its time per draw on this processor.
// With no range, the programs' case: 0..9999 from the 15-bit generator and from MT19937.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/checked_output.h"
#include "console/out_of_memory_ending.h"
#include "console/count_argument.h"
#include "console/figure_text.h"
#include "programs/rangebench/processor_name.h"
#include "programs/rangebench/reduction_report.h"
#include "programs/rangebench/reduction_times.h"
#include "console/command_line.h"

namespace {

using namespace modbias;

constexpr const char* program = "rangebench";
constexpr const char* usage =
    "usage: rangebench [--markdown] [--draws N] [--rounds N] [RANGE [--bits W | --rand-max M]]";
constexpr const char* help =
    "       rangebench --processor\n"
    "\n"
    "Every common way of reducing a raw random value to 0..RANGE-1 (default 10000): each\n"
    "value's preimages counted exactly over every raw value, and each reduction's time.\n"
    "\n"
    "  RANGE          2 up to the source's raw values (at most 4294967295)\n"
    "  --bits W       a source of W-bit raw values, W from 1 to 32\n"
    "  --rand-max M   rand()'s source: raw values 0..M, M one less than a power of two\n"
    "                 (32767, 2147483647); without a source, the 15-bit generator and 32 bits\n"
    "  --draws N      draws per timed loop and round (default 10000000; 0: no times)\n"
    "  --rounds N     rounds of every timed loop in turn, 1 to 100 (default 5); medians\n"
    "  --markdown     the tables in Markdown, as docs/reductions.md holds them\n"
    "  --processor    the processor's name, vendor, family and model, and nothing else\n";

constexpr std::uint64_t default_draws = 10'000'000;
constexpr std::uint64_t most_draws = 1'000'000'000;
constexpr std::uint64_t default_rounds = 5;
constexpr std::uint64_t most_rounds = 100;

struct request {
  bool markdown = false;
  bool processor = false;
  bool help = false;
  std::uint64_t draws = default_draws;
  std::uint64_t rounds = default_rounds;
  std::optional<std::uint64_t> range;
  std::optional<unsigned> raw_bits;
  std::string source_title;
};

// The count after an option, if there is one.
std::optional<std::uint64_t> number(const char* text, std::uint64_t least, std::uint64_t most) {
  return text == nullptr ? std::nullopt : count_argument(text, least, most);
}

std::optional<request> parse(int argc, char** argv) {
  request r;
  for (int k = 1; k < argc; ++k) {
    const std::string_view a = argv[k];
    const char* next = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "--help") {
      r.help = true;
    } else if (a == "--markdown") {
      r.markdown = true;
    } else if (a == "--processor") {
      r.processor = true;
    } else if (a == "--draws") {
      const auto n = number(next, 0, most_draws);
      if (!n) {
        return std::nullopt;
      }
      r.draws = *n;
      ++k;
    } else if (a == "--rounds") {
      const auto n = number(next, 1, most_rounds);
      if (!n) {
        return std::nullopt;
      }
      r.rounds = *n;
      ++k;
    } else if (a == "--bits") {
      const auto w = number(next, 1, 32);
      if (!w || r.raw_bits) {
        return std::nullopt;
      }
      r.raw_bits = static_cast<unsigned>(*w);
      r.source_title = formatted("A %u-bit source", *r.raw_bits);
      ++k;
    } else if (a == "--rand-max") {
      const auto m = number(next, 1, 0xFFFF'FFFFu);
      // rand() gives 0..RAND_MAX, one less than a power of two in every C library.
      if (!m || ((*m + 1) & *m) != 0 || r.raw_bits) {
        return std::nullopt;
      }
      r.raw_bits = static_cast<unsigned>(std::bit_width(*m));
      r.source_title = "rand() with RAND_MAX " + std::to_string(*m);
      ++k;
    } else if (!r.range) {
      r.range = number(argv[k], 2, 0xFFFF'FFFFu);
      if (!r.range) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (r.raw_bits && (!r.range || *r.range > (std::uint64_t{1} << *r.raw_bits))) {
    return std::nullopt;
  }
  return r;
}

// Standard output written whole and closed, or the one failure line and status 1.
int finish(std::string_view text) { return print_text(program, text); }

int run(int argc, char** argv) {
  const std::optional<request> r = parse(argc, argv);
  if (!r) {
    return refuse_command_line(program, usage);
  }
  if (r->help) {
    return finish(std::string(usage) + '\n' + help);
  }
  if (r->processor) {
    return finish(processor_name() + '\n');
  }
  std::vector<source_table> sources;
  bool programs_case = false;
  if (!r->range) {
    sources = programs_sources();
    programs_case = true;
  } else if (!r->raw_bits) {
    sources = common_sources(static_cast<std::uint32_t>(*r->range));
  } else {
    sources.push_back({r->source_title, {*r->raw_bits, static_cast<std::uint32_t>(*r->range)}});
  }
  std::optional<reduction_times> times;
  if (r->draws != 0) {
    times = time_reductions(sources.back().shape, programs_case, r->draws, r->rounds);
  }
  return finish(reduction_report(sources, times ? &*times : nullptr,
                                 r->markdown ? report_layout::markdown : report_layout::terminal));
}

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("rangebench");

int main(int argc, char** argv) { return run(argc, argv); }
