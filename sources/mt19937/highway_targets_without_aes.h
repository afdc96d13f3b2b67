#pragma once

#include "hwy/detect_compiler_arch.h"
#include "hwy/detect_targets.h"

// Highway before 1.1 has no NEON target without AES: its NEON target counts only where
// the processor has AES (its AES and carry-less multiply ops may use it). On an arm64
// processor without (Raspberry Pi 3 and 4) libhwy would write a warning to standard
// error at the first dispatch and find no target of the build.
#if HWY_ARCH_ARM_A64 && defined(__linux__) && !defined(HWY_NEON_WITHOUT_AES)
#define MODBIAS_HIGHWAY_TARGETS_WITHOUT_AES 1

namespace modbias {

// On a processor without AES, finds the targets as Highway finds them, NEON counted on
// every arm64 processor, and hands them to Highway; the kernels use no instruction of the
// crypto extension (a test reads their disassembly). Returns whether it did.
bool hand_highway_targets_without_aes();

}  // namespace modbias
#endif
