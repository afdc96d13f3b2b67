#include "experiment/run_trials.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/failing_stream.h"
#include "tests/scripted_source.h"
#include "tests/watched_pairs.h"

namespace {

using namespace modbias;

std::vector<watched_counts> repeated(watched_counts counts) {
  return std::vector<watched_counts>(trial_count, counts);
}

TEST(RunTrials, TakesTenTrialsOfOneBillionDrawsOfTheWatchedValues) {
  std::ostringstream out;
  scripted_bulk_source source(repeated({100000, 100000}));
  EXPECT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_EQ(source.requested, std::vector<std::uint64_t>(10, 1'000'000'000u));
  EXPECT_EQ(source.watched, (std::vector<std::pair<int, int>>(10, {5, 9995})));
  EXPECT_EQ(source.single_draws, 0);
}

// A source that counts a whole run at once is told it once, and takes no single draw.
TEST(RunTrials, TellsASourceThatCountsAWholeRunItsTenTrialsAtOnce) {
  std::ostringstream out;
  scripted_run_source source(repeated({100000, 100000}));
  EXPECT_FALSE(run_trials(source, report_layout::padded, out));
  EXPECT_EQ(source.runs, (std::vector<std::pair<std::uint64_t, int>>{{1'000'000'000u, 10}}));
  EXPECT_EQ(source.requested, std::vector<std::uint64_t>(10, 1'000'000'000u));
  EXPECT_EQ(source.watched, (std::vector<std::pair<int, int>>(10, {5, 9995})));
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

template <class Source>
void expect_no_draw_after_the_first_failed_write() {
  full_device_stream out;
  Source source(repeated({1, 1}));
  const std::error_code failure = run_trials(source, report_layout::padded, out);
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ(source.requested.size(), 1u);
}

TEST(RunTrials, StopsDrawingAtTheFirstFailedWrite) {
  expect_no_draw_after_the_first_failed_write<scripted_bulk_source>();
  expect_no_draw_after_the_first_failed_write<scripted_run_source>();
}

// A stream that fails without saying why, whatever errno holds when the draws end: the
// cause reported is the stream's own, never what earlier work left in errno.
TEST(RunTrials, ReportsAStreamThatFailsWithoutErrnoAsTheStreamsOwnError) {
  for (const int left_over : {0, EINTR, EACCES}) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    scripted_bulk_source source(repeated({1, 1}), [&] { errno = left_over; });
    EXPECT_EQ(run_trials(source, report_layout::plain, out), std::io_errc::stream)
        << "errno " << left_over << " left by the draws";
  }
}

// A single-draw source replaying a script, counting its calls.
struct replaying_source {
  std::vector<int> script;
  std::size_t calls = 0;
  int operator()() { return script[calls++ % script.size()]; }
};

TEST(CountOneDrawAtATime, CountsTheWatchedValuesOnlyAndBothAsLow) {
  replaying_source source{{5, 9995, 0, 9999, -5, 10005, 19995, 5, 4, 6, 9994, 9996, 5}};
  EXPECT_EQ(count_one_draw_at_a_time(source, 13 * 3 + 2, 5, 9995), (watched_counts{10, 4}));
  EXPECT_EQ(source.calls, 41u);
  replaying_source sevens{{7, 7, 8}};
  EXPECT_EQ(count_one_draw_at_a_time(sevens, 6, 7, 7), (watched_counts{4, 0}));
}

// The one check of a pair: bulk calls get two distinct values of the range, and every
// other pair goes to the one-draw loop.
TEST(CountWatchedDraws, HandsABulkSourceOnlyPairsItCanCount) {
  for (const watched_pair& c : every_watched_pair) {
    scripted_bulk_source source({{3, 4}});
    const watched_counts counts = count_watched_draws(source, 6, c.low, c.high);
    EXPECT_EQ(source.requested.size(), c.countable ? 1u : 0u) << c.low << ", " << c.high;
    EXPECT_EQ(source.single_draws, c.countable ? 0 : 6) << c.low << ", " << c.high;
    const watched_counts expected = c.countable ? watched_counts{3, 4} : watched_counts{};
    EXPECT_EQ(counts, expected) << c.low << ", " << c.high;
  }
}

// The same check for a whole run: a source told runs is told only pairs it can count; for
// any other pair each stretch is drawn one at a time, as count_watched_draws draws it.
TEST(CountWatchedStretches, TellsARunSourceOnlyPairsItCanCount) {
  for (const watched_pair& c : every_watched_pair) {
    scripted_run_source source({{3, 4}, {5, 6}});
    std::vector<watched_counts> reported;
    count_watched_stretches(source, 6, 2, c.low, c.high, [&](const watched_counts& counts) {
      reported.push_back(counts);
      return true;
    });
    EXPECT_EQ(source.runs.size(), c.countable ? 1u : 0u) << c.low << ", " << c.high;
    EXPECT_EQ(source.single_draws, c.countable ? 0 : 12) << c.low << ", " << c.high;
    const std::vector<watched_counts> expected =
        c.countable ? std::vector<watched_counts>{{3, 4}, {5, 6}}
                    : std::vector<watched_counts>(2, watched_counts{});
    EXPECT_EQ(reported, expected) << c.low << ", " << c.high;
  }
}

// Whoever reports the stretches, none is drawn after the one its caller refuses, and a run
// of no stretches reports none.
template <class Source>
void expect_stretches_up_to_the_refused_one() {
  const std::vector<watched_counts> script = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  for (int refused = 0; refused < 4; ++refused) {
    Source source(script);
    std::vector<watched_counts> reported;
    count_watched_stretches(source, 9, 4, 5, 9995, [&](const watched_counts& counts) {
      reported.push_back(counts);
      return static_cast<int>(reported.size()) <= refused;
    });
    const std::vector<watched_counts> expected(script.begin(), script.begin() + refused + 1);
    EXPECT_EQ(reported, expected) << "refused stretch " << refused;
    EXPECT_EQ(source.requested.size(), expected.size()) << "refused stretch " << refused;
  }
  Source none(script);
  count_watched_stretches(none, 9, 0, 5, 9995, [](const watched_counts&) {
    ADD_FAILURE() << "a stretch of an empty run";
    return true;
  });
  EXPECT_TRUE(none.requested.empty());
}

TEST(CountWatchedStretches, DrawsNothingAfterTheRefusedStretch) {
  expect_stretches_up_to_the_refused_one<scripted_bulk_source>();
  expect_stretches_up_to_the_refused_one<scripted_run_source>();
}

}  // namespace
