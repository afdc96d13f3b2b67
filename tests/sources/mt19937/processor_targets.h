#pragma once

// The SIMD targets of this build that this processor runs, found apart from Highway's own
// detection (the compiler's CPU builtins on x86, the kernel's hardware capabilities and
// SVE vector length on Arm), so that a detection that misses one fails the kernel tests
// instead of passing on fewer targets.

#include <cstdint>
#include <string>
#include <vector>

#include "hwy/targets.h"  // not highway.h, which foreach_target must come before

#if HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace processor_targets {

// The SVE vector length in bits, as the kernel sets it for this process; 0 without SVE.
inline int sve_bits() {
#if HWY_ARCH_ARM_A64 && defined(__linux__)
  if ((getauxval(AT_HWCAP) & HWCAP_SVE) != 0) {
    return (prctl(PR_SVE_GET_VL) & PR_SVE_VL_LEN_MASK) * 8;
  }
#endif
  return 0;
}

// The targets of this build that the processor runs, as found without Highway.
inline std::int64_t of_this_build() {
  std::int64_t found = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86 && (HWY_COMPILER_GCC || HWY_COMPILER_CLANG)
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  const bool avx2 = sse4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("fma");
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512vl");
  found |= (ssse3 ? HWY_SSSE3 : 0) | (sse4 ? HWY_SSE4 : 0) | (avx2 ? HWY_AVX2 : 0) |
           (avx3 ? HWY_AVX3 : 0);
#ifdef HWY_SSE2  // after Highway 1.0.3: SSE2 in place of SCALAR
  found |= __builtin_cpu_supports("sse2") ? HWY_SSE2 : 0;
#endif
#elif HWY_ARCH_ARM_A64 && defined(__linux__)
  const unsigned long capabilities = getauxval(AT_HWCAP);
  const unsigned long capabilities2 = getauxval(AT_HWCAP2);
  // Highway's SVE2 target needs SVE's AES. Its NEON target counts where the processor
  // has AES; before Highway 1.1 the kernels count it on every arm64 processor
  // (highway_targets_without_aes.h), later ones have NEON_WITHOUT_AES for that.
#ifdef HWY_NEON_WITHOUT_AES
  const bool neon = (capabilities & HWCAP_AES) != 0;
  found |= HWY_NEON_WITHOUT_AES;
#else
  const bool neon = true;
#endif
  const bool sve = (capabilities & HWCAP_SVE) != 0;
  const bool sve2 = (capabilities2 & HWCAP2_SVE2) != 0 && (capabilities2 & HWCAP2_SVEAES) != 0;
  found |= (neon ? HWY_NEON : 0) | (sve ? HWY_SVE : 0) | (sve2 ? HWY_SVE2 : 0) |
           (sve && sve_bits() == 256 ? HWY_SVE_256 : 0) |
           (sve2 && sve_bits() == 128 ? HWY_SVE2_128 : 0);
#else
  found |= HWY_STATIC_TARGET;
#endif
  return found & HWY_TARGETS;
}

// The targets whose bits `targets` holds.
inline std::vector<std::int64_t> targets_in(std::int64_t targets) {
  std::vector<std::int64_t> list;
  for (int bit = 0; bit < 63; ++bit) {
    if ((targets >> bit & 1) != 0) {
      list.push_back(std::int64_t{1} << bit);
    }
  }
  return list;
}

inline std::string names(const std::vector<std::int64_t>& targets) {
  std::string text;
  for (const std::int64_t target : targets) {
    if (!text.empty()) {
      text += ' ';
    }
    text += hwy::TargetName(target);
  }
  return text;
}

}  // namespace processor_targets
