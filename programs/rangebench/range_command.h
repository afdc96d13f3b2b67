#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reductions/range_functions.h"

// rangebench's command line: what the reader asks for, or the one reason it cannot be done.
namespace modbias {

// How the answer is laid out (modbias::report_layout is the experiment's).
enum class answer_format { terminal, markdown };

// The widest raw values whose counts the reductions hold.
inline constexpr unsigned widest_raw_bits = 64;

inline constexpr std::uint64_t default_draws = 10'000'000;
inline constexpr std::uint64_t most_draws = 1'000'000'000;
inline constexpr std::uint64_t default_rounds = 5;
inline constexpr std::uint64_t most_rounds = 100;

// A source the reader names: --bits W, or --rand-max M (then raw_bits is M's width).
struct named_source {
  unsigned raw_bits = 0;
  std::optional<std::uint64_t> rand_max;
};

struct range_request {
  enum class action { report, help, version, processor };
  action what = action::report;
  answer_format format = answer_format::terminal;
  std::uint64_t draws = default_draws;
  std::uint64_t rounds = default_rounds;
  std::optional<std::uint64_t> range;
  std::optional<named_source> source;
  std::optional<range_function> function;  // --function NAME: that call alone
};

// The request, or the reason to refuse it, one line without the program's name:
// "RANGE 40000 is more than the 32768 raw values of RAND_MAX 32767".
std::variant<range_request, std::string> read_command_line(const std::vector<std::string_view>& args);

// The usage line, then the options; the man page lists the same options.
std::string help_text();

}  // namespace modbias
