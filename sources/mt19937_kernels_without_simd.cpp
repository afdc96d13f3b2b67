// The fast forms of a build without Highway: the portable forms themselves.
#include "sources/mt19937_kernels.h"

namespace modbias {

void twist_words(std::uint32_t* words) { twist_words_portable(words); }

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count, int low,
                                    int high) {
  return tally_tempered_words_portable(words, count, low, high);
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         int low, int high) {
  return twist_and_tally_words_portable(words, regenerations, low, high);
}

const char* mt19937_kernel_target() { return "portable"; }

}  // namespace modbias
