/*
 * Pins down the exit status and the exact standard error text that finish_report gives for a
 * report outcome paired with a close outcome. Each table row supplies both error codes: the test
 * passes the first as an argument and hands back the second from the close callback.
 */
#include "programs/program_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "tests/failing_stream.h"

namespace {

using namespace modbias;

// Rows fill these fields by position, so their order matters. An empty error_code means success,
// and an empty expected_reason means nothing may be written.
struct finish_case {
  const char* name;
  std::error_code report_failure;
  std::error_code close_failure;
  int expected_status;
  std::error_code expected_reason;  // of the one line on standard error, if any
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in finish_case's namespace.
void PrintTo(const finish_case& c, std::ostream* os) { *os << c.name; }

// Two distinct causes, so the row where both steps fail shows which one is reported.
const std::error_code no_space(ENOSPC, std::generic_category());
const std::error_code io_error(EIO, std::generic_category());

class FinishReport : public testing::TestWithParam<finish_case> {};

TEST_P(FinishReport, ExitsWithOneAndOneLineWhenTheReportOrTheCloseFailed) {
  const finish_case& c = GetParam();
  capped_stream err;
  std::ostringstream out;
  const int status = finish_report("unibench", c.report_failure,
                                   {out, err, [&] { return c.close_failure; }});
  EXPECT_EQ(status, c.expected_status);
  // A failure without errno reads the same with every C++ library; libc++ words
  // std::io_errc::stream's own message otherwise.
  const std::string reason = c.expected_reason == std::io_errc::stream
                                 ? "iostream error" : c.expected_reason.message();
  // Comparing the whole text also catches an extra line.
  EXPECT_EQ(err.buffer().text(),
            c.expected_reason ? "unibench: cannot write to standard output: " + reason + "\n"
                              : "");
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FinishReport,
    testing::Values(finish_case{"whole_report_closed", {}, {}, 0, {}},
                    finish_case{"whole_report_close_failed", {}, io_error, 1, io_error},
                    finish_case{"report_failed", no_space, {}, 1, no_space},
                    finish_case{"report_failed_without_errno",
                                std::make_error_code(std::io_errc::stream),
                                {},
                                1,
                                std::make_error_code(std::io_errc::stream)},
                    // The failed report is the cause; a second line would only repeat it.
                    finish_case{"report_and_close_failed", no_space, io_error, 1, no_space}),
    [](const auto& info) { return std::string(info.param.name); });


}  // namespace
