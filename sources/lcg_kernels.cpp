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
constexpr std::size_t vectors_in_flight = 4;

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
  const auto raw_bits = hn::Set(d16, std::uint16_t{0x7FFF});
  const lcg_jump jump = lcg_jump_of(stride);
  const auto jump_multiplier = hn::Set(d32, jump.multiplier);
  const auto jump_increment = hn::Set(d32, jump.increment);

  HWY_ALIGN std::uint32_t first_states[vectors_in_flight * HWY_MAX_BYTES / sizeof(std::uint32_t)];
  std::uint32_t next = *state;
  for (std::size_t j = 0; j < stride; ++j) {
    next = next * portable_rand::multiplier + portable_rand::increment;
    first_states[j] = next;
  }
  auto s0 = hn::Load(d32, first_states);
  auto s1 = hn::Load(d32, first_states + lanes);
  auto s2 = hn::Load(d32, first_states + 2 * lanes);
  auto s3 = hn::Load(d32, first_states + 3 * lanes);

  // The raw values (bits 16..30) of two state vectors share one vector of 16-bit lanes:
  // the upper halves of `a` stay in place, those of `b` move down into the lower halves.
  const auto tally_pair = [&](auto a, auto b) {
    const auto upper_halves =
        hn::OddEven(hn::BitCast(d16, a), hn::BitCast(d16, hn::ShiftRight<16>(b)));
    const auto product = hn::Mul(hn::And(upper_halves, raw_bits), inverse);
    counts->low += low_vector.count_matches(d16, product);
    counts->high += high_vector.count_matches(d16, product);
  };
  const auto advance = [&](auto s) { return hn::Add(hn::Mul(s, jump_multiplier), jump_increment); };

  const std::uint64_t rounds = n / stride;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    tally_pair(s0, s1);
    tally_pair(s2, s3);
    s0 = advance(s0);
    s1 = advance(s1);
    s2 = advance(s2);
    s3 = advance(s3);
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
