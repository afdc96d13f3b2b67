// How mt19937_source calls the kernels: built with mt19937_source.cpp and, in place of the
// dispatched kernels, these forms, which count their calls and run the portable forms.
// A bulk call must hand all its whole regenerations to one call of twist_and_tally_words,
// which stops only at a regeneration with a rejected output (one regeneration per call
// gives the same counts, slower), and a stretch within a regeneration to one call of
// tally_tempered_words: the fast forms, never the portable ones directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "experiment/experiment_constants.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/mt19937_source.h"
#include "tests/bulk_draws.h"

namespace modbias {
namespace {

struct kernel_calls {
  std::uint64_t tally_tempered = 0;
  std::uint64_t twist_and_tally = 0;
  std::uint64_t twist_and_tally_rejected = 0;  // of those, the ones stopped by a rejection
  std::uint64_t regenerations_asked = 0;
};
kernel_calls calls;

}  // namespace

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values) {
  ++calls.tally_tempered;
  return tally_tempered_words_portable(words, count, values);
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values) {
  const regeneration_tally tally = twist_and_tally_words_portable(words, regenerations, values);
  ++calls.twist_and_tally;
  calls.twist_and_tally_rejected += tally.rejected ? 1 : 0;
  calls.regenerations_asked += regenerations;
  return tally;
}

const char* mt19937_kernel_target() { return "portable"; }

namespace {

struct bulk_call {
  const char* name;
  std::uint32_t seed;
  std::uint64_t draws;
};

void PrintTo(const bulk_call& call, std::ostream* os) { *os << call.name; }

class Mt19937SourceKernelCalls : public ::testing::TestWithParam<bulk_call> {};

TEST_P(Mt19937SourceKernelCalls, AllWholeRegenerationsInOneCallUntilARejection) {
  mt19937_source source(GetParam().seed);
  mt19937_source single(GetParam().seed);
  calls = {};
  const watched_counts counts = source.count_draws(GetParam().draws, experiment_values);
  EXPECT_EQ(counts, counts_from_histogram(value_histogram(single, GetParam().draws), low_value,
                                          high_value));
  EXPECT_EQ(calls.twist_and_tally, calls.twist_and_tally_rejected + 1)
      << "asked for " << calls.regenerations_asked << " regenerations in "
      << calls.twist_and_tally << " calls";
}

// From a fresh state (a regeneration boundary): whole regenerations, a stretch after
// them, and ten million draws, which hold rejections.
INSTANTIATE_TEST_SUITE_P(BulkCalls, Mt19937SourceKernelCalls,
                         ::testing::Values(bulk_call{"whole_regenerations", 5489, 624 * 20},
                                           bulk_call{"a_stretch_after", 5489, 624 * 7 + 100},
                                           bulk_call{"ten_million", 2026, 10'000'000}),
                         [](const ::testing::TestParamInfo<bulk_call>& info) {
                           return std::string(info.param.name);
                         });

// Within a regeneration, a stretch of draws without a rejected output is one call of
// tally_tempered_words.
TEST(Mt19937SourceKernelCalls, AStretchWithinARegenerationIsOneTally) {
  mt19937_source source(5489);
  mt19937_source single(5489);
  EXPECT_EQ(source(), single());
  calls = {};
  const watched_counts counts = source.count_draws(100, experiment_values);
  EXPECT_EQ(counts, counts_from_histogram(value_histogram(single, 100), low_value, high_value));
  EXPECT_EQ(calls.tally_tempered, 1u);
  EXPECT_EQ(calls.twist_and_tally, 0u);
}

}  // namespace
}  // namespace modbias
