/*
 * Builds a text report, for a terminal or in Markdown, that compares ways of reducing a raw random
 * value to 0..n-1. reduction_report creates one report_writer and passes it to write_source for
 * each source in turn, so the order of calls is the order of the text. write_source takes exact
 * preimage counts, turns them into a profile, fills two tables side by side from the same loop,
 * then adds notes, sentences and, for the last source, timings. common_sources and
 * programs_sources supply the list of sources, which must not be empty.
 */
#include "programs/rangebench/reduction_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reductions/bias_profile.h"
#include "console/figure_text.h"
#include "reductions/preimage_counts.h"
#include "console/text_table.h"

namespace modbias {

namespace {

// Prose and tables on a terminal stay within this many columns.
constexpr std::size_t terminal_columns = 100;
// A shape with this range switches the second table to the two watched values and lets form_of tag
// a form with a program's name.
constexpr std::uint32_t programs_range = 10000;
// The column heads in write_source spell out 5 and 9995 as text, so a change here must be made
// there too.
constexpr std::uint32_t watched_low = 5;
constexpr std::uint32_t watched_high = 9995;

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; the empty
// string serves only values outside the list.
const char* short_name(reduction r) {
  switch (r) {
    case reduction::remainder:
      return "remainder";
    case reduction::top_rejection:
      return "top rejected";
    case reduction::multiply_shift:
      return "multiply-shift";
    case reduction::nearly_divisionless:
      return "Lemire's";
    case reduction::threshold_rejection:
      return "library form";
    case reduction::bitmask_rejection:
      return "bitmask";
    case reduction::float_multiply:
      return "float";
    case reduction::double_multiply:
      return "double";
  }
  return "";
}

// The form as code writes it, code in backticks: `x % 10000`.
std::string form_of(reduction r, reduction_shape s) {
  // Width and range are copied to the exact types that %u and %llu read, since a formatted
  // argument of another type would be misread.
  const unsigned w = s.raw_bits;
  const unsigned long long n = s.range;
  const std::string remainder = formatted("`x %% %llu`", n);
  switch (r) {
    case reduction::remainder:
      return remainder + (w == 15 && n == programs_range ? " (modbench's)" : "");
    case reduction::top_rejection:
      return "top stretch rejected, then " + remainder +
             (w == 32 && n == programs_range ? " (unibench's)" : "");
    case reduction::multiply_shift:
      return formatted("multiply-shift `(x * %llu) >> %u`", n, w);
    case reduction::nearly_divisionless:
      return "Lemire's nearly divisionless (multiply-shift with rejection)";
    case reduction::threshold_rejection:
      // (2^w - n) % n equals 2^w % n: for 15 bits and 10000, 22768 % 10000 = 2768. Rejecting that
      // many leaves 30000 raw values, a multiple of n, so each remainder is equally frequent. The
      // range must not exceed the raw values, or the subtraction wraps.
      return formatted("`x < %llu` rejected (`(2^%u - %llu) %% %llu`), then ",
                       static_cast<unsigned long long>((s.raw_values() - n) % n), w, n, n) +
             remainder;
    case reduction::bitmask_rejection:
      // The mask is the next power of two less one: 10000 gives 16384 - 1 = 16383. A range that is
      // itself a power of two, such as 8192, gives 8191, and then no masked value is rejected.
      return formatted("bitmask `x & %llu`, rejected from %llu up",
                       static_cast<unsigned long long>(std::bit_ceil(std::uint64_t{n}) - 1), n);
    case reduction::float_multiply:
      // A float holds 24 significant bits, so wider raw values are first cut to their top 24: 32
      // bits are shifted by 8. Without the cut, the largest could round up to u = 1 and give n
      // itself.
      return w <= 24 ? formatted("`(int)(u * %llu.0f)`, float `u = x / 2^%u`", n, w)
                     : formatted("`(int)(u * %llu.0f)`, float `u = (x >> %u) / 2^24`", n, w - 24);
    case reduction::double_multiply:
      return formatted("`(int)(u * %llu.0)`, double `u = x / 2^%u`", n, w);
  }
  return "";
}

std::string without_backticks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
  return text;
}

// Collects the report as one string and hides the choice of layout from its callers. Every block
// adds a newline after its own text, which parts it from the next block; reduction_report takes
// the last one off again.
class report_writer {
 public:
  explicit report_writer(report_layout layout) : layout_(layout) {}

  void heading(const std::string& text) {
    text_ += markdown() ? "### " + text + "\n\n" : text + "\n\n";
  }
  void paragraph(const std::string& text) {
    text_ += (markdown() ? text + '\n' : wrapped(text, terminal_columns)) + '\n';
  }
  void table(const text_table& table) {
    text_ += (markdown() ? as_markdown(table) : as_plain_text(table)) + '\n';
  }
  // A reduction as its row names it: the form itself in Markdown; on a terminal a short
  // name, the forms listed under the tables.
  std::string name(reduction r, reduction_shape s) const {
    if (!markdown()) {
      return short_name(r);
    }
    return form_of(r, s) + (r == reduction::threshold_rejection ? " (the library form)" : "");
  }
  bool markdown() const { return layout_ == report_layout::markdown; }
  // The multiplication sign: a terminal gets ASCII alone, whatever its character set.
  const char* times() const { return markdown() ? "×" : "x"; }
  std::string text() const { return text_; }

 private:
  report_layout layout_;
  std::string text_;
};

// One table cell: how many values share a preimage count, then that count. 15 bits by x % 10000
// give 2768 values with 4 preimages and 7232 with 3, as 32768 = 3 * 10000 + 2768.
std::string values_times_preimages(std::uint64_t values, std::uint64_t preimages,
                                   const char* times) {
  return grouped(values) + ' ' + times + ' ' + grouped(preimages);
}

// Seven decimals, or as many more as it takes for unequal values not to read as 1: 52
// cards from a 31-bit rand() stand 1.00000002 to 1.
std::string ratio_text(const bias_profile& p) {
  // With no preimages at all for some value, the ratio would divide by zero.
  if (p.fewest == 0) {
    return "unbounded";
  }
  std::string text;
  for (int decimals = 7; decimals <= 12; ++decimals) {
    text = formatted("%.*f", decimals, p.likelihood_ratio());
    // When the last character other than 0 is the point itself, all the decimals are zeros and one
    // more is tried. Equal counts stop at seven, where 1.0000000 is the truth.
    if (p.most == p.fewest || text.find_last_not_of('0') != text.find('.')) {
      break;
    }
  }
  return text;
}

// Small counts keep six significant digits: one preimage among 2^32 raw values is 0.232831 per
// 10^9 draws, which two decimals would cut to 0.23.
std::string per_billion_text(double count) {
  return count >= 100.0 ? formatted("%.2f", count) : formatted("%.6g", count);
}

std::string remainder_bias_sentence(const std::string& source, reduction_shape s,
                                    const char* times) {
  const std::string form = formatted("`x %% %llu`", static_cast<unsigned long long>(s.range));
  const auto draws =
      draws_until_bias_shows(profile_of(count_preimages(reduction::remainder, s)));
  // No number of draws means that the counts are equal, which for a plain remainder happens when
  // the range divides the raw values, as 64 divides 32768.
  if (!draws) {
    return source + ", " + form + ": no bias, as " + grouped(s.range) + " divides the " +
           grouped(s.raw_values()) + " raw values.";
  }
  // Dividing by 1e9 turns draws into seconds at the rate the sentence names.
  return source + ", " + form +
         ": the most and least likely values stand five standard deviations apart after " +
         draws_text(*draws, times) + " draws (" + duration_text(*draws / 1e9) +
         " at 10^9 draws a second).";
}

// Here `times` is the measured timings, null when there are none for this source, while
// out.times() is the multiplication sign.
void write_source(report_writer& out, const source_table& source, const reduction_times* times) {
  const reduction_shape s = source.shape;
  out.heading(source.title + ": " + grouped(s.raw_values()) + " raw values into 0.." +
              std::to_string(s.range - 1));
  const bool watched_pair = s.range == programs_range;
  const std::string values_times = std::string("values ") + out.times() + " preimages";
  text_table exact{{{"reduction"},
                    {"most likely:\n" + values_times, true},
                    {"least likely:\n" + values_times, true},
                    {"most / least\nlikely", true},
                    {"raw values\nrejected", true}},
                   {}};
  text_table meaning{{{"reduction"},
                      {watched_pair ? "5 per\n10^9 draws" : "most likely\nper 10^9 draws", true},
                      {watched_pair ? "9995 per\n10^9 draws" : "least likely\nper 10^9 draws", true},
                      {"share\nrejected", true},
                      {"bias shows after\n(draws)", true}},
                     {}};
  // Notes wait here until both tables are out, because the loop that finds them is still filling
  // rows.
  std::vector<std::string> notes;
  for (const reduction r : every_reduction) {
    const preimage_counts counts = count_preimages(r, s);
    const bias_profile p = profile_of(counts);
    const auto shows_after = draws_until_bias_shows(p);
    const std::string name = out.name(r, s);
    exact.rows.push_back({name, values_times_preimages(p.values_with_most, p.most, out.times()),
                          values_times_preimages(p.values_with_fewest, p.fewest, out.times()),
                          ratio_text(p),
                          grouped(p.rejected)});
    // For 15 bits by x % 10000, 5 has 4 preimages and 9995 has 3, so the row reads 122070.31 and
    // 91552.73 per 10^9 draws. Other ranges show the two extremes instead.
    const std::uint64_t low = watched_pair ? preimages_of_value(r, s, watched_low) : p.most;
    const std::uint64_t high = watched_pair ? preimages_of_value(r, s, watched_high) : p.fewest;
    meaning.rows.push_back({name, per_billion_text(p.expected_count(low, 1e9)),
                            per_billion_text(p.expected_count(high, 1e9)),
                            share_text(p.rejected_share()),
                            shows_after ? draws_text(*shows_after, out.times()) : "never"});
    if (counts.out_of_range != 0) {
      notes.push_back(form_of(r, s) + ": " + grouped(counts.out_of_range) +
                      " raw values give a value of " + grouped(s.range) +
                      " or more, past the range.");
    }
  }
  out.table(exact);
  out.table(meaning);
  // Terminal rows carry short names alone, so this third table ties each to its form; Markdown
  // rows already hold the form.
  if (!out.markdown()) {
    text_table forms{{{"reduction"}, {"form"}}, {}};
    for (const reduction r : every_reduction) {
      forms.rows.push_back({short_name(r), without_backticks(form_of(r, s))});
    }
    out.table(forms);
  }
  for (const std::string& note : notes) {
    out.paragraph(out.markdown() ? note : without_backticks(note));
  }
  std::vector<std::string> sentences{remainder_bias_sentence(source.title, s, out.times())};
  if (source.glibc_after) {
    // Why rand() % n looks fair on glibc.
    sentences.push_back(
        remainder_bias_sentence("glibc's rand() (RAND_MAX 2147483647)", {31, s.range}, out.times()));
  }
  for (const std::string& sentence : sentences) {
    out.paragraph(out.markdown() ? sentence : without_backticks(sentence));
  }

  if (times != nullptr) {
    out.paragraph("Times: the median of " + grouped(times->rounds) + " rounds of " +
                  grouped(times->draws_per_round) +
                  " draws each, one draw at a time through the reduction from MT19937 outputs"
                  " made beforehand in bulk" +
                  (s.raw_bits < 32 ? formatted(" (their top %u bits)", s.raw_bits) : "") +
                  ", counting two values as the programs count theirs; on " + times->processor +
                  ".");
    text_table timed{{{"reduction"}, {"ns per draw", true}, {"against\nremainder", true}}, {}};
    // One index reads both lists, so the timings need an entry for every reduction, in the same
    // order. Entry 0 is the divisor of the last column and must be the remainder's.
    for (std::size_t k = 0; k < std::size(every_reduction); ++k) {
      const double ns = times->nanoseconds_per_draw[k];
      timed.rows.push_back({out.name(every_reduction[k], s), formatted("%.2f", ns),
                            formatted("%.2fx", ns / times->nanoseconds_per_draw[0])});
    }
    out.table(timed);
    if (!times->beside.empty()) {
      text_table beside{{{"beside them"}, {"ns per draw", true}}, {}};
      for (const auto& line : times->beside) {
        // Three significant digits keep a loop that takes a tiny fraction of a nanosecond per draw
        // from reading as 0.00.
        beside.rows.push_back({line.name, formatted("%.3g", line.nanoseconds_per_draw)});
      }
      out.table(beside);
    }
  }
}

}  // namespace

std::vector<source_table> programs_sources() { return common_sources(programs_range); }

std::vector<source_table> common_sources(std::uint32_t range) {
  std::vector<source_table> sources;
  // 15 bits give 32768 raw values, so a larger range would leave some values without a preimage.
  if (range <= 32768) {
    sources.push_back({"The 15-bit generator (RAND_MAX 32767)", {15, range}});
  }
  // Added for every range, so the list is never empty. The comparison with glibc's 31-bit rand()
  // is asked for only while its 2^31 raw values can cover the range.
  sources.push_back({"MT19937, 32-bit outputs", {32, range}, range <= (std::uint32_t{1} << 31)});
  return sources;
}

std::string reduction_report(const std::vector<source_table>& sources,
                             const reduction_times* times, report_layout layout) {
  report_writer out(layout);
  // The opening paragraph names the first source's range for the whole report, so all sources
  // should share it.
  const std::uint64_t range = sources.front().shape.range;
  out.paragraph("Each common way of reducing a raw random value to 0.." + std::to_string(range - 1) +
                ", its bias counted exactly over every raw value: a value's probability is its "
                "number of preimages over the raw values accepted.");
  for (std::size_t k = 0; k < sources.size(); ++k) {
    write_source(out, sources[k], k + 1 == sources.size() ? times : nullptr);
  }
  std::string text = out.text();
  text.pop_back();  // one newline at the end, not a blank line
  return text;
}

}  // namespace modbias
