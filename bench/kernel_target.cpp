// Prints the SIMD target that the MT19937 kernels dispatch to here, e.g. "AVX2", or
// "portable" in a build without them (see kernel_target.cmake).
#include <cstdio>

#include "sources/mt19937/mt19937_kernels.h"

int main() { return std::puts(modbias::mt19937_kernel_target()) < 0 ? 1 : 0; }
