/*
 * Pins the exact text of the report's line writers. Each test writes one line to a fresh string
 * stream and compares everything written, newline included, so no formatting state carries over
 * from one case to the next. The trial and averages lines run through tables of cases covering
 * both layouts, while the rule line and the state left on the stream have tests of their own.
 */
#include "experiment/report_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace modbias;

struct trial_line_case {
  report_layout layout;
  int trial_number;
  int low_count;
  int high_count;
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. Failures then show the inputs in readable form.
void PrintTo(const trial_line_case& c, std::ostream* os) {
  *os << (c.layout == report_layout::padded ? "padded " : "plain ") << c.trial_number << ' '
      << c.low_count << ' ' << c.high_count;
}

class TrialLine : public testing::TestWithParam<trial_line_case> {};

TEST_P(TrialLine, AlignsTheTrialNumberInTwoColumnsAndTheCountsByLayout) {
  const trial_line_case& c = GetParam();
  std::ostringstream out;
  write_trial_line(out, c.layout, c.trial_number, c.low_count, c.high_count);
  EXPECT_EQ(out.str(), c.expected);
}

// The counts straddle the padded width of six: 99987 gets one leading space, 100012 none, and
// 1000000 overflows the column without being cut. The plain rows repeat such values to show that
// no padding appears, while the trial number keeps its two columns in both layouts.
INSTANTIATE_TEST_SUITE_P(
    BothLayouts, TrialLine,
    testing::Values(
        trial_line_case{report_layout::padded, 1, 100012, 99987,
                        "Trial # 1  5: 100012    9995:  99987\n"},
        trial_line_case{report_layout::padded, 10, 99874, 100231,
                        "Trial #10  5:  99874    9995: 100231\n"},
        trial_line_case{report_layout::padded, 9, 0, 1000000,
                        "Trial # 9  5:      0    9995: 1000000\n"},
        trial_line_case{report_layout::padded, 2, 99999, 100000,
                        "Trial # 2  5:  99999    9995: 100000\n"},
        trial_line_case{report_layout::plain, 1, 122131, 91480,
                        "Trial # 1  5: 122131    9995: 91480\n"},
        trial_line_case{report_layout::plain, 10, 122204, 91502,
                        "Trial #10  5: 122204    9995: 91502\n"},
        trial_line_case{report_layout::plain, 3, 0, 1000000,
                        "Trial # 3  5: 0    9995: 1000000\n"},
        trial_line_case{report_layout::plain, 4, 99999, 100000,
                        "Trial # 4  5: 99999    9995: 100000\n"}));

// The averages arrive already divided, so these cases test formatting alone and may use values
// that no ten whole counts would give, such as 99999.96.
struct averages_line_case {
  report_layout layout;
  double low_average;
  double high_average;
  std::string expected;
};

void PrintTo(const averages_line_case& c, std::ostream* os) {
  *os << (c.layout == report_layout::padded ? "padded " : "plain ") << c.low_average << ' '
      << c.high_average;
}

class AveragesLine : public testing::TestWithParam<averages_line_case> {};

TEST_P(AveragesLine, UsesSixSignificantDigits) {
  const averages_line_case& c = GetParam();
  std::ostringstream out;
  write_averages_line(out, c.layout, c.low_average, c.high_average);
  EXPECT_EQ(out.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothLayouts, AveragesLine,
    testing::Values(
        averages_line_case{report_layout::padded, 100012.3, 99987.6,
                           "Averages for 10 trials:  5: 100012  9995: 99987.6\n"},
        averages_line_case{report_layout::plain, 122070.3, 91552.7,
                           "Averages for 10 trials:  5: 122070  9995: 91552.7\n"},
        averages_line_case{report_layout::padded, 0.5, 0.0,
                           "Averages for 10 trials:  5:    0.5  9995:      0\n"},
        averages_line_case{report_layout::plain, 0.5, 0.0,
                           "Averages for 10 trials:  5: 0.5  9995: 0\n"},
        averages_line_case{report_layout::padded, 100000.0, 99999.96,
                           "Averages for 10 trials:  5: 100000  9995: 100000\n"},
        // Rounded to six digits, 999999.95 is a million: exponent form.
        averages_line_case{report_layout::padded, 999999.95, 1000000000.0,
                           "Averages for 10 trials:  5:  1e+06  9995:  1e+09\n"},
        averages_line_case{report_layout::plain, 1234567.8, 99.9,
                           "Averages for 10 trials:  5: 1.23457e+06  9995: 99.9\n"}));

// The end-to-end report checker compares the rule with 19 hyphens as well, so a new length has to
// be changed in both places.
TEST(RuleLine, IsNineteenHyphens) {
  std::ostringstream out;
  write_rule_line(out);
  EXPECT_EQ(out.str(), std::string(19, '-') + "\n");
}

// The padded layout is used because it is the one that aligns counts to a width. If a width were
// still set on the stream afterwards, the 7 would come out with spaces before it instead of
// directly after the newline.
TEST(ReportLines, LeaveNoWidthBehind) {
  std::ostringstream out;
  write_trial_line(out, report_layout::padded, 1, 5, 5);
  out << 7;
  EXPECT_EQ(out.str(), "Trial # 1  5:      5    9995:      5\n7");
}

}  // namespace
