// The portable forms of the bulk steps, in every build: the build without Highway runs
// them, and the SIMD kernels' tests take them as their reference. So they are checked
// here against references of their own: std::mt19937 for the twist and for whole
// regenerations with rejection, the plain remainder of each output for the tallies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "tests/sources/mt19937/twist_states.h"
#include "tests/watched_pairs.h"

namespace {

using namespace modbias;

// Exactly the state: a portable form that reads or writes past it fails under ASan.
using state_words = std::array<std::uint32_t, mt19937_core::state_size>;

constexpr std::uint32_t first_rejected = 4294960000u;

// The 624 words of std::mt19937's state that its next regeneration starts from, read from
// its text (libstdc++ writes its position after them).
state_words words_of(const std::mt19937& engine) {
  std::stringstream text;
  text << engine;
  state_words words;
  for (std::uint32_t& word : words) {
    text >> word;
  }
  return words;
}

// A std::mt19937 whose next outputs are those of the regenerations from `words`: a freshly
// seeded engine's text with its words replaced, whatever its library writes after them.
std::mt19937 standard_engine_from(const state_words& words) {
  std::stringstream model;
  model << std::mt19937();
  std::stringstream text;
  for (const std::uint32_t word : words) {
    std::uint32_t replaced = 0;
    model >> replaced;
    text << word << ' ';
  }
  std::string rest;
  std::getline(model, rest);
  text << rest;
  std::mt19937 engine;
  text >> engine;
  EXPECT_FALSE(text.fail());
  return engine;
}

state_words random_words(std::mt19937& random) {
  state_words words;
  std::generate(words.begin(), words.end(),
                [&] { return static_cast<std::uint32_t>(random()); });
  return words;
}

TEST(PortableKernels, StandardEngineReadsTheWordsItIsGiven) {
  std::mt19937 random(9);
  const state_words words = random_words(random);
  EXPECT_EQ(words_of(standard_engine_from(words)), words);
}

TEST(PortableKernels, TwistAsTheStandardEngine) {
  std::mt19937 random(2027);
  // Every combination of the upper bit and the low bit that the twist selects by, at
  // once, and random states.
  std::vector<state_words> states(3);
  states[0].fill(0u);
  states[1].fill(0xFFFFFFFFu);
  for (std::size_t k = 0; k < states[2].size(); ++k) {
    states[2][k] = (k % 4 < 2 ? 0x80000000u : 0u) | (k % 2 == 0 ? 1u : 0u);
  }
  for (int i = 0; i < 20; ++i) {
    states.push_back(random_words(random));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    state_words ours = states[i];
    twist_words_portable(ours.data());
    std::mt19937 reference = standard_engine_from(states[i]);
    reference.discard(mt19937_core::state_size);
    ASSERT_EQ(ours, words_of(reference)) << "state " << i;
  }
}

const std::vector<watched_values> watched_pairs = countable_watched_pairs();

// The plain reference: the draws of the outputs by their remainder, and whether any of
// them is rejected.
tempered_tally tally_of_outputs(const std::vector<std::uint32_t>& outputs,
                                watched_values values) {
  tempered_tally tally;
  for (const std::uint32_t output : outputs) {
    tally.rejected |= output >= first_rejected;
    const auto draw = static_cast<int>(output % 10000);
    tally.counts.low += draw == values.low() ? 1 : 0;
    tally.counts.high += draw == values.high() ? 1 : 0;
  }
  return tally;
}

void expect_tally_of_outputs(const std::vector<std::uint32_t>& outputs,
                             const std::string& what) {
  std::vector<std::uint32_t> words(outputs.size());
  std::transform(outputs.begin(), outputs.end(), words.begin(), twist_states::untemper);
  for (std::size_t i = 0; i < words.size(); ++i) {
    ASSERT_EQ(mt19937_core::temper(words[i]), outputs[i]);
  }
  for (const watched_values values : watched_pairs) {
    const tempered_tally expected = tally_of_outputs(outputs, values);
    const tempered_tally tally =
        tally_tempered_words_portable(words.data(), words.size(), values);
    ASSERT_EQ(tally.rejected, expected.rejected) << what;
    if (!expected.rejected) {
      ASSERT_EQ(tally.counts, expected.counts)
          << what << " watching " << values.low() << " and " << values.high();
    }
  }
}

// Outputs that hit each watched value at the bottom and the top of the accepted range,
// just miss it, or sit at the edge of rejection (4294959999 is accepted and gives 9999).
const std::vector<std::uint32_t> accepted_specials = {
    5u,    9995u, 10005u, 19995u, 4u,    6u,          9994u,       9996u,       0u,
    9999u, 2767u, 2768u,  1234u,  5678u, 4294959995u, 4294950005u, 4294959999u, 10000u};

// Lengths that leave every remainder of four and of eight lanes and cross blocks of 624
// words.
const std::vector<std::size_t> stretch_lengths = {0,   1,   2,   3,    4,    5,    6,   7,
                                                  8,   15,  16,  17,   31,   33,   227, 396,
                                                  623, 624, 625, 1247, 1248, 1249, 3001};

TEST(PortableKernels, TallyTemperedWordsAsTheRemainders) {
  std::mt19937 random(17);
  for (const std::size_t length : stretch_lengths) {
    // Random accepted outputs, every third one special.
    std::vector<std::uint32_t> outputs(length);
    for (std::size_t i = 0; i < length; ++i) {
      const auto pick = static_cast<std::uint32_t>(random());
      outputs[i] = pick % 3 == 0 || pick >= first_rejected
                       ? accepted_specials[pick / 3 % accepted_specials.size()]
                       : pick;
    }
    expect_tally_of_outputs(outputs, "clean stretch of " + std::to_string(length));
  }
}

TEST(PortableKernels, TallyTemperedWordsFindsEachRejectedOutput) {
  std::mt19937 random(18);
  for (const std::size_t length : {std::size_t{40}, std::size_t{1300}}) {
    std::vector<std::size_t> places;
    for (std::size_t at = 0; at < std::min<std::size_t>(length, 40); ++at) {
      places.push_back(at);
    }
    if (length > 40) {
      places.insert(places.end(), {623, 624, 1247, 1248, length - 1});
    }
    for (const std::uint32_t edge : {4294959999u, first_rejected, 4294967295u}) {
      for (const std::size_t at : places) {
        std::vector<std::uint32_t> outputs(length);
        std::generate(outputs.begin(), outputs.end(), [&] {
          return static_cast<std::uint32_t>(random() % first_rejected);
        });
        outputs[at] = edge;
        expect_tally_of_outputs(outputs, "output " + std::to_string(edge) + " at " +
                                             std::to_string(at) + " of " +
                                             std::to_string(length));
      }
    }
  }
}

// Whole regenerations from a seeded state, against std::mt19937 drawn with rejection: the
// regenerations up to the first with a rejected output counted, and that one left in
// `words`, uncounted.
TEST(PortableKernels, TwistAndTallyAsTheStandardEngineWithRejection) {
  constexpr std::size_t state_size = mt19937_core::state_size;
  for (const std::uint32_t seed : {1u, 5489u, 2026u}) {
    std::mt19937 reference(seed);
    const state_words start = words_of(reference);
    // Each clean regeneration's counts for every pair, until the first rejected output.
    std::vector<std::vector<watched_counts>> counts_before(
        1, std::vector<watched_counts>(watched_pairs.size()));
    std::uint64_t first_with_rejection = 0;
    for (bool rejected = false; !rejected; ++first_with_rejection) {
      ASSERT_LT(first_with_rejection, 20000u) << "seed " << seed;
      std::vector<std::uint32_t> outputs(state_size);
      std::generate(outputs.begin(), outputs.end(),
                    [&] { return static_cast<std::uint32_t>(reference()); });
      std::vector<watched_counts> counts = counts_before.back();
      for (std::size_t p = 0; p < watched_pairs.size(); ++p) {
        const tempered_tally tally = tally_of_outputs(outputs, watched_pairs[p]);
        rejected = tally.rejected;
        counts[p].low += tally.counts.low;
        counts[p].high += tally.counts.high;
      }
      counts_before.push_back(counts);
    }
    --first_with_rejection;
    const std::uint64_t n = first_with_rejection;
    for (const std::uint64_t regenerations :
         {std::uint64_t{0}, std::uint64_t{1}, n, n + 1, n + 7}) {
      const std::uint64_t clean = std::min(regenerations, n);
      std::mt19937 after = standard_engine_from(start);
      after.discard(state_size * std::min(regenerations, n + 1));
      for (std::size_t p = 0; p < watched_pairs.size(); ++p) {
        state_words words = start;
        const regeneration_tally tally =
            twist_and_tally_words_portable(words.data(), regenerations, watched_pairs[p]);
        ASSERT_EQ(tally.clean, clean) << "seed " << seed << ", " << regenerations;
        ASSERT_EQ(tally.rejected, regenerations > n)
            << "seed " << seed << ", " << regenerations;
        ASSERT_EQ(tally.counts, counts_before[clean][p])
            << "seed " << seed << ", " << regenerations << " regenerations watching "
            << watched_pairs[p].low() << " and " << watched_pairs[p].high();
        ASSERT_EQ(words, words_of(after)) << "seed " << seed << ", " << regenerations;
      }
    }
  }
}

}  // namespace
