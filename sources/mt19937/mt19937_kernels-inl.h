// The fast forms of the MT19937 bulk steps, compiled once for each SIMD target:
// mt19937_kernels_highway.cpp includes this file again for each (Highway's foreach_target)
// and dispatches at run time; the kernel tests include it likewise and call each target's
// kernels themselves. The kernels are static, each includer's own: inline ones would give
// the lambdas inside them outside linkage too, and clang then calls them from the hot loop
// instead of inlining them. They stay out of line, where a build of one target would
// inline them into their dispatch, so that the test of the loop forms finds each. No
// vector lives in a class member or a global, as SVE's sizeless vectors may not: the
// kernels build their vectors where they use them.
#if defined(SOURCES_MT19937_MT19937_KERNELS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#include <utility>
#ifdef SOURCES_MT19937_MT19937_KERNELS_INL_H_
#undef SOURCES_MT19937_MT19937_KERNELS_INL_H_
#else
#define SOURCES_MT19937_MT19937_KERNELS_INL_H_
#endif

#include <bit>
#include <cstddef>
#include <cstdint>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "hwy/highway.h"
#include "sources/mt19937/bounded_draw.h"
#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_kernels.h"
#include "sources/mt19937/remainder_match.h"

// The loop's form is chosen per family of targets, each a stretch of Highway's order of
// targets (best first: a smaller bit is a better target), so that a target a later
// Highway adds falls into its family by itself:
// - AVX-512: AVX3 and every x86 target above it (AVX3_DL, AVX3_ZEN4, AVX3_SPR, ...);
// - AVX2: the x86 targets from AVX2 up to, not including, AVX3;
// - without SSE4: the x86 targets below SSE4 (SSSE3, SSE2) and, on every architecture,
//   the emulated ones (EMU128, SCALAR), the last in the order.
// Macros, re-evaluated for each target, since the AVX-512 permutation is an #if.
#define MODBIAS_EMULATED_TARGET (HWY_TARGET >= HWY_EMU128)
#define MODBIAS_AVX512_FAMILY (HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3)
#define MODBIAS_AVX2_FAMILY (HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2 && HWY_TARGET > HWY_AVX3)
#define MODBIAS_WITHOUT_SSE4 ((HWY_ARCH_X86 && HWY_TARGET > HWY_SSE4) || MODBIAS_EMULATED_TARGET)

HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr std::uint32_t sign_bit = 0x80000000u;

// remainder_match on 32-bit lanes. The unsigned d < limit is taken as the signed
// d - 2^31 < limit - 2^31, with the bias folded into the offset: targets without unsigned
// comparisons then need no extra instruction for it. Holds scalars only; the vectors are
// built where `matches` is used, once per loop after inlining.
class remainder_match_lanes {
 public:
  explicit remainder_match_lanes(remainder_match match)
      : biased_offset_(match.rotated_offset + sign_bit),
        biased_limit_(static_cast<std::int32_t>(match.bound + 1 - sign_bit)) {}

  // The lanes whose rotated product, rotr(x * value_range_inverse, 4), matches.
  template <class D>
  auto matches(D d, hn::Vec<D> rotated_product) const {
    const hn::RebindToSigned<D> signed_d;
    const auto biased =
        hn::BitCast(signed_d, hn::Sub(rotated_product, hn::Set(d, biased_offset_)));
    return hn::RebindMask(d, hn::Lt(biased, hn::Set(signed_d, biased_limit_)));
  }

 private:
  std::uint32_t biased_offset_;
  std::int32_t biased_limit_;
};

using mt19937_core::shift_size;
using mt19937_core::state_size;
// From word 227 on, the word 397 places on has already been regenerated (it wrapped).
constexpr std::size_t unwrapped_words = state_size - shift_size;
constexpr std::uint32_t last_accepted = bounded_draw_last_accepted(value_range);
constexpr auto biased_last_accepted = static_cast<std::int32_t>(last_accepted ^ sign_bit);

// At most 16 lanes, so that vectors tile the 624 words exactly.
using tag = hn::CappedTag<std::uint32_t, mt19937_core::twist_overhang>;
using vector = hn::Vec<tag>;

// One vector of new words, at `at`, from the words there, the next ones and the ones at
// `far`; stored in place and returned.
HWY_INLINE vector twist_at(tag d, std::uint32_t* HWY_RESTRICT at, const std::uint32_t* far) {
  const auto upper = hn::Set(d, mt19937_core::upper_mask);
  const auto next = hn::LoadU(d, at + 1);
  const auto y = hn::Or(hn::And(hn::LoadU(d, at), upper), hn::AndNot(upper, next));
  // y's low bit is next's: the matrix is selected by a test of that bit, which needs no
  // vector product (SSSE3 has none for 32-bit lanes); the forms weighed are in
  // docs/performance.md.
  const auto matrix = hn::Set(d, mt19937_core::twist_matrix);
#if MODBIAS_AVX512_FAMILY
  // One permutation instead of a test into a mask and a masked move: vpermd reads only
  // the low four bits of each index, so next's low bit picks an odd lane of the table,
  // which holds the matrix, or an even one, which holds zero.
  const auto odd_lanes = hn::TestBit(hn::Iota(d, 0), hn::Set(d, 1u));
  const vector matrix_if_odd{
      _mm512_permutexvar_epi32(next.raw, hn::IfThenElseZero(odd_lanes, matrix).raw)};
#elif MODBIAS_AVX2_FAMILY
  // The same with vpermilps, whose variable control reads the low two bits of each lane
  // (within its 128-bit half): one instruction instead of three.
  const auto odd_lanes = hn::TestBit(hn::Iota(d, 0), hn::Set(d, 1u));
  const auto table = _mm256_castsi256_ps(hn::IfThenElseZero(odd_lanes, matrix).raw);
  const vector matrix_if_odd{_mm256_castps_si256(_mm256_permutevar_ps(table, next.raw))};
#else
  const auto matrix_if_odd = hn::IfThenElseZero(hn::TestBit(next, hn::Set(d, 1u)), matrix);
#endif
  const auto twisted = hn::Xor3(hn::LoadU(d, far), hn::ShiftRight<1>(y), matrix_if_odd);
  hn::StoreU(twisted, d, at);
  return twisted;
}

// Calls `body(std::integral_constant<std::size_t, j>)` for j = 0 .. Count - 1, in order.
template <std::size_t Count, class Body>
HWY_INLINE void for_each_slot(Body&& body) {
  [&]<std::size_t... j>(std::index_sequence<j...>) {
    (body(std::integral_constant<std::size_t, j>{}), ...);
  }(std::make_index_sequence<Count>{});
}

// The regeneration in vectors, handing each vector of new words in order to
// `fresh(vector, slot)`, the slot being its place in a group of `Group` vectors, a
// std::integral_constant. Vector k reads old words k + 1 on and, up to word 226, old words
// k + 397 on; from word 227 on it reads new words k - 227 on, written at least 227 places
// back. The first new vector is mirrored after word 623, where the vector straddling word
// 227 finds the new words 0 on past the old ones, and the last vector finds the new word 0.
template <std::size_t Group, class Fresh>
HWY_INLINE void twist_pass(std::uint32_t* HWY_RESTRICT words, Fresh&& fresh) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t group_words = Group * lanes;
  // The vectors that read old words far on; the group holding the last of them and the
  // first that reads new words, when they share one, chooses per vector.
  const std::size_t unwrapped_vectors = (unwrapped_words + lanes - 1) / lanes;
  const std::size_t straddling_group = unwrapped_vectors / Group * group_words;
  // Groups tile the 624 words, and the first group reads old words only.
  HWY_DASSERT(state_size / lanes % Group == 0 && unwrapped_vectors >= Group);
  const vector first = twist_at(d, words, words + shift_size);
  hn::StoreU(first, d, words + state_size);
  for_each_slot<Group>([&](auto slot) {
    if constexpr (slot == 0) {
      fresh(first, slot);
    } else {
      std::uint32_t* at = words + slot * lanes;
      fresh(twist_at(d, at, at + shift_size), slot);
    }
  });
  std::size_t k = group_words;
  for (; k < straddling_group; k += group_words) {
    for_each_slot<Group>([&](auto slot) {
      std::uint32_t* at = words + k + slot * lanes;
      fresh(twist_at(d, at, at + shift_size), slot);
    });
  }
  if (unwrapped_vectors % Group != 0) {
    for_each_slot<Group>([&](auto slot) {
      std::uint32_t* at = words + k + slot * lanes;
      const bool unwrapped = k + slot * lanes < unwrapped_words;
      fresh(twist_at(d, at, unwrapped ? at + shift_size : at - unwrapped_words), slot);
    });
    k += group_words;
  }
  for (; k < state_size; k += group_words) {
    for_each_slot<Group>([&](auto slot) {
      std::uint32_t* at = words + k + slot * lanes;
      fresh(twist_at(d, at, at - unwrapped_words), slot);
    });
  }
}

// Each includer dispatches the kernels it needs (maybe_unused): the product all but this
// one, whose twists go through twist_and_tally_words_kernel; the tests and the benchmark
// call it per target.
[[maybe_unused]] static HWY_NOINLINE void twist_words_kernel(std::uint32_t* HWY_RESTRICT words) {
  twist_pass<1>(words, [](vector, auto) {});
}

HWY_INLINE vector temper_lanes(tag d, vector y) {
  y = hn::Xor(y, hn::ShiftRight<11>(y));
  y = hn::Xor(y, hn::And(hn::ShiftLeft<7>(y), hn::Set(d, mt19937_core::temper_mask_b)));
  y = hn::Xor(y, hn::And(hn::ShiftLeft<15>(y), hn::Set(d, mt19937_core::temper_mask_c)));
  return hn::Xor(y, hn::ShiftRight<18>(y));
}

// rotr(output * 625^-1, 4), which both watched values' remainder tests share.
HWY_INLINE vector rotated_products(tag d, vector output) {
  return hn::RotateRight<remainder_match::rotation>(
      hn::Mul(output, hn::Set(d, value_range_inverse)));
}

// The two watched values' remainder tests, for single outputs and for lanes.
struct watched_tests {
  remainder_match low;
  remainder_match high;
  remainder_match_lanes low_lanes;
  remainder_match_lanes high_lanes;

  explicit watched_tests(watched_values values)
      : low(static_cast<std::uint32_t>(values.low())),
        high(static_cast<std::uint32_t>(values.high())),
        low_lanes(low),
        high_lanes(high) {}
};

[[maybe_unused]] static HWY_NOINLINE void tally_tempered_words_kernel(
    const std::uint32_t* HWY_RESTRICT words, std::size_t count, watched_values values,
    tempered_tally* result) {
  const tag d;
  const std::size_t lanes = hn::Lanes(d);
  const watched_tests tests(values);
  tempered_tally tally;
  vector largest = hn::Zero(d);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    const vector output = temper_lanes(d, hn::LoadU(d, words + i));
    largest = hn::Max(largest, output);
    const vector rotated_product = rotated_products(d, output);
    tally.counts.low += hn::CountTrue(d, tests.low_lanes.matches(d, rotated_product));
    tally.counts.high += hn::CountTrue(d, tests.high_lanes.matches(d, rotated_product));
  }
  for (; i < count; ++i) {
    const std::uint32_t output = mt19937_core::temper(words[i]);
    tally.rejected |= output > last_accepted;
    const std::uint32_t rotated_product =
        std::rotr(output * value_range_inverse, remainder_match::rotation);
    tally.counts.low += tests.low.matches_rotated_product(rotated_product);
    tally.counts.high += tests.high.matches_rotated_product(rotated_product);
  }
  tally.rejected |= hn::GetLane(hn::MaxOfLanes(d, largest)) > last_accepted;
  *result = tally;
}

// Two choices for targets without SSE4's instructions. SSSE3 and SSE2 processors have no
// POPCNT, where CountTrue of each mask would be a library call, and the plain loop of the
// emulated targets is vectorized by the compiler, where 64-bit counts cost four
// instructions and a 32-bit lane count one. So there the hits are counted in lanes, summed
// once a regeneration. And none has an unsigned 32-bit max (SSE4.1), so the rejection
// check is a signed comparison of the outputs biased by 2^31, collected by Or. The other
// targets have POPCNT, one instruction for a mask's count, where a lane count takes a
// masked add or a move of the mask into a vector (docs/performance.md).
constexpr bool without_sse4 = MODBIAS_WITHOUT_SSE4;
constexpr bool hits_counted_in_lanes = without_sse4;
constexpr bool rejection_by_signed_comparison = without_sse4;

// Whether the hot loop staggers its steps (see below). Not on the emulated targets, whose
// plain loop the compiler vectorizes itself.
constexpr bool steps_staggered = !MODBIAS_EMULATED_TARGET;

// How many vectors back the tempering takes its twisted words and the multiplication its
// outputs: long enough that each step's chain has finished before the next step reads it,
// short enough that the drained stages stay few. Deeper where an operation's latency is
// longer against its throughput: 3 on AVX-512 (two cycles for each 512-bit integer
// operation on AMD's Zen 5), 2 on AVX2, 1 on the narrower targets, where a longer lag adds
// only drain (docs/performance.md).
constexpr std::size_t stagger_lag = MODBIAS_AVX512_FAMILY ? 3 : MODBIAS_AVX2_FAMILY ? 2 : 1;

// The one of three variables in `slot`: lines of vectors as separate variables, since
// SVE's vectors may be neither array elements nor class members.
template <class Slot>
HWY_INLINE vector& in_slot(Slot slot, vector& first, vector& second, vector& third) {
  static_assert(slot < 3);
  if constexpr (slot == 0) {
    return first;
  } else if constexpr (slot == 1) {
    return second;
  } else {
    return third;
  }
}

// The hot loop of unibench: each regeneration twisted, tempered, checked for rejection
// and tested in one pass over its 624 words.
//
// Each vector's steps are one long chain of dependent instructions, so they are staggered
// across vectors: while a vector is twisted, the one `stagger_lag` vectors before it is
// tempered, the one `stagger_lag` before that checked for rejection and multiplied, and
// the one before that tested. Every step of the loop then holds four independent chains
// for the out-of-order core. The stages start filled with zero words, which temper to
// zero outputs; their hits are taken off the counts.
[[maybe_unused]] static HWY_NOINLINE void twist_and_tally_words_kernel(
    std::uint32_t* HWY_RESTRICT words, std::uint64_t regenerations, watched_values values,
    regeneration_tally* HWY_RESTRICT result) {
  const tag d;
  const watched_tests tests(values);
  constexpr std::size_t filling_vectors = steps_staggered ? 2 * stagger_lag + 1 : 0;
  const std::size_t filling_outputs = filling_vectors * hn::Lanes(d);
  watched_counts counts;
  for (std::uint64_t done = 0; done < regenerations; ++done) {
    // What the rejection check gathers: the largest output, or, with
    // rejection_by_signed_comparison, the lanes that held a rejected output.
    vector largest = hn::Zero(d);
    vector rejected_lanes = hn::Zero(d);
    watched_counts fresh_counts;
    vector low_hits = hn::Zero(d);
    vector high_hits = hn::Zero(d);
    const auto test = [&](vector rotated_product) {
      const auto low_matches = tests.low_lanes.matches(d, rotated_product);
      const auto high_matches = tests.high_lanes.matches(d, rotated_product);
      if constexpr (hits_counted_in_lanes) {
        low_hits = hn::Sub(low_hits, hn::VecFromMask(d, low_matches));
        high_hits = hn::Sub(high_hits, hn::VecFromMask(d, high_matches));
      } else {
        fresh_counts.low += hn::CountTrue(d, low_matches);
        fresh_counts.high += hn::CountTrue(d, high_matches);
      }
    };
    const auto check_and_multiply = [&](vector output) {
      if constexpr (rejection_by_signed_comparison) {
        const hn::RebindToSigned<tag> signed_d;
        const auto biased = hn::BitCast(signed_d, hn::Xor(output, hn::Set(d, sign_bit)));
        const auto rejected = hn::Gt(biased, hn::Set(signed_d, biased_last_accepted));
        rejected_lanes =
            hn::Or(rejected_lanes, hn::VecFromMask(d, hn::RebindMask(d, rejected)));
      } else {
        largest = hn::Max(largest, output);
      }
      return rotated_products(d, output);
    };
    if constexpr (steps_staggered) {
      // Per slot, the words twisted and the outputs tempered `stagger_lag` vectors ago;
      // the product of the vector before.
      vector twisted_0 = hn::Zero(d), twisted_1 = twisted_0, twisted_2 = twisted_0;
      vector output_0 = twisted_0, output_1 = twisted_0, output_2 = twisted_0;
      vector rotated_product = twisted_0;
      const auto step = [&](vector fresh, auto slot) {
        vector& twisted = in_slot(slot, twisted_0, twisted_1, twisted_2);
        vector& output = in_slot(slot, output_0, output_1, output_2);
        test(rotated_product);
        rotated_product = check_and_multiply(output);
        output = temper_lanes(d, twisted);
        twisted = fresh;
      };
      twist_pass<stagger_lag>(words, step);
      // Zero words pushed in after the last ones reach no test: they only drain the steps.
      for (int i = 0; i < 2; ++i) {
        for_each_slot<stagger_lag>([&](auto slot) { step(hn::Zero(d), slot); });
      }
      step(hn::Zero(d), std::integral_constant<std::size_t, 0>{});
    } else {
      twist_pass<1>(words, [&](vector fresh, auto) {
        test(check_and_multiply(temper_lanes(d, fresh)));
      });
    }
    if constexpr (hits_counted_in_lanes) {
      fresh_counts.low += hn::GetLane(hn::SumOfLanes(d, low_hits));
      fresh_counts.high += hn::GetLane(hn::SumOfLanes(d, high_hits));
    }
    // Whether a lane of `largest` is rejected, by a signed comparison of the biased lanes.
    // The next regeneration's instructions wait in the reorder buffer behind the branch on
    // it, which one comparison decides sooner than a reduction of the lanes to the largest.
    const hn::RebindToSigned<tag> signed_d;
    const auto biased_largest = hn::BitCast(signed_d, hn::Xor(largest, hn::Set(d, sign_bit)));
    const bool rejected =
        rejection_by_signed_comparison
            ? !hn::AllFalse(d, hn::MaskFromVec(rejected_lanes))
            : !hn::AllFalse(signed_d,
                            hn::Gt(biased_largest, hn::Set(signed_d, biased_last_accepted)));
    if (rejected) {
      *result = {counts, done, true};
      return;
    }
    counts.low += fresh_counts.low - (values.low() == 0 ? filling_outputs : 0);
    counts.high += fresh_counts.high - (values.high() == 0 ? filling_outputs : 0);
  }
  *result = {counts, regenerations, false};
}

// Unused where the kernel tests include this file: they ask the product's dispatch.
[[maybe_unused]] static std::int64_t kernel_target() { return HWY_TARGET; }

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // SOURCES_MT19937_MT19937_KERNELS_INL_H_ toggle
