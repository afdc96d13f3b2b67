// Which form each MT19937 bulk step takes: with Highway, the kernels of
// mt19937_kernels-inl.h compiled for every SIMD target and dispatched at run time to the
// widest the processor runs; without it, the portable forms.
#include "sources/mt19937/mt19937_kernels.h"

#if MODBIAS_SIMD_KERNELS
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sources/mt19937/mt19937_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/mt19937/mt19937_kernels-inl.h"

// Each entry point, per target, notes its target and runs the kernel, inlined here.
HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {

void noted_twist_words(std::uint32_t* HWY_RESTRICT words) {
  mt19937_kernel_targets_run |= HWY_TARGET;
  twist_words_kernel(words);
}

void noted_tally_tempered_words(const std::uint32_t* HWY_RESTRICT words, std::size_t count,
                                watched_values values, tempered_tally* result) {
  mt19937_kernel_targets_run |= HWY_TARGET;
  tally_tempered_words_kernel(words, count, values, result);
}

void noted_twist_and_tally_words(std::uint32_t* HWY_RESTRICT words,
                                 std::uint64_t regenerations, watched_values values,
                                 regeneration_tally* HWY_RESTRICT result) {
  mt19937_kernel_targets_run |= HWY_TARGET;
  twist_and_tally_words_kernel(words, regenerations, values, result);
}

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
#endif

#if !MODBIAS_SIMD_KERNELS || HWY_ONCE
namespace modbias {

#if MODBIAS_SIMD_KERNELS
HWY_EXPORT(noted_twist_words);
HWY_EXPORT(noted_tally_tempered_words);
HWY_EXPORT(noted_twist_and_tally_words);
HWY_EXPORT(kernel_target);

// Dispatched from inside this namespace: a build with one target names the kernels
// N_<TARGET>::Name relative to it.
void twist_words(std::uint32_t* words) { HWY_DYNAMIC_DISPATCH(noted_twist_words)(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values) {
  tempered_tally tally;
  HWY_DYNAMIC_DISPATCH(noted_tally_tempered_words)(words, count, values, &tally);
  return tally;
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values) {
  regeneration_tally tally;
  HWY_DYNAMIC_DISPATCH(noted_twist_and_tally_words)(words, regenerations, values, &tally);
  return tally;
}

const char* mt19937_kernel_target() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(kernel_target)());
}
#else
void twist_words(std::uint32_t* words) { twist_words_portable(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values) {
  return tally_tempered_words_portable(words, count, values);
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values) {
  return twist_and_tally_words_portable(words, regenerations, values);
}

const char* mt19937_kernel_target() { return "portable"; }
#endif

}  // namespace modbias
#endif
