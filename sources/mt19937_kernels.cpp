#include "sources/mt19937_kernels.h"

#include <bit>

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

// At most 16 lanes, so that vectors tile the 624 words exactly.
using tag = hn::CappedTag<std::uint32_t, mt19937_engine::twist_overhang>;

// The regeneration in vectors, calling `fresh_words(vector)` on each vector of new words
// in order. Vector k reads old words k + 1 on and, up to word 226, old words k + 397 on;
// from word 227 on it reads new words k - 227 on, written at least 227 places back. The
// first new vector is mirrored after word 623, where the vector straddling word 227 finds
// the new words 0 on past the old ones, and the last vector finds the new word 0.
template <class FreshWords>
HWY_INLINE void TwistPass(std::uint32_t* HWY_RESTRICT words, FreshWords&& fresh_words) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  const auto upper = hn::Set(d, mt19937_engine::upper_mask);
  const auto matrix = hn::Set(d, mt19937_engine::twist_matrix);
  const auto one = hn::Set(d, 1u);
  const auto twist_at = [&](std::size_t k, const std::uint32_t* far) {
    const auto next = hn::LoadU(d, words + k + 1);
    const auto y = hn::Or(hn::And(hn::LoadU(d, words + k), upper), hn::AndNot(upper, next));
    // y's low bit is next's.
    const auto twisted = hn::Xor3(hn::LoadU(d, far), hn::ShiftRight<1>(y),
                                  hn::IfThenElseZero(hn::TestBit(next, one), matrix));
    hn::StoreU(twisted, d, words + k);
    return twisted;
  };

  const auto first = twist_at(0, words + shift_size);
  hn::StoreU(first, d, words + state_size);
  fresh_words(first);
  std::size_t k = lanes;
  for (; k < unwrapped_words; k += lanes) {
    fresh_words(twist_at(k, words + k + shift_size));
  }
  for (; k < state_size; k += lanes) {
    fresh_words(twist_at(k, words + k - unwrapped_words));
  }
}

void TwistWords(std::uint32_t* HWY_RESTRICT words) {
  TwistPass(words, [](auto) {});
}

// Tempers vectors of words and tallies their draws: the largest output, for the rejection
// check, and the lanes that match the two watched values.
class TemperedTally {
 public:
  TemperedTally(std::uint32_t low, std::uint32_t high)
      : low_test_(low),
        high_test_(high),
        low_vector_(d_, low_test_),
        high_vector_(d_, high_test_),
        inverse_(hn::Set(d_, value_range_inverse)),
        mask_b_(hn::Set(d_, 0x9D2C5680u)),
        mask_c_(hn::Set(d_, 0xEFC60000u)),
        largest_(hn::Zero(d_)) {}

  void add(hn::Vec<tag> y) {
    y = hn::Xor(y, hn::ShiftRight<11>(y));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<7>(y), mask_b_));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<15>(y), mask_c_));
    y = hn::Xor(y, hn::ShiftRight<18>(y));
    largest_ = hn::Max(largest_, y);
    const auto rotated_product =
        hn::RotateRight<remainder_test::rotation>(hn::Mul(y, inverse_));
    counts_.low += hn::CountTrue(d_, low_vector_.matches(rotated_product));
    counts_.high += hn::CountTrue(d_, high_vector_.matches(rotated_product));
  }

  void add_one(std::uint32_t word) {
    const std::uint32_t y = mt19937_engine::temper(word);
    rejected_ |= y > last_accepted;
    const std::uint32_t rotated_product =
        std::rotr(y * value_range_inverse, remainder_test::rotation);
    counts_.low += low_test_.matches_rotated_product(rotated_product);
    counts_.high += high_test_.matches_rotated_product(rotated_product);
  }

  bool rejected() const {
    return rejected_ || hn::GetLane(hn::MaxOfLanes(d_, largest_)) > last_accepted;
  }

  watched_counts counts() const { return counts_; }

 private:
  tag d_;
  remainder_test low_test_;
  remainder_test high_test_;
  remainder_test_vector<tag> low_vector_;
  remainder_test_vector<tag> high_vector_;
  hn::Vec<tag> inverse_;
  hn::Vec<tag> mask_b_;
  hn::Vec<tag> mask_c_;
  hn::Vec<tag> largest_;
  watched_counts counts_;
  bool rejected_ = false;
};

void TallyTemperedWords(const std::uint32_t* HWY_RESTRICT words, std::size_t count,
                        std::uint32_t low, std::uint32_t high, tempered_tally* result) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  TemperedTally tally(low, high);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    tally.add(hn::LoadU(d, words + i));
  }
  for (; i < count; ++i) {
    tally.add_one(words[i]);
  }
  *result = {tally.counts(), tally.rejected()};
}

void TwistAndTallyWords(std::uint32_t* HWY_RESTRICT words, std::uint64_t regenerations,
                        std::uint32_t low, std::uint32_t high,
                        regeneration_tally* HWY_RESTRICT result) {
  TemperedTally tally(low, high);
  for (std::uint64_t done = 0; done < regenerations; ++done) {
    const watched_counts before = tally.counts();
    TwistPass(words, [&tally](auto fresh) { tally.add(fresh); });
    if (tally.rejected()) {
      *result = {before, done, true};
      return;
    }
  }
  *result = {tally.counts(), regenerations, false};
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

regeneration_tally twist_and_tally_words_portable(std::uint32_t* words,
                                                  std::uint64_t regenerations, int low,
                                                  int high) {
  regeneration_tally result;
  for (; result.clean < regenerations; ++result.clean) {
    twist_words_portable(words);
    const tempered_tally tally = tally_tempered_words_portable(words, state_size, low, high);
    if (tally.rejected) {
      result.rejected = true;
      break;
    }
    result.counts.low += tally.counts.low;
    result.counts.high += tally.counts.high;
  }
  return result;
}

#if defined(MODBIAS_HAVE_HIGHWAY)

namespace modbias {
HWY_EXPORT(TwistWords);
HWY_EXPORT(TallyTemperedWords);
HWY_EXPORT(TwistAndTallyWords);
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

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         int low, int high) {
  regeneration_tally tally;
  HWY_DYNAMIC_DISPATCH(modbias::TwistAndTallyWords)
  (words, regenerations, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high),
   &tally);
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

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         int low, int high) {
  return twist_and_tally_words_portable(words, regenerations, low, high);
}

const char* mt19937_kernel_target() { return "portable"; }

#endif  // MODBIAS_HAVE_HIGHWAY
#endif  // !MODBIAS_HAVE_HIGHWAY || HWY_ONCE
