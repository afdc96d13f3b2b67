// unibench's whole report for one seed through its seed seam, 10^10 draws, against the
// known answer that an independent one-draw loop wrote (tests/golden/reference_reports.cpp).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "programs/unibench/unibench_program.h"
#include "tests/golden/golden_file.h"

namespace {

using namespace modbias;

// The whole report of one seed, 10^10 draws, to the last digit.
TEST(Unibench, PrintsTheKnownReportOfItsSeed) {
  std::ostringstream out;
  std::ostringstream err;
  int reads = 0;
  const int status = run_unibench({out, err, [] { return std::error_code(); }}, [&] {
    ++reads;
    return 5489u;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), golden_file("unibench_seed_5489.txt"));
}

}  // namespace
