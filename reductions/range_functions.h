#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "reductions/preimage_counts.h"
#include "reductions/range_reductions.h"
#include "reductions/wide_uint.h"

// The range functions people call, each as its library computes it: which raw values it
// draws (raw() hands it its generator's words), the form it reduces them by, and the
// exact preimage counts of that form for a range n.
namespace modbias {

enum class range_function {
  c_rand,            // glibc rand() % n
  libstdcxx,         // std::uniform_int_distribution, GCC 11+
  libcxx,            // std::uniform_int_distribution, LLVM's libc++
  boost,             // boost::random::uniform_int_distribution
  java,              // java.util.Random.nextInt(bound)
  python_randrange,  // random.randrange(n), randint
  python_choices,    // random.choices, floor(random() * n)
  javascript,        // Math.floor(Math.random() * n), V8's 53-bit double
  javascript_52,     // the same, V8's older 52-bit double
  numpy,             // numpy.random.Generator.integers
  numpy_legacy,      // numpy.random.RandomState.randint
  go,                // math/rand Intn
  go_v2,             // math/rand/v2 IntN
  rust,              // rand 0.9 random_range
  rust_uniform,      // rand 0.9 Uniform::new(0, n), then sample
  php,               // mt_rand(0, n - 1)
  php_random_int,    // random_int(0, n - 1)
  swift,             // Int.random(in: 0..<n)
  openbsd,           // arc4random_uniform(n)
};

struct range_function_facts {
  range_function function;
  std::string_view key;        // --function NAME
  std::string_view call;       // as a program writes it
  std::string_view library;    // the library and version read
  std::string_view form;       // what it does to its raw values
  std::string_view read_from;  // the file and function its form was read from
};

inline constexpr std::array<range_function_facts, 19> range_function_table{{
    {range_function::c_rand, "c-rand", "C rand() % n", "glibc 2.36",
     "31-bit raw value (RAND_MAX 2^31 - 1), remainder", "stdlib.h, RAND_MAX"},
    {range_function::libstdcxx, "libstdc++", "std::uniform_int_distribution", "GCC 12 libstdc++",
     "Lemire's on mt19937's 32 bits (mt19937_64's 64 past 2^32), threshold -n % n only "
     "when the low half is below n (without unsigned __int128, as on 32-bit x86, the 64-bit "
     "engine's values divide instead)",
     "bits/uniform_int_dist.h, uniform_int_distribution::operator() and _S_nd"},
    {range_function::libcxx, "libc++", "std::uniform_int_distribution", "LLVM 14 libc++",
     "low ceil(log2 n) bits of a 32-bit output (of two past 2^32), rejected from n up",
     "__random/uniform_int_distribution.h, operator() and __independent_bits_engine"},
    {range_function::boost, "boost", "boost::random::uniform_int_distribution", "Boost 1.83",
     "x / floor(2^32 / n), rejected past the last whole bucket; past 2^32 a low word and a "
     "high part drawn alike, rejected past n",
     "boost/random/uniform_int_distribution.hpp, detail::generate_uniform_int"},
    {range_function::java, "java", "Random.nextInt(bound)", "OpenJDK 21",
     "next(31), remainder, the last partial block rejected; a power of two takes the top bits",
     "java/util/Random.java, nextInt(int bound)"},
    {range_function::python_randrange, "python-randrange", "Python random.randrange(n)",
     "CPython 3.11",
     "top n.bit_length() bits of 32-bit words (two past 32 bits), rejected from n up",
     "Lib/random.py, Random._randbelow_with_getrandbits; Modules/_randommodule.c, "
     "_random_Random_getrandbits_impl"},
    {range_function::python_choices, "python-choices", "Python floor(random() * n)",
     "CPython 3.11",
     "floor of the rounded product with a 53-bit double (two 32-bit words, 27 + 26 bits)",
     "Lib/random.py, Random.choices; Modules/_randommodule.c, genrand_res53"},
    {range_function::javascript, "javascript", "Math.floor(Math.random() * n)", "V8 today",
     "floor of the rounded product with a 53-bit double (top 53 bits of xorshift128+'s "
     "state0)",
     "src/base/utils/random-number-generator.h, ToDouble"},
    {range_function::javascript_52, "javascript-52", "Math.floor(Math.random() * n)",
     "V8 before its 53-bit double",
     "floor of the rounded product with a 52-bit double (state0 >> 12 as 1.x, minus 1)",
     "src/base/utils/random-number-generator.h, ToDouble (earlier)"},
    {range_function::numpy, "numpy", "numpy Generator.integers(0, n)", "NumPy 2",
     "Lemire's on 32-bit words up to 2^32 - 1, on 64-bit words past it",
     "numpy/random/src/distributions/distributions.c, random_bounded_uint64_fill, "
     "buffered_bounded_lemire_uint32, bounded_lemire_uint64"},
    {range_function::numpy_legacy, "numpy-legacy", "numpy RandomState.randint(0, n)",
     "NumPy 2",
     "mask to the next power of two, rejected past n - 1; 32-bit words up to 2^32 - 1, "
     "64-bit past it",
     "numpy/random/mtrand.pyx, RandomState.randint (masked); distributions.c, "
     "buffered_bounded_masked_uint32, bounded_masked_uint64"},
    {range_function::go, "go", "Go math/rand Intn(n)", "Go 1.23",
     "Int31 (Int63 >> 32), remainder, the top partial block rejected; Int63 past 2^31 - 1; "
     "a power of two masks",
     "src/math/rand/rand.go, Rand.Intn, Int31n, Int63n"},
    {range_function::go_v2, "go-v2", "Go math/rand/v2 IntN(n)", "Go 1.23",
     "Lemire's on 64 bits (the 32-bit path gives the same values); a power of two masks",
     "src/math/rand/v2/rand.go, Rand.IntN, uint64n, uint32n"},
    {range_function::rust, "rust", "Rust rng.random_range(0..n)", "rand 0.9",
     "Canon's method: x n's high part, carried from a second draw's when the low part is "
     "within n of 2^w; 32-bit up to 2^32 (usize, u32), 64-bit past it",
     "src/distr/uniform_int.rs, UniformInt::sample_single_inclusive, UniformUsize"},
    {range_function::rust_uniform, "rust-uniform", "Rust Uniform::new(0, n), sample",
     "rand 0.9", "Lemire's, the threshold -n % n precomputed and always checked",
     "src/distr/uniform_int.rs, UniformInt::new_inclusive and sample"},
    {range_function::php, "php", "PHP mt_rand(0, n - 1)", "PHP 8.3",
     "remainder, rejected past the last whole stretch; 32-bit words, two (high first) "
     "past 2^32; a power of two masks",
     "ext/random/random.c, php_random_range32, php_random_range64"},
    {range_function::php_random_int, "php-random-int", "PHP random_int(0, n - 1)", "PHP 8.3",
     "remainder of 64 bits, rejected past the last whole stretch; a power of two masks",
     "ext/random/csprng.c, php_random_int"},
    {range_function::swift, "swift", "Swift Int.random(in: 0..<n)", "Swift 6",
     "Lemire's on 64 bits (64-bit platforms; 32-bit ones reject and divide)",
     "stdlib/public/core/Random.swift, RandomNumberGenerator.next(upperBound:)"},
    {range_function::openbsd, "openbsd", "arc4random_uniform(n)", "OpenBSD libc",
     "reject below -n % n, then remainder, on 32 bits",
     "lib/libc/crypt/arc4random_uniform.c, arc4random_uniform"},
}};

inline std::span<const range_function_facts> every_range_function() {
  return range_function_table;
}

inline const range_function_facts& facts_of(range_function f) {
  return range_function_table[static_cast<std::size_t>(f)];
}

inline std::optional<range_function> range_function_named(std::string_view key) {
  for (const range_function_facts& f : range_function_table) {
    if (f.key == key) {
      return f.function;
    }
  }
  return std::nullopt;
}

struct range_function_answer {
  bool in_domain = true;            // false where n is past what the call takes
  unsigned raw_bits = 0;            // the width of what one attempt draws, which the counts
                                    // are over (two words: 64; a 53-bit double: 53)
  unsigned word_bits = 0;           // the width of each value draw_with takes from raw()
  std::optional<std::string> out_of_reach;  // why no exact count, when there is none
  preimage_counts counts;           // exact classes, when counted
  double raw_values_per_output = 1; // raw() calls per output on average
  unsigned divisions = 0;           // integer divisions or remainders on the common path
};

namespace range_functions_detail {

inline constexpr std::uint64_t two_to_32 = std::uint64_t{1} << 32;

constexpr bool power_of_two(std::uint64_t n) { return (n & (n - 1)) == 0; }

// floor(u * n) for u = k / 2^p, as the platform's doubles compute it; where x87's
// registers would round the product twice, as single IEEE rounding gives it.
inline std::uint64_t floor_of_unit_product(std::uint64_t k, unsigned p, std::uint64_t n) {
#if FLT_EVAL_METHOD != 0
  return double_product_floor(k, p, n);
#else
  const double u = static_cast<double>(k) / static_cast<double>(std::uint64_t{1} << p);
  return static_cast<std::uint64_t>(std::floor(u * static_cast<double>(n)));
#endif
}

// Lemire's, with or without the check of the low part against n first (the same values).
template <raw_source Raw>
std::uint64_t lemire(Raw& raw, std::uint64_t n, unsigned w, bool check_below_n_first) {
  const reduction_shape s{w, n};
  split_product p = multiply_split(static_cast<std::uint64_t>(raw()), n, w);
  if (!check_below_n_first || p.low < n) {
    const std::uint64_t threshold = s.left_over();
    while (p.low < threshold) {
      p = multiply_split(static_cast<std::uint64_t>(raw()), n, w);
    }
  }
  return p.high;
}

// Canon's: the high part of x n, plus the carry of the low part and a second draw's high
// part when the low part is close enough to 2^w for one.
template <raw_source Raw>
std::uint64_t canon(Raw& raw, std::uint64_t n, unsigned w) {
  const std::uint64_t top = w == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << w) - 1;
  const split_product p = multiply_split(static_cast<std::uint64_t>(raw()), n, w);
  std::uint64_t result = p.high;
  if (p.low > top - n + 1) {  // lo > 2^w - n, range.wrapping_neg()
    const split_product second = multiply_split(static_cast<std::uint64_t>(raw()), n, w);
    if (p.low > top - second.high) {  // lo + hi2 overflows w bits
      ++result;
    }
  }
  return result;
}

// Remainder, rejected past the last whole stretch of n, as PHP writes it: accepted up to
// limit = MAX - MAX % n - 1; a power of two masks.
template <raw_source Raw>
std::uint64_t php_range(Raw& raw, std::uint64_t umax, std::uint64_t max,
                        const auto& next_word) {
  std::uint64_t result = next_word(raw);
  if (umax == max) {
    return result;
  }
  const std::uint64_t n = umax + 1;
  if (power_of_two(n)) {
    return result & (n - 1);
  }
  const std::uint64_t limit = max - (max % n) - 1;
  while (result > limit) {
    result = next_word(raw);
  }
  return result % n;
}

// boost's bucket division on 32-bit words, range = n - 1 below 2^32.
template <raw_source Raw>
std::uint64_t boost_32(Raw& raw, std::uint64_t range) {
  const std::uint64_t brange = two_to_32 - 1;
  if (range == brange) {
    return static_cast<std::uint64_t>(raw());
  }
  std::uint64_t bucket = brange / (range + 1);
  if (brange % (range + 1) == range) {
    ++bucket;
  }
  for (;;) {
    const std::uint64_t result = static_cast<std::uint64_t>(raw()) / bucket;
    if (result <= range) {
      return result;
    }
  }
}

}  // namespace range_functions_detail

// One value of 0..n-1 as the call computes it, n at least 1 and within the call's domain,
// from raw() (its generator's words, of answer_of(F, n).word_bits); F fixed when built, so
// that a timed loop is the call's own code.
template <range_function F, raw_source Raw>
std::uint64_t draw_with(Raw& raw, std::uint64_t n) {
  using namespace range_functions_detail;
  const auto word = [&raw]() -> std::uint64_t { return static_cast<std::uint64_t>(raw()); };
  if constexpr (F == range_function::c_rand) {
    return word() % n;
  } else if constexpr (F == range_function::libstdcxx) {
    if (n <= two_to_32) {
      return n == two_to_32 ? word() : lemire(raw, n, 32, true);
    }
    return lemire(raw, n, 64, true);
  } else if constexpr (F == range_function::libcxx) {
    if (n == 1) {
      return 0;
    }
    const unsigned w = static_cast<unsigned>(std::bit_width(n - 1));
    if (w <= 32) {
      const std::uint64_t mask = next_power_mask(n);
      std::uint64_t u = word() & mask;
      while (u >= n) {
        u = word() & mask;
      }
      return u;
    }
    // Two words: the first n0 give w0 low bits each, the rest w0 + 1, the first highest.
    const unsigned w0 = w / 2;
    const unsigned n0 = 2 - w % 2;
    const auto mask_of = [](unsigned bits) {
      return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    };
    for (;;) {
      std::uint64_t s = 0;
      for (unsigned k = 0; k < 2; ++k) {
        const unsigned bits = k < n0 ? w0 : w0 + 1;
        s = (bits >= 64 ? 0 : s << bits) + (word() & mask_of(bits));
      }
      if (s < n) {
        return s;
      }
    }
  } else if constexpr (F == range_function::boost) {
    const std::uint64_t range = n - 1;
    if (range < two_to_32) {
      return boost_32(raw, range);
    }
    // A low word, then the high part drawn as a range of its own; past the range, again.
    for (;;) {
      const std::uint64_t low = word();
      const std::uint64_t high = boost_32(raw, range >> 32);
      const std::uint64_t result = low + (high << 32);
      if (result <= range) {
        return result;
      }
    }
  } else if constexpr (F == range_function::java) {
    std::uint64_t r = word();  // next(31)
    if (power_of_two(n)) {
      return (n * r) >> 31;
    }
    // u - u % n + (n - 1) past 2^31 - 1: the int overflows negative, and Java draws again.
    for (std::uint64_t u = r;; u = word()) {
      r = u % n;
      if (u - r + (n - 1) < (std::uint64_t{1} << 31)) {
        return r;
      }
    }
  } else if constexpr (F == range_function::python_randrange) {
    const unsigned k = static_cast<unsigned>(std::bit_width(n));
    const auto bits = [&]() -> std::uint64_t {
      if (k <= 32) {
        return word() >> (32 - k);
      }
      const std::uint64_t low = word();  // words fill from the least significant
      return ((word() >> (64 - k)) << 32) | low;
    };
    std::uint64_t r = bits();
    while (r >= n) {
      r = bits();
    }
    return r;
  } else if constexpr (F == range_function::python_choices) {
    const std::uint64_t a = word() >> 5;
    const std::uint64_t b = word() >> 6;
    return floor_of_unit_product((a << 26) + b, 53, n);
  } else if constexpr (F == range_function::javascript) {
    return floor_of_unit_product(word() >> 11, 53, n);
  } else if constexpr (F == range_function::javascript_52) {
    return floor_of_unit_product(word() >> 12, 52, n);
  } else if constexpr (F == range_function::numpy) {
    if (n == 1) {
      return 0;
    }
    if (n - 1 <= two_to_32 - 1) {
      return n == two_to_32 ? word() : lemire(raw, n, 32, true);
    }
    return lemire(raw, n, 64, true);
  } else if constexpr (F == range_function::numpy_legacy) {
    if (n == 1) {
      return 0;
    }
    const std::uint64_t mask = next_power_mask(n);
    std::uint64_t v = word() & mask;
    while (v > n - 1) {
      v = word() & mask;
    }
    return v;
  } else if constexpr (F == range_function::go) {
    const unsigned w = n <= (std::uint64_t{1} << 31) - 1 ? 31 : 63;
    const auto value = [&]() { return w == 31 ? word() >> 32 : word(); };  // Int31, Int63
    if (power_of_two(n)) {
      return value() & (n - 1);
    }
    const std::uint64_t top = std::uint64_t{1} << w;
    const std::uint64_t max = top - 1 - top % n;
    std::uint64_t v = value();
    while (v > max) {
      v = value();
    }
    return v % n;
  } else if constexpr (F == range_function::go_v2) {
    if (power_of_two(n)) {
      return word() & (n - 1);
    }
    return lemire(raw, n, 64, true);
  } else if constexpr (F == range_function::rust) {
    if (n == two_to_32) {
      return word();
    }
    return canon(raw, n, n < two_to_32 ? 32 : 64);
  } else if constexpr (F == range_function::rust_uniform) {
    if (n == two_to_32) {
      return word();
    }
    return lemire(raw, n, n < two_to_32 ? 32 : 64, false);
  } else if constexpr (F == range_function::php) {
    if (n - 1 <= two_to_32 - 1) {
      return php_range(raw, n - 1, two_to_32 - 1, [](Raw& r) {
        return static_cast<std::uint64_t>(r());
      });
    }
    return php_range(raw, n - 1, ~std::uint64_t{0}, [](Raw& r) {
      const std::uint64_t high = static_cast<std::uint64_t>(r());
      return (high << 32) | static_cast<std::uint64_t>(r());
    });
  } else if constexpr (F == range_function::php_random_int) {
    return php_range(raw, n - 1, ~std::uint64_t{0},
                     [](Raw& r) { return static_cast<std::uint64_t>(r()); });
  } else if constexpr (F == range_function::swift) {
    return lemire(raw, n, 64, true);
  } else {
    static_assert(F == range_function::openbsd);
    if (n < 2) {
      return 0;
    }
    const std::uint64_t min = (two_to_32 - n) % n;
    std::uint64_t r = word();
    while (r < min) {
      r = word();
    }
    return r % n;
  }
}

// The same, with the call chosen when it runs.
template <raw_source Raw>
std::uint64_t draw_with(range_function f, Raw& raw, std::uint64_t n) {
  switch (f) {
    case range_function::c_rand: return draw_with<range_function::c_rand>(raw, n);
    case range_function::libstdcxx: return draw_with<range_function::libstdcxx>(raw, n);
    case range_function::libcxx: return draw_with<range_function::libcxx>(raw, n);
    case range_function::boost: return draw_with<range_function::boost>(raw, n);
    case range_function::java: return draw_with<range_function::java>(raw, n);
    case range_function::python_randrange: return draw_with<range_function::python_randrange>(raw, n);
    case range_function::python_choices: return draw_with<range_function::python_choices>(raw, n);
    case range_function::javascript: return draw_with<range_function::javascript>(raw, n);
    case range_function::javascript_52: return draw_with<range_function::javascript_52>(raw, n);
    case range_function::numpy: return draw_with<range_function::numpy>(raw, n);
    case range_function::numpy_legacy: return draw_with<range_function::numpy_legacy>(raw, n);
    case range_function::go: return draw_with<range_function::go>(raw, n);
    case range_function::go_v2: return draw_with<range_function::go_v2>(raw, n);
    case range_function::rust: return draw_with<range_function::rust>(raw, n);
    case range_function::rust_uniform: return draw_with<range_function::rust_uniform>(raw, n);
    case range_function::php: return draw_with<range_function::php>(raw, n);
    case range_function::php_random_int: return draw_with<range_function::php_random_int>(raw, n);
    case range_function::swift: return draw_with<range_function::swift>(raw, n);
    case range_function::openbsd: return draw_with<range_function::openbsd>(raw, n);
  }
  return 0;
}

// The exact counts of call f for range n, or why there are none.
inline range_function_answer answer_of(range_function f, std::uint64_t n);  // range_function_counts.h

}  // namespace modbias

#include "reductions/range_function_counts.h"
