#include "sources/mt19937_kernels.h"

#include "sources/bounded_draw.h"
#include "sources/mt19937_engine.h"
#include "sources/remainder_test.h"

// Once only: foreach_target includes this file again for each SIMD target.
#ifndef SOURCES_MT19937_KERNELS_CONSTANTS_
#define SOURCES_MT19937_KERNELS_CONSTANTS_
namespace {

constexpr std::size_t state_size = mt19937_engine::state_size;
constexpr std::size_t shift_size = mt19937_engine::shift_size;
// From word 227 on, the word 397 places on has already been regenerated (it wrapped).
constexpr std::size_t unwrapped_words = state_size - shift_size;
constexpr std::uint32_t last_accepted = bounded_draw_last_accepted(10000);

}  // namespace
#endif

#if defined(MODBIAS_HAVE_HIGHWAY)

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sources/mt19937_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/remainder_test-inl.h"

HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The regeneration in vectors. Words 0..226 read old words only; words 227..622 read
// words 0..395 that this pass has already written, each at least 227 places back, so a
// vector of up to 227 lanes sees them new. Word 623 reads the new word 0 and goes alone,
// as do the leftovers of each stretch.
void TwistWords(std::uint32_t* HWY_RESTRICT words) {
  const hn::ScalableTag<std::uint32_t> d;
  const std::size_t lanes = hn::Lanes(d);
  const auto upper = hn::Set(d, mt19937_engine::upper_mask);
  const auto matrix = hn::Set(d, mt19937_engine::twist_matrix);
  const auto one = hn::Set(d, 1u);
  const auto twist = [&](auto current, auto next, auto far) {
    const auto y = hn::Or(hn::And(current, upper), hn::AndNot(upper, next));
    // y's low bit is next's.
    const auto odd = hn::TestBit(next, one);
    return hn::Xor3(far, hn::ShiftRight<1>(y), hn::IfThenElseZero(odd, matrix));
  };

  std::size_t k = 0;
  for (; k + lanes <= unwrapped_words; k += lanes) {
    hn::StoreU(twist(hn::LoadU(d, words + k), hn::LoadU(d, words + k + 1),
                     hn::LoadU(d, words + k + shift_size)),
               d, words + k);
  }
  for (; k < unwrapped_words; ++k) {
    words[k] = mt19937_engine::twist(words[k], words[k + 1], words[k + shift_size]);
  }
  for (; k + lanes <= state_size - 1; k += lanes) {
    hn::StoreU(twist(hn::LoadU(d, words + k), hn::LoadU(d, words + k + 1),
                     hn::LoadU(d, words + k - unwrapped_words)),
               d, words + k);
  }
  for (; k < state_size; ++k) {
    words[k] = mt19937_engine::twist(words[k], words[(k + 1) % state_size],
                                     words[k - unwrapped_words]);
  }
}

// Tempering, the rejection check and the two remainder tests, lane by lane.
void TallyTemperedWords(const std::uint32_t* HWY_RESTRICT words, std::size_t count,
                        std::uint32_t low, std::uint32_t high, tempered_tally* tally) {
  const hn::ScalableTag<std::uint32_t> d;
  const std::size_t lanes = hn::Lanes(d);
  const remainder_test<4> low_test(value_range_odd_part, low);
  const remainder_test<4> high_test(value_range_odd_part, high);
  const remainder_test_vector<4, decltype(d)> low_vector(d, low_test);
  const remainder_test_vector<4, decltype(d)> high_vector(d, high_test);
  const auto inverse = hn::Set(d, value_range_inverse);
  const auto mask_b = hn::Set(d, 0x9D2C5680u);
  const auto mask_c = hn::Set(d, 0xEFC60000u);

  auto low_count = hn::Zero(d);
  auto high_count = hn::Zero(d);
  auto largest = hn::Zero(d);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    auto y = hn::LoadU(d, words + i);
    y = hn::Xor(y, hn::ShiftRight<11>(y));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<7>(y), mask_b));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<15>(y), mask_c));
    y = hn::Xor(y, hn::ShiftRight<18>(y));
    largest = hn::Max(largest, y);
    const auto product = hn::Mul(y, inverse);
    low_count = low_vector.count_matches(d, product, low_count);
    high_count = high_vector.count_matches(d, product, high_count);
  }
  tally->counts.low = hn::GetLane(hn::SumOfLanes(d, low_count));
  tally->counts.high = hn::GetLane(hn::SumOfLanes(d, high_count));
  tally->rejected = hn::GetLane(hn::MaxOfLanes(d, largest)) > last_accepted;
  for (; i < count; ++i) {
    const std::uint32_t y = mt19937_engine::temper(words[i]);
    tally->rejected |= y > last_accepted;
    const std::uint32_t product = y * value_range_inverse;
    tally->counts.low += low_test.matches_product(product);
    tally->counts.high += high_test.matches_product(product);
  }
}

std::int64_t Mt19937KernelTarget() { return HWY_TARGET; }

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MODBIAS_HAVE_HIGHWAY

#if !defined(MODBIAS_HAVE_HIGHWAY) || HWY_ONCE

void twist_words_portable(std::uint32_t* words) {
  for (std::size_t k = 0; k < state_size; ++k) {
    words[k] = mt19937_engine::twist(words[k], words[(k + 1) % state_size],
                                     words[(k + shift_size) % state_size]);
  }
}

tempered_tally tally_tempered_words_portable(const std::uint32_t* words, std::size_t count,
                                             int low, int high) {
  tempered_tally tally;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t output = mt19937_engine::temper(words[i]);
    tally.rejected |= output > last_accepted;
    tally_draw(tally.counts, static_cast<int>(output % 10000), low, high);
  }
  return tally;
}

#if defined(MODBIAS_HAVE_HIGHWAY)

namespace modbias {
HWY_EXPORT(TwistWords);
HWY_EXPORT(TallyTemperedWords);
HWY_EXPORT(Mt19937KernelTarget);
}  // namespace modbias

void twist_words(std::uint32_t* words) { HWY_DYNAMIC_DISPATCH(modbias::TwistWords)(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count, int low,
                                    int high) {
  tempered_tally tally;
  HWY_DYNAMIC_DISPATCH(modbias::TallyTemperedWords)
  (words, count, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), &tally);
  return tally;
}

const char* mt19937_kernel_target() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(modbias::Mt19937KernelTarget)());
}

#else

void twist_words(std::uint32_t* words) { twist_words_portable(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count, int low,
                                    int high) {
  return tally_tempered_words_portable(words, count, low, high);
}

const char* mt19937_kernel_target() { return "portable"; }

#endif  // MODBIAS_HAVE_HIGHWAY
#endif  // !MODBIAS_HAVE_HIGHWAY || HWY_ONCE
