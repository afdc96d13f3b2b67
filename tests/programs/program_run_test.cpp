#include "programs/program_run.h"

#include "console/checked_output.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "tests/failing_stream.h"
#if !defined(_WIN32)
#include "tests/redirected_stdout.h"
#endif

namespace {

using namespace modbias;

// std::cerr is unbuffered: a line handed over in pieces reaches standard error in as many
// writes, and the lines of processes sharing it interleave.
TEST(WriteFailureLine, HandsTheWholeLineToTheStreamInOneWriteAndFlushesIt) {
  capped_stream err;
  write_failure_line(err, "modbench", "cannot write to standard output",
                     "No space left on device");
  EXPECT_EQ(err.buffer().text(),
            "modbench: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(err.buffer().writes(), 1);
  EXPECT_EQ(err.buffer().flushed_size(), err.buffer().text().size());
}

TEST(WriteFailureLine, EndsWithTheNewlineWithoutAReasonAndWhenTooLong) {
  capped_stream err;
  write_failure_line(err, "modbench", "out of memory");
  EXPECT_EQ(err.buffer().text(), "modbench: out of memory\n");
  capped_stream long_err;
  write_failure_line(long_err, "unibench", "cannot seed from the random device",
                     std::string(2000, 'x'));
  EXPECT_EQ(long_err.buffer().text().size(), 512u);
  EXPECT_EQ(long_err.buffer().text().back(), '\n');
  EXPECT_EQ(long_err.buffer().writes(), 1);
}

// A file's name is the user's: a newline in it must not split the line.
TEST(FailureLine, NamesTheOutputThatCannotBeWrittenOnOneLine) {
  EXPECT_EQ(failure_line::cannot_write("value_frequencies", "out.txt", "Disk quota exceeded").text(),
            "value_frequencies: cannot write out.txt: Disk quota exceeded\n");
  EXPECT_EQ(failure_line::cannot_write("modbench_spread", "a\nb", "Input/output error").text(),
            "modbench_spread: cannot write a b: Input/output error\n");
  const failure_line too_long =
      failure_line::cannot_write("modbench_spread", std::string(2000, 'x'), "Input/output error");
  EXPECT_EQ(too_long.text().size(), 512u);
  EXPECT_EQ(too_long.text().back(), '\n');
}

struct finish_case {
  const char* name;
  std::error_code report_failure;
  std::error_code close_failure;
  int expected_status;
  std::error_code expected_reason;  // of the one line on standard error, if any
};

void PrintTo(const finish_case& c, std::ostream* os) { *os << c.name; }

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
  EXPECT_EQ(err.buffer().text(),
            c.expected_reason ? "unibench: cannot write to standard output: " + reason + "\n"
                              : "");
}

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

// The close itself on POSIX systems, whose descriptors, fcntl and /dev/full it uses; on
// Windows the complete runs of the end-to-end tests end with it.
#if !defined(_WIN32)

TEST(CloseStandardOutput, FlushesWhatStdoutHoldsAndClosesTheDescriptor) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  redirected_stdout redirection(::dup(::fileno(file)));
  std::fputs("unflushed", stdout);
  const std::error_code failure = close_standard_output();
  const bool still_open = ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
  redirection.restore();

  EXPECT_FALSE(failure) << failure.message();
  EXPECT_FALSE(still_open);
  char text[16] = {};
  std::rewind(file);
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 9u);
  EXPECT_STREQ(text, "unflushed");
  std::fclose(file);
}

TEST(CloseStandardOutput, ReportsAFlushThatFails) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  redirected_stdout redirection(full);
  std::fputs("unflushed", stdout);
  const std::error_code failure = close_standard_output();
  redirection.restore();

  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
}

// A write larger than the buffer goes straight to the descriptor; when it fails, the C
// library keeps nothing of it, and the flush at close has nothing left to fail on.
TEST(CloseStandardOutput, ReportsAWriteThatFailedEarlierThoughNothingIsLeftToFlush) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  redirected_stdout redirection(full);
  const std::string more_than_a_buffer(1 << 16, 'x');
  const bool written = std::fputs(more_than_a_buffer.c_str(), stdout) >= 0;
  const std::error_code failure = close_standard_output();
  redirection.restore();

  EXPECT_FALSE(written);
  EXPECT_EQ(failure, std::io_errc::stream);
}

// A close that fails is reported with its cause: EBADF here, where the descriptor is not
// open; EIO from a network file system that finds a write failed.
TEST(CloseStandardOutput, ReportsACloseThatFails) {
  redirected_stdout redirection(-1);
  const std::error_code failure = close_standard_output();
  redirection.restore();

  EXPECT_EQ(failure, std::error_code(EBADF, std::generic_category()));
}

#endif  // !_WIN32

}  // namespace
