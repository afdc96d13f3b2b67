/*
 * Turns a range function and a range n into exact counts per value, plus the average number of
 * generator words one output costs. answer_of switches on the function, refuses ranges outside its
 * domain, then picks a raw width and a rule by n: 1, 2^32 and powers of two often take branches of
 * their own. The helpers build the answer: form_answer through count_preimages, equal_answer by
 * direct arithmetic, double_answer through the rounded product's boundaries. Raw width and word
 * width are separate, since an attempt may use part of a word or several words.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>

#include "reductions/preimage_counts.h"
#include "reductions/range_functions.h"
#include "reductions/wide_uint.h"

// answer_of: each call's exact counts, from the forms' counts in preimage_counts.h. The
// counts are over what one attempt draws: a word, two words taken as one 64-bit value, or
// the 53 bits of a double.
namespace modbias {

namespace range_functions_detail {

// The counts of a form on raw_bits-bit raw values drawn as `words` words of word_bits.
inline range_function_answer form_answer(reduction r, unsigned raw_bits, std::uint64_t n,
                                         unsigned word_bits, unsigned divisions) {
  range_function_answer a;
  a.word_bits = word_bits;
  a.divisions = divisions;
  if (raw_bits == 64 && n == 1) {
    // Its one value from all 2^64 raw values, past a count's 64 bits: counted as one of one.
    a.counts.classes = {{1, 1}};
    return a;
  }
  a.raw_bits = raw_bits;
  a.counts = count_preimages(r, {raw_bits, n});
  // An attempt narrower than a word still costs a whole one: 31 raw bits from a 63-bit word is 1
  // word, 64 raw bits from 32-bit words is 2.
  const unsigned words = word_bits >= raw_bits ? 1 : raw_bits / word_bits;
  const wide_uint total = wide_uint::power_of_two(raw_bits);
  // Attempts are independent, so their mean number is total over accepted. With 31 bits and n =
  // 2^30 + 1, 2^30 - 1 raw values are rejected and an output costs just under 2 words.
  a.raw_values_per_output = static_cast<double>(words) * static_cast<double>(total) /
                            static_cast<double>(total - a.counts.rejected);
  return a;
}

// One value, no draw at all (a range of 1 where the call returns 0 at once).
inline range_function_answer no_draw_answer() {
  range_function_answer a;
  a.counts.classes = {{1, 1}};
  a.raw_values_per_output = 0;
  return a;
}

// Every value `each` raw values, the rest rejected: a bucket, a mask, top bits.
inline range_function_answer equal_answer(unsigned raw_bits, std::uint64_t n, std::uint64_t each,
                                          unsigned word_bits, unsigned words_per_attempt,
                                          unsigned divisions) {
  // Needs each * n at most 2^raw_bits, or the subtraction below wraps. With each and n at least 1
  // the rejected count fits 64 bits even when the total is 2^64.
  range_function_answer a;
  a.raw_bits = raw_bits;
  a.word_bits = word_bits;
  a.divisions = divisions;
  a.counts.classes = {{each, n}};
  const wide_uint total = wide_uint::power_of_two(raw_bits);
  const wide_uint accepted = wide_uint::full_product(each, n);
  a.counts.rejected = (total - accepted).low;
  a.raw_values_per_output =
      static_cast<double>(words_per_attempt) * static_cast<double>(total) / static_cast<double>(accepted);
  return a;
}

// For floor(u * n) with u of p random bits. Nothing is rejected, so the caller's `words` is the
// fixed cost of each output; products that round up to n are counted as out of range.
inline range_function_answer double_answer(unsigned p, std::uint64_t n, unsigned word_bits,
                                           double words) {
  range_function_answer a;
  a.raw_bits = p;
  a.word_bits = word_bits;
  a.counts = preimage_counts_detail::unit_double_counter(p, n).counts();
  a.raw_values_per_output = words;
  return a;
}

// The counts are left unfilled, so a caller must look at in_domain before reading them.
inline range_function_answer out_of_domain(unsigned word_bits) {
  range_function_answer a;
  a.in_domain = false;
  a.word_bits = word_bits;
  return a;
}

}  // namespace range_functions_detail

inline range_function_answer answer_of(range_function f, std::uint64_t n) {
  using namespace range_functions_detail;
  if (n == 0) {
    throw std::invalid_argument("answer_of: a range of 0 values");
  }
  constexpr std::uint64_t int_max = (std::uint64_t{1} << 63) - 1;
  const bool two_power = power_of_two(n);
  // 2^32 itself passes, as its values 0..2^32 - 1 fill one word exactly; several cases below take
  // it apart first and use the word unchanged, one raw value each.
  const bool fits_32 = n <= two_to_32;
  switch (f) {
    case range_function::c_rand:
      if (n > (std::uint64_t{1} << 31)) {
        return out_of_domain(31);
      }
      // For n = 10, 2^31 leaves 8 over: values 0..7 get 214748365 raw values each, 8 and 9 get
      // 214748364.
      return form_answer(reduction::remainder, 31, n, 31, 1);
    case range_function::libstdcxx:
      if (n == two_to_32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      return form_answer(reduction::nearly_divisionless, fits_32 ? 32 : 64, n, fits_32 ? 32 : 64,
                         0);
    case range_function::libcxx: {
      if (n == 1) {
        return no_draw_answer();
      }
      const unsigned w = static_cast<unsigned>(std::bit_width(n - 1));
      if (w <= 32) {
        return form_answer(reduction::bitmask_rejection, 32, n, 32, 0);
      }
      // The top w bits of two words are kept, so each value has 2^(64 - w) raw values. For n =
      // 2^40 + 1, w is 41, almost half the attempts fail and an output costs about 4 words.
      return equal_answer(64, n, std::uint64_t{1} << (64 - w), 32, 2, 0);
    }
    case range_function::boost: {
      if (n == two_to_32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      if (n < two_to_32) {
        // Buckets of floor(2^32 / n): for n = 10 each value has 429496729 words and 6 words are
        // rejected.
        return equal_answer(32, n, two_to_32 / n, 32, 1, 3);
      }
      // The high part is a range of its own, H + 1 values from buckets of one word; each
      // value of the range is one low word and one high part.
      const std::uint64_t high_values = ((n - 1) >> 32) + 1;
      const std::uint64_t bucket = high_values == two_to_32 ? 1 : two_to_32 / high_values;
      range_function_answer a = equal_answer(64, n, bucket, 32, 2, 6);
      const double inner = static_cast<double>(two_to_32) /
                           (static_cast<double>(bucket) * static_cast<double>(high_values));
      const double accepted = static_cast<double>(n) /
                              (static_cast<double>(two_to_32) * static_cast<double>(high_values));
      // Replaces equal_answer's average, because a rejected high word is redrawn alone while a
      // value past the range redraws both parts. For n = 2^32 + 1 there are 2 high values, inner
      // is 1 and about half the pairs pass, so about 4 words.
      a.raw_values_per_output = (1 + inner) / accepted;
      return a;
    }
    case range_function::java:
      if (n > (std::uint64_t{1} << 31) - 1) {
        return out_of_domain(31);
      }
      if (two_power) {
        return equal_answer(31, n, (std::uint64_t{1} << 31) / n, 31, 1, 0);
      }
      return form_answer(reduction::top_rejection, 31, n, 31, 1);
    case range_function::python_randrange: {
      // The width of n, not of n - 1, so a power of two rejects half its attempts: n = 8 takes k =
      // 4, giving each value 2^28 of the 2^32 words and 2 words per output.
      const unsigned k = static_cast<unsigned>(std::bit_width(n));
      const unsigned raw = k <= 32 ? 32 : 64;
      return equal_answer(raw, n, std::uint64_t{1} << (raw - k), 32, raw / 32, 0);
    }
    case range_function::python_choices:
      return double_answer(53, n, 32, 2);
    case range_function::javascript:
      if (n > (std::uint64_t{1} << 53)) {
        return out_of_domain(64);
      }
      return double_answer(53, n, 64, 1);
    case range_function::javascript_52:
      if (n > (std::uint64_t{1} << 53)) {
        return out_of_domain(64);
      }
      // With 52 bits there are 2^52 products at most, so for n above 2^52 some values have a count
      // of 0.
      return double_answer(52, n, 64, 1);
    case range_function::numpy:
    case range_function::numpy_legacy: {
      if (n == 1) {
        return no_draw_answer();
      }
      const unsigned w = fits_32 ? 32 : 64;
      if (n == two_to_32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      return form_answer(f == range_function::numpy ? reduction::nearly_divisionless
                                                    : reduction::bitmask_rejection,
                         w, n, w, 0);
    }
    case range_function::go: {
      if (n > int_max) {
        return out_of_domain(63);
      }
      // The word stays 63 bits wide in both cases; n = 2^31 already takes the full 63-bit width.
      const unsigned w = n <= (std::uint64_t{1} << 31) - 1 ? 31 : 63;
      if (two_power) {
        return form_answer(reduction::bitmask_rejection, w, n, 63, 0);
      }
      range_function_answer a = form_answer(reduction::top_rejection, w, n, 63, 2);
      return a;
    }
    case range_function::go_v2:
      if (n > int_max) {
        return out_of_domain(64);
      }
      return form_answer(two_power ? reduction::bitmask_rejection : reduction::nearly_divisionless,
                         64, n, 64, 0);
    case range_function::rust: {
      if (n == two_to_32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      const unsigned w = fits_32 ? 32 : 64;
      // Canon's method is the multiply-shift of the 2w-bit value of its two draws, the
      // second drawn only where it can carry.
      const double second = static_cast<double>(n - (n & (~n + 1))) /
                            static_cast<double>(wide_uint::power_of_two(w));
      if (w == 64) {
        range_function_answer a;
        a.raw_bits = 128;
        a.word_bits = 64;
        a.raw_values_per_output = 1 + second;
        a.out_of_reach =
            "Canon's method on 64 bits is the multiply-shift of a 128-bit value of two draws: "
            "2^128 mod n values have one pair of draws more than the others, of about 2^128 / n "
            "each, past a count's 64 bits";
        return a;
      }
      range_function_answer a = form_answer(reduction::multiply_shift, 64, n, 32, 0);
      // form_answer charged two words per attempt for its 64 raw bits; the second is drawn only
      // sometimes, so the average is set again.
      a.raw_values_per_output = 1 + second;
      return a;
    }
    case range_function::rust_uniform:
      if (n == two_to_32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      return form_answer(reduction::nearly_divisionless, fits_32 ? 32 : 64, n, fits_32 ? 32 : 64,
                         0);
    case range_function::php:
    case range_function::php_random_int: {
      if (n > int_max + 1) {
        return out_of_domain(f == range_function::php ? 32 : 64);
      }
      if (f == range_function::php_random_int && n == 1) {
        return no_draw_answer();
      }
      // php_random_int works on 64 bits for every n, so the 2^32 branch below, which asks for w ==
      // 32, is left to php.
      const unsigned w = f == range_function::php_random_int || !fits_32 ? 64 : 32;
      const unsigned word = f == range_function::php ? 32 : 64;
      if (n == two_to_32 && w == 32) {
        return form_answer(reduction::remainder, 32, n, 32, 0);
      }
      return form_answer(two_power ? reduction::bitmask_rejection : reduction::top_rejection, w,
                         n, word, two_power ? 0 : 2);
    }
    case range_function::swift:
      if (n > int_max) {
        return out_of_domain(64);
      }
      // Always 64 raw bits, even for small n; n = 1 ends in form_answer's early return, since its
      // count of 2^64 would not fit.
      return form_answer(reduction::nearly_divisionless, 64, n, 64, 0);
    case range_function::openbsd:
      if (n >= two_to_32) {
        return out_of_domain(32);
      }
      // Only n = 1 gets here, 0 having thrown above.
      if (n < 2) {
        return no_draw_answer();
      }
      return form_answer(reduction::threshold_rejection, 32, n, 32, 2);
  }
  // Each case returns, so this is reached only by a value that matches no case.
  throw std::invalid_argument("answer_of: no such range function");
}

}  // namespace modbias
