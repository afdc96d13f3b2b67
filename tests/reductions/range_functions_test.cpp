/*
 * Holds the draw routine of each range function to a reference fed the same words: the standard
 * library's own distribution, a generic one-draw loop, or CPython. A word_list replays fixed words
 * to both sides, and where the reference's consumption is visible, used() is compared after each
 * draw, so a differing number of rejections shows at once. Canon's method is run over its whole
 * 16-bit input instead, and the counts from answer_of are checked by their sums.
 */
#include "reductions/range_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/reductions/brute_force_counts.h"

namespace {

using namespace modbias;

// Hands out a fixed list of words, then fails the test if asked for more.
class word_list {
 public:
  explicit word_list(std::vector<std::uint64_t> words) : words_(std::move(words)) {}
  std::uint64_t operator()() {
    if (next_ == words_.size()) {
      ADD_FAILURE() << "asked for more than " << words_.size() << " words";
      // ADD_FAILURE records the failure and carries on, so a value still has to be returned; next_
      // stays at the end of the list.
      return 0;
    }
    return words_[next_++];
  }
  std::size_t used() const { return next_; }

 private:
  std::vector<std::uint64_t> words_;
  // Index of the next word to hand out, which is also the number handed out so far; it never
  // passes words_.size().
  std::size_t next_ = 0;
};

// The words are the engine's top `bits` bits, so 32 keeps the upper half of each output. `bits`
// must be 1 to 64, as 0 would shift by the full 64, which is undefined. One seed gives the same
// words on every platform.
std::vector<std::uint64_t> random_words(std::size_t count, unsigned bits, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::vector<std::uint64_t> words(count);
  for (std::uint64_t& w : words) {
    w = bits == 64 ? engine() : engine() >> (64 - bits);
  }
  return words;
}

TEST(RangeFunctions, TableKeysNameEachCallOnceInOrder) {
  std::size_t i = 0;
  for (const range_function_facts& f : every_range_function()) {
    // A function's enumerator value has to equal its position in the table, and looking up its key
    // has to lead back to it, so two rows cannot share a key.
    EXPECT_EQ(static_cast<std::size_t>(f.function), i++) << f.key;
    EXPECT_EQ(range_function_named(f.key), f.function) << f.key;
    EXPECT_FALSE(f.read_from.empty()) << f.key;
  }
  EXPECT_EQ(range_function_named("python"), std::nullopt);
}

// A URBG over a word list, for the standard library's distribution.
template <class Word>
struct list_engine {
  using result_type = Word;
  static constexpr Word min() { return 0; }
  // Together with min() this spans the whole of Word, so the distribution sees a full-width
  // generator. The cast undoes the promotion to int that ~ would bring for a Word narrower than
  // int.
  static constexpr Word max() { return static_cast<Word>(~Word{0}); }
  // Not owned: the list must outlive the engine. Copies of the engine share one position in it.
  word_list* list;
  Word operator()() { return static_cast<Word>((*list)()); }
};

// Draws from two copies of the same words, ours and the library's. An ASSERT here leaves only this
// helper, so the caller goes on to its next range. n must be at least 1, since the distribution's
// upper bound is the inclusive n - 1.
template <class Word>
void expect_as_the_standard_library(std::uint64_t n) {
  constexpr unsigned bits = sizeof(Word) * 8;
  const std::vector<std::uint64_t> words = random_words(4000, bits, n);
  word_list ours(words);
  word_list theirs(words);
  list_engine<Word> engine{&theirs};
  std::uniform_int_distribution<std::uint64_t> distribution(0, n - 1);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t want = distribution(engine);
#if defined(_LIBCPP_VERSION)
    ASSERT_EQ(draw_with<range_function::libcxx>(ours, n), want) << "range " << n << ", draw " << i;
#else
    ASSERT_EQ(draw_with<range_function::libstdcxx>(ours, n), want) << "range " << n << ", draw " << i;
#endif
    // Equal values alone could hide an extra or a missing rejection until later draws; equal use
    // pins it to this draw.
    ASSERT_EQ(ours.used(), theirs.used()) << "range " << n << ", draw " << i;
  }
}

// The library's own std::uniform_int_distribution, handed the same words: libc++'s in the
// libc++ build, libstdc++'s in the others.
TEST(RangeFunctions, StandardLibraryDistributionGivesTheSameValues) {
  // 2^31 + 1 is there for its rejections: 2^32 mod n is 2^31 - 1, so nearly half of the 32-bit
  // words are refused. At 2^32 the range is exactly the engine's span.
  for (const std::uint64_t n : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{6},
                                std::uint64_t{10000}, std::uint64_t{1} << 31,
                                (std::uint64_t{1} << 31) + 1, std::uint64_t{3000000000u},
                                std::uint64_t{4294967295u}, std::uint64_t{1} << 32}) {
    expect_as_the_standard_library<std::uint32_t>(n);
  }
#if defined(_LIBCPP_VERSION) || defined(__SIZEOF_INT128__)
  // libstdc++ takes Lemire's 128-bit product where it has unsigned __int128, and libc++
  // two 32-bit outputs: each on its own engine's words.
  for (const std::uint64_t n : {(std::uint64_t{1} << 32) + 1, std::uint64_t{10000000000u},
                                (std::uint64_t{1} << 53) + 7, ~std::uint64_t{0}}) {
#if defined(_LIBCPP_VERSION)
    expect_as_the_standard_library<std::uint32_t>(n);
#else
    expect_as_the_standard_library<std::uint64_t>(n);
#endif
  }
#endif
}

// A call whose form is one of the generic ones takes the same words and gives the same
// values as that form's one-draw loop at the call's raw width.
TEST(RangeFunctions, EachCallDrawsAsItsFormsOneDrawLoop) {
  struct mapped {
    range_function f;
    std::uint64_t n;
    reduction r;
    unsigned raw_bits;
    unsigned shift;  // the call's raw value is the word shifted down by this
  };
  // Above 2^32, so 32 raw bits cannot cover it; rows with this range run the 63-bit and 64-bit
  // paths of calls that also have a narrower one.
  const std::uint64_t big = 10000000000u;
  // Some ranges are picked to make rejection common. Of go's 2^31 raw values, 10000 refuses only
  // 3648, while 1500000000 refuses 647483648, about 30 percent.
  for (const mapped m : {
           mapped{range_function::c_rand, 10000, reduction::remainder, 31, 0},
           mapped{range_function::java, 10000, reduction::top_rejection, 31, 0},
           mapped{range_function::java, 1000000007, reduction::top_rejection, 31, 0},
           mapped{range_function::numpy, 10000, reduction::nearly_divisionless, 32, 0},
           mapped{range_function::numpy, big, reduction::nearly_divisionless, 64, 0},
           mapped{range_function::numpy_legacy, 10000, reduction::bitmask_rejection, 32, 0},
           mapped{range_function::numpy_legacy, big, reduction::bitmask_rejection, 64, 0},
           mapped{range_function::go, 10000, reduction::top_rejection, 31, 32},
           mapped{range_function::go, 1500000000, reduction::top_rejection, 31, 32},
           mapped{range_function::go, big, reduction::top_rejection, 63, 0},
           mapped{range_function::go_v2, big, reduction::nearly_divisionless, 64, 0},
           mapped{range_function::rust_uniform, 10000, reduction::nearly_divisionless, 32, 0},
           mapped{range_function::rust_uniform, big, reduction::nearly_divisionless, 64, 0},
           mapped{range_function::php, 10000, reduction::top_rejection, 32, 0},
           mapped{range_function::php, 3000000000u, reduction::top_rejection, 32, 0},
           mapped{range_function::php_random_int, big, reduction::top_rejection, 64, 0},
           mapped{range_function::swift, 10000, reduction::nearly_divisionless, 64, 0},
           mapped{range_function::openbsd, 3000000000u, reduction::threshold_rejection, 32, 0},
           mapped{range_function::libstdcxx, 10000, reduction::nearly_divisionless, 32, 0},
           mapped{range_function::libcxx, 3000000000u, reduction::bitmask_rejection, 32, 0},
           mapped{range_function::javascript, 10000, reduction::double_multiply, 53, 11},
           mapped{range_function::javascript, 999999999989u, reduction::double_multiply, 53, 11},
           mapped{range_function::javascript_52, 10000, reduction::double_multiply, 52, 12},
       }) {
    SCOPED_TRACE(testing::Message() << facts_of(m.f).key << ", range " << m.n);
    const range_function_answer a = answer_of(m.f, m.n);
    const std::vector<std::uint64_t> words = random_words(3000, a.word_bits, m.n + 1);
    std::vector<std::uint64_t> shifted;
    for (const std::uint64_t w : words) {
      // The generic form has no shift of its own, so it gets the raw values ready made. Word i of
      // one list still answers to word i of the other, which keeps used() comparable.
      shifted.push_back(w >> m.shift);
    }
    word_list call(words);
    word_list form(shifted);
    const reduction_shape s{m.raw_bits, m.n};
    for (int i = 0; i < 1000; ++i) {
      const std::uint64_t got = draw_with(m.f, call, m.n);
      ASSERT_EQ(got, reduce_one_draw(m.r, form, s)) << "draw " << i;
      ASSERT_EQ(call.used(), form.used()) << "draw " << i;
    }
    // Ties the width that answer_of reports to the width at which the draws above agreed.
    EXPECT_EQ(a.raw_bits, m.raw_bits);
  }
}

// Canon's method over every pair of 8-bit draws: the multiply-shift of their 16-bit value.
TEST(RangeFunctions, CanonsMethodIsTheMultiplyShiftOfBothDraws) {
  for (const std::uint64_t n : {2u, 3u, 7u, 100u, 129u, 255u, 256u}) {
    std::vector<std::uint64_t> per_value(n, 0);
    for (std::uint64_t x1 = 0; x1 < 256; ++x1) {
      for (std::uint64_t x2 = 0; x2 < 256; ++x2) {
        // Exactly two words, so a third draw would fail the test.
        word_list pair({x1, x2});
        ++per_value[range_functions_detail::canon(pair, n, 8)];
      }
    }
    // Turns counts per value into classes: preimage count to number of values having it. For n =
    // 3, 65536 = 3 * 21845 + 1 gives {21845: 2, 21846: 1}.
    std::map<std::uint64_t, std::uint64_t> want;
    for (const std::uint64_t c : per_value) {
      ++want[c];
    }
    EXPECT_EQ(testing_counts::classes_of(count_preimages(reduction::multiply_shift, {16, n})), want)
        << "range " << n;
  }
}

// Every call's counts, rejections and values past the range sum to its raw values.
TEST(RangeFunctions, EveryCallsCountsSumToItsRawValues) {
  for (const range_function_facts& f : every_range_function()) {
    for (const std::uint64_t n : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{10000},
                                  std::uint64_t{1} << 31, std::uint64_t{1} << 32,
                                  (std::uint64_t{1} << 32) + 1, std::uint64_t{10000000000u},
                                  (std::uint64_t{1} << 53) + 1, ~std::uint64_t{0} >> 1}) {
      const range_function_answer a = answer_of(f.function, n);
      if (!a.in_domain || a.out_of_reach || a.raw_bits == 0) {
        continue;
      }
      // Widened before the first addition, because the total for 64 raw bits is 2^64, one more
      // than a uint64_t holds.
      wide_uint total = wide_uint{a.counts.rejected} + a.counts.out_of_range;
      std::uint64_t values = 0;
      for (const preimage_class& c : a.counts.classes) {
        total += wide_uint::full_product(c.preimages, c.values);
        values += c.values;
      }
      EXPECT_EQ(total, wide_uint::power_of_two(a.raw_bits)) << f.key << ", range " << n;
      // Values without a preimage add nothing to the total above, so only this sum notices a class
      // of them left out. Any range larger than the number of raw values must have such a class.
      EXPECT_EQ(values, n) << f.key << ", range " << n;
    }
  }
  // The loop above skips these two cases, so they are checked here: java's bound is a signed
  // 32-bit int, which ends at 2^31 - 1.
  EXPECT_FALSE(answer_of(range_function::java, std::uint64_t{1} << 31).in_domain);
  EXPECT_TRUE(answer_of(range_function::rust, 10000000000u).out_of_reach.has_value());
}

#if !defined(_WIN32)
// CPython itself where python3 is installed: a seeded Random's 32-bit words, then from the
// same seed randrange(n) and floor(random() * n), which must match ours on those words.
std::string python_output(const std::string& program) {
  // The shell takes the program in single quotes, so it must contain none itself. With stderr
  // dropped, a missing python3 simply leaves the output empty, which the caller reads as a reason
  // to skip.
  const std::string command = "python3 -c '" + program + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {};
  }
  std::string out;
  char buffer[4096];
  while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
    out.append(buffer, got);
  }
  pclose(pipe);
  return out;
}

std::vector<std::uint64_t> numbers_of(const std::string& text) {
  std::vector<std::uint64_t> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t used = 0;
    numbers.push_back(std::stoull(text.substr(at), &used));
    at += used;
    // Trailing blanks must go before the loop tests `at` again, as stoull throws when no digits
    // are left. In "12 7\n", `at` goes 0, 3, 5 and stops at the size. Empty text gives an empty
    // list.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) {
      ++at;
    }
  }
  return numbers;
}

TEST(RangeFunctions, PythonsRandrangeAndRandomAsCPython) {
  // The last range is 2^53 + 1, which no double holds: random() * n works with it rounded to 2^53,
  // and ours has to round alike.
  const std::vector<std::uint64_t> ranges{1, 2, 6, 10000, 1u << 31, 4294967295u, 4294967296u,
                                          10000000000u, 9007199254740993u};
  std::string list;
  for (const std::uint64_t n : ranges) {
    list += std::to_string(n) + ",";
  }
  const int draws = 300;
  // Prints three lines per range, reseeding before each so that all start at the same word. Eight
  // words per draw leave room: randrange(2^32) asks for 33 bits, which takes two words a try, and
  // refuses about half the tries, so it averages four.
  const std::string program =
      "import random, math\n"
      "for n in [" + list + "]:\n"
      "  w = random.Random(n)\n"
      "  print(*[w.getrandbits(32) for i in range(" + std::to_string(8 * draws) + ")])\n"
      "  r = random.Random(n)\n"
      "  print(*[r.randrange(n) for i in range(" + std::to_string(draws) + ")])\n"
      "  r = random.Random(n)\n"
      "  print(*[math.floor(r.random() * n) for i in range(" + std::to_string(draws) + ")])\n";
  const std::string out = python_output(program);
  if (out.empty()) {
    GTEST_SKIP() << "no python3 here (an emulated build): CPython's forms not compared";
  }
  std::size_t line_start = 0;
  // Each call moves line_start on, so the calls must follow the order in which the program prints.
  const auto next_line = [&]() {
    const std::size_t end = out.find('\n', line_start);
    const std::string line = out.substr(line_start, end - line_start);
    line_start = end + 1;
    return numbers_of(line);
  };
  for (const std::uint64_t n : ranges) {
    SCOPED_TRACE(testing::Message() << "range " << n);
    const std::vector<std::uint64_t> words = next_line();
    const std::vector<std::uint64_t> randrange = next_line();
    const std::vector<std::uint64_t> floors = next_line();
    // A short line would otherwise pass with fewer draws compared.
    ASSERT_EQ(randrange.size(), static_cast<std::size_t>(draws));
    word_list a(words);
    for (const std::uint64_t want : randrange) {
      ASSERT_EQ(draw_with<range_function::python_randrange>(a, n), want);
    }
    // A fresh list, because Python reseeded before its random() line too.
    word_list b(words);
    for (const std::uint64_t want : floors) {
      ASSERT_EQ(draw_with<range_function::python_choices>(b, n), want);
    }
  }
}
#endif

}  // namespace
