#include "programs/rangebench/reduction_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reductions/brute_force_counts.h"
#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"

namespace {

using namespace modbias;
using namespace modbias::testing_counts;

std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Times as a run would give them, so that their tables are laid out too.
reduction_times some_times() {
  reduction_times t;
  t.draws_per_round = 10'000'000;
  t.rounds = 5;
  t.processor = "AMD EPYC 9B45 128-Core Processor, AuthenticAMD family 26 model 2";
  t.nanoseconds_per_draw = {1.34, 1.68, 1.29, 1.11, 1.67, 1.85, 1.97, 1.92};
  t.beside = {{"the same outputs counted unreduced (the reading and counting in each time above)",
               1.1159},
              {"unibench's own loop, MT19937 with its rejection in bulk, kernels for AVX3", 0.2497}};
  return t;
}

struct report_case {
  const char* what;
  std::vector<source_table> sources;
};

std::vector<report_case> report_cases() {
  return {{"the programs' case", programs_sources()},
          {"52 from both common sources", common_sources(52)},
          {"past the 15-bit generator", common_sources(40000)},
          {"a die from 15 bits", {{"rand() with RAND_MAX 32767", {15, 6}}}},
          {"the widest range", {{"rand() with RAND_MAX 4294967295", {32, 4294967295u}}}},
          {"2 from 1 bit", {{"A 1-bit source", {1, 2}}}}};
}

// Every line on a terminal within 100 columns and in ASCII alone, which every terminal
// shows as written, with and without times.
TEST(ReductionReport, TerminalLinesFitOneHundredColumns) {
  const reduction_times times = some_times();
  for (const report_case& c : report_cases()) {
    for (const reduction_times* t : {static_cast<const reduction_times*>(nullptr), &times}) {
      const std::string text = reduction_report(c.sources, t, report_layout::terminal);
      for (const std::string& line : lines_in(text)) {
        EXPECT_LE(line.size(), 100u) << c.what << ": " << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(),
                                [](char b) { return b >= ' ' && b <= '~'; }))
            << c.what << ", a byte outside printable ASCII: " << line;
      }
    }
  }
}

// A figure read back as the number it stands for: digits in groups of three from the right,
// the first group of one to three, or "9.22 x 10^16"; else none.
std::optional<double> number_read_back(const std::string& figure) {
  double mantissa = 0;
  int exponent = 0;
  int used = 0;
  if (std::sscanf(figure.c_str(), "%lf x 10^%d%n", &mantissa, &exponent, &used) == 2 &&
      used == static_cast<int>(figure.size()) && figure.find('.') == 1) {
    return mantissa * std::pow(10.0, exponent);
  }
  std::string digits;
  std::size_t group = 0;  // digits since the last comma
  for (std::size_t k = 0; k < figure.size(); ++k) {
    if (figure[k] == ',') {
      if (group == 0 || group > 3 || (digits.size() > group && group != 3)) {
        return std::nullopt;
      }
      group = 0;
    } else if (figure[k] >= '0' && figure[k] <= '9') {
      digits += figure[k];
      ++group;
    } else {
      return std::nullopt;
    }
  }
  const bool grouped_right = group != 0 && (digits.size() == group ? group <= 3 : group == 3);
  if (!grouped_right) {
    return std::nullopt;
  }
  return std::stod(digits);
}

// The cells of a terminal table's row, which two spaces or more part.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t gap = line.find("  ", start);
    cells.push_back(line.substr(start, gap - start));
    if (gap == std::string::npos) {
      break;
    }
    start = line.find_first_not_of(' ', gap);
  }
  return cells;
}

// The rows of the terminal table whose header holds `header`, by their first cell.
std::map<std::string, std::vector<std::string>> table_rows(const std::string& text,
                                                           const std::string& header) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = lines_in(text);
  std::size_t k = 0;
  while (k < lines.size() && lines[k].find(header) == std::string::npos) {
    ++k;
  }
  while (k < lines.size() && lines[k].rfind("reduction", 0) != 0) {
    ++k;  // to the header's last line
  }
  for (++k; k < lines.size() && !lines[k].empty(); ++k) {
    const std::vector<std::string> cells = cells_of(lines[k]);
    rows[cells.front()] = cells;
  }
  return rows;
}

const char* row_name(reduction r) {
  static const char* const names[] = {"remainder", "top rejected", "multiply-shift", "Lemire's",
                                      "library form", "bitmask", "float", "double"};
  return names[static_cast<int>(r)];
}

// "values x preimages" read back as its two numbers.
std::pair<double, double> values_and_preimages(const std::string& cell) {
  const auto at = cell.find(" x ");
  EXPECT_NE(at, std::string::npos) << cell;
  const auto values = number_read_back(cell.substr(0, at));
  const auto preimages = number_read_back(cell.substr(at + 3));
  EXPECT_TRUE(values && preimages) << "not grouped as numbers: " << cell;
  return {values.value_or(-1), preimages.value_or(-1)};
}

// The figures of the terminal report, read back as numbers, against brute force over every
// raw value: the most and least likely values and their preimages, the raw values rejected,
// and the draws after which the bias shows, from the counts by the deviation's formula.
TEST(ReductionReport, GroupedFiguresReadBackAsTheCountsOfEveryRawValue) {
  for (const reduction_shape s : {reduction_shape{15, 10000}, reduction_shape{15, 6},
                                  reduction_shape{25, 52}, reduction_shape{20, 1000003}}) {
    const std::string text =
        reduction_report({{"A source", s}}, nullptr, report_layout::terminal);
    const auto exact = table_rows(text, "values x preimages");
    const auto meaning = table_rows(text, "bias shows after");
    for (const reduction r : every_reduction) {
      SCOPED_TRACE(testing::Message() << row_name(r) << ", " << s.raw_bits << " raw bits, range "
                                      << s.range);
      const value_counts want = brute_force(r, s);
      const auto classes = classes_of(want);
      ASSERT_EQ(exact.count(row_name(r)), 1u) << text;
      const std::vector<std::string>& row = exact.at(row_name(r));
      ASSERT_EQ(row.size(), 5u);
      EXPECT_EQ(values_and_preimages(row[1]),
                std::pair(double(classes.rbegin()->second), double(classes.rbegin()->first)));
      EXPECT_EQ(values_and_preimages(row[2]),
                std::pair(double(classes.begin()->second), double(classes.begin()->first)));
      EXPECT_EQ(number_read_back(row[4]), double(want.rejected)) << row[4];

      ASSERT_EQ(meaning.count(row_name(r)), 1u) << text;
      const std::string shows = meaning.at(row_name(r)).back();
      if (classes.size() == 1) {
        EXPECT_EQ(shows, "never");
      } else {
        double accepted = 0;
        for (const std::uint64_t c : want.per_value) {
          accepted += double(c);
        }
        const double p = double(classes.rbegin()->first) / accepted;
        const double q = double(classes.begin()->first) / accepted;
        const double draws = 25.0 * (p + q - (p - q) * (p - q)) / ((p - q) * (p - q));
        const auto read = number_read_back(shows);
        ASSERT_TRUE(read.has_value()) << "not grouped as a number: " << shows;
        EXPECT_NEAR(*read, draws, draws < 1e15 ? 0.5 : draws * 0.005) << shows;
      }
    }
  }
}

// The ratio of the most to the least likely value as the two counts beside it give it, to
// its last decimal, and above 1 wherever they differ, however little.
TEST(ReductionReport, RatioReadsAsTheCountsBesideIt) {
  for (const reduction_shape s : {reduction_shape{15, 10000}, reduction_shape{31, 52},
                                  reduction_shape{32, 3}, reduction_shape{32, 1000}}) {
    const std::string text =
        reduction_report({{"A source", s}}, nullptr, report_layout::terminal);
    for (const auto& [name, row] : table_rows(text, "values x preimages")) {
      SCOPED_TRACE(testing::Message() << name << ", " << s.raw_bits << " raw bits, range "
                                      << s.range);
      ASSERT_EQ(row.size(), 5u);
      const double most = values_and_preimages(row[1]).second;
      const double fewest = values_and_preimages(row[2]).second;
      const std::string& ratio = row[3];
      const std::size_t decimals = ratio.size() - ratio.find('.') - 1;
      EXPECT_NEAR(std::stod(ratio), most / fewest, 0.5 * std::pow(10.0, -double(decimals)))
          << ratio;
      EXPECT_EQ(std::stod(ratio) > 1.0, most > fewest) << ratio;
    }
  }
}

// Where the range is the programs', their pair 5 and 9995; elsewhere the most and least
// likely values, per 10^9 draws.
TEST(ReductionReport, WatchedPairOnlyWhereTheProgramsWatchIt) {
  const std::string programs = reduction_report(programs_sources(), nullptr, report_layout::terminal);
  const auto pair_rows = table_rows(programs, "10^9 draws");
  // 5 has 4 preimages of 32768 under x % 10000, 9995 has 3.
  EXPECT_EQ(pair_rows.at("remainder")[1], "122070.31");
  EXPECT_EQ(pair_rows.at("remainder")[2], "91552.73");
  // Under the multiply-shift both have 3, though 2768 values have 4.
  EXPECT_EQ(pair_rows.at("multiply-shift")[1], "91552.73");
  EXPECT_EQ(pair_rows.at("multiply-shift")[2], "91552.73");

  const std::string die = reduction_report({{"rand()", {15, 6}}}, nullptr, report_layout::terminal);
  const auto die_rows = table_rows(die, "per 10^9 draws");
  EXPECT_EQ(die_rows.at("remainder")[1], "166687011.72");  // 5462 / 32768
  EXPECT_EQ(die_rows.at("remainder")[2], "166656494.14");  // 5461 / 32768
  EXPECT_EQ(die.find("9995"), std::string::npos);
}

// docs/reductions.md holds the Markdown report of the programs' case: each of its exact
// rows, as the Markdown layout prints them, is in the document as it stands.
TEST(ReductionReport, DocumentHoldsTheMarkdownTables) {
  std::ifstream doc(DOCS_DIR "/reductions.md");
  ASSERT_TRUE(doc) << DOCS_DIR "/reductions.md";
  std::stringstream document;
  document << doc.rdbuf();
  const std::string markdown = reduction_report(programs_sources(), nullptr, report_layout::markdown);
  int rows = 0;
  for (const std::string& line : lines_in(markdown)) {
    if (line.rfind("|", 0) == 0) {
      ++rows;
      EXPECT_NE(document.str().find(line + '\n'), std::string::npos)
          << "not in docs/reductions.md: " << line;
    }
  }
  EXPECT_EQ(rows, 2 * 2 * 10) << "two tables of a header, a rule and 8 rows for each source";
}

// Markdown: rows of cells between bars, the forms themselves as names.
TEST(ReductionReport, MarkdownRowsAreTableRows) {
  const std::string markdown =
      reduction_report(common_sources(52), nullptr, report_layout::markdown);
  EXPECT_NE(markdown.find("| `x % 52` |"), std::string::npos) << markdown;
  EXPECT_NE(markdown.find("| multiply-shift `(x * 52) >> 15` |"), std::string::npos);
  EXPECT_EQ(markdown.find("modbench's"), std::string::npos) << "only 10000 is modbench's range";
  EXPECT_NE(markdown.find("### The 15-bit generator (RAND_MAX 32767)"), std::string::npos);
  for (const std::string& line : lines_in(markdown)) {
    if (line.rfind("|", 0) == 0) {
      EXPECT_EQ(line.back(), '|') << line;
    }
  }
}

}  // namespace
