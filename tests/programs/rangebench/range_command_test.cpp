/*
 * Checks how a list of command-line arguments becomes either a request or a refusal text, by
 * running tables of argument lists through the command-line reader. Each row goes through one
 * helper, and the alternative held by the returned variant says whether the row was accepted.
 * Refused rows are compared with the whole reason, accepted rows with the request's fields. Rows
 * whose outcome depends on the width of the counts are added at run time from widest_raw_bits, so
 * the same tables serve 32-bit and 64-bit counts.
 */
#include "programs/rangebench/range_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace modbias;

// The string alternative is the reason for a refusal; a range_request means the arguments were
// accepted. The arguments are views that own no text, and the tables here fill them from string
// literals, which live as long as the program.
std::variant<range_request, std::string> read(const std::vector<std::string_view>& args) {
  return read_command_line(args);
}

// The arguments stand in the order they would be typed, since order can change the reason: "--bits
// 15" with no RANGE before it is refused for that alone.
struct refusal_case {
  std::vector<std::string_view> args;
  std::string reason;
};

// The largest range the counts hold: 2^64 - 1 at 64 bits.
const std::string largest_range =
    std::to_string(widest_raw_bits == 64 ? ~std::uint64_t{0}
                                         : (std::uint64_t{1} << (widest_raw_bits % 64)) - 1);

// Each kind of bad input gets its own reason, word for word.
TEST(RangeCommand, EachBadInputIsRefusedWithItsOwnReason) {
  // Some rows break two rules and so fix which one is reported. RAND_MAX 1000 without a RANGE is
  // refused for its value, not for the missing RANGE, and "-h --bits 99" for the company -h keeps,
  // not for 99 being out of bounds. 18446744073709551616 is 2^64, one past what 64 bits hold, so
  // it is refused at either width and only the limit quoted in the reason changes.
  std::vector<refusal_case> cases = {
      {{"40000", "--rand-max", "32767"},
       "RANGE 40000 is more than the 32768 raw values of RAND_MAX 32767"},
      {{"40000", "--bits", "15"}, "RANGE 40000 is more than the 32768 raw values of a 15-bit source"},
      {{"32769", "--bits", "15"}, "RANGE 32769 is more than the 32768 raw values of a 15-bit source"},
      {{"3", "--bits", "1"}, "RANGE 3 is more than the 2 raw values of a 1-bit source"},
      {{"0"}, "RANGE 0 is too small: a range holds 2 values or more"},
      {{"1"}, "RANGE 1 is too small: a range holds 2 values or more"},
      {{"abc"}, "RANGE 'abc' is not a whole number: digits alone, 2 up"},
      {{"6.5"}, "RANGE '6.5' is not a whole number: digits alone, 2 up"},
      {{"-6"}, "RANGE '-6' is not a whole number: digits alone, 2 up"},
      {{"+6"}, "RANGE '+6' is not a whole number: digits alone, 2 up"},
      {{" 6"}, "RANGE ' 6' is not a whole number: digits alone, 2 up"},
      {{"6x"}, "RANGE '6x' is not a whole number: digits alone, 2 up"},
      {{""}, "RANGE '' is not a whole number: digits alone, 2 up"},
      {{"18446744073709551616"},
       "RANGE 18446744073709551616 is past " + largest_range + ", the largest range"},
      {{"99999999999999999999"},
       "RANGE 99999999999999999999 is past " + largest_range + ", the largest range"},
      {{"6", "--rand-max", "1000"},
       "RAND_MAX 1000 is not one less than a power of two, as every C library's is"},
      {{"--rand-max", "1000"},
       "RAND_MAX 1000 is not one less than a power of two, as every C library's is"},
      {{"--rand-max", "32767"},
       "--rand-max 32767 names the source of a RANGE: give the RANGE before it"},
      {{"--bits", "15"}, "--bits 15 names the source of a RANGE: give the RANGE before it"},
      {{"6", "--rand-max", "0"}, "--rand-max 0 is out of its bounds, 1 to 18446744073709551615"},
      {{"6", "--bits", "65"}, "--bits 65 is out of its bounds, 1 to 64"},
      {{"6", "--bits", "0"}, "--bits 0 is out of its bounds, 1 to 64"},
      {{"6", "--bits", "x"}, "--bits 'x' is not a whole number (1 to 64)"},
      {{"6", "--bits"}, "--bits needs a count after it, 1 to 64"},
      {{"6", "--bits", "15", "--bits", "15"}, "one source at most: --bits 15 and then --bits 15"},
      {{"6", "--bits", "15", "--rand-max", "32767"},
       "one source at most: --bits 15 and then --rand-max 32767"},
      {{"--draws"}, "--draws needs a count after it, 0 to 1000000000"},
      {{"--draws", "-1"}, "--draws '-1' is not a whole number (0 to 1000000000)"},
      {{"--draws", "1000000001"}, "--draws 1000000001 is out of its bounds, 0 to 1000000000"},
      {{"--rounds", "0"}, "--rounds 0 is out of its bounds, 1 to 100"},
      {{"--rounds", "101"}, "--rounds 101 is out of its bounds, 1 to 100"},
      {{"--rounds", "--draws", "0"}, "--rounds '--draws' is not a whole number (1 to 100)"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"5", "6"}, "one RANGE only, not 5 and then '6'"},
      {{"--rounds", "3", "5", "6"}, "one RANGE only, not 5 and then '6'"},
      {{"6", "--help"}, "--help takes no other argument"},
      {{"--function"}, "--function needs a NAME after it; --help lists them"},
      {{"--function", "cobol"}, "no function named 'cobol'; --help lists them"},
      {{"6", "--function", "java", "--bits", "15"},
       "--function draws from its own source: no --bits 15 with it"},
      {{"-h", "--bits", "99"}, "-h takes no other argument"},
      {{"--version", "--draws", "0"}, "--version takes no other argument"},
      {{"--processor", "6"}, "--processor takes no other argument"},
  };
  // 4294967296 is 2^32, too large only where the counts have 32 bits. With "--bits 32" it equals
  // the number of raw values and would fit the source, so that row shows the limit of the counts
  // being reported instead.
  if (widest_raw_bits == 32) {
    cases.push_back({{"4294967296"}, "RANGE 4294967296 is past 4294967295, the largest range"});
    cases.push_back({{"4294967296", "--bits", "32"},
                     "RANGE 4294967296 is past 4294967295, the largest range"});
  }
  for (const refusal_case& c : cases) {
    std::string line;
    for (const std::string_view a : c.args) {
      // The brackets keep an empty argument or a leading space visible in a failure message, as in
      // [] or [ 6].
      line += " [" + std::string(a) + "]";
    }
    SCOPED_TRACE(line);
    const auto got = read(c.args);
    // This has to end the test on failure, because std::get below throws when the variant holds
    // the other alternative. A wrong text, by contrast, lets the remaining rows run.
    ASSERT_TRUE(std::holds_alternative<std::string>(got)) << "not refused";
    EXPECT_EQ(std::get<std::string>(got), c.reason);
  }
}

// What an accepted argument list must yield, with defaults spelled out for whatever the arguments
// leave unsaid.
struct accepted_case {
  std::vector<std::string_view> args;
  std::optional<std::uint64_t> range;
  unsigned raw_bits;  // 0: no source named
  // Set only when the source was given by --rand-max; a source given by --bits leaves it empty,
  // even at the same width.
  std::optional<std::uint64_t> rand_max;
  std::uint64_t draws;
  std::uint64_t rounds;
};

// Every limit taken as it stands, an option's count never taken for the range.
TEST(RangeCommand, EveryLimitIsTakenAsItStands) {
  // The rows sit on the limits themselves: 32768 is 2^15, exactly the raw values of a 15-bit
  // source. A RAND_MAX must also yield its width, so 32767 = 2^15 - 1 gives 15 bits and 2147483647
  // = 2^31 - 1 gives 31.
  std::vector<accepted_case> cases = {
      {{}, std::nullopt, 0, std::nullopt, default_draws, default_rounds},
      {{"--rounds", "3"}, std::nullopt, 0, std::nullopt, default_draws, 3},
      {{"--draws", "7", "--rounds", "3"}, std::nullopt, 0, std::nullopt, 7, 3},
      {{"--rounds", "3", "6"}, 6, 0, std::nullopt, default_draws, 3},
      {{"6", "--draws", "0"}, 6, 0, std::nullopt, 0, default_rounds},
      {{"--draws", "1000000000", "--rounds", "100"}, std::nullopt, 0, std::nullopt, 1000000000,
       100},
      {{"--rounds", "1"}, std::nullopt, 0, std::nullopt, default_draws, 1},
      {{"2"}, 2, 0, std::nullopt, default_draws, default_rounds},
      {{"32768", "--bits", "15"}, 32768, 15, std::nullopt, default_draws, default_rounds},
      {{"32768", "--rand-max", "32767"}, 32768, 15, 32767, default_draws, default_rounds},
      {{"10", "--bits", "32"}, 10, 32, std::nullopt, default_draws, default_rounds},
      {{"2", "--bits", "1"}, 2, 1, std::nullopt, default_draws, default_rounds},
      {{"4294967295"}, 4294967295u, 0, std::nullopt, default_draws, default_rounds},
      {{"52", "--rand-max", "2147483647"}, 52, 31, 2147483647, default_draws, default_rounds},
  };
  // 18446744073709551615 is 2^64 - 1, the largest range at 64 bits but far past the limit of
  // 32-bit counts.
  if (widest_raw_bits == 64) {
    cases.push_back({{"18446744073709551615", "--bits", "64"}, 18446744073709551615u, 64,
                     std::nullopt, default_draws, default_rounds});
    cases.push_back({{"10000", "--bits", "64"}, 10000, 64, std::nullopt, default_draws,
                     default_rounds});
  }
  for (const accepted_case& c : cases) {
    std::string line;
    for (const std::string_view a : c.args) {
      line += " [" + std::string(a) + "]";
    }
    SCOPED_TRACE(line);
    const auto got = read(c.args);
    // The refusal text is fetched only when the assertion fails, which is just when the variant
    // holds a string.
    ASSERT_TRUE(std::holds_alternative<range_request>(got)) << std::get<std::string>(got);
    const range_request& r = std::get<range_request>(got);
    EXPECT_EQ(r.what, range_request::action::report);
    EXPECT_EQ(r.range, c.range);
    EXPECT_EQ(r.source.has_value(), c.raw_bits != 0);
    // The check above does not stop the test on a mismatch, so an empty source must be skipped
    // here rather than dereferenced.
    if (r.source) {
      EXPECT_EQ(r.source->raw_bits, c.raw_bits);
      EXPECT_EQ(r.source->rand_max, c.rand_max);
    }
    EXPECT_EQ(r.draws, c.draws);
    EXPECT_EQ(r.rounds, c.rounds);
  }
}

// The --markdown row is the contrast: it leaves the action at report and changes the answer's
// format.
TEST(RangeCommand, HelpVersionAndProcessorAnswerAlone) {
  const struct {
    std::vector<std::string_view> args;
    range_request::action what;
  } cases[] = {{{"-h"}, range_request::action::help},
               {{"--help"}, range_request::action::help},
               {{"--version"}, range_request::action::version},
               {{"--processor"}, range_request::action::processor},
               {{"--markdown"}, range_request::action::report}};
  for (const auto& c : cases) {
    const auto got = read(c.args);
    ASSERT_TRUE(std::holds_alternative<range_request>(got)) << c.args.front();
    EXPECT_EQ(std::get<range_request>(got).what, c.what) << c.args.front();
  }
  // The loop has already asserted that --markdown is accepted, so std::get finds a request here.
  EXPECT_EQ(std::get<range_request>(read({"--markdown"})).format, answer_format::markdown);
}

}  // namespace
