// The fast forms in a build without Highway: the portable ones.
#include "sources/mt19937/mt19937_kernels.h"

namespace modbias {

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values) {
  return tally_tempered_words_portable(words, count, values);
}

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values) {
  return twist_and_tally_words_portable(words, regenerations, values);
}

const char* mt19937_kernel_target() { return "portable"; }

}  // namespace modbias
