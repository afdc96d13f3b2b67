/*
 * Judges a finished report by rebuilding it. The text is split into lines, each trial line is
 * parsed for its two counts, and the line those counts should give is compared with the one that
 * was read. The counts also feed a plausibility test and two running sums, from which the averages
 * line is rebuilt in turn. Problems are collected rather than thrown, so one call can return
 * several.
 */
#include "tests/e2e/report_format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace modbias::report_format {
namespace {

// The literal 10.0 in format_average and the words "10 trials" in the averages line depend on this
// value and must change with it.
constexpr int trials = 10;
constexpr double draws_per_trial = 1e9;
// Far enough out that a correct program fails about once in 10^8 runs.
constexpr double sigmas = 6.0;

// Text already at or over the width comes back uncut, so a seven-digit count widens its line.
std::string pad_left(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string format_count(long long count, bool padded) {
  const std::string s = std::to_string(count);
  return padded ? pad_left(s, 6) : s;
}

// %g keeps six significant digits: a sum of 1000123 gives 100012.3, printed as "100012".
std::string format_average(long long sum, bool padded) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(sum) / 10.0);
  return padded ? pad_left(buffer, 6) : std::string(buffer);
}

std::string trial_line(int trial, long long low, long long high, bool padded) {
  return "Trial #" + pad_left(std::to_string(trial), 2) + "  5: " + format_count(low, padded) +
         "    9995: " + format_count(high, padded);
}

struct trial_counts {
  long long low;
  long long high;
};

// The two numbers of a trial line; whether its spacing is right is decided by comparing
// it with the line rebuilt from them.
std::optional<trial_counts> parse_trial_line(const std::string& line) {
  int trial = 0;
  long long low = 0;
  long long high = 0;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "Trial #%d 5: %lld 9995: %lld%n", &trial, &low, &high,
                  &consumed) != 3 ||
      static_cast<std::size_t>(consumed) != line.size() || low < 0 || high < 0) {
    return std::nullopt;
  }
  return trial_counts{low, high};
}

// Binomial: a mean of 1e5 gives p = 0.0001 and a deviation of about 316.2, so six sigmas accept
// counts from 98103 to 101897.
double standard_deviation(double mean) {
  const double p = mean / draws_per_trial;
  return std::sqrt(draws_per_trial * p * (1.0 - p));
}

}  // namespace

std::vector<std::string> report_problems(const report_shape& shape, std::string_view text) {
  std::vector<std::string> problems;
  const auto problem = [&](std::string what) { problems.push_back(std::move(what)); };
  if (text.empty() || text.back() != '\n') {
    problem("the last line is not terminated");
  }
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    // Without a final newline, find returns npos and min cuts the tail at the end of the text.
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  const std::size_t first_trial = shape.has_header ? 1 : 0;
  // 13 lines with a header, 12 without. The fixed indexes below rely on this count, hence the
  // early return.
  if (lines.size() != first_trial + trials + 2) {
    problem(std::to_string(lines.size()) + " lines, not " +
            std::to_string(first_trial + trials + 2));
    return problems;
  }
  if (shape.has_header && lines[0] != "RAND_MAX = 32767") {
    problem("not the header: \"" + lines[0] + '"');
  }
  long long low_sum = 0;
  long long high_sum = 0;
  bool all_same = true;
  std::optional<trial_counts> first;
  for (int trial = 1; trial <= trials; ++trial) {
    const std::string& line = lines[first_trial + static_cast<std::size_t>(trial) - 1];
    const std::optional<trial_counts> c = parse_trial_line(line);
    if (!c) {
      problem("not a trial line: \"" + line + '"');
      continue;
    }
    // Rebuilt with the number its position calls for, so a misnumbered trial fails here as well as
    // wrong spacing.
    if (line != trial_line(trial, c->low, c->high, shape.padded)) {
      problem("trial line out of shape: \"" + line + '"');
    }
    for (const auto& [count, mean] : {std::pair{c->low, shape.low_mean}, {c->high, shape.high_mean}}) {
      if (std::abs(static_cast<double>(count) - mean) > sigmas * standard_deviation(mean)) {
        problem("implausible count " + std::to_string(count) + " in \"" + line + '"');
      }
    }
    // Set before the comparison, so the first parsed trial is compared with itself.
    first = first ? first : c;
    all_same = all_same && c->low == first->low && c->high == first->high;
    low_sum += c->low;
    high_sum += c->high;
  }
  // Ten identical trials would mean each trial replays the same draws.
  if (all_same) {
    problem("all ten trials printed the same counts");
  }
  if (lines[first_trial + trials] != std::string(19, '-')) {
    problem("not the rule: \"" + lines[first_trial + trials] + '"');
  }
  const std::string averages = "Averages for 10 trials:  5: " +
                               format_average(low_sum, shape.padded) + "  9995: " +
                               format_average(high_sum, shape.padded);
  if (lines[first_trial + trials + 1] != averages) {
    problem("averages line \"" + lines[first_trial + trials + 1] + "\", not \"" + averages + '"');
  }
  return problems;
}

}  // namespace modbias::report_format
