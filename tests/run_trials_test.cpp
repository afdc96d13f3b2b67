#include "experiment/run_trials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/failing_stream.h"

namespace {

// A bulk source that replays one scripted count per trial and records what the
// stream held when each trial's draws were taken.
class scripted_bulk_source {
 public:
  scripted_bulk_source(std::vector<watched_counts> trials, const std::ostringstream* out)
      : trials_(std::move(trials)), out_(out) {}

  int operator()() {
    ++single_draws;
    return 0;
  }

  watched_counts count_draws(std::uint64_t n, int low, int high) {
    requested.push_back(n);
    watched_values.emplace_back(low, high);
    if (out_ != nullptr) {
      stream_at_call.push_back(out_->str());
    }
    return trials_.at(requested.size() - 1);
  }

  std::vector<std::uint64_t> requested;
  std::vector<std::pair<int, int>> watched_values;
  std::vector<std::string> stream_at_call;
  int single_draws = 0;

 private:
  std::vector<watched_counts> trials_;
  const std::ostringstream* out_;
};

std::vector<watched_counts> repeated(watched_counts counts) {
  return std::vector<watched_counts>(trial_count, counts);
}

TEST(RunTrials, TakesTenTrialsOfOneBillionDrawsOfTheWatchedValues) {
  std::ostringstream out;
  scripted_bulk_source source(repeated({100000, 100000}), &out);
  EXPECT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_EQ(source.requested, std::vector<std::uint64_t>(10, 1'000'000'000u));
  EXPECT_EQ(source.watched_values, (std::vector<std::pair<int, int>>(10, {5, 9995})));
  EXPECT_EQ(source.single_draws, 0);
}

TEST(RunTrials, WritesEachTrialLineBeforeTheNextTrialDraws) {
  std::ostringstream out;
  std::vector<watched_counts> trials;
  for (std::uint64_t k = 1; k <= 10; ++k) {
    trials.push_back({100000 + k, 99990 + k});
  }
  scripted_bulk_source source(trials, &out);
  ASSERT_FALSE(run_trials(source, report_layout::padded, out));

  ASSERT_EQ(source.stream_at_call.size(), 10u);
  EXPECT_EQ(source.stream_at_call[0], "");
  EXPECT_EQ(source.stream_at_call[1], "Trial # 1  5: 100001    9995:  99991\n");
  for (std::size_t k = 1; k < 10; ++k) {
    // Trial k's draws see exactly the k lines of the trials before it.
    const std::string& seen = source.stream_at_call[k];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), static_cast<long>(k));
    EXPECT_EQ(out.str().substr(0, seen.size()), seen);
  }
  const std::string report = out.str();
  EXPECT_NE(report.find("Trial #10  5: 100010    9995: 100000\n"
                        "-------------------\n"
                        "Averages for 10 trials:  5: 100006  9995: 99995.5\n"),
            std::string::npos);
  EXPECT_EQ(report.find("#11"), std::string::npos);
}

TEST(RunTrials, WritesTheWholeReportInEitherLayout) {
  const std::vector<watched_counts> trials = {
      {122131, 91480}, {121958, 91617}, {122070, 91553}, {122070, 91553}, {122070, 91553},
      {122070, 91553}, {122070, 91553}, {122070, 91553}, {122070, 91553}, {122204, 91502}};
  std::ostringstream out;
  scripted_bulk_source source(trials, nullptr);
  ASSERT_FALSE(run_trials(source, report_layout::plain, out));
  EXPECT_EQ(out.str(),
            "Trial # 1  5: 122131    9995: 91480\n"
            "Trial # 2  5: 121958    9995: 91617\n"
            "Trial # 3  5: 122070    9995: 91553\n"
            "Trial # 4  5: 122070    9995: 91553\n"
            "Trial # 5  5: 122070    9995: 91553\n"
            "Trial # 6  5: 122070    9995: 91553\n"
            "Trial # 7  5: 122070    9995: 91553\n"
            "Trial # 8  5: 122070    9995: 91553\n"
            "Trial # 9  5: 122070    9995: 91553\n"
            "Trial #10  5: 122204    9995: 91502\n"
            "-------------------\n"
            "Averages for 10 trials:  5: 122078  9995: 91547\n");
}

TEST(RunTrials, ASourceWithoutHitsGivesZeros) {
  std::ostringstream out;
  scripted_bulk_source source(repeated({0, 0}), nullptr);
  ASSERT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_NE(out.str().find("Trial # 7  5:      0    9995:      0\n"), std::string::npos);
  EXPECT_NE(out.str().find("Averages for 10 trials:  5:      0  9995:      0\n"),
            std::string::npos);
}

TEST(RunTrials, StopsDrawingAtTheFirstFailedWrite) {
  full_device_stream out;
  scripted_bulk_source source(repeated({1, 1}), nullptr);
  const std::error_code failure = run_trials(source, report_layout::padded, out);
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(source.requested.size(), 1u);
}

TEST(RunTrials, ReportsAStreamThatFailsWithoutErrno) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  scripted_bulk_source source(repeated({1, 1}), nullptr);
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
