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
// Highway before 1.1 has no NEON target without AES: see choose_targets_without_aes.
#if MODBIAS_SIMD_KERNELS && HWY_ARCH_ARM_A64 && defined(__linux__) && \
    !defined(HWY_NEON_WITHOUT_AES)
#define MODBIAS_TARGETS_WITHOUT_AES 1
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace modbias {

#if MODBIAS_SIMD_KERNELS
HWY_EXPORT(noted_twist_words);
HWY_EXPORT(noted_tally_tempered_words);
HWY_EXPORT(noted_twist_and_tally_words);
HWY_EXPORT(kernel_target);

#if MODBIAS_TARGETS_WITHOUT_AES
namespace {

// Highway 1.0's NEON target counts only where the processor has AES (its AES and
// carry-less multiply ops may use it). On an arm64 processor without (Raspberry Pi 3 and
// 4) libhwy would write a warning to standard error at the first dispatch and find no
// target of this build. These kernels use no instruction of the crypto extension (a test
// reads their disassembly), so there the targets are found here as Highway finds them,
// NEON counted on every arm64 processor, and handed to Highway.
bool choose_targets_without_aes() {
  const unsigned long capabilities = getauxval(AT_HWCAP);
  if ((capabilities & HWCAP_AES) != 0) {
    return false;
  }
  std::int64_t targets = HWY_SCALAR | HWY_EMU128 | HWY_NEON;
  const bool sve = (capabilities & HWCAP_SVE) != 0;
  const int vector_bytes = sve ? prctl(PR_SVE_GET_VL) & PR_SVE_VL_LEN_MASK : 0;
  if (sve) {
    targets |= HWY_SVE | (vector_bytes == 32 ? HWY_SVE_256 : 0);
  }
  const unsigned long capabilities2 = getauxval(AT_HWCAP2);
  if ((capabilities2 & HWCAP2_SVE2) != 0 && (capabilities2 & HWCAP2_SVEAES) != 0) {
    targets |= HWY_SVE2 | (vector_bytes == 16 ? HWY_SVE2_128 : 0);
  }
  // What SupportedTargets reports from now on (the tests' hook, through which they also
  // hold the dispatcher to one target): Highway detects nothing itself.
  hwy::SetSupportedTargetsForTest(targets);
  return true;
}

// Before main: before the first dispatch, and before a test or benchmark holds the
// dispatcher to one target.
[[maybe_unused]] const bool targets_chosen = choose_targets_without_aes();

}  // namespace
#endif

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
