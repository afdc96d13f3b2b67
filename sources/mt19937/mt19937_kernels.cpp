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
#endif

#if !MODBIAS_SIMD_KERNELS || HWY_ONCE
namespace modbias {

#if MODBIAS_SIMD_KERNELS
HWY_EXPORT(twist_words_kernel);
HWY_EXPORT(tally_tempered_words_kernel);
HWY_EXPORT(twist_and_tally_words_kernel);
HWY_EXPORT(kernel_target);

// Dispatched from inside this namespace: a build with one target names the kernels
// N_<TARGET>::Name relative to it.
void twist_words(std::uint32_t* words) { HWY_DYNAMIC_DISPATCH(twist_words_kernel)(words); }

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
