// Each MT19937 kernel on every SIMD target that this build holds and this processor runs,
// against the portable forms, bit for bit. As Highway's own tests do, this file is
// compiled once for each target (foreach_target) and each kernel test runs once per
// target, named for it (SimdKernelsGroup/SimdKernels.Name/AVX2). Every target of the
// build has its tests, skipped where the processor does not run it, so that the names are
// the same on every processor: the tests are listed once and then run under each
// emulated processor.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "tests/bulk_draws.h"
#include "tests/sources/mt19937/processor_targets.h"
#include "tests/sources/mt19937/twist_states.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/sources/mt19937/mt19937_kernels_test.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "hwy/tests/hwy_gtest.h"
#include "sources/mt19937/mt19937_kernels-inl.h"

// This target's kernels, called here directly.
HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
using namespace twist_states;

namespace {

// Each kernel through a pointer, as the dispatcher calls it: compiled for any words and
// count, not inlined into a test for its constants.
template <class Function>
Function* through_pointer(Function* function) {
  Function* volatile pointer = function;
  return pointer;
}

void twist_here(std::uint32_t* words) { through_pointer(&twist_words_kernel)(words); }

tempered_tally tally_here(const std::uint32_t* words, std::size_t count,
                          watched_values values) {
  tempered_tally tally;
  through_pointer(&tally_tempered_words_kernel)(words, count, values, &tally);
  return tally;
}

regeneration_tally twist_and_tally_here(std::uint32_t* words, std::uint64_t regenerations,
                                        watched_values values) {
  regeneration_tally tally;
  through_pointer(&twist_and_tally_words_kernel)(words, regenerations, values, &tally);
  return tally;
}

void expect_twist_and_tally_as_portable(const twist_buffer& start, std::uint64_t regenerations,
                                        watched_values values) {
  twist_buffer fast = start;
  state_words portable = state_of(start);
  const regeneration_tally fast_tally = twist_and_tally_here(fast.data(), regenerations, values);
  const regeneration_tally portable_tally =
      twist_and_tally_words_portable(portable.data(), regenerations, values);
  ASSERT_EQ(state_of(fast), portable);
  ASSERT_EQ(fast_tally.rejected, portable_tally.rejected);
  ASSERT_EQ(fast_tally.clean, portable_tally.clean);
  ASSERT_EQ(fast_tally.counts, portable_tally.counts)
      << "watching " << values.low() << " and " << values.high();
}

}  // namespace

void TwistAsThePortableForm() {
  std::mt19937 random(static_cast<std::uint32_t>(HWY_TARGET));
  for (int round = 0; round < 50; ++round) {
    twist_buffer fast = random_buffer(random);
    state_words portable = state_of(fast);
    twist_here(fast.data());
    twist_words_portable(portable.data());
    ASSERT_EQ(state_of(fast), portable) << "round " << round;
  }
}

void TallyTemperedWordsAsThePortableForm() {
  // Outputs that hit, just miss, fall below the watched values or are rejected,
  // scattered among random ones.
  const std::vector<std::uint32_t> special = {
      5u,          9995u,       10005u,      19995u,      4u,          6u,
      9994u,       9996u,       0u,          9999u,       2767u,       2768u,
      4294959995u, 4294959999u, 4294960005u, 4294960000u, 4294967295u, 1234u};
  std::mt19937 random(static_cast<std::uint32_t>(HWY_TARGET));
  for (std::size_t count : {0, 1, 3, 4, 7, 8, 15, 16, 17, 31, 33, 227, 396, 623, 624}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint32_t> words(count);
      for (std::uint32_t& word : words) {
        const auto pick = static_cast<std::uint32_t>(random());
        word = untemper(pick % 3 == 0 ? special[pick / 3 % special.size()] : pick);
      }
      for (const watched_values values : watched_pairs) {
        const tempered_tally fast = tally_here(words.data(), count, values);
        const tempered_tally portable = tally_tempered_words_portable(words.data(), count, values);
        ASSERT_EQ(fast.rejected, portable.rejected) << count << " words";
        if (!portable.rejected) {
          ASSERT_EQ(fast.counts, portable.counts)
              << count << " words watching " << values.low() << " and " << values.high();
        }
      }
    }
  }
}

void TwistAndTallyAsThePortableForms() {
  std::mt19937 random(static_cast<std::uint32_t>(HWY_TARGET));
  for (int round = 0; round < 100; ++round) {
    const twist_buffer start = random_buffer(random);
    for (const watched_values values : watched_pairs) {
      expect_twist_and_tally_as_portable(start, 1 + round % 5, values);
    }
  }
}

void TwistAndTallyStopsAtTheRegenerationWithARejectedOutput() {
  for (int before : {0, 1, 3}) {
    const twist_buffer start = state_before_rejection(before);
    twist_buffer fast = start;
    const regeneration_tally tally = twist_and_tally_here(
        fast.data(), static_cast<std::uint64_t>(before) + 3, experiment_values);
    EXPECT_TRUE(tally.rejected);
    EXPECT_EQ(tally.clean, static_cast<std::uint64_t>(before));
    expect_twist_and_tally_as_portable(start, static_cast<std::uint64_t>(before) + 3,
                                       experiment_values);
  }
}

// The edge of rejection, in every lane of a vector and across the wrap at word 227: the
// largest accepted output (it gives 9999) and the smallest rejected one.
void TwistAndTallyAtTheEdgeOfRejectionAsThePortableForms() {
  std::mt19937 random(static_cast<std::uint32_t>(HWY_TARGET));
  for (const std::uint32_t output : {4294959999u, 4294960000u}) {
    std::vector<std::size_t> words(34);  // every lane of the first vectors
    std::iota(words.begin(), words.end(), std::size_t{0});
    words.insert(words.end(), {226, 227, 228, 396, 397, 453, 454, 607, 608, 622, 623});
    for (const std::size_t k : words) {
      const twist_buffer start = state_with_output_at(random, k, output);
      state_words check = state_of(start);
      twist_words_portable(check.data());
      ASSERT_EQ(mt19937_core::temper(check[k]), output) << "word " << k;
      for (const watched_values values : watched_pairs) {
        expect_twist_and_tally_as_portable(start, 2, values);
      }
      const tempered_tally fast = tally_here(check.data(), check.size(), experiment_values);
      const tempered_tally portable =
          tally_tempered_words_portable(check.data(), check.size(), experiment_values);
      ASSERT_EQ(fast.rejected, portable.rejected) << "output " << output << " at word " << k;
      ASSERT_EQ(portable.rejected, output == 4294960000u) << "word " << k;
      ASSERT_EQ(fast.counts, portable.counts) << "output " << output << " at word " << k;
    }
  }
}

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modbias {

// Holds the dispatcher to the test's target, then gives back the targets held before:
// not 0 (as Highway's own fixture does), which would have Highway detect them itself where
// the kernels hand it theirs (highway_targets_without_aes.h). Skips a target that the
// processor does not run.
class SimdKernels : public ::testing::TestWithParam<std::int64_t> {
 protected:
  void SetUp() override {
    supported_ = hwy::SupportedTargets();
    if ((supported_ & GetParam()) == 0) {
      GTEST_SKIP() << "the processor does not run " << hwy::TargetName(GetParam());
    }
    hwy::SetSupportedTargetsForTest(GetParam());
  }
  void TearDown() override { hwy::SetSupportedTargetsForTest(supported_); }

 private:
  std::int64_t supported_ = 0;
};
// Every target this file is compiled for, in Highway's order.
HWY_GTEST_INSTANTIATE_TEST_SUITE_P(SimdKernelsGroup, SimdKernels,
                                   ::testing::ValuesIn(processor_targets::targets_in(HWY_TARGETS)),
                                   hwy::TestParamTargetName);

HWY_EXPORT_AND_TEST_P(SimdKernels, TwistAsThePortableForm);
HWY_EXPORT_AND_TEST_P(SimdKernels, TallyTemperedWordsAsThePortableForm);
HWY_EXPORT_AND_TEST_P(SimdKernels, TwistAndTallyAsThePortableForms);
HWY_EXPORT_AND_TEST_P(SimdKernels, TwistAndTallyStopsAtTheRegenerationWithARejectedOutput);
HWY_EXPORT_AND_TEST_P(SimdKernels, TwistAndTallyAtTheEdgeOfRejectionAsThePortableForms);

// The product's entry points, held to the test's target: each must go through Highway's
// dispatch (the first dispatch after the hold is what makes Highway choose its target
// again), and the kernels' own report must name the target.
TEST_P(SimdKernels, EntryPointsDispatchToTheHeldTarget) {
  EXPECT_STREQ(mt19937_kernel_target(), hwy::TargetName(GetParam()));
  twist_states::twist_buffer words{};
  struct entry_point {
    const char* name;
    void (*call)(std::uint32_t* words);
  };
  const entry_point entry_points[] = {
      {"tally_tempered_words",
       [](std::uint32_t* w) { tally_tempered_words(w, 624, experiment_values); }},
      {"twist_and_tally_words",
       [](std::uint32_t* w) { twist_and_tally_words(w, 1, experiment_values); }},
      {"mt19937_kernel_target", [](std::uint32_t*) { mt19937_kernel_target(); }},
  };
  for (const entry_point& entry : entry_points) {
    hwy::SetSupportedTargetsForTest(GetParam());
    ASSERT_FALSE(hwy::GetChosenTarget().IsInitialized());
    entry.call(words.data());
#if (HWY_TARGETS & (HWY_TARGETS - 1)) != 0  // else dispatched at compile time
    EXPECT_TRUE(hwy::GetChosenTarget().IsInitialized()) << entry.name << " did not dispatch";
#endif
  }
}

// Through the source, which the dispatcher sends to the test's target. Ten million draws
// hold rejections.
TEST_P(SimdKernels, Mt19937SourceBulkCountsAsSingleDraws) {
  const std::vector<std::uint64_t> lengths = {10'000'003, 1, 624 * 3 + 5};
  expect_bulk_as_single_draws(mt19937_source(2026), mt19937_source(2026), lengths, low_value,
                              high_value);
}

namespace {

// The kernel tests' targets: those of the build that the processor runs, as Highway finds
// them. Fails where it misses one that the processor runs (found without Highway), one
// named in MODBIAS_EXPECT_SIMD_TARGETS (space-separated, as CI sets it for each emulated
// processor), or the SVE vector length in MODBIAS_EXPECT_SVE_BITS: their tests would be
// skipped. Prints the targets, for CI's summary.
TEST(SimdTargets, EveryTargetOfTheBuildThatTheProcessorRunsIsTested) {
  const std::vector<std::int64_t> tested = hwy::SupportedAndGeneratedTargets();
  const std::string list = processor_targets::names(tested);
  std::cout << "SIMD targets run: " << list;
  if (processor_targets::sve_bits() != 0) {
    std::cout << " (SVE vectors of " << processor_targets::sve_bits() << " bits)";
  }
  std::cout << "\n";
  ::testing::Test::RecordProperty("simd_targets", list);
  EXPECT_FALSE(tested.empty()) << "no SIMD target tested";
  const auto was_tested = [&](const std::string& name) {
    return std::any_of(tested.begin(), tested.end(), [&](std::int64_t target) {
      return name == hwy::TargetName(target);
    });
  };
  for (const std::int64_t target :
       processor_targets::targets_in(processor_targets::of_this_build())) {
    EXPECT_TRUE(was_tested(hwy::TargetName(target)))
        << "the processor runs " << hwy::TargetName(target)
        << " of this build, which was not tested; tested " << list;
  }
  if (const char* expected = std::getenv("MODBIAS_EXPECT_SIMD_TARGETS")) {
    std::istringstream words(expected);
    for (std::string name; words >> name;) {
      EXPECT_TRUE(was_tested(name)) << "expected SIMD target " << name
                                    << " was not tested; tested " << list;
    }
  }
  if (const char* expected = std::getenv("MODBIAS_EXPECT_SVE_BITS")) {
    EXPECT_EQ(std::to_string(processor_targets::sve_bits()), expected)
        << "SVE vector length in bits";
  }
}

TEST(Untemper, UndoesTempering) {
  std::mt19937 random(3);
  for (int i = 0; i < 10000; ++i) {
    const auto y = static_cast<std::uint32_t>(random());
    ASSERT_EQ(mt19937_core::temper(twist_states::untemper(y)), y);
  }
}

}  // namespace
}  // namespace modbias
#endif  // HWY_ONCE
