#include "experiment/run_trials.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/failing_stream.h"
#include "tests/scripted_source.h"

namespace {

std::vector<watched_counts> repeated(watched_counts counts) {
  return std::vector<watched_counts>(trial_count, counts);
}

TEST(RunTrials, TakesTenTrialsOfOneBillionDrawsOfTheWatchedValues) {
  std::ostringstream out;
  scripted_bulk_source source(repeated({100000, 100000}));
  EXPECT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_EQ(source.requested, std::vector<std::uint64_t>(10, 1'000'000'000u));
  EXPECT_EQ(source.watched_values, (std::vector<std::pair<int, int>>(10, {5, 9995})));
  EXPECT_EQ(source.single_draws, 0);
}

TEST(RunTrials, ASourceWithoutHitsGivesZeros) {
  std::ostringstream out;
  scripted_bulk_source source(repeated({0, 0}));
  ASSERT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_NE(out.str().find("Trial # 7  5:      0    9995:      0\n"), std::string::npos);
  EXPECT_NE(out.str().find("Averages for 10 trials:  5:      0  9995:      0\n"),
            std::string::npos);
}

TEST(RunTrials, StopsDrawingAtTheFirstFailedWrite) {
  full_device_stream out;
  scripted_bulk_source source(repeated({1, 1}));
  const std::error_code failure = run_trials(source, report_layout::padded, out);
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(source.requested.size(), 1u);
}

TEST(RunTrials, ReportsAStreamThatFailsWithoutErrno) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  scripted_bulk_source source(repeated({1, 1}));
  EXPECT_EQ(run_trials(source, report_layout::plain, out), std::io_errc::stream);
}

// A single-draw source replaying a script, counting its calls.
struct replaying_source {
  std::vector<int> script;
  std::size_t calls = 0;
  int operator()() { return script[calls++ % script.size()]; }
};

TEST(DrawTrial, CountsFivesAndNineThousandNineHundredNinetyFivesOnly) {
  replaying_source source{{5, 9995, 0, 9999, -5, 10005, 19995, 5, 4, 6, 9994, 9996, 5}};
  const watched_counts counts = experiment_detail::draw_trial(source, 13 * 3 + 2);
  EXPECT_EQ(source.calls, 41u);
  // Three rounds of the script (3 fives, 1 high each) and then 5, 9995.
  EXPECT_EQ(counts, (watched_counts{10, 4}));
}

TEST(TallyDraw, CountsADrawEqualToBothWatchedValuesAsLowOnly) {
  watched_counts counts;
  tally_draw(counts, 7, 7, 7);
  EXPECT_EQ(counts, (watched_counts{1, 0}));
}

}  // namespace
