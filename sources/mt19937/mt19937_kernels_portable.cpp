// The portable forms of the MT19937 bulk steps: plain C++ that the compiler vectorizes for
// the target's baseline (SSE2 on x86-64, NEON on arm64, or whatever -march says). Each loop
// runs over whole stretches without a branch in its body and with 32-bit arithmetic only,
// so that each step maps to vector lanes: the twist in two loops split where the far word
// wraps, the rejection test collected by Or, and both watched values tested by one 32-bit
// multiplication and a rotation (remainder_match.h), their hits counted in 32-bit sums.
#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

#include "experiment/experiment_constants.h"
#include "sources/mt19937/bounded_draw.h"
#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/remainder_match.h"

namespace modbias {
namespace {

using mt19937_core::shift_size;
using mt19937_core::state_size;
// From word 227 on, the word 397 places on has already been regenerated (it wrapped).
constexpr std::size_t unwrapped_words = state_size - shift_size;
constexpr std::uint32_t last_accepted = bounded_draw_last_accepted(value_range);

constexpr std::uint32_t sign_bit = 0x80000000u;

// An unsigned x > limit as the signed x - 2^31 > limit - 2^31: SSE2 and other baselines
// compare signed lanes only, so the compiler would otherwise add the bias itself.
constexpr bool above(std::uint32_t x, std::uint32_t limit) {
  return static_cast<std::int32_t>(x ^ sign_bit) >
         static_cast<std::int32_t>(limit ^ sign_bit);
}

// remainder_match's test, d <= bound for d = rotated_product - offset, as the signed
// rotated_product - (offset + 2^31) < bound + 1 - 2^31: one subtraction and one signed
// comparison per lane.
class biased_remainder_match {
 public:
  explicit biased_remainder_match(remainder_match match)
      : biased_offset_(match.rotated_offset + sign_bit),
        biased_limit_(static_cast<std::int32_t>(match.bound + 1 - sign_bit)) {}

  bool matches_rotated_product(std::uint32_t rotated_product) const {
    return static_cast<std::int32_t>(rotated_product - biased_offset_) < biased_limit_;
  }

 private:
  std::uint32_t biased_offset_;
  std::int32_t biased_limit_;
};

// The two watched values' remainder tests.
struct watched_tests {
  biased_remainder_match low;
  biased_remainder_match high;

  explicit watched_tests(watched_values values)
      : low(remainder_match(static_cast<std::uint32_t>(values.low()))),
        high(remainder_match(static_cast<std::uint32_t>(values.high()))) {}
};

// What tally_tempered_words_portable gives for up to state_size words, in three passes
// over them: tempering; the rejection test and the rotated products; the two remainder
// tests. Each pass is a short chain of dependent operations per vector, which keeps more
// vectors in flight than one long chain per word would. A whole regeneration's count is a
// constant (Count a std::integral_constant), a multiple of the lanes, so that its loops
// need no remainder: GCC's cheapest cost model, at -O2, vectorizes only such loops.
template <class Count>
tempered_tally tally_block(const std::uint32_t* words, Count count,
                           const watched_tests& tests) {
  std::array<std::uint32_t, state_size> outputs;
  for (std::size_t i = 0; i < count; ++i) {
    outputs[i] = mt19937_core::temper(words[i]);
  }
  std::uint32_t rejected = 0;
  for (std::size_t i = 0; i < count; ++i) {
    rejected |= above(outputs[i], last_accepted);
    outputs[i] = std::rotr(outputs[i] * value_range_inverse, remainder_match::rotation);
  }
  std::uint32_t low_hits = 0;
  std::uint32_t high_hits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    low_hits += tests.low.matches_rotated_product(outputs[i]);
    high_hits += tests.high.matches_rotated_product(outputs[i]);
  }
  return {{low_hits, high_hits}, rejected != 0};
}

}  // namespace

// Both loops over a multiple of four words, for -O2 as above.
void twist_words_portable(std::uint32_t* words) {
  constexpr std::size_t first_loop = unwrapped_words / 4 * 4;
  for (std::size_t k = 0; k < first_loop; ++k) {
    words[k] = mt19937_core::twist(words[k], words[k + 1], words[k + shift_size]);
  }
  for (std::size_t k = first_loop; k < unwrapped_words; ++k) {
    words[k] = mt19937_core::twist(words[k], words[k + 1], words[k + shift_size]);
  }
  static_assert((state_size - 1 - unwrapped_words) % 4 == 0);
  for (std::size_t k = unwrapped_words; k < state_size - 1; ++k) {
    words[k] = mt19937_core::twist(words[k], words[k + 1], words[k - unwrapped_words]);
  }
  words[state_size - 1] =
      mt19937_core::twist(words[state_size - 1], words[0], words[shift_size - 1]);
}

tempered_tally tally_tempered_words_portable(const std::uint32_t* words, std::size_t count,
                                             watched_values values) {
  const watched_tests tests(values);
  tempered_tally tally;
  while (count != 0) {
    const std::size_t stretch = std::min(count, state_size);
    const tempered_tally part = tally_block(words, stretch, tests);
    tally.counts.low += part.counts.low;
    tally.counts.high += part.counts.high;
    tally.rejected |= part.rejected;
    words += stretch;
    count -= stretch;
  }
  return tally;
}

regeneration_tally twist_and_tally_words_portable(std::uint32_t* words,
                                                  std::uint64_t regenerations,
                                                  watched_values values) {
  const watched_tests tests(values);
  regeneration_tally result;
  for (; result.clean < regenerations; ++result.clean) {
    twist_words_portable(words);
    const tempered_tally tally =
        tally_block(words, std::integral_constant<std::size_t, state_size>{}, tests);
    if (tally.rejected) {
      result.rejected = true;
      break;
    }
    result.counts.low += tally.counts.low;
    result.counts.high += tally.counts.high;
  }
  return result;
}

}  // namespace modbias
