// Preloaded into a test on arm64 Linux: the program sees a processor without the crypto
// extension (AES, PMULL, SHA1, SHA2), as a Raspberry Pi 3 or 4 is. qemu models no such
// processor, so its hardware capabilities are cleared here, where the program (and
// Highway) read them; the instructions themselves still run.

#include <dlfcn.h>
#include <sys/auxv.h>

extern "C" unsigned long getauxval(unsigned long type) {
  using getauxval_function = unsigned long (*)(unsigned long);
  static const auto real_getauxval =
      reinterpret_cast<getauxval_function>(dlsym(RTLD_NEXT, "getauxval"));
  unsigned long value = real_getauxval(type);
  if (type == AT_HWCAP) {
    value &= ~(HWCAP_AES | HWCAP_PMULL | HWCAP_SHA1 | HWCAP_SHA2);
  } else if (type == AT_HWCAP2) {
    value &= ~(HWCAP2_SVEAES | HWCAP2_SVEPMULL);
  }
  return value;
}
