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
// comparisons then need no extra instruction for it.
template <class D>
class remainder_test_vector {
 public:
  remainder_test_vector(D d, remainder_test test)
      : biased_offset_(hn::Set(d, test.rotated_offset + sign_bit)),
        biased_limit_(
            hn::Set(signed_tag(), static_cast<std::int32_t>(test.bound + 1 - sign_bit))) {}

  // The lanes whose rotated product, rotr(x * value_range_inverse, 4), matches.
  auto matches(hn::Vec<D> rotated_product) const {
    const auto biased = hn::BitCast(signed_tag(), hn::Sub(rotated_product, biased_offset_));
    return hn::RebindMask(D(), hn::Lt(biased, biased_limit_));
  }

 private:
  using signed_tag = hn::RebindToSigned<D>;
  static constexpr std::uint32_t sign_bit = 0x80000000u;

  hn::Vec<D> biased_offset_;
  hn::Vec<signed_tag> biased_limit_;
};

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
