#include "sources/mt19937/mt19937_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_kernels.h"

namespace {

using namespace modbias;

TEST(Mt19937Engine, GivesThePublishedOutputsForTheDefaultSeed) {
  mt19937_engine engine(5489);
  const std::array<std::uint32_t, 5> first = {3499211612u, 581869302u, 3890346734u,
                                              3586334585u, 545404204u};
  for (std::uint32_t expected : first) {
    EXPECT_EQ(engine(), expected);
  }
  for (int i = 6; i < 10000; ++i) {
    engine();
  }
  EXPECT_EQ(engine(), 4123659995u);
}

TEST(Mt19937Engine, MatchesTheStandardLibraryForManySeeds) {
  std::mt19937 seeds(2026);
  std::vector<std::uint32_t> tested = {0u, 1u, 5489u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  for (int i = 0; i < 200; ++i) {
    tested.push_back(static_cast<std::uint32_t>(seeds()));
  }
  for (std::uint32_t seed : tested) {
    mt19937_engine ours(seed);
    std::mt19937 reference(seed);
    // Five regenerations and a part.
    for (int i = 0; i < 5 * 624 + 100; ++i) {
      ASSERT_EQ(ours(), reference()) << "seed " << seed << ", output " << i;
    }
  }
}

TEST(Mt19937Engine, PendingWordsTemperToTheNextOutputs) {
  mt19937_engine bulk(77);
  mt19937_engine single(77);
  single();
  bulk();  // leaves 623 pending
  for (int round = 0; round < 3; ++round) {
    const std::span<const std::uint32_t> pending = bulk.pending_words();
    ASSERT_FALSE(pending.empty());
    const std::size_t taken = pending.size() / 2 + 1;
    for (std::size_t i = 0; i < taken; ++i) {
      ASSERT_EQ(mt19937_core::temper(pending[i]), single());
    }
    bulk.consume(taken);
  }
  EXPECT_EQ(bulk(), single());
}

TEST(Mt19937Engine, FirstRegenerationTempersToTheStandardLibrarysOutputs) {
  // Seeding writes word[0..623]; the first output tempers the regenerated word[0].
  std::mt19937 reference(31337);
  mt19937_engine engine(31337);
  const std::span<const std::uint32_t> words = engine.pending_words();
  ASSERT_EQ(words.size(), 624u);
  for (std::uint32_t word : words) {
    ASSERT_EQ(mt19937_core::temper(word), reference());
  }
}

TEST(TwistWordsPortable, RegeneratesTheStateAsTheStandardLibraryDoes) {
  // The published one-word seeding, then two regenerations of the portable twist.
  constexpr std::uint32_t seed = 4357;
  std::array<std::uint32_t, mt19937_core::state_size> words{};
  words[0] = seed;
  for (std::uint32_t i = 1; i < words.size(); ++i) {
    words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
  }
  std::mt19937 reference(seed);
  for (int regeneration = 0; regeneration < 2; ++regeneration) {
    twist_words_portable(words.data());
    for (std::uint32_t word : words) {
      ASSERT_EQ(mt19937_core::temper(word), reference()) << "regeneration " << regeneration;
    }
  }
}

}  // namespace
