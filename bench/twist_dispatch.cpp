// The kernels of mt19937_kernels-inl.h compiled here for every SIMD target, as in the
// library, for the one the library does not export: the twist alone.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/twist_dispatch.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"
#include "sources/mt19937/mt19937_kernels-inl.h"

#if HWY_ONCE
#include "bench/twist_dispatch.h"

namespace modbias {

HWY_EXPORT(twist_words_kernel);

void dispatched_twist_words(std::uint32_t* words) {
  HWY_DYNAMIC_DISPATCH(twist_words_kernel)(words);
}

}  // namespace modbias
#endif  // HWY_ONCE
