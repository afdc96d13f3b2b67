#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one checker of a complete report's format, for the end-to-end tests, the emulated
// complete runs and CI's runs of the packaged programs.
namespace modbias::report_format {

struct report_shape {
  const char* program;
  bool has_header;   // "RAND_MAX = 32767" before the trials
  bool padded;       // counts and averages right-aligned in width 6
  double low_mean;   // expected count of draws equal to 5 per trial
  double high_mean;  // expected count of draws equal to 9995 per trial
};

// rand() % 10000 with RAND_MAX 32767: 5 has four raw values, 9995 three.
inline constexpr report_shape modbench{"modbench", true, false, 1e9 * 4 / 32768, 1e9 * 3 / 32768};
// Uniform draws: every value has probability 1/10000.
inline constexpr report_shape unibench{"unibench", false, true, 1e5, 1e5};

// What is wrong with `text`, a complete report with '\n' line ends: its lines rebuilt from
// their numbers must give them back, the averages must be the counts' sums over 10, and
// each count must lie within six binomial standard deviations of its expectation. Empty
// when nothing is.
std::vector<std::string> report_problems(const report_shape& shape, std::string_view text);

}  // namespace modbias::report_format
