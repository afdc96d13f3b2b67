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

// remainder_test on 32-bit lanes.
template <class D>
class remainder_test_vector {
 public:
  remainder_test_vector(D d, remainder_test test)
      : rotated_offset_(hn::Set(d, test.rotated_offset)), limit_(hn::Set(d, test.bound + 1)) {}

  // The lanes whose rotated product, rotr(x * value_range_inverse, 4), matches.
  auto matches(hn::Vec<D> rotated_product) const {
    return hn::Lt(hn::Sub(rotated_product, rotated_offset_), limit_);
  }

 private:
  hn::Vec<D> rotated_offset_;
  hn::Vec<D> limit_;  // bound + 1, below 2^32 / 10000 + 1
};

// fifteen_bit_remainder_test on 16-bit lanes.
template <class D>
class fifteen_bit_remainder_test_vector {
 public:
  fifteen_bit_remainder_test_vector(D d, fifteen_bit_remainder_test test)
      : offset_(hn::Set(d, test.offset)),
        non_quotient_bits_(hn::Set(d, fifteen_bit_remainder_test::non_quotient_bits)) {}

  // How many lanes of `product`, raw * inverse, match.
  std::size_t count_matches(D d, hn::Vec<D> product) const {
    const auto difference = hn::Sub(product, offset_);
#if HWY_TARGET <= HWY_AVX3
    // One vptestm finds the lanes that share any bit with the mask: the mismatches.
    // (Elsewhere TestBit needs every bit of the mask, so there it takes And and Eq.)
    return hn::Lanes(d) - hn::CountTrue(d, hn::TestBit(difference, non_quotient_bits_));
#else
    return hn::CountTrue(d, hn::Eq(hn::And(difference, non_quotient_bits_), hn::Zero(d)));
#endif
  }

 private:
  hn::Vec<D> offset_;
  hn::Vec<D> non_quotient_bits_;
};

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
