#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "programs/modbench/modbench_program.h"
#include "programs/unibench/unibench_program.h"
#include "tests/failing_stream.h"

namespace {

// A close that must not be reached: the run stops before its report is whole.
std::error_code unreachable_close() {
  ADD_FAILURE() << "standard output closed after a failed run";
  return {};
}

TEST(Modbench, StopsWithStatusOneWhenItsHeaderCannotBeWritten) {
  full_device_stream out;
  std::ostringstream err;
  EXPECT_EQ(run_modbench(out, err, unreachable_close), 1);
  EXPECT_EQ(err.str(),
            "modbench: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) +
                "\n");
}

// Thrown by a device of no standard kind.
struct device_fault {};

struct seed_failure_case {
  const char* name;
  seed_reader read_seed;
  std::string expected_err;
};

void PrintTo(const seed_failure_case& c, std::ostream* os) { *os << c.name; }

class UnibenchSeedFailure : public testing::TestWithParam<seed_failure_case> {};

TEST_P(UnibenchSeedFailure, WritesOneLineAndNoReportAndExitsWithOne) {
  const seed_failure_case& c = GetParam();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_unibench(out, err, unreachable_close, c.read_seed), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), c.expected_err);
}

// What libstdc++'s std::random_device throws, and what any other device might.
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
        seed_failure_case{"throws_what_is_not_a_std_exception",
                          []() -> std::uint32_t { throw device_fault{}; },
                          "unibench: cannot seed from the random device: unknown error\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
