#include "sources/mt19937/highway_targets_without_aes.h"

#if MODBIAS_HIGHWAY_TARGETS_WITHOUT_AES
#include <sys/auxv.h>
#include <sys/prctl.h>

#include <cstdint>

#include "hwy/targets.h"

namespace modbias {

bool hand_highway_targets_without_aes() {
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
  // Highway 1.0 has no other way in: what SupportedTargets reports from now on, Highway
  // detecting nothing itself. Whoever holds the dispatcher to one target after this
  // gives these back, not 0.
  hwy::SetSupportedTargetsForTest(targets);
  return true;
}

}  // namespace modbias
#endif
