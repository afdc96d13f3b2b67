// The vector form of remainder_test, compiled once per SIMD target.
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

template <unsigned Shift, class D>
class remainder_test_vector {
 public:
  using V = hn::Vec<D>;

  remainder_test_vector(D d, remainder_test<Shift> test)
      : offset_(hn::Set(d, test.offset)), limit_(hn::Set(d, test.bound + 1)) {}

  // Adds 1 to each lane of `count` whose product matches.
  V count_matches(D d, V product, V count) const {
    const auto matches = hn::Lt(hn::RotateRight<Shift>(hn::Sub(product, offset_)), limit_);
    return hn::Sub(count, hn::VecFromMask(d, matches));
  }

 private:
  V offset_;
  V limit_;  // bound + 1: no lane ever reaches it, since bound < 2^32 / d
};

}  // namespace modbias::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
