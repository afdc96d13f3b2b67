// The portable forms of the MT19937 bulk steps: one word at a time, as the engine does.
#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/mt19937/bounded_draw.h"
#include "sources/mt19937/mt19937_core.h"
#include "sources/mt19937/mt19937_kernels.h"

namespace modbias {

void twist_words_portable(std::uint32_t* words) { mt19937_core::regenerate(words); }

tempered_tally tally_tempered_words_portable(const std::uint32_t* words, std::size_t count,
                                             watched_values values) {
  constexpr std::uint32_t last_accepted = bounded_draw_last_accepted(value_range);
  tempered_tally tally;
  std::size_t i = 0;
  // The stretch's draws, one word each while none is rejected, by the one-draw loop.
  const auto draw = [&] {
    const std::uint32_t output = mt19937_core::temper(words[i++]);
    tally.rejected |= output > last_accepted;
    return static_cast<int>(output % value_range);
  };
  tally.counts = count_one_draw_at_a_time(draw, count, values.low(), values.high());
  return tally;
}

regeneration_tally twist_and_tally_words_portable(std::uint32_t* words,
                                                  std::uint64_t regenerations,
                                                  watched_values values) {
  regeneration_tally result;
  for (; result.clean < regenerations; ++result.clean) {
    twist_words_portable(words);
    const tempered_tally tally =
        tally_tempered_words_portable(words, mt19937_core::state_size, values);
    if (tally.rejected) {
      result.rejected = true;
      break;
    }
    result.counts.low += tally.counts.low;
    result.counts.high += tally.counts.high;
  }
  return result;
}

}  // namespace modbias
