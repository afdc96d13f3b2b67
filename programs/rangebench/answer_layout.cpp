/*
 * Turns a finished range_answer into report text, for a terminal or as Markdown. Both entry points
 * call report(), which puts the verdict sentences first, then the tables for library calls, then
 * those for each source. The text builds up in one report_writer, which also tells the other
 * functions which format they write for. Nothing is measured or counted here: the figures arrive
 * computed and are only worded, rounded and laid out. Timing, the recommendation and the fastest
 * call are optional, and the functions that dereference them rely on their caller having tested
 * them first.
 */
#include "programs/rangebench/answer_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "console/figure_text.h"
#include "console/text_table.h"
#include "experiment/experiment_constants.h"

namespace modbias {

namespace {

// Prose and tables on a terminal stay within this many columns.
constexpr std::size_t terminal_columns = 100;
// Turns a count of draws into a duration. The sentences spell out "at 10^9 draws a second" as
// literal text, so a change here must be made in bias_clause and write_source too.
constexpr double draws_a_second = 1e9;

// Row names for the terminal. The tables and the list of forms below them both use these names,
// which is how a reader gets from a row to its form.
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
  // Reached only by a value outside the cases above. With no default label, a compiler that warns
  // about unhandled enumerators can point out a newly added reduction.
  return "";
}

// The form as code writes it, code in backticks: `x % 10000`.
std::string form_of(reduction r, reduction_shape s) {
  const unsigned w = s.raw_bits;
  const unsigned long long n = s.range;
  // A form is tagged as a program's own only when range and raw width both match: the shared range
  // with 15 bits is modbench's, with 32 bits unibench's.
  const bool programs_range = n == static_cast<unsigned long long>(value_range);
  const std::string remainder = formatted("`x %% %llu`", n);
  switch (r) {
    case reduction::remainder:
      return remainder + (w == 15 && programs_range ? " (modbench's)" : "");
    case reduction::top_rejection:
      return "top stretch rejected, then " + remainder +
             (w == 32 && programs_range ? " (unibench's)" : "");
    case reduction::multiply_shift:
      return formatted("multiply-shift `(x * %llu) >> %u`", n, w);
    case reduction::nearly_divisionless:
      return "Lemire's nearly divisionless (multiply-shift with rejection)";
    // Rejecting the lowest 2^w mod n raw values leaves a multiple of n. With 15 bits and 10000,
    // 32768 mod 10000 is 2768, so 30000 raw values stay, three for each result.
    case reduction::threshold_rejection:
      return formatted("`x < %llu` rejected (2^%u mod the range), then ",
                       static_cast<unsigned long long>(s.left_over()), w) +
             remainder;
    case reduction::bitmask_rejection:
      return formatted("bitmask `x & %llu`, rejected from %llu up",
                       static_cast<unsigned long long>(next_power_mask(n)), n);
    // A float has 24 significant bits, so a wider raw value is first cut to its top 24. For 32
    // bits the form reads `(x >> 8) / 2^24`; up to 24 bits the raw value is used whole.
    case reduction::float_multiply:
      return w <= 24 ? formatted("`(int)(u * %llu.0f)`, float `u = x / 2^%u`", n, w)
                     : formatted("`(int)(u * %llu.0f)`, float `u = (x >> %u) / 2^24`", n, w - 24);
    case reduction::double_multiply:
      return formatted("`(int)(u * %llu.0)`, double `u = x / 2^%u`", n, w);
  }
  return "";
}

// Works on its own copy, so the caller's string keeps its backticks for Markdown.
std::string without_backticks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
  return text;
}

// Collects the report as one string and hides most differences between the two formats. Headings,
// paragraphs and tables end with a blank line, which lets blocks follow one another without
// separators; raw() adds nothing, so its caller must supply the line ends.
class report_writer {
 public:
  explicit report_writer(answer_format format) : format_(format) {}

  void heading(const std::string& text) {
    text_ += markdown() ? "### " + text + "\n\n" : text + "\n\n";
  }
  // Prose; code in backticks on a terminal loses them.
  void paragraph(const std::string& text) {
    // Backticks go before wrapping, so that the width counts only characters that are shown. The
    // Markdown branch adds its own line end, while the other counts on wrapped() to end the last
    // line; the final newline makes the blank line.
    text_ += (markdown() ? text + '\n' : wrapped(without_backticks(text), terminal_columns)) + '\n';
  }
  void table(const text_table& table) {
    text_ += (markdown() ? as_markdown(table) : as_plain_text(table)) + '\n';
  }
  // A way as its row names it: the form itself in Markdown; on a terminal a short name,
  // the forms listed under the tables.
  std::string name(reduction r, reduction_shape s) const {
    if (!markdown()) {
      return short_name(r);
    }
    // The suffix carries the terminal's short name into Markdown, where the form alone would not
    // say that this is the one called the library form.
    return form_of(r, s) + (r == reduction::threshold_rejection ? " (the library form)" : "");
  }
  // Lines as they stand.
  void raw(const std::string& text) { text_ += text; }
  bool markdown() const { return format_ == answer_format::markdown; }
  // The multiplication sign: a terminal gets ASCII alone, whatever its character set.
  const char* times() const { return markdown() ? "×" : "x"; }
  // Returns a copy, so report() can trim the end without touching the writer.
  std::string text() const { return text_; }

 private:
  answer_format format_;
  std::string text_;
};

// One class of equally likely values: how many there are, times the raw values that lead to each.
// By remainder from 15 bits into 10000, 32768 = 3 * 10000 + 2768, so the most likely class is 2768
// times 4 and the least likely 7232 times 3.
std::string values_times_preimages(std::uint64_t values, std::uint64_t preimages,
                                   const char* times) {
  return grouped(values) + ' ' + times + ' ' + grouped(preimages);
}

// Two decimals suit large counts: 4 preimages of 32768 give 122070.31 per billion. Below 100, six
// significant digits keep a small count such as 0.000123457 from being printed as 0.00.
std::string per_billion_text(double count) {
  return count >= 100.0 ? formatted("%.2f", count) : formatted("%.6g", count);
}

// The most likely value's probability over the least likely one's past 1, from the counts
// themselves: (most - fewest) / fewest, which a double holds to its last digits even where
// the ratio itself would round to 1.
double excess_of(const bias_profile& p) {
  // The subtraction is done on integers, before any rounding to double. `fewest` must not be zero;
  // both callers deal with that case before they get here. Counts of 4 and 3 give 1/3.
  return static_cast<double>(p.most - p.fewest) / static_cast<double>(p.fewest);
}

// A ratio just above 1 to `digits` significant digits of its excess: 1.00018, 1.0000023,
// 1.00000000000000054.
std::string ratio_near_one(double excess, int digits) {
  // Needs an excess above 0 and below about 1, since the number of zeros is -exponent - 1 and must
  // not go negative. For 5.4e-16 the exponent is -16, so 15 zeros precede the digits 54. Rounding
  // up a power of ten still works: 0.0999 to two digits becomes 1.0e-01, which gives 1.10.
  const std::string e = formatted("%.*e", digits - 1, excess);  // "5.4e-16"
  const int exponent = std::stoi(e.substr(e.find('e') + 1));
  std::string mantissa = e.substr(0, e.find('e'));
  mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
  return "1." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
}

// A ratio above 1 for prose, with two digits past its run of zeros: 1.00018, 1.0000023, 1.33.
std::string short_ratio_text(const bias_profile& p) {
  if (p.fewest == 0) {
    return "unboundedly";
  }
  // A whole ratio is printed without decimals: counts of 4 and 2 give 2. Equal counts end here as
  // well, which keeps an excess of zero away from ratio_near_one.
  if (p.most % p.fewest == 0) {
    return grouped(p.most / p.fewest);
  }
  const double excess = excess_of(p);
  // From 0.1 up two decimals are enough to show the excess, so 4 against 3 reads 1.33. Below that
  // they would hide most of it, and the digits after the zeros are written instead.
  return excess >= 0.1 ? formatted("%.2f", p.likelihood_ratio()) : ratio_near_one(excess, 2);
}

// A duration as a sentence says it: "5.73 ms", "6.2 hours", "2.92 years", "5.39 x 10^19 years".
std::string duration_in_words(double seconds, const char* times) {
  // Each unit up to days holds until two of the next are reached, so 90 minutes stays "90 minutes"
  // and 120 seconds becomes "2 minutes". The tests run from short to long and the first match
  // wins, so their order matters.
  constexpr double minute = 60, hour = 3600, day = 86400, year = 365.25 * day;
  if (seconds < 1) {
    return formatted("%.3g ms", seconds * 1e3);
  }
  if (seconds < 2 * minute) {
    return formatted("%.3g s", seconds);
  }
  if (seconds < 2 * hour) {
    return formatted("%.3g minutes", seconds / minute);
  }
  if (seconds < 2 * day) {
    return formatted("%.3g hours", seconds / hour);
  }
  if (seconds < 2 * year) {
    return formatted("%.3g days", seconds / day);
  }
  if (seconds < 1000 * year) {
    return formatted("%.3g years", seconds / year);
  }
  // From 1000 on, %.3g would switch to exponent notation, so whole years are grouped instead, up
  // to a million.
  if (seconds < 1e6 * year) {
    return grouped(static_cast<std::uint64_t>(std::round(seconds / year))) + " years";
  }
  const double years = seconds / year;
  // Splits the years into a leading factor and a power of ten: 5.39e19 has a log10 of about 19.7,
  // whose floor 19 leaves 5.39. The argument must be finite, because an infinite logarithm has no
  // int value.
  const int exponent = static_cast<int>(std::floor(std::log10(years)));
  return formatted("%.2f %s 10^%d years", years / std::pow(10.0, exponent), times, exponent);
}

// The draws until a bias shows, in a table: "never" where there is none.
std::string shows_text(std::optional<double> draws, const char* times) {
  // Tells two cases apart: no value means there is no bias to see, while an infinite value means
  // there is one, but the draws needed are beyond the range of a double.
  if (!draws) {
    return "never";
  }
  return std::isfinite(*draws) ? draws_text(*draws, times) : "past 10^308";
}

std::string ns_text(double ns) { return formatted("%.2f", ns); }

std::string spread_text(const time_spread& t) {
  return ns_text(t.least) + " to " + ns_text(t.most);
}

// Words for the last column of the timing tables. A single round has no spread to compare against,
// so it gets its own text rather than a judgement.
const char* difference_text(time_difference d) {
  switch (d) {
    case time_difference::faster:
      return "faster";
    case time_difference::slower:
      return "slower";
    case time_difference::within_spread:
      return "within spread";
    case time_difference::one_round:
      return "one round: no spread";
  }
  return "";
}

// "is biased: 2 of the 6 values come up 1.00018 times as often as the other 4; it shows
// after 8.9 billion draws (8.95 s at 10^9 draws a second)."
std::string bias_clause(const bias_profile& p, std::uint64_t n, double shows_after,
                        const char* times) {
  // "The other" is true only if the most and the least likely values together make up the whole
  // range, as 2768 + 7232 = 10000 do. When some values lie between the two classes, the text says
  // "least likely" instead.
  const bool two_classes = p.values_with_most + p.values_with_fewest == n;
  const std::string others =
      (two_classes ? "the other " : "the ") + grouped(p.values_with_fewest) +
      (two_classes ? "" : " least likely");
  // With a least count of zero there is no ratio to give, so the sentence says that those values
  // never come up.
  const std::string how = p.fewest == 0
                              ? " values come up most often, and " + others + " never"
                              : " values come up " + short_ratio_text(p) +
                                    " times as often as " + others;
  // An infinite count has to leave here: duration_in_words would otherwise turn its infinite
  // logarithm into an int.
  if (!std::isfinite(shows_after)) {
    // Past a double's range: the two probabilities agree to all of a double's digits.
    return " is biased: " + grouped(p.values_with_most) + " of the " + grouped(n) + how +
           "; it shows only after more draws than a double counts (past 10^308).";
  }
  return " is biased: " + grouped(p.values_with_most) + " of the " + grouped(n) + how +
         "; it shows after " + draws_in_words(shows_after, times) + " draws (" +
         duration_in_words(shows_after / draws_a_second, times) + " at 10^9 draws a second).";
}

// Judges a source by its plain remainder, whatever other ways it lists. When that is exact, the
// reason is given too: the range divides the number of raw values.
std::string verdict_sentence(const source_figures& s, const char* times) {
  const way_figures& r = s.of(reduction::remainder);
  const std::string subject = "`" + s.source.remainder + "` " + s.source.remainder_on;
  if (r.exact()) {
    return subject + " is exact: " + grouped(s.source.shape.range) + " divides the " +
           grouped_digits(decimal_text(s.source.shape.raw_total())) + " raw values.";
  }
  // Relies on a remainder that is not exact having `shows_after` set, as it is dereferenced
  // without a test.
  return subject + bias_clause(r.profile, s.source.shape.range, *r.shows_after, times);
}

// `item` after the others, a comma between.
void listed(std::string& list, const std::string& item) {
  // The comma goes in front of an item, and only when one is already there, so the list never
  // begins or ends with one.
  if (!list.empty()) {
    list += ", ";
  }
  list += item;
}

std::string in_backticks(std::string_view code) {
  std::string text(1, '`');
  text.append(code);
  text += '`';
  return text;
}

std::string call_of(const function_figures& f) {
  const range_function_facts& facts = facts_of(f.function);
  return in_backticks(facts.call) + " (" + std::string(facts.library) + ")";
}

// The library calls: one sentence for each biased one, then the exact ones and those not
// counted, by name.
std::vector<std::string> function_verdicts(const range_answer& a, const char* times) {
  // Biased calls become sentences at once, in the order of a.functions; the rest are gathered by
  // key and follow as up to three lists.
  std::vector<std::string> sentences;
  std::string exact, uncounted, outside;
  std::size_t exact_count = 0;
  for (const function_figures& f : a.functions) {
    const std::string key(facts_of(f.function).key);
    // The order of these tests matters. Whether the call takes the range at all and whether it
    // could be counted come first, because exact() and the profile are about a count that has been
    // made.
    if (!f.answer.in_domain) {
      listed(outside, key);
    } else if (f.answer.out_of_reach) {
      listed(uncounted, key + " (" + *f.answer.out_of_reach + ")");
    } else if (f.exact()) {
      listed(exact, key);
      ++exact_count;
    } else if (f.shows_after) {
      sentences.push_back(call_of(f) + " for " + grouped(a.range) +
                          bias_clause(f.profile, a.range, *f.shows_after, times));
    } else {
      // Neither exact nor with a number of draws after which a bias shows: such a call is reported
      // as leaving the range.
      sentences.push_back(call_of(f) + " for " + grouped(a.range) + " gives values past the range.");
    }
  }
  if (!exact.empty()) {
    // The total is all the calls in the answer, including those outside their domain and those not
    // counted, so the two numbers can differ without any call being biased.
    sentences.push_back("Exact for " + grouped(a.range) + ", " + std::to_string(exact_count) +
                        " of the " + std::to_string(a.functions.size()) +
                        " library calls: " + exact + ".");
  }
  if (!outside.empty()) {
    sentences.push_back("Taking no range of " + grouped(a.range) + ": " + outside + ".");
  }
  if (!uncounted.empty()) {
    sentences.push_back("Not counted: " + uncounted + ".");
  }
  return sentences;
}

// The fastest exact call against rand() % n, a difference only outside both spreads.
std::string fastest_call_sentence(const range_answer& a) {
  // Needs `fastest_exact_call` and `timing` set, with times for both that call and c_rand;
  // report() tests only the first of these.
  const range_function f = *a.fastest_exact_call;
  const way_time& t = a.timing->functions.at(f);
  const way_time& c = a.timing->functions.at(range_function::c_rand);
  const char* how = t.difference == time_difference::faster          ? "Exact and faster"
                    : t.difference == time_difference::within_spread ? "Exact and as fast"
                    : t.difference == time_difference::slower        ? "The fastest exact call, slower"
                                                                     : "The fastest exact call";
  const range_function_facts& facts = facts_of(f);
  return std::string(how) + " than `rand() % n` here: " + in_backticks(facts.call) + " (" +
         std::string(facts.library) + "), " + ns_text(t.time.median) + " ns an output (" +
         spread_text(t.time) + " over the rounds) against " + ns_text(c.time.median) + " ns (" +
         spread_text(c.time) + ").";
}

// Fills its tables in one pass over the calls, so they share one row order. A call that was not
// counted appears in the table of calls alone, and one without a time is left out of the timing
// table.
void write_functions(report_writer& out, const range_answer& a) {
  out.heading("Library calls for 0.." + std::to_string(a.range - 1) +
              ", each on its own raw values");
  text_table counts{{{"function"},
                     {"raw\nbits", true},
                     {"verdict"},
                     {"most / least\nlikely", true},
                     {"values most\nlikely", true},
                     {"bias shows after\n(draws)", true}},
                    {}};
  // The answer may hold timing with no library call in it, so both are tested before a timing
  // table is promised.
  const bool timed = a.timing && !a.timing->functions.empty();
  text_table cost{{{"function"},
                   {"share\nrejected", true},
                   {"raw values drawn\nper output", true},
                   {"divisions on\nthe common path", true}},
                  {}};
  text_table timed_calls{{{"function"},
                          {"ns per\noutput", true},
                          {"spread over\nthe rounds", true},
                          {"against\nc-rand", true},
                          {"difference"}},
                         {}};
  text_table calls{{{"function"}, {"call"}, {"library"}}, {}};
  // Markdown has room for two more columns. The loop below must add exactly two cells to each row
  // under the same condition, or the rows would no longer match the columns.
  if (out.markdown()) {
    calls.columns.push_back({"form"});
    calls.columns.push_back({"read from"});
  }
  for (const function_figures& f : a.functions) {
    const range_function_facts& facts = facts_of(f.function);
    const std::string key(facts.key);
    calls.rows.push_back({key, std::string(facts.call), std::string(facts.library)});
    if (out.markdown()) {
      calls.rows.back().push_back(std::string(facts.form));
      calls.rows.back().push_back(in_backticks(facts.read_from));
    }
    // The row in the table of calls is already in place; the figures below need a count.
    if (!f.counted()) {
      continue;
    }
    const bias_profile& p = f.profile;
    // When a call is exact no value is likelier than another, so the column says "all" rather than
    // repeating the size of the range.
    counts.rows.push_back({key, std::to_string(f.answer.raw_bits), f.exact() ? "exact" : "biased",
                           ratio_text(p), f.exact() ? "all" : grouped(p.values_with_most),
                           shows_text(f.shows_after, out.times())});
    cost.rows.push_back({key, share_text(f.rejected_share),
                         formatted("%.6g", f.answer.raw_values_per_output),
                         std::to_string(f.answer.divisions)});
    // A call can be counted and yet have no time, so its entry is looked for before at() is used.
    if (timed && a.timing->functions.count(f.function) != 0) {
      const way_time& t = a.timing->functions.at(f.function);
      // The c-rand row is the baseline, so its difference is left blank instead of comparing it
      // with itself.
      timed_calls.rows.push_back(
          {key, ns_text(t.time.median), spread_text(t.time),
           formatted("%.2fx", t.against_remainder),
           f.function == range_function::c_rand ? "" : difference_text(t.difference)});
    }
  }
  out.table(counts);
  out.table(cost);
  if (timed) {
    const timing_figures& t = *a.timing;
    out.paragraph("Times on " + t.processor + ": the median and the spread (least to most) of " +
                  grouped(t.rounds) + " rounds of " + grouped(t.draws_per_round) +
                  " draws each, one call at a time on MT19937 outputs made beforehand, cut to "
                  "the width of the words each call takes, the range given when run. Against "
                  "c-rand: the median over rand() % n's, a difference only outside both spreads.");
    out.table(timed_calls);
  }
  out.table(calls);
  if (!out.markdown()) {
    // Where each form was read, beside the table that would not fit it.
    std::string read;
    // Wrapped call by call, so that each key starts a line of its own. The result goes out through
    // raw() because it is already broken into lines; the one newline added there makes the closing
    // blank line.
    for (const function_figures& f : a.functions) {
      read += wrapped(std::string(facts_of(f.function).key) + ": " +
                          std::string(facts_of(f.function).read_from),
                      terminal_columns);
    }
    out.paragraph("Each form read from its library's source:");
    out.raw(read + "\n");
  }
}

// Speaks for the last source alone, so `sources` must not be empty and `instead` must be set. The
// source is named only when there are several to confuse.
std::string recommendation_sentence(const range_answer& a) {
  const source_figures& s = a.sources.back();
  const reduction_shape shape = s.source.shape;
  const recommendation& rec = *a.instead;
  const way_figures& f = s.of(rec.way);
  const std::string on = a.sources.size() > 1 ? "On " + s.source.title + ": exact" : "Exact";
  const std::string divisions =
      f.divisions == 0 ? "no division on its common path"
                       : formatted("%u divisions on its common path", f.divisions);
  const std::string way = form_of(rec.way, shape) + ", " + divisions;
  const std::string remainder = formatted("`x %% %llu`", static_cast<unsigned long long>(shape.range));
  // Without times there is nothing to say about speed, so the sentence gives the cost in raw
  // values and says how to get a timing.
  if (!a.timing || !rec.against_remainder) {
    return on + ": " + way + formatted("; raw values per output on average: %.6g. ",
                                       f.raw_per_output) +
           "Give --draws to time it against " + remainder + ".";
  }
  const time_spread& t = a.timing->ways.at(rec.way).time;
  const time_spread& r = a.timing->ways.at(reduction::remainder).time;
  const time_difference d = *rec.against_remainder;
  // Completes the opening "Exact", as in "Exact and faster: ...". The last branch covers a single
  // round, where the medians are still given but not judged.
  const char* how = d == time_difference::within_spread ? " and as fast"
                    : d == time_difference::faster      ? " and faster"
                    : d == time_difference::slower      ? ", and slower"
                                                        : " (one round: its time unjudged)";
  return on + how + ": " + way + "; " + ns_text(t.median) + " ns an output (" + spread_text(t) +
         " over the rounds) against " + ns_text(r.median) + " ns (" + spread_text(r) + ") for " +
         remainder + ".";
}

// Must be called only for the source whose width and range were timed: the paragraph describes the
// timing's shape while the rows take their names from the source's. Each way of the source needs
// an entry in the timing.
void write_times(report_writer& out, const range_answer& a, const source_figures& s) {
  const timing_figures& t = *a.timing;
  out.paragraph("Times on " + t.processor + ": the median and the spread (least to most) of " +
                grouped(t.rounds) + " rounds of " + grouped(t.draws_per_round) +
                " draws each, one draw at a time through each way from MT19937 outputs made "
                "beforehand" +
                (t.shape.raw_bits < 32 ? formatted(" (their top %u bits)", t.shape.raw_bits) : "") +
                formatted(", %u-bit, into 0..%llu", t.shape.raw_bits,
                          static_cast<unsigned long long>(t.shape.range - 1)) +
                (t.range_built_in ? ", the range a constant when built" : ", the range given when run") +
                ". A difference from the remainder counts only outside both spreads.");
  text_table timed{{{"reduction"},
                    {"ns per\noutput", true},
                    {"spread over\nthe rounds", true},
                    {"against\nremainder", true},
                    {"difference"}},
                   {}};
  for (const way_figures& f : s.ways) {
    const way_time& w = t.ways.at(f.way);
    timed.rows.push_back({out.name(f.way, s.source.shape), ns_text(w.time.median),
                          spread_text(w.time), formatted("%.2fx", w.against_remainder),
                          f.way == reduction::remainder ? "" : difference_text(w.difference)});
  }
  out.table(timed);
  text_table beside{{{"beside them"}, {"ns per\noutput", true}, {"spread over\nthe rounds", true}}, {}};
  // This cost is contained in the times above and is not subtracted from them, so it shows how
  // much of a small time is the loop itself.
  beside.rows.push_back({"the harness: the outputs read and counted alone (in each time)",
                         ns_text(t.harness.median), spread_text(t.harness)});
  for (const auto& line : t.beside) {
    // Three significant digits rather than two decimals, so that a small figure such as 0.00412
    // does not become 0.00.
    beside.rows.push_back({line.name, formatted("%.3g", line.time.median),
                           formatted("%.3g to %.3g", line.time.least, line.time.most)});
  }
  out.table(beside);
}

// Three tables are filled in one pass over the ways, so a row stands at the same place in each.
// Notes, forms, the glibc comparison and any times follow the tables.
void write_source(report_writer& out, const range_answer& a, const source_figures& s) {
  const reduction_shape shape = s.source.shape;
  out.heading(s.source.title + ": " + grouped_digits(decimal_text(shape.raw_total())) +
              " raw values into 0.." +
              std::to_string(shape.range - 1));
  const std::string values_times = std::string("values ") + out.times() + " preimages";
  text_table exact{{{"reduction"},
                    {"most likely:\n" + values_times, true},
                    {"least likely:\n" + values_times, true},
                    {"verdict"}},
                   {}};
  const std::string low = std::to_string(low_value);
  const std::string high = std::to_string(high_value);
  // The middle columns take the same two figures in either case; only their headings change. With
  // a watched pair they belong to low_value and high_value, otherwise to the most and the least
  // likely value.
  text_table meaning{
      {{"reduction"},
       {"most / least\nlikely", true},
       {s.watched_pair ? low + " per\n10^9 draws" : "most likely\nper 10^9 draws", true},
       {s.watched_pair ? high + " per\n10^9 draws" : "least likely\nper 10^9 draws", true},
       {"bias shows after\n(draws)", true}},
      {}};
  text_table cost{{{"reduction"},
                   {"raw values\nrejected", true},
                   {"share\nrejected", true},
                   {"raw values drawn\nper output", true},
                   {"divisions on\nthe common path", true}},
                  {}};
  // Held back until the tables are out, since the loop that finds them is still filling rows.
  std::vector<std::string> notes;
  for (const way_figures& f : s.ways) {
    const bias_profile& p = f.profile;
    const std::string name = out.name(f.way, shape);
    exact.rows.push_back({name, values_times_preimages(p.values_with_most, p.most, out.times()),
                          values_times_preimages(p.values_with_fewest, p.fewest, out.times()),
                          f.exact() ? "exact" : "biased"});
    meaning.rows.push_back({name, ratio_text(p), per_billion_text(f.low_per_billion),
                            per_billion_text(f.high_per_billion),
                            shows_text(f.shows_after, out.times())});
    cost.rows.push_back({name, grouped(p.rejected), share_text(f.rejected_share), formatted("%.6g", f.raw_per_output),
                         std::to_string(f.divisions)});
    if (p.out_of_range != 0) {
      notes.push_back(form_of(f.way, shape) + ": " + grouped(p.out_of_range) +
                      " raw values give a value of " + grouped(shape.range) +
                      " or more, past the range.");
    }
  }
  out.table(exact);
  out.table(meaning);
  out.table(cost);
  // Terminal rows carry short names, so the forms need a table here. In Markdown the rows already
  // show them.
  if (!out.markdown()) {
    text_table forms{{{"reduction"}, {"form"}}, {}};
    for (const way_figures& f : s.ways) {
      forms.rows.push_back({short_name(f.way), without_backticks(form_of(f.way, shape))});
    }
    out.table(forms);
  }
  for (const std::string& note : notes) {
    out.paragraph(note);
  }
  if (s.glibc) {
    // Why rand() % n looks fair on glibc.
    const std::string form =
        formatted("`rand() %% %llu`", static_cast<unsigned long long>(s.glibc->shape.range));
    // An empty `shows_after` stands for an exact result. Since 2^31 has no divisors but powers of
    // two, that is a range such as 1024, while 10000 takes the branch with the draws.
    out.paragraph(s.glibc->shows_after
                      ? "Beside it, glibc's " + form +
                            " (RAND_MAX 2147483647): its bias shows only after " +
                            draws_in_words(*s.glibc->shows_after, out.times()) + " draws (" +
                            duration_in_words(*s.glibc->shows_after / draws_a_second, out.times()) +
                            " at 10^9 draws a second)."
                      : "Beside it, glibc's " + form + " (RAND_MAX 2147483647) is exact: " +
                            grouped(s.glibc->shape.range) + " divides its 2^31 raw values.");
  }
  // Times are taken for one width and one range, so they go under a source only if both agree; for
  // the others they would describe different work.
  if (a.timing && a.timing->shape.raw_bits == shape.raw_bits &&
      a.timing->shape.range == shape.range) {
    write_times(out, a, s);
  }
}

// Fixes the order of the report: conclusions first, then the evidence. Optional parts are tested
// here, before the functions that dereference them are called.
std::string report(const range_answer& a, answer_format format) {
  report_writer out(format);
  for (const std::string& sentence : function_verdicts(a, out.times())) {
    out.paragraph(sentence);
  }
  if (a.fastest_exact_call) {
    out.paragraph(fastest_call_sentence(a));
  }
  for (const source_figures& s : a.sources) {
    out.paragraph(verdict_sentence(s, out.times()));
  }
  if (a.instead) {
    out.paragraph(recommendation_sentence(a));
  }
  if (!a.functions.empty()) {
    write_functions(out, a);
  }
  if (!a.sources.empty()) {
    out.paragraph("Below, every common way into 0.." + std::to_string(a.range - 1) +
                  " on each source: each value's raw values (its preimages) counted over every "
                  "raw value, exactly; a way is exact when every value has as many.");
  }
  for (const source_figures& s : a.sources) {
    write_source(out, a, s);
  }
  std::string text = out.text();
  // Needs some text to cut, which one library call or one source in the answer is enough to
  // provide.
  text.pop_back();  // one newline at the end, not a blank line
  return text;
}

}  // namespace

std::string ratio_text(const bias_profile& p) {
  if (p.fewest == 0) {
    return "unbounded";
  }
  // Handles equal counts too, giving 1, so the excess below is above zero as ratio_near_one
  // requires.
  if (p.most % p.fewest == 0) {
    return std::to_string(p.most / p.fewest);
  }
  // From 32 bits into 10000 the counts are 429497 and 429496, an excess of about 2.33e-6, printed
  // as 1.0000023. From 64 bits it is about 5.4e-16, which seven decimals would show as a plain 1.
  const double excess = excess_of(p);
  // Seven decimals where they show the excess; else its first digit after the zeros.
  return excess >= 1e-6 ? formatted("%.7f", p.likelihood_ratio()) : ratio_near_one(excess, 1);
}

std::string draws_in_words(double draws, const char* times) {
  if (draws >= 1e15) {
    return draws_text(draws, times);
  }
  // The largest unit comes first, so the first that fits is the right one. One decimal is kept
  // below ten units and none from there on: 2.5 million, but 42 million.
  for (const auto& [unit, word] : {std::pair{1e12, "trillion"}, std::pair{1e9, "billion"},
                                   std::pair{1e6, "million"}}) {
    if (draws >= unit) {
      const double x = draws / unit;
      return formatted(x >= 10 ? "%.0f %s" : "%.1f %s", x, word);
    }
  }
  // Fewer than a million draws are written out as a whole number.
  return grouped_digits(formatted("%.0f", draws));
}

std::string terminal_report(const range_answer& answer) {
  return report(answer, answer_format::terminal);
}

std::string markdown_report(const range_answer& answer) {
  return report(answer, answer_format::markdown);
}

}  // namespace modbias
