#pragma once

#include <string>

#include "programs/rangebench/range_answer.h"

// The answer laid out: verdict and recommendation first, then each source's tables and the
// times. Layout alone: every figure comes from the answer as counted and timed.
namespace modbias {

// Plain ASCII within 100 columns, for a terminal.
std::string terminal_report(const range_answer& answer);

// Markdown, as docs/reductions.md holds it.
std::string markdown_report(const range_answer& answer);

inline std::string report_in(answer_format format, const range_answer& answer) {
  return format == answer_format::markdown ? markdown_report(answer) : terminal_report(answer);
}

// The most likely value's probability over the least likely one's: a whole ratio as an
// integer, else seven decimals or as many more as it takes not to read as a whole number
// (52 cards from a 31-bit rand() stand 1.00000002 to 1).
std::string ratio_text(const bias_profile& p);

// Draws as a sentence says them: "5.7 million", "8.9 billion", "9.22 x 10^16".
std::string draws_in_words(double draws, const char* times);

}  // namespace modbias
