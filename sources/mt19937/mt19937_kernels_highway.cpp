// The fast forms with Highway: the kernels of mt19937_kernels-inl.h compiled for every
// SIMD target of the build, each entry point dispatched at run time to the best target
// that the processor runs. Which targets those are is Highway's to find (and, on arm64
// with Highway before 1.1, highway_targets_without_aes.h's).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sources/mt19937/mt19937_kernels_highway.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/mt19937/mt19937_kernels-inl.h"

#if HWY_ONCE
#include "sources/mt19937/highway_targets_without_aes.h"
#include "sources/mt19937/mt19937_kernels.h"

namespace modbias {

HWY_EXPORT(tally_tempered_words_kernel);
HWY_EXPORT(twist_and_tally_words_kernel);
HWY_EXPORT(kernel_target);

#if MODBIAS_HIGHWAY_TARGETS_WITHOUT_AES
namespace {
// Before main: before the first dispatch, and before a test or benchmark holds the
// dispatcher to one target.
[[maybe_unused]] const bool targets_handed = hand_highway_targets_without_aes();
}  // namespace
#endif

// Dispatched from inside this namespace: a build with one target names the kernels
// N_<TARGET>::Name relative to it.
tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values) {
  tempered_tally tally;
  HWY_DYNAMIC_DISPATCH(tally_tempered_words_kernel)(words, count, values, &tally);
  return tally;
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values) {
  regeneration_tally tally;
  HWY_DYNAMIC_DISPATCH(twist_and_tally_words_kernel)(words, regenerations, values, &tally);
  return tally;
}

const char* mt19937_kernel_target() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(kernel_target)());
}

}  // namespace modbias
#endif  // HWY_ONCE
