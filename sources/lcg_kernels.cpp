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

// The raw value sits in bits 16..30 of the state. Kept in place, raw << 16, its remainder
// by 10000 << 16 is (raw mod 10000) << 16, so one remainder test on the masked state
// decides a draw, with no shift.
constexpr std::uint32_t raw_bits = 0x7FFF0000u;

// Several vectors of generators in flight hide the multiply latency; lane j of vector v
// runs v * lanes + j + 1 steps ahead of the state, and every vector jumps by all of them.
constexpr std::size_t vectors_in_flight = 4;

void CountLcgDraws(std::uint32_t* HWY_RESTRICT state, std::uint64_t n, std::uint32_t low,
                   std::uint32_t high, watched_counts* HWY_RESTRICT counts) {
  const hn::ScalableTag<std::uint32_t> d;
  const std::size_t lanes = hn::Lanes(d);
  const std::uint64_t stride = vectors_in_flight * lanes;
  const remainder_test<20> low_test(value_range_odd_part, low << 16);
  const remainder_test<20> high_test(value_range_odd_part, high << 16);
  const remainder_test_vector<20, decltype(d)> low_vector(d, low_test);
  const remainder_test_vector<20, decltype(d)> high_vector(d, high_test);
  const auto inverse = hn::Set(d, value_range_inverse);
  const auto raw_mask = hn::Set(d, raw_bits);
  const lcg_jump jump = lcg_jump_of(stride);
  const auto jump_multiplier = hn::Set(d, jump.multiplier);
  const auto jump_increment = hn::Set(d, jump.increment);

  HWY_ALIGN std::uint32_t first_states[vectors_in_flight * HWY_MAX_BYTES / sizeof(std::uint32_t)];
  std::uint32_t next = *state;
  for (std::size_t j = 0; j < stride; ++j) {
    next = next * portable_rand::multiplier + portable_rand::increment;
    first_states[j] = next;
  }
  auto s0 = hn::Load(d, first_states);
  auto s1 = hn::Load(d, first_states + lanes);
  auto s2 = hn::Load(d, first_states + 2 * lanes);
  auto s3 = hn::Load(d, first_states + 3 * lanes);

  const auto tally = [&](auto s, auto& low_count, auto& high_count) {
    const auto product = hn::Mul(hn::And(s, raw_mask), inverse);
    low_count = low_vector.count_matches(d, product, low_count);
    high_count = high_vector.count_matches(d, product, high_count);
  };
  const auto advance = [&](auto s) { return hn::Add(hn::Mul(s, jump_multiplier), jump_increment); };

  const std::uint64_t rounds = n / stride;
  // Lane counts are 32-bit: add them up before any lane could pass 2^32.
  constexpr std::uint64_t rounds_per_sum = std::uint64_t{1} << 28;
  for (std::uint64_t done = 0; done < rounds;) {
    const std::uint64_t until = done + std::min(rounds - done, rounds_per_sum);
    auto low_count = hn::Zero(d);
    auto high_count = hn::Zero(d);
    for (; done < until; ++done) {
      tally(s0, low_count, high_count);
      tally(s1, low_count, high_count);
      tally(s2, low_count, high_count);
      tally(s3, low_count, high_count);
      s0 = advance(s0);
      s1 = advance(s1);
      s2 = advance(s2);
      s3 = advance(s3);
    }
    counts->low += hn::GetLane(hn::SumOfLanes(d, low_count));
    counts->high += hn::GetLane(hn::SumOfLanes(d, high_count));
  }

  // The rest, fewer than one round, one step at a time from where the rounds ended.
  next = lcg_jump_of(rounds * stride).apply(*state);
  for (std::uint64_t rest = n % stride; rest != 0; --rest) {
    next = next * portable_rand::multiplier + portable_rand::increment;
    const std::uint32_t product = (next & raw_bits) * value_range_inverse;
    counts->low += low_test.matches_product(product);
    counts->high += high_test.matches_product(product);
  }
  *state = next;
}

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
