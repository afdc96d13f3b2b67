#pragma once

// The SIMD targets a kernel test runs on, chosen when the test runs, not when it is built:
// every target that this build holds and this processor runs. The processor's targets are
// found apart from Highway's own detection (the compiler's CPU builtins on x86, the
// kernel's hardware capabilities and SVE vector length on Arm), so a dispatcher that
// misses one fails the test instead of passing on fewer targets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hwy/highway.h"
#include "hwy/targets.h"

#if HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#include <sys/prctl.h>
#endif

namespace simd_targets {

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
inline std::int64_t processor_targets() {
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
  // (mt19937_kernels.cpp), later ones have NEON_WITHOUT_AES for that.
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

// Runs `body(target)` once on each target that this build holds and this processor runs,
// with the dispatcher held to it: `dispatched()` (the kernels' own report of their target)
// must name it, and `targets_run` (cleared before, each kernel call or-ing in the target it
// ran on) must hold it alone, so that every entry point the body calls is seen dispatched
// to it. Fails when that is no target, when the processor runs a target of
// this build that was not run, or when a target named in MODBIAS_EXPECT_SIMD_TARGETS
// (space-separated, as CI sets it for each emulated processor) was not run, or when the SVE
// vector length differs from MODBIAS_EXPECT_SVE_BITS. Prints the targets run.
template <class Dispatched, class Body>
void on_every_target(Dispatched dispatched, std::int64_t& targets_run, Body body) {
  // Given back after each run, not reset: where the kernels hand Highway its targets
  // (mt19937_kernels.cpp), a reset would have it detect them itself.
  const std::int64_t supported = hwy::SupportedTargets();
  const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  std::int64_t run = 0;
  for (const std::int64_t target : targets) {
    SCOPED_TRACE(std::string("SIMD target ") + hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    EXPECT_STREQ(dispatched(), hwy::TargetName(target));
    targets_run = 0;
    body(target);
    EXPECT_EQ(targets_run, target)
        << "the kernels called ran on " << names(targets_in(targets_run));
    hwy::SetSupportedTargetsForTest(supported);
    run |= target;
  }
  std::cout << "SIMD targets run: " << names(targets);
  if (sve_bits() != 0) {
    std::cout << " (SVE vectors of " << sve_bits() << " bits)";
  }
  std::cout << "\n";
  ::testing::Test::RecordProperty("simd_targets", names(targets));
  EXPECT_FALSE(targets.empty()) << "no SIMD target ran";
  const std::int64_t missed = processor_targets() & ~run;
  EXPECT_EQ(missed, 0) << "the processor runs " << names(targets_in(missed))
                       << " of this build, which did not run";
  if (const char* expected = std::getenv("MODBIAS_EXPECT_SIMD_TARGETS")) {
    std::istringstream words(expected);
    for (std::string name; words >> name;) {
      bool found = false;
      for (const std::int64_t target : targets) {
        found = found || name == hwy::TargetName(target);
      }
      EXPECT_TRUE(found) << "expected SIMD target " << name << " did not run; ran "
                         << names(targets);
    }
  }
  if (const char* expected = std::getenv("MODBIAS_EXPECT_SVE_BITS")) {
    EXPECT_EQ(std::to_string(sve_bits()), expected) << "SVE vector length in bits";
  }
}

}  // namespace simd_targets
