#include "console/checked_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>

#include "tests/failing_stream.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include "tests/redirected_stdout.h"
#endif

namespace {

using namespace modbias;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Named by process: builds of one tree may run these tests at once.
std::string temporary_path(const char* name) {
#if defined(_WIN32)
  const int process = _getpid();
#else
  const int process = static_cast<int>(::getpid());
#endif
  return testing::TempDir() + std::to_string(process) + "_" + name;
}

TEST(CheckedOutputStream, WritesWhatItIsGivenThroughTheOutput) {
  const std::string path = temporary_path("checked_output_stream.txt");
  {
    checked_output output(path);
    checked_output_stream out(output);
    out << "Trial # " << 1 << '\n' << std::flush;
    EXPECT_TRUE(out.good());
    EXPECT_FALSE(output.finish());
  }
#if defined(_WIN32)
  EXPECT_EQ(read_file(path), "Trial # 1\r\n");
#else
  EXPECT_EQ(read_file(path), "Trial # 1\n");
#endif
  std::remove(path.c_str());
}

TEST(CheckedOutput, WritesAFileWholeAndEndsWithStatusZeroAndNoLine) {
  const std::string path = temporary_path("checked_output_whole.txt");
  capped_stream err;
  int status = -1;
  {
    checked_output out(path);
    EXPECT_TRUE(out.write("counts\n"));
    EXPECT_TRUE(out.print("%d %llu %.10g\n", 5, 18446744073709551615ull, 0.1));
    status = finish_output("value_frequencies", out, err);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.buffer().text(), "");
  // Text mode, as a report to a file elsewhere.
#if defined(_WIN32)
  EXPECT_EQ(read_file(path), "counts\r\n5 18446744073709551615 0.1\r\n");
#else
  EXPECT_EQ(read_file(path), "counts\n5 18446744073709551615 0.1\n");
#endif
  std::remove(path.c_str());
}

TEST(CheckedOutput, FailsAFileThatCannotBeOpenedWithItsNameAndReasonInOneWrite) {
  const std::string path = temporary_path("no_such_folder/counts.txt");
  capped_stream err;
  checked_output out(path);
  EXPECT_FALSE(out.write("counts\n"));
  EXPECT_FALSE(out.print("%d\n", 5));
  EXPECT_EQ(finish_output("value_frequencies", out, err), 1);
  EXPECT_EQ(err.buffer().text(), "value_frequencies: cannot write " + path + ": " +
                                     std::strerror(ENOENT) + "\n");
  EXPECT_EQ(err.buffer().writes(), 1);
}

#if !defined(_WIN32)

struct full_case {
  const char* name;
  std::size_t size;  // of the one write
};

void PrintTo(const full_case& c, std::ostream* os) { *os << c.name; }

// Within the buffer the failure comes at the close; past it, at the write itself.
const full_case full_cases[] = {{"within_the_buffer", 10}, {"past_the_buffer", 1 << 16}};

class CheckedOutputOnAFullDevice : public testing::TestWithParam<full_case> {};

TEST_P(CheckedOutputOnAFullDevice, FailsAFileWithItsCause) {
  capped_stream err;
  checked_output out("/dev/full");
  out.write(std::string(GetParam().size, 'x'));
  EXPECT_EQ(finish_output("modbench_spread", out, err), 1);
  EXPECT_EQ(err.buffer().text(),
            std::string("modbench_spread: cannot write /dev/full: ") + std::strerror(ENOSPC) + "\n");
}

// The cause is read when the write fails: at the close, the C library no longer has it.
TEST_P(CheckedOutputOnAFullDevice, FailsStandardOutputWithItsCause) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  redirected_stdout redirection(full);
  checked_output out;
  const bool first_written = out.write(std::string(GetParam().size, 'x'));
  const bool next_written = out.write("x");
  const std::error_code failure = out.finish();
  redirection.restore();

  // Once a write failed, none is made.
  if (!first_written) {
    EXPECT_FALSE(next_written);
  }
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
}

// Line-buffered, as on a terminal: glibc's fwrite reports a line as written when the flush
// it starts fails, once the stream holds what an earlier write left.
TEST(CheckedOutput, FailsALineBufferedStandardOutputAtTheLineThatFailed) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  redirected_stdout redirection(full);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  checked_output out;
  const bool start_written = out.write("Over 3 seeds");
  const bool line_written = out.write(" along the cycle\n");
  const std::error_code failure = out.finish();
  redirection.restore();
  std::setvbuf(stdout, nullptr, terminal ? _IOLBF : _IOFBF, BUFSIZ);

  EXPECT_TRUE(start_written);
  EXPECT_FALSE(line_written);
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
}

// A report's stream stops at the line that failed, its cause in errno as for any stream
// whose write fails, however the C++ library's own std::cout would have taken it.
TEST(CheckedOutputStream, FailsAtTheLineWhoseLineBufferedWriteFailedWithErrnoFromIt) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  redirected_stdout redirection(full);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  checked_output output;
  checked_output_stream out(output);
  out << "RAND_MAX = " << 32767;
  const bool start_written = out.good();
  errno = 0;
  out << std::endl;
  const int error = errno;
  const bool line_written = out.good();
  const std::error_code failure = output.finish();
  redirection.restore();
  std::setvbuf(stdout, nullptr, terminal ? _IOLBF : _IOFBF, BUFSIZ);

  EXPECT_TRUE(start_written);
  EXPECT_FALSE(line_written);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CheckedOutputOnAFullDevice, testing::ValuesIn(full_cases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif  // !_WIN32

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
