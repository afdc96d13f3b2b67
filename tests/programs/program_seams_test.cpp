// Both programs' runs through what they take from outside: the clock or the random device,
// the streams and the close. The whole reports for a fixed seed are compared with known
// answers written by independent one-draw loops (tests/golden/reference_reports.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "programs/modbench/modbench_program.h"
#include "programs/unibench/unibench_program.h"
#include "tests/golden/golden_file.h"
#include "tests/failing_stream.h"

namespace {

using namespace modbias;

std::error_code closed_fine() { return {}; }

// A close that must not be reached: the run stops before its report is whole.
std::error_code unreachable_close() {
  ADD_FAILURE() << "standard output closed after a failed run";
  return {};
}

struct run_output {
  int status;
  std::string out;
  std::string err;
};

run_output modbench_at(std::time_t clock_reading, int* clock_reads = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_modbench({out, err, closed_fine}, [&] {
    if (clock_reads != nullptr) {
      ++*clock_reads;
    }
    return clock_reading;
  });
  return {status, out.str(), err.str()};
}

// The seed is the low 32 bits of the clock, read once: readings past 2^31 (2038-01-19
// 03:14:08 UTC) and 2^32 seed as their low bits, -1 (a failed reading) as 0xFFFFFFFF.
TEST(Modbench, SeedsFromTheLowThirtyTwoBitsOfOneClockReading) {
  struct clock_case {
    std::time_t reading;
    const char* golden;
  };
  const std::time_t two_to_the_32 = std::time_t{1} << 32;
  for (const clock_case c : {clock_case{20261220, "modbench_seed_20261220.txt"},
                             clock_case{two_to_the_32 + 20261220, "modbench_seed_20261220.txt"},
                             clock_case{3 * two_to_the_32 + 20261220, "modbench_seed_20261220.txt"},
                             clock_case{two_to_the_32 - 1, "modbench_seed_4294967295.txt"},
                             clock_case{-1, "modbench_seed_4294967295.txt"}}) {
    int reads = 0;
    const run_output run = modbench_at(c.reading, &reads);
    EXPECT_EQ(reads, 1) << "clock " << c.reading;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, golden_file(c.golden)) << "clock " << c.reading;
  }
}

// Past 2038 the seconds still move the seed: no two neighbouring seconds print one report.
TEST(Modbench, GivesEachSecondPast2038AReportOfItsOwn) {
  const std::time_t y2038 = std::time_t{1} << 31;
  const std::string before = modbench_at(y2038 - 1).out;
  const std::string at = modbench_at(y2038).out;
  const std::string after = modbench_at(y2038 + 1).out;
  EXPECT_NE(before, at);
  EXPECT_NE(at, after);
  EXPECT_NE(modbench_at(std::time_t{1} << 32).out, modbench_at((std::time_t{1} << 32) + 1).out);
}

TEST(Modbench, StopsWithStatusOneWhenItsHeaderCannotBeWritten) {
  full_device_stream out;
  std::ostringstream err;
  EXPECT_EQ(run_modbench({out, err, unreachable_close}, [] { return std::time_t{1}; }), 1);
  EXPECT_EQ(err.str(),
            "modbench: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) +
                "\n");
}

// The clock that main hands in is the calendar time (a processor-time clock reads near 0).
TEST(Modbench, ReadsTheCalendarClock) {
  const std::time_t before = std::time(nullptr);
  const std::time_t reading = read_calendar_clock();
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, std::time(nullptr));
}

// The seed that main hands in takes all 32 bits of the device: over 64 readings each bit
// is seen set and seen clear (a bit missed by chance: under 2^-57).
TEST(Unibench, SeedsFromAllThirtyTwoBitsOfTheDevice) {
  std::uint32_t any_set = 0;
  std::uint32_t all_set = 0xFFFFFFFFu;
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t seed = read_device_seed();
    any_set |= seed;
    all_set &= seed;
  }
  EXPECT_EQ(any_set, 0xFFFFFFFFu);
  EXPECT_EQ(all_set, 0u);
}

// Thrown by a device of no standard kind.
struct device_fault {};

struct seed_failure_case {
  const char* name;
  seed_reader<std::uint32_t> read_seed;
  std::string expected_err;
};

void PrintTo(const seed_failure_case& c, std::ostream* os) { *os << c.name; }

class UnibenchSeedFailure : public testing::TestWithParam<seed_failure_case> {};

TEST_P(UnibenchSeedFailure, WritesOneLineAndNoReportAndExitsWithOne) {
  const seed_failure_case& c = GetParam();
  std::ostringstream out;
  capped_stream err;
  EXPECT_EQ(run_unibench({out, err, unreachable_close}, c.read_seed), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.buffer().text(), c.expected_err);
  // Runs sharing standard error must not interleave their lines.
  EXPECT_EQ(err.buffer().writes(), 1);
}

// What libstdc++'s std::random_device throws, what any other device might, and a device
// that runs out of memory.
INSTANTIATE_TEST_SUITE_P(
    Devices, UnibenchSeedFailure,
    testing::Values(
        seed_failure_case{
            "cannot_be_created",
            []() -> std::uint32_t {
              throw std::runtime_error(
                  "random_device::random_device(const std::string&): device not available");
            },
            "unibench: cannot seed from the random device: "
            "random_device::random_device(const std::string&): device not available\n"},
        seed_failure_case{
            "cannot_be_read",
            []() -> std::uint32_t {
              throw std::system_error(EIO, std::generic_category(),
                                      "random_device could not be read");
            },
            "unibench: cannot seed from the random device: random_device could not be read: " +
                std::string(std::strerror(EIO)) + "\n"},
        seed_failure_case{
            "gives_a_reason_of_several_lines",
            []() -> std::uint32_t {
              throw std::runtime_error("device not available\nsee the system log\n");
            },
            "unibench: cannot seed from the random device: "
            "device not available see the system log \n"},
        seed_failure_case{"throws_what_is_not_a_std_exception",
                          []() -> std::uint32_t { throw device_fault{}; },
                          "unibench: cannot seed from the random device: unknown error\n"},
        seed_failure_case{"runs_out_of_memory",
                          []() -> std::uint32_t { throw std::bad_alloc(); },
                          "unibench: out of memory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Modbench, EndsWithOneLineAndStatusOneWhenMemoryRunsOut) {
  std::ostringstream out;
  capped_stream err;
  const int status = run_modbench({out, err, unreachable_close},
                                  []() -> std::time_t { throw std::bad_alloc(); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.buffer().text(), "modbench: out of memory\n");
  EXPECT_EQ(err.buffer().writes(), 1);
}

}  // namespace
