#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/figure_text.h"
#include "programs/rangebench/answer_layout.h"
#include "programs/rangebench/range_answer.h"
#include "programs/rangebench/range_command.h"
#include "programs/rangebench/way_times.h"
#include "reductions/range_reductions.h"
#include "tests/reductions/brute_force_counts.h"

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

// The report of a command line, as the program prints it.
std::string report_of(const std::vector<std::string_view>& args,
                      answer_format format = answer_format::terminal) {
  const auto read = read_command_line(args);
  EXPECT_TRUE(std::holds_alternative<range_request>(read)) << std::get<std::string>(read);
  return report_in(format, answer_request(std::get<range_request>(read)));
}

// Times given, not measured: what a layout makes of known figures.
timing_figures some_times(reduction_shape shape, const std::map<reduction, time_spread>& ways,
                          std::uint64_t rounds = 5) {
  timing_figures t;
  t.draws_per_round = 10'000'000;
  t.rounds = rounds;
  t.processor = "AMD EPYC 9B45 128-Core Processor, AuthenticAMD family 26 model 2";
  t.shape = shape;
  for (const auto& [way, spread] : ways) {
    t.ways[way].time = spread;
  }
  t.harness = {0.68, 0.67, 0.70};
  t.beside = {{"unibench's own loop, MT19937 with its rejection in bulk, kernels for AVX3",
               {0.25, 0.24, 0.26}}};
  return t;
}

std::map<reduction, time_spread> equal_times() {
  std::map<reduction, time_spread> ways;
  for (const reduction r : every_reduction) {
    ways[r] = {1.0, 0.9, 1.1};
  }
  return ways;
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

// The rows of the first terminal table after line `from` whose header holds `header`, by
// their first cell.
std::map<std::string, std::vector<std::string>> table_rows(const std::string& text,
                                                           const std::string& header,
                                                           std::size_t from = 0) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = lines_in(text);
  std::size_t k = from;
  while (k < lines.size() && lines[k].find(header) == std::string::npos) {
    ++k;
  }
  while (k < lines.size() && lines[k].rfind("reduction", 0) != 0 &&
         lines[k].rfind("function", 0) != 0) {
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

// A duration as the report writes it, "5.73 ms", "8.95 s", "2.92 years", read back in seconds.
std::optional<double> seconds_read_back(const std::string& text) {
  double x = 0;
  char unit[16] = {};
  if (std::sscanf(text.c_str(), "%lf %15s", &x, unit) != 2) {
    return std::nullopt;
  }
  const std::map<std::string, double> units = {{"ms", 1e-3},       {"s", 1},
                                               {"years", 365.25 * 86400},
                                               {"minutes", 60},    {"hours", 3600},
                                               {"days", 86400}};
  const auto u = units.find(unit);
  return u == units.end() ? std::nullopt : std::optional(x * u->second);
}

// The draws after which the bias shows, from brute-force counts by the deviation's formula.
double shows_after(const value_counts& counts) {
  const auto classes = classes_of(counts);
  double accepted = 0;
  for (const std::uint64_t c : counts.per_value) {
    accepted += double(c);
  }
  const double p = double(classes.rbegin()->first) / accepted;
  const double q = double(classes.begin()->first) / accepted;
  return 25.0 * (p + q - (p - q) * (p - q)) / ((p - q) * (p - q));
}

struct report_case {
  const char* what;
  std::vector<std::string_view> args;
};

const std::vector<report_case> report_cases = {
    {"the programs' case", {}},
    {"52 from both common sources", {"52"}},
    {"past the 15-bit generator", {"40000"}},
    {"a die from 15 bits", {"6", "--rand-max", "32767"}},
    {"the widest range", {"4294967295", "--bits", "32"}},
    {"a range past float's 24 bits", {"16777217", "--bits", "32"}},
    {"2 from 1 bit", {"2", "--bits", "1"}},
    {"3 from 2 bits", {"3", "--bits", "2"}},
    {"10000 from 64 bits", {"10000", "--bits", "64"}},
    {"the widest range of the widest source", {"18446744073709551615", "--bits", "64"}},
    {"a 53-bit rand()", {"10000", "--rand-max", "9007199254740991"}}};

// Every line on a terminal within 100 columns and in ASCII alone, which every terminal
// shows as written, with and without times, one round or five.
TEST(AnswerReport, TerminalLinesFitOneHundredColumns) {
  for (const report_case& c : report_cases) {
    for (const char* draws : {"0", "100"}) {
      for (const char* rounds : {"1", "5"}) {
        std::vector<std::string_view> args = c.args;
        args.insert(args.end(), {"--draws", draws, "--rounds", rounds});
        for (const std::string& line : lines_in(report_of(args))) {
          EXPECT_LE(line.size(), 100u) << c.what << ": " << line;
          // A figure past a double's range or undefined never reaches the reader.
          EXPECT_EQ(line.find("inf"), std::string::npos) << c.what << ": " << line;
          EXPECT_EQ(line.find("nan"), std::string::npos) << c.what << ": " << line;
          EXPECT_TRUE(std::all_of(line.begin(), line.end(),
                                  [](char b) { return b >= ' ' && b <= '~'; }))
              << c.what << ", a byte outside printable ASCII: " << line;
        }
      }
    }
  }
}

// The figures of the terminal report, read back as numbers, against brute force over every
// raw value: the most and least likely values and their preimages, the raw values rejected,
// the verdict, and the draws after which the bias shows.
TEST(AnswerReport, GroupedFiguresReadBackAsTheCountsOfEveryRawValue) {
  for (const reduction_shape s : {reduction_shape{15, 10000}, reduction_shape{15, 6},
                                  reduction_shape{25, 52}, reduction_shape{20, 1000003},
                                  reduction_shape{2, 3}}) {
    const std::string text = terminal_report(answer_range({{"A source", "x % n", "of it", s}}, {}));
    const auto exact = table_rows(text, "values x preimages");
    const auto meaning = table_rows(text, "bias shows after");
    const auto cost = table_rows(text, "raw values drawn");
    for (const reduction r : every_reduction) {
      SCOPED_TRACE(testing::Message() << row_name(r) << ", " << s.raw_bits << " raw bits, range "
                                      << s.range);
      const value_counts want = brute_force(r, s);
      const auto classes = classes_of(want);
      ASSERT_EQ(exact.count(row_name(r)), 1u) << text;
      const std::vector<std::string>& row = exact.at(row_name(r));
      ASSERT_EQ(row.size(), 4u);
      EXPECT_EQ(values_and_preimages(row[1]),
                std::pair(double(classes.rbegin()->second), double(classes.rbegin()->first)));
      EXPECT_EQ(values_and_preimages(row[2]),
                std::pair(double(classes.begin()->second), double(classes.begin()->first)));
      EXPECT_EQ(row[3], classes.size() == 1 && want.out_of_range == 0 ? "exact" : "biased");

      ASSERT_EQ(cost.count(row_name(r)), 1u) << text;
      ASSERT_EQ(cost.at(row_name(r)).size(), 5u);
      EXPECT_EQ(number_read_back(cost.at(row_name(r))[1]), double(want.rejected));
      const double raw_values = double(s.raw_values());
      const double drawn = std::stod(cost.at(row_name(r))[3]);
      EXPECT_NEAR(drawn, raw_values / (raw_values - double(want.rejected)), 1e-5 * drawn);

      ASSERT_EQ(meaning.count(row_name(r)), 1u) << text;
      const std::string shows = meaning.at(row_name(r)).back();
      if (classes.size() == 1) {
        EXPECT_EQ(shows, "never");
      } else {
        const double draws = shows_after(want);
        const auto read = number_read_back(shows);
        ASSERT_TRUE(read.has_value()) << "not grouped as a number: " << shows;
        EXPECT_NEAR(*read, draws, draws < 1e15 ? 0.5 : draws * 0.005) << shows;
      }
    }
  }
}

// The ratio of the most to the least likely value as the two counts beside it give it, to
// its last decimal, above 1 wherever they differ however little, and a whole ratio whole.
TEST(AnswerReport, RatioReadsAsTheCountsBesideIt) {
  for (const reduction_shape s : {reduction_shape{15, 10000}, reduction_shape{31, 52},
                                  reduction_shape{32, 3}, reduction_shape{32, 1000},
                                  reduction_shape{2, 3}, reduction_shape{4, 5}}) {
    const std::string text = terminal_report(answer_range({{"A source", "x % n", "of it", s}}, {}));
    const auto ratios = table_rows(text, "bias shows after");
    for (const auto& [name, row] : table_rows(text, "values x preimages")) {
      SCOPED_TRACE(testing::Message() << name << ", " << s.raw_bits << " raw bits, range "
                                      << s.range);
      ASSERT_EQ(row.size(), 4u);
      const double most = values_and_preimages(row[1]).second;
      const double fewest = values_and_preimages(row[2]).second;
      ASSERT_EQ(ratios.count(name), 1u);
      const std::string& ratio = ratios.at(name)[1];
      const std::size_t point = ratio.find('.');
      const std::size_t decimals = point == std::string::npos ? 0 : ratio.size() - point - 1;
      EXPECT_NEAR(std::stod(ratio), most / fewest, 0.5 * std::pow(10.0, -double(decimals)))
          << ratio;
      EXPECT_EQ(std::stod(ratio) > 1.0, most > fewest) << ratio;
      if (std::fmod(most, fewest) == 0) {
        EXPECT_EQ(ratio, std::to_string(static_cast<long long>(most / fewest)));
      } else {
        EXPECT_GE(decimals, 7u) << ratio;
      }
    }
  }
}

// The verdict comes first, in figures the counts give: how many values gain, by how much,
// after how many draws, and that many draws' time at 10^9 a second.
TEST(AnswerReport, VerdictFirstInFiguresOfTheCounts) {
  const struct {
    std::vector<std::string_view> args;
    reduction_shape shape;
    const char* opening;
  } cases[] = {
      {{"6", "--rand-max", "32767", "--draws", "0"}, {15, 6},
       "rand() % 6 with RAND_MAX 32767 is biased: 2 of the 6 values come up 1.00018 times as"},
      {{"10000", "--bits", "15", "--draws", "0"}, {15, 10000},
       "x % 10000 of a 15-bit source is biased: 2,768 of the 10,000 values come up 1.33 times "},
      {{"10000", "--bits", "26", "--draws", "0"}, {26, 10000},
       "x % 10000 of a 26-bit source is biased: 8,864 of the 10,000 values come up 1.00015 "},
      {{"52", "--bits", "24", "--draws", "0"}, {24, 52},
       "x % 52 of a 24-bit source is biased: 40 of the 52 values come up 1.0000031 times as"},
      {{"1024", "--bits", "20", "--draws", "0"}, {20, 1024},
       "x % 1024 of a 20-bit source is exact: 1,024 divides the 1,048,576 raw values."},
  };
  for (const auto& c : cases) {
    const std::string text = report_of(c.args);
    SCOPED_TRACE(text.substr(0, 400));
    EXPECT_EQ(text.rfind(c.opening, 0), 0u);
    const value_counts want = brute_force(reduction::remainder, c.shape);
    const auto classes = classes_of(want);
    if (classes.size() == 1) {
      continue;
    }
    std::string prose;  // the verdict's lines as one
    for (const std::string& line : lines_in(text)) {
      if (line.empty() && !prose.empty()) {
        break;
      }
      prose += (prose.empty() ? "" : " ") + line;
    }
    unsigned long long gaining = 0, others = 0;
    double ratio = 0;
    char after[32] = {}, time[32] = {};
    const std::size_t at = prose.find("is biased: ");
    ASSERT_NE(at, std::string::npos);
    std::string figures = prose.substr(at);
    figures.erase(std::remove(figures.begin(), figures.end(), ','), figures.end());
    ASSERT_EQ(std::sscanf(figures.c_str(),
                          "is biased: %llu of the %*u values come up %lf times as often as the "
                          "other %llu; it shows after %31[^d]draws (%31[^)])",
                          &gaining, &ratio, &others, after, time),
              5)
        << figures;
    EXPECT_EQ(gaining, classes.rbegin()->second);
    EXPECT_EQ(others, classes.begin()->second);
    const double exact_ratio = double(classes.rbegin()->first) / double(classes.begin()->first);
    EXPECT_NEAR(ratio, exact_ratio, (exact_ratio - 1) * 0.05);
    const std::map<std::string, double> scale = {
        {"million", 1e6}, {"billion", 1e9}, {"trillion", 1e12}};
    const double draws = shows_after(want);
    double in_words = 0;
    char unit[16] = {};
    if (const auto power = number_read_back(std::string(after, std::strlen(after) - 1))) {
      EXPECT_NEAR(*power, draws, draws * 0.005) << after;
    } else if (std::sscanf(after, "%lf %15s", &in_words, unit) == 2 && scale.count(unit) != 0) {
      EXPECT_NEAR(in_words * scale.at(unit), draws, draws * 0.06) << after;
    } else {
      ADD_FAILURE() << "draws neither in words nor as a power of ten: " << after;
    }
    const std::string at_rate(time);
    const auto seconds = seconds_read_back(at_rate.substr(0, at_rate.find(" at 10^9")));
    ASSERT_TRUE(seconds.has_value()) << time;
    EXPECT_NEAR(*seconds, draws / 1e9, draws / 1e9 * 0.01) << time;
  }
}

// Without a source the library calls come first, glibc's rand() % n the first of them:
// 2^31 = 214748 x 10000 + 3648.
TEST(AnswerReport, LibraryCallsFirstWithoutASource) {
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--draws", "0"}, {"10000", "--draws", "0"}}) {
    const std::string text = report_of(args);
    EXPECT_EQ(text.rfind("C rand() % n (glibc 2.36) for 10,000 is biased: 3,648 of the 10,000 "
                         "values come up 1.0000047 times\nas often as the other 6,352; ",
                         0),
              0u)
        << text.substr(0, 300);
    EXPECT_NE(text.find("\nLibrary calls for 0..9999, each on its own raw values\n"),
              std::string::npos);
  }
  // Timed, the fastest exact call beside rand() % n, its figures those of the table.
  const std::string timed = report_of({"52", "--draws", "1000", "--rounds", "3"});
  std::string sentence;  // the paragraph that names it, its lines joined
  for (std::size_t start = 0; start < timed.size() && sentence.empty();) {
    const std::size_t end = std::min(timed.find("\n\n", start), timed.size());
    std::string paragraph = timed.substr(start, end - start);
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    if (paragraph.find(" than rand() % n here: ") != std::string::npos) {
      sentence = paragraph;
    }
    start = end + 2;
  }
  ASSERT_FALSE(sentence.empty()) << timed.substr(0, 2000);
  const auto calls = table_rows(timed, "spread over");  // the calls' times come first
  const std::vector<std::string>& c_rand = calls.at("c-rand");
  EXPECT_NE(sentence.find("against " + c_rand[1] + " ns (" + c_rand[2] + ")."), std::string::npos)
      << sentence;
  double fastest = 1e300;
  std::string fastest_row;
  const auto verdicts = table_rows(timed, "values most");
  for (const auto& [name, row] : calls) {
    if (verdicts.at(name)[2] == "exact" && std::stod(row[1]) < fastest) {
      fastest = std::stod(row[1]);
      fastest_row = row[1] + " ns an output (" + row[2] + " over the rounds)";
    }
  }
  EXPECT_NE(sentence.find(fastest_row), std::string::npos) << sentence;
  const std::string one = report_of({"--function", "openbsd", "52", "--draws", "0"});
  EXPECT_EQ(one.rfind("Exact for 52, 1 of the 1 library calls: openbsd.\n", 0), 0u) << one;
  EXPECT_EQ(one.find("raw values into"), std::string::npos) << "the call alone, no source";
}

// The sources a range alone brings: the 15-bit generator up to its 32768 raw values, and
// beside the 32-bit table glibc's rand() % n up to its 2^31.
TEST(AnswerReport, EachSourceUpToItsLimit) {
  const struct {
    const char* range;
    bool fifteen_bits;
    bool glibc;
  } cases[] = {{"32767", true, true},
               {"32768", true, true},
               {"32769", false, true},
               {"2147483648", false, true},
               {"2147483649", false, false},
               {"4294967295", false, false}};
  for (const auto& c : cases) {
    const std::string text = report_of({c.range, "--draws", "0"});
    EXPECT_EQ(text.find("\nThe 15-bit generator (RAND_MAX 32767): 32,768 raw values into") !=
                  std::string::npos,
              c.fifteen_bits)
        << c.range;
    EXPECT_EQ(text.find("\nMT19937, 32-bit outputs: 4,294,967,296 raw values into") !=
                  std::string::npos,
              true)
        << c.range;
    EXPECT_EQ(text.find("glibc's rand() % " + std::string(c.range) + " (RAND_MAX 2147483647)") !=
                  std::string::npos,
              c.glibc)
        << c.range;
  }
}

// Where the range is the programs', their pair 5 and 9995; elsewhere the most and least
// likely values, per 10^9 draws.
TEST(AnswerReport, WatchedPairOnlyWhereTheProgramsWatchIt) {
  const std::string programs = report_of({"--draws", "0"});
  const auto pair_rows = table_rows(programs, "9995 per");
  // 5 has 4 preimages of 32768 under x % 10000, 9995 has 3.
  EXPECT_EQ(pair_rows.at("remainder")[2], "122070.31");
  EXPECT_EQ(pair_rows.at("remainder")[3], "91552.73");
  // Under the multiply-shift both have 3, though 2768 values have 4.
  EXPECT_EQ(pair_rows.at("multiply-shift")[2], "91552.73");
  EXPECT_EQ(pair_rows.at("multiply-shift")[3], "91552.73");

  const std::string die = report_of({"6", "--rand-max", "32767", "--draws", "0"});
  const auto die_rows = table_rows(die, "per 10^9 draws");
  EXPECT_EQ(die_rows.at("remainder")[2], "166687011.72");  // 5462 / 32768
  EXPECT_EQ(die_rows.at("remainder")[3], "166656494.14");  // 5461 / 32768
  EXPECT_EQ(die.find("9995"), std::string::npos);
}

// The times table's ratio is each way's median over the remainder's, a difference called
// only outside both spreads, and one round judges none.
TEST(AnswerReport, TimesReadAsTheirMediansAndSpreads) {
  const reduction_shape s{32, 1000};
  std::map<reduction, time_spread> ways = equal_times();
  ways[reduction::remainder] = {2.0, 1.9, 2.1};
  ways[reduction::multiply_shift] = {1.0, 0.95, 1.05};  // faster, spreads apart
  ways[reduction::bitmask_rejection] = {8.0, 7.5, 8.5};  // slower
  ways[reduction::double_multiply] = {1.9, 1.8, 2.2};  // within the remainder's spread
  const struct {
    std::uint64_t rounds;
    std::map<reduction, const char*> difference;
  } cases[] = {{5,
                {{reduction::multiply_shift, "faster"},
                 {reduction::bitmask_rejection, "slower"},
                 {reduction::double_multiply, "within spread"}}},
               {1,
                {{reduction::multiply_shift, "one round: no spread"},
                 {reduction::bitmask_rejection, "one round: no spread"}}}};
  for (const auto& c : cases) {
    const range_answer answer =
        answer_range({{"A source", "x % 1000", "of it", s}}, some_times(s, ways, c.rounds));
    const std::string text = terminal_report(answer);
    const auto rows = table_rows(text, "spread over");
    ASSERT_EQ(rows.size(), std::size(every_reduction)) << text;
    for (const reduction r : every_reduction) {
      const std::vector<std::string>& row = rows.at(row_name(r));
      SCOPED_TRACE(row_name(r));
      ASSERT_GE(row.size(), 4u);
      EXPECT_EQ(std::stod(row[1]), ways[r].median);
      EXPECT_EQ(row[2], formatted("%.2f to %.2f", ways[r].least, ways[r].most));
      EXPECT_EQ(row[3], formatted("%.2fx", ways[r].median / 2.0));
      if (c.difference.count(r) != 0) {
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[4], c.difference.at(r));
      }
    }
  }
}

// A run of the timing path itself, short: its table sits under the source it timed, the
// last, on that source's width, each ratio its medians', the harness shown apart.
TEST(AnswerReport, ShortTimedRunReadsBack) {
  const struct {
    std::vector<std::string_view> args;
    const char* timed_heading;
    const char* outputs;
  } cases[] = {
      {{"--draws", "1000", "--rounds", "1"}, "MT19937, 32-bit outputs: ", "32-bit, into 0..9999"},
      {{"52", "--draws", "1000", "--rounds", "3"}, "MT19937, 32-bit outputs: ", "32-bit, into 0..51"},
      {{"6", "--rand-max", "32767", "--draws", "1000", "--rounds", "2"},
       "rand() with RAND_MAX 32767: ", "15-bit, into 0..5"}};
  for (const auto& c : cases) {
    const std::string text = report_of(c.args);
    SCOPED_TRACE(c.timed_heading);
    // The ways' times, after the calls' where the calls come first.
    const std::size_t times = text.rfind("\nTimes on ");
    ASSERT_NE(times, std::string::npos) << text;
    const std::size_t heading = text.rfind("\n\n", times - 1);
    const std::size_t last_heading = text.rfind(c.timed_heading);
    ASSERT_NE(last_heading, std::string::npos);
    EXPECT_LT(last_heading, times) << "the times before their source's tables";
    EXPECT_EQ(text.find("raw values into", text.find('\n', last_heading)), std::string::npos)
        << "another source's tables between the timed one and its times";
    EXPECT_NE(heading, std::string::npos);
    std::string paragraph = text.substr(times, text.find("\n\n", times + 1) - times);
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    EXPECT_NE(paragraph.find(c.outputs), std::string::npos) << paragraph;
    const auto rows = table_rows(text, "spread over", static_cast<std::size_t>(
                                                      std::count(text.begin(), text.begin() +
                                                                 static_cast<long>(times), '\n')));
    ASSERT_EQ(rows.size(), std::size(every_reduction));
    const double remainder = std::stod(rows.at("remainder")[1]);
    for (const auto& [name, row] : rows) {
      const double ns = std::stod(row[1]);
      EXPECT_GT(ns, 0) << name;
      // Each figure rounded to two decimals: the ratio within what that rounding allows.
      const double ratio = std::stod(row[3]);
      EXPECT_NEAR(ratio, ns / remainder, 0.006 / remainder * (1 + ratio) + 0.005) << name;
    }
    EXPECT_NE(text.find("the harness: the outputs read and counted alone"), std::string::npos);
  }
}

// The recommendation: an exact way, and as fast only where its time is within the
// remainder's spread.
TEST(AnswerReport, RecommendationIsExactAndItsSpeedAsTimed) {
  const reduction_shape s{15, 6};
  std::map<reduction, time_spread> ways = equal_times();
  ways[reduction::remainder] = {1.0, 0.9, 1.1};
  ways[reduction::nearly_divisionless] = {0.95, 0.9, 1.0};
  ways[reduction::multiply_shift] = {0.5, 0.45, 0.55};  // fastest, but biased
  const std::string as_fast = terminal_report(
      answer_range({{"rand()", "rand() % 6", "with RAND_MAX 32767", s}}, some_times(s, ways)));
  EXPECT_NE(as_fast.find("\n\nExact and as fast: Lemire's nearly divisionless"), std::string::npos)
      << as_fast;
  ways[reduction::nearly_divisionless] = {0.7, 0.6, 0.8};
  const std::string faster = terminal_report(
      answer_range({{"rand()", "rand() % 6", "with RAND_MAX 32767", s}}, some_times(s, ways)));
  EXPECT_NE(faster.find("\n\nExact and faster: Lemire's nearly divisionless"), std::string::npos)
      << faster;
  const std::string untimed = report_of({"6", "--rand-max", "32767", "--draws", "0"});
  EXPECT_NE(untimed.find("\n\nExact: Lemire's nearly divisionless (multiply-shift with "
                         "rejection), no division on its common path"),
            std::string::npos)
      << untimed;
}

// Markdown's multiplication sign as the terminal writes it.
std::string with_ascii_times(const std::string& cell) {
  const std::string sign = "×";
  std::string out;
  for (std::size_t k = 0; k < cell.size();) {
    if (cell.compare(k, sign.size(), sign) == 0) {
      out += 'x';
      k += sign.size();
    } else {
      out += cell[k++];
    }
  }
  return out;
}

// The two layouts of one answer hold the same figures, cell by cell.
TEST(AnswerReport, MarkdownHoldsTheTerminalFigures) {
  for (const report_case& c : report_cases) {
    const auto read = read_command_line(c.args);
    range_request r = std::get<range_request>(read);
    r.draws = 0;
    const range_answer answer = answer_request(r);
    const std::string shape = r.range ? std::to_string(*r.range) : "10000";
    // Each table's rows but the names, and those of the calls' table, whose Markdown
    // holds more columns.
    std::vector<std::vector<std::string>> markdown_figures;
    bool skipped = false;
    for (const std::string& line : lines_in(markdown_report(answer))) {
      if (line.rfind("| reduction |", 0) == 0 || line.rfind("| function |", 0) == 0) {
        skipped = line.find("| call |") != std::string::npos;
      } else if (line.rfind("| ", 0) == 0 && !skipped) {
        std::vector<std::string> cells;
        for (std::size_t at = 2; at < line.size();) {
          const std::size_t end = line.find(" |", at);
          cells.push_back(with_ascii_times(line.substr(at, end - at)));
          at = end + 3;
        }
        markdown_figures.push_back(std::vector(cells.begin() + 1, cells.end()));
      }
    }
    std::vector<std::vector<std::string>> terminal_figures;
    const std::vector<std::string> lines = lines_in(terminal_report(answer));
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const bool header = lines[k].rfind("reduction  ", 0) == 0 || lines[k].rfind("function  ", 0) == 0;
      // The terminal's table of forms stands for Markdown's names.
      if (header && lines[k].find(" form") == std::string::npos &&
          lines[k].find(" call ") == std::string::npos) {
        for (++k; k < lines.size() && !lines[k].empty(); ++k) {
          const std::vector<std::string> cells = cells_of(lines[k]);
          terminal_figures.push_back(std::vector(cells.begin() + 1, cells.end()));
        }
      }
    }
    EXPECT_EQ(markdown_figures, terminal_figures) << c.what;
    EXPECT_FALSE(markdown_figures.empty()) << c.what;
  }
}

// docs/reductions.md holds the Markdown report of the programs' case: its verdict and
// each of its exact rows, as the Markdown layout prints them.
TEST(AnswerReport, DocumentHoldsTheMarkdownTables) {
  std::ifstream doc(DOCS_DIR "/reductions.md");
  ASSERT_TRUE(doc) << DOCS_DIR "/reductions.md";
  std::stringstream document;
  document << doc.rdbuf();
  const std::string markdown = report_of({"--draws", "0"}, answer_format::markdown);
  int rows = 0;
  for (const std::string& line : lines_in(markdown)) {
    if (line.rfind("|", 0) == 0) {
      ++rows;
    }
    if (line.rfind("|", 0) == 0 || line.find(" is biased: ") != std::string::npos) {
      EXPECT_NE(document.str().find(line + '\n'), std::string::npos)
          << "not in docs/reductions.md: " << line;
    }
  }
  EXPECT_EQ(rows, 2 * 3 * 10 + 3 * 21)
      << "three tables of a header, a rule and 8 rows for each source, three of 19 calls";
}

// The man page lists the options that --help lists, and no others.
TEST(AnswerReport, ManPageListsTheOptionsOfHelp) {
  std::set<std::string> in_help;
  for (const std::string& line : lines_in(help_text())) {
    if (line.rfind("  -", 0) == 0) {
      std::istringstream words(line);
      for (std::string word; words >> word && word[0] == '-';) {
        if (word.back() == ',') {
          word.pop_back();
        }
        in_help.insert(word);
      }
    }
  }
  std::ifstream page(DOCS_DIR "/rangebench.1.in");
  ASSERT_TRUE(page);
  std::set<std::string> in_page;
  bool options = false;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".Ss ", 0) == 0 || line.rfind(".Sh ", 0) == 0) {
      options = line == ".Ss Options";
    }
    // ".It Fl \-bits Ar w" and ".It Fl h , Fl \-help"
    if (options && line.rfind(".It Fl ", 0) == 0) {
      std::istringstream words(line.substr(4));
      for (std::string word; words >> word;) {
        if (word == "Fl" && words >> word) {
          const std::size_t slash = word.find("\\-");
          in_page.insert("-" + (slash == 0 ? "-" + word.substr(2) : word));
        }
      }
    }
  }
  EXPECT_EQ(in_page, in_help);
  EXPECT_TRUE(in_help.count("--bits") && in_help.count("-h") && in_help.count("--version"));
}

}  // namespace
