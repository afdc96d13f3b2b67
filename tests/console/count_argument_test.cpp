/*
 * Checks count_argument against a table of texts, each with a range and the number expected, or
 * nullopt where the text must be refused. One further test passes a view into a longer string.
 */
#include "console/count_argument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using modbias::count_argument;

// As the upper bound it leaves overflow to be caught by the parsing itself: 18446744073709551616
// would wrap to 0, which lies within 0 to largest.
constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();

// Both bounds are inclusive: with 1 to 1000000, the texts "1" and "1000000" are taken, "0" and
// "1000001" refused.
struct argument_case {
  const char* text;
  std::uint64_t least;
  std::uint64_t most;
  std::optional<std::uint64_t> expected;
};

void PrintTo(const argument_case& c, std::ostream* os) {
  *os << '"' << c.text << "\" in " << c.least << " to " << c.most;
}

// What strtoull and stoul let through: a sign (-1 read as 2^64 - 1), spaces, a base
// prefix, a tail, and values past 2^64 or past what the tool can run.
const argument_case argument_cases[] = {
    {"20000", 1, 1'000'000, 20000},
    {"1", 1, 1'000'000, 1},
    {"1000000", 1, 1'000'000, 1'000'000},
    {"0001000000", 1, 1'000'000, 1'000'000},
    {"0", 1, 1'000'000, std::nullopt},
    {"1000001", 1, 1'000'000, std::nullopt},
    {"4294967296", 1, 1'000'000, std::nullopt},
    {"18446744073709551615", 0, largest, largest},
    {"18446744073709551616", 0, largest, std::nullopt},
    {"99999999999999999999", 0, largest, std::nullopt},
    {"0", 0, 10, 0},
    {"", 0, 10, std::nullopt},
    {"-1", 0, largest, std::nullopt},
    {"-0", 0, 10, std::nullopt},
    {"+1", 0, 10, std::nullopt},
    {" 1", 0, 10, std::nullopt},
    {"1 ", 0, 10, std::nullopt},
    {"0x10", 0, 100, std::nullopt},
    {"1e3", 0, 10000, std::nullopt},
    {"1.0", 0, 10, std::nullopt},
    {"abc", 0, 10, std::nullopt},
    {"5abc", 0, 10, std::nullopt},
};

class CountArgument : public testing::TestWithParam<argument_case> {};

TEST_P(CountArgument, TakesDecimalDigitsWithinTheRangeAlone) {
  const argument_case& c = GetParam();
  EXPECT_EQ(count_argument(c.text, c.least, c.most), c.expected);
}

// Without a name generator the tests are numbered by row from 0; PrintTo shows which text and
// range failed.
INSTANTIATE_TEST_SUITE_P(Texts, CountArgument, testing::ValuesIn(argument_cases));

// The text need not end where the argument does.
TEST(CountArgument, ReadsNoFurtherThanTheViewItIsGiven) {
  // The view holds "123" with "456" right behind it. Reading on would give 123456, past the bound
  // of 1000.
  const std::string text = "123456";
  EXPECT_EQ(count_argument(std::string_view(text).substr(0, 3), 0, 1000), 123u);
}

}  // namespace
