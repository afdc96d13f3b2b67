#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "programs/modbench/modbench_program.h"
#include "programs/unibench/unibench_program.h"
#include "tests/failing_stream.h"

namespace {

const std::string no_space = std::strerror(ENOSPC);

TEST(Modbench, StopsWithStatusOneWhenItsHeaderCannotBeWritten) {
  full_device_stream out;
  std::ostringstream err;
  EXPECT_EQ(run_modbench(out, err), 1);
  EXPECT_EQ(err.str(), "modbench: cannot write to standard output: " + no_space + "\n");
}

// A device whose creation or whose one value fails, as a missing entropy source would.
struct failing_device {
  unsigned operator()() const { throw std::runtime_error("random_device could not be read"); }
};

TEST(Unibench, ReportsADeviceThatCannotDeliverItsSeed) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_unibench([] { return failing_device{}; }, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "unibench: cannot seed from the random device: random_device could not be read\n");
}

TEST(Unibench, ReportsADeviceThatCannotBeCreated) {
  std::ostringstream out;
  std::ostringstream err;
  const auto make_device = []() -> failing_device {
    throw std::runtime_error("random_device::random_device(const std::string&): device not "
                             "available");
  };
  EXPECT_EQ(run_unibench(make_device, out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "unibench: cannot seed from the random device: "
            "random_device::random_device(const std::string&): device not available\n");
}

}  // namespace
