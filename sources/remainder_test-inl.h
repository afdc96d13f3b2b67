// The vector forms of the remainder tests, compiled once per SIMD target.
#if defined(SOURCES_REMAINDER_TEST_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef SOURCES_REMAINDER_TEST_INL_H_
#undef SOURCES_REMAINDER_TEST_INL_H_
#else
#define SOURCES_REMAINDER_TEST_INL_H_
#endif

#include "hwy/highway.h"
#include "sources/remainder_test.h"

HWY_BEFORE_NAMESPACE();
namespace modbias::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// remainder_test on 32-bit lanes. The unsigned d < limit is taken as the signed
// d - 2^31 < limit - 2^31, with the bias folded into the offset: targets without unsigned
// comparisons then need no extra instruction for it. Holds scalars only (SVE vectors
// cannot be members); the vectors are built where `matches` is used, once per loop after
// inlining.
class remainder_test_lanes {
 public:
  explicit remainder_test_lanes(remainder_test test)
      : biased_offset_(test.rotated_offset + sign_bit),
        biased_limit_(static_cast<std::int32_t>(test.bound + 1 - sign_bit)) {}

  // The lanes whose rotated product, rotr(x * value_range_inverse, 4), matches.
  template <class D>
  auto matches(D d, hn::Vec<D> rotated_product) const {
    const hn::RebindToSigned<D> signed_d;
    const auto biased =
        hn::BitCast(signed_d, hn::Sub(rotated_product, hn::Set(d, biased_offset_)));
    return hn::RebindMask(d, hn::Lt(biased, hn::Set(signed_d, biased_limit_)));
  }

 private:
  static constexpr std::uint32_t sign_bit = 0x80000000u;

  std::uint32_t biased_offset_;
  std::int32_t biased_limit_;
};

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
