// The fast forms of the MT19937 bulk steps: Highway kernels, compiled once for each SIMD
// target (foreach_target includes this file again for each) and dispatched at run time.
// No vector lives in a class member or a global, as SVE's sizeless vectors may not: the
// kernels build their vectors where they use them.
#include <bit>

#include "experiment/experiment_constants.h"
#include "sources/bounded_draw.h"
#include "sources/mt19937_core.h"
#include "sources/mt19937_kernels.h"
#include "sources/remainder_test.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sources/mt19937_kernels_highway.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/remainder_test-inl.h"

HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using mt19937_core::shift_size;
using mt19937_core::state_size;
// From word 227 on, the word 397 places on has already been regenerated (it wrapped).
constexpr std::size_t unwrapped_words = state_size - shift_size;
constexpr std::uint32_t last_accepted = bounded_draw_last_accepted(value_range);

// At most 16 lanes, so that vectors tile the 624 words exactly.
using tag = hn::CappedTag<std::uint32_t, mt19937_core::twist_overhang>;
using vector = hn::Vec<tag>;

// The regeneration in vectors. Each vector of new words, in order, is handed to
// `fold(words, carried)` with what the previous call returned (`start` for the first);
// the pass returns the last call's result. Vector k reads old words k + 1 on and, up to
// word 226, old words k + 397 on; from word 227 on it reads new words k - 227 on, written
// at least 227 places back. The first new vector is mirrored after word 623, where the
// vector straddling word 227 finds the new words 0 on past the old ones, and the last
// vector finds the new word 0.
template <class Fold>
HWY_INLINE vector TwistPass(std::uint32_t* HWY_RESTRICT words, vector start, Fold&& fold) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  const auto twist_at = [d](std::uint32_t* HWY_RESTRICT at, const std::uint32_t* far) {
    const auto upper = hn::Set(d, mt19937_core::upper_mask);
    const auto next = hn::LoadU(d, at + 1);
    const auto y = hn::Or(hn::And(hn::LoadU(d, at), upper), hn::AndNot(upper, next));
    // y's low bit is next's.
    const auto twisted =
        hn::Xor3(hn::LoadU(d, far), hn::ShiftRight<1>(y),
                 hn::IfThenElseZero(hn::TestBit(next, hn::Set(d, 1u)),
                                    hn::Set(d, mt19937_core::twist_matrix)));
    hn::StoreU(twisted, d, at);
    return twisted;
  };

  const auto first = twist_at(words, words + shift_size);
  hn::StoreU(first, d, words + state_size);
  vector carried = fold(first, start);
  std::size_t k = lanes;
  for (; k < unwrapped_words; k += lanes) {
    carried = fold(twist_at(words + k, words + k + shift_size), carried);
  }
  for (; k < state_size; k += lanes) {
    carried = fold(twist_at(words + k, words + k - unwrapped_words), carried);
  }
  return carried;
}

void TwistWords(std::uint32_t* HWY_RESTRICT words) {
  TwistPass(words, hn::Zero(tag()), [](vector, vector carried) { return carried; });
}

// Tempers words and tallies their draws: the lanes that match the two watched values,
// and the largest output, for the rejection check, carried in a vector by the caller.
class TemperedTally {
 public:
  TemperedTally(std::uint32_t low, std::uint32_t high)
      : low_test_(low), high_test_(high), low_lanes_(low_test_), high_lanes_(high_test_) {}

  // Tallies one vector of words; returns `largest` raised to their largest output.
  vector add(vector words, vector largest) {
    const tag d;
    auto y = hn::Xor(words, hn::ShiftRight<11>(words));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<7>(y), hn::Set(d, mt19937_core::temper_mask_b)));
    y = hn::Xor(y, hn::And(hn::ShiftLeft<15>(y), hn::Set(d, mt19937_core::temper_mask_c)));
    y = hn::Xor(y, hn::ShiftRight<18>(y));
    const auto rotated_product = hn::RotateRight<remainder_test::rotation>(
        hn::Mul(y, hn::Set(d, value_range_inverse)));
    counts_.low += hn::CountTrue(d, low_lanes_.matches(d, rotated_product));
    counts_.high += hn::CountTrue(d, high_lanes_.matches(d, rotated_product));
    return hn::Max(largest, y);
  }

  void add_one(std::uint32_t word) {
    const std::uint32_t y = mt19937_core::temper(word);
    rejected_ |= y > last_accepted;
    const std::uint32_t rotated_product =
        std::rotr(y * value_range_inverse, remainder_test::rotation);
    counts_.low += low_test_.matches_rotated_product(rotated_product);
    counts_.high += high_test_.matches_rotated_product(rotated_product);
  }

  // Whether any word so far, those of `largest` included, gives a rejected output.
  bool rejected(vector largest) const {
    return rejected_ || hn::GetLane(hn::MaxOfLanes(tag(), largest)) > last_accepted;
  }

  watched_counts counts() const { return counts_; }

 private:
  remainder_test low_test_;
  remainder_test high_test_;
  remainder_test_lanes low_lanes_;
  remainder_test_lanes high_lanes_;
  watched_counts counts_;
  bool rejected_ = false;
};

void TallyTemperedWords(const std::uint32_t* HWY_RESTRICT words, std::size_t count,
                        std::uint32_t low, std::uint32_t high, tempered_tally* result) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  TemperedTally tally(low, high);
  vector largest = hn::Zero(d);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    largest = tally.add(hn::LoadU(d, words + i), largest);
  }
  for (; i < count; ++i) {
    tally.add_one(words[i]);
  }
  *result = {tally.counts(), tally.rejected(largest)};
}

void TwistAndTallyWords(std::uint32_t* HWY_RESTRICT words, std::uint64_t regenerations,
                        std::uint32_t low, std::uint32_t high,
                        regeneration_tally* HWY_RESTRICT result) {
  TemperedTally tally(low, high);
  // The largest output so far: any rejected one stops the call at its regeneration.
  vector largest = hn::Zero(tag());
  for (std::uint64_t done = 0; done < regenerations; ++done) {
    const watched_counts before = tally.counts();
    largest = TwistPass(words, largest, [&tally](vector fresh, vector carried) {
      return tally.add(fresh, carried);
    });
    if (tally.rejected(largest)) {
      *result = {before, done, true};
      return;
    }
  }
  *result = {tally.counts(), regenerations, false};
}

std::int64_t KernelTarget() { return HWY_TARGET; }

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modbias {

HWY_EXPORT(TwistWords);
HWY_EXPORT(TallyTemperedWords);
HWY_EXPORT(TwistAndTallyWords);
HWY_EXPORT(KernelTarget);

// Dispatched from inside this namespace: a build with one target names the kernels
// N_<TARGET>::Name relative to it.
void twist_words(std::uint32_t* words) { HWY_DYNAMIC_DISPATCH(TwistWords)(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count, int low,
                                    int high) {
  tempered_tally tally;
  HWY_DYNAMIC_DISPATCH(TallyTemperedWords)
  (words, count, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), &tally);
  return tally;
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         int low, int high) {
  regeneration_tally tally;
  HWY_DYNAMIC_DISPATCH(TwistAndTallyWords)
  (words, regenerations, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high),
   &tally);
  return tally;
}

const char* mt19937_kernel_target() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(KernelTarget)());
}

}  // namespace modbias
#endif  // HWY_ONCE
