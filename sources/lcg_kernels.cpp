#include "sources/lcg_kernels.h"

#include "experiment/experiment_constants.h"
#include "sources/portable_rand.h"
#include "sources/remainder_test.h"

#if defined(MODBIAS_HAVE_HIGHWAY)

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sources/lcg_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/remainder_test-inl.h"

HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR

// One lane holds no pair of 16-bit halves: the scalar target steps one draw at a time.
void CountLcgDraws(std::uint32_t* HWY_RESTRICT state, std::uint64_t n, std::uint32_t low,
                   std::uint32_t high, watched_counts* HWY_RESTRICT counts) {
  *counts = count_lcg_draws_portable(*state, n, static_cast<int>(low), static_cast<int>(high));
}

#else

// Several vectors of generators in flight hide the multiply latency: lane j of vector v
// runs v * lanes + j + 1 steps ahead of the state, and every lane jumps by all of them.
// Eight where AVX-512's 32 vector registers hold them (measured 5% faster there), four
// elsewhere (eight spill on AVX2 and measured 10% slower).
constexpr std::size_t vectors_in_flight = HWY_TARGET <= HWY_AVX3 ? 8 : 4;

void CountLcgDraws(std::uint32_t* HWY_RESTRICT state, std::uint64_t n, std::uint32_t low,
                   std::uint32_t high, watched_counts* HWY_RESTRICT counts) {
  const hn::ScalableTag<std::uint32_t> d32;
  const hn::Repartition<std::uint16_t, decltype(d32)> d16;
  const std::size_t lanes = hn::Lanes(d32);
  const std::uint64_t stride = vectors_in_flight * lanes;
  const fifteen_bit_remainder_test low_test(low);
  const fifteen_bit_remainder_test high_test(high);
  const fifteen_bit_remainder_test_vector<decltype(d16)> low_vector(d16, low_test);
  const fifteen_bit_remainder_test_vector<decltype(d16)> high_vector(d16, high_test);
  const auto inverse = hn::Set(d16, fifteen_bit_remainder_test::inverse);
  const auto raw_bits = hn::Set(d32, 0x7FFF0000u);
  const lcg_jump jump = lcg_jump_of(stride);
  const auto jump_multiplier = hn::Set(d32, jump.multiplier);
  const auto jump_increment = hn::Set(d32, jump.increment);
  // Twice a state is a generator too, with twice the increment: 2 (a s + c) = a (2 s) + 2 c.
  // Its bits 17..31 are the raw value, with nothing above them.
  const auto doubled_jump_increment = hn::Set(d32, 2 * jump.increment);

  HWY_ALIGN std::uint32_t first_states[vectors_in_flight * HWY_MAX_BYTES / sizeof(std::uint32_t)];
  std::uint32_t next = *state;
  for (std::size_t j = 0; j < stride; ++j) {
    next = next * portable_rand::multiplier + portable_rand::increment;
    // Odd-numbered vectors hold doubled states.
    first_states[j] = (j / lanes) % 2 == 0 ? next : 2 * next;
  }
  auto s0 = hn::Load(d32, first_states);
  auto doubled1 = hn::Load(d32, first_states + lanes);
  auto s2 = hn::Load(d32, first_states + 2 * lanes);
  auto doubled3 = hn::Load(d32, first_states + 3 * lanes);
  // The second four, with eight in flight.
  auto s4 = s0;
  auto doubled5 = doubled1;
  auto s6 = s2;
  auto doubled7 = doubled3;
  if constexpr (vectors_in_flight == 8) {
    s4 = hn::Load(d32, first_states + 4 * lanes);
    doubled5 = hn::Load(d32, first_states + 5 * lanes);
    s6 = hn::Load(d32, first_states + 6 * lanes);
    doubled7 = hn::Load(d32, first_states + 7 * lanes);
  }

  // The raw values of a state vector and a doubled one share one vector of 16-bit lanes:
  // those of the state stay in the upper halves (bits 16..30, bit 31 cleared), those of
  // the doubled state move down whole into the lower halves. One ternary logic
  // instruction on AVX-512.
  const auto tally_pair = [&](auto s, auto doubled) {
    const auto raw_values =
        hn::BitCast(d16, hn::OrAnd(hn::ShiftRight<17>(doubled), s, raw_bits));
    const auto product = hn::Mul(raw_values, inverse);
    counts->low += low_vector.count_matches(d16, product);
    counts->high += high_vector.count_matches(d16, product);
  };
  // Tallies a pair, then jumps both ahead by a whole round.
  const auto step_pair = [&](auto& s, auto& doubled) {
    tally_pair(s, doubled);
    s = hn::Add(hn::Mul(s, jump_multiplier), jump_increment);
    doubled = hn::Add(hn::Mul(doubled, jump_multiplier), doubled_jump_increment);
  };

  const std::uint64_t rounds = n / stride;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    step_pair(s0, doubled1);
    step_pair(s2, doubled3);
    if constexpr (vectors_in_flight == 8) {
      step_pair(s4, doubled5);
      step_pair(s6, doubled7);
    }
  }

  // The rest, fewer than one round, one step at a time from where the rounds ended.
  next = lcg_jump_of(rounds * stride).apply(*state);
  for (std::uint64_t rest = n % stride; rest != 0; --rest) {
    next = next * portable_rand::multiplier + portable_rand::increment;
    const auto product = static_cast<std::uint16_t>(
        static_cast<std::uint16_t>(portable_rand::raw_value(next)) *
        fifteen_bit_remainder_test::inverse);
    counts->low += low_test.matches_product(product);
    counts->high += high_test.matches_product(product);
  }
  *state = next;
}

#endif  // HWY_TARGET == HWY_SCALAR

std::int64_t LcgKernelTarget() { return HWY_TARGET; }

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MODBIAS_HAVE_HIGHWAY

#if !defined(MODBIAS_HAVE_HIGHWAY) || HWY_ONCE

watched_counts count_lcg_draws_portable(std::uint32_t& state, std::uint64_t n, int low,
                                        int high) {
  portable_rand generator(state);
  watched_counts counts;
  for (; n != 0; --n) {
    tally_draw(counts, generator() % value_range, low, high);
  }
  state = generator.state();
  return counts;
}

#if defined(MODBIAS_HAVE_HIGHWAY)

namespace modbias {
HWY_EXPORT(CountLcgDraws);
HWY_EXPORT(LcgKernelTarget);
}  // namespace modbias

watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, int low, int high) {
  watched_counts counts;
  HWY_DYNAMIC_DISPATCH(modbias::CountLcgDraws)
  (&state, n, static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), &counts);
  return counts;
}

const char* lcg_kernel_target() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(modbias::LcgKernelTarget)());
}

#else

watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, int low, int high) {
  return count_lcg_draws_portable(state, n, low, high);
}

const char* lcg_kernel_target() { return "portable"; }

#endif  // MODBIAS_HAVE_HIGHWAY
#endif  // !MODBIAS_HAVE_HIGHWAY || HWY_ONCE
