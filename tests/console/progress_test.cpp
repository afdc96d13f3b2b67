#include "console/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

// Pseudo-terminals are POSIX's; openpty is in glibc's libc since 2.34.
#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace modbias;

// Between the meter's writes, the test writes this byte through the same standard error,
// so that the reader knows where each call's output ends.
constexpr char mark = '\x1f';

// Points descriptor 2 at `fd` until its end.
class redirected_stderr {
 public:
  explicit redirected_stderr(int fd) : saved_(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
  redirected_stderr(const redirected_stderr&) = delete;
  redirected_stderr& operator=(const redirected_stderr&) = delete;
  ~redirected_stderr() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

void write_mark() { ASSERT_EQ(::write(STDERR_FILENO, &mark, 1), 1); }

// Reads `fd` until `marks` marks have come: what was written before each, in order.
std::vector<std::string> read_until_marks(int fd, int marks) {
  std::vector<std::string> parts(1);
  while (static_cast<int>(parts.size()) <= marks) {
    pollfd ready{fd, POLLIN, 0};
    // A pseudo-terminal hands the bytes on through a queue; this bounds a broken test only.
    if (::poll(&ready, 1, 10'000) != 1) {
      ADD_FAILURE() << "no more output after " << parts.size() - 1 << " marks";
      break;
    }
    char bytes[4096];
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) {
      ADD_FAILURE() << "the terminal ended after " << parts.size() - 1 << " marks";
      break;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[i] == mark) {
        parts.emplace_back();
      } else {
        parts.back() += bytes[i];
      }
    }
  }
  parts.pop_back();
  return parts;
}

// What a terminal's line shows after `bytes`: '\r' goes back to its first column, every
// other byte is drawn over what was there. Trailing spaces are not seen.
class terminal_line {
 public:
  void draw(const std::string& bytes) {
    for (const char c : bytes) {
      if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        newlines_ += 1;
      } else {
        if (column_ == shown_.size()) {
          shown_ += ' ';
        }
        shown_[column_++] = c;
      }
    }
  }
  std::string seen() const { return shown_.substr(0, shown_.find_last_not_of(' ') + 1); }
  int newlines() const { return newlines_; }

 private:
  std::string shown_;
  std::size_t column_ = 0;
  int newlines_ = 0;
};

struct terminal {
  int controller = -1;
  int device = -1;
  terminal() {
    if (::openpty(&controller, &device, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    termios mode{};
    ::tcgetattr(device, &mode);
    // Bytes as written: no '\n' made into "\r\n".
    ::cfmakeraw(&mode);
    ::tcsetattr(device, TCSANOW, &mode);
  }
  ~terminal() {
    if (controller >= 0) ::close(controller);
    if (device >= 0) ::close(device);
  }
};

struct meter_case {
  const char* name;
  std::uint64_t total;
  std::vector<std::uint64_t> advances;
  std::vector<std::string> seen;  // the terminal's line after each advance
};

void PrintTo(const meter_case& c, std::ostream* os) { *os << c.name; }

class ProgressOnATerminal : public testing::TestWithParam<meter_case> {};

// Each advance redrawn (no least interval), in place, as a person reads it; the line
// blank once the meter is finished, and the cursor back at its first column.
TEST_P(ProgressOnATerminal, ShowsEachAdvanceInPlaceAndClearsTheLineAtTheEnd) {
  const meter_case& c = GetParam();
  terminal tty;
  ASSERT_GE(tty.device, 0);
  {
    redirected_stderr err(tty.device);
    progress_meter meter("modbench_spread", "seeds", c.total, std::chrono::seconds(0));
    for (const std::uint64_t done : c.advances) {
      meter.advance(done);
      write_mark();
    }
    meter.finish();
    write_mark();
    // Finished: nothing more, at its end either.
    meter.advance(c.total);
  }
  const auto parts = read_until_marks(tty.controller, static_cast<int>(c.advances.size()) + 1);
  ASSERT_EQ(parts.size(), c.advances.size() + 1);
  terminal_line line;
  for (std::size_t i = 0; i < c.advances.size(); ++i) {
    SCOPED_TRACE(i);
    // Every redraw is one write that starts at the first column.
    ASSERT_FALSE(parts[i].empty());
    EXPECT_EQ(parts[i].front(), '\r');
    line.draw(parts[i]);
    EXPECT_EQ(line.seen(), c.seen[i]);
  }
  line.draw(parts.back());
  EXPECT_EQ(line.seen(), "");
  EXPECT_EQ(line.newlines(), 0);
  EXPECT_EQ(parts.back().back(), '\r');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressOnATerminal,
    testing::Values(
        meter_case{"OnwardToTheEnd",
                   20000,
                   {0, 1, 8400, 19999, 20000},
                   {"modbench_spread: seeds 0% (0 of 20000)",
                    "modbench_spread: seeds 0% (1 of 20000)",
                    "modbench_spread: seeds 42% (8400 of 20000)",
                    "modbench_spread: seeds 99% (19999 of 20000)",
                    "modbench_spread: seeds 100% (20000 of 20000)"}},
        // A shorter line after a longer one leaves nothing of the longer behind.
        meter_case{"ShorterAfterLonger",
                   10'000'000'000,
                   {9'999'999'999, 7},
                   {"modbench_spread: seeds 99% (9999999999 of 10000000000)",
                    "modbench_spread: seeds 0% (7 of 10000000000)"}},
        // Past the total reads as the total; percentages of totals past 2^64 / 100 exact.
        meter_case{"PastTheTotalAndLargeTotals",
                   18'446'744'073'709'551'615u,
                   {9'223'372'036'854'775'808u, 18'446'744'073'709'551'615u},
                   {"modbench_spread: seeds 50% (9223372036854775808 of 18446744073709551615)",
                    "modbench_spread: seeds 100% (18446744073709551615 of "
                    "18446744073709551615)"}},
        meter_case{"AnEmptyTotal", 0, {0, 5}, {"modbench_spread: seeds 100% (0 of 0)",
                                               "modbench_spread: seeds 100% (0 of 0)"}}),
    [](const testing::TestParamInfo<meter_case>& info) { return std::string(info.param.name); });

// A long program name and work cut to keep the line within 80 columns.
TEST(ProgressLine, KeepsItsLineWithinEightyColumns) {
  terminal tty;
  ASSERT_GE(tty.device, 0);
  {
    redirected_stderr err(tty.device);
    progress_meter meter(std::string(200, 'p'), std::string(200, 'w'),
                         18'446'744'073'709'551'615u, std::chrono::seconds(0));
    meter.advance(18'446'744'073'709'551'615u);
    write_mark();
  }
  const auto parts = read_until_marks(tty.controller, 1);
  ASSERT_EQ(parts.size(), 1u);
  terminal_line line;
  line.draw(parts[0]);
  EXPECT_LE(line.seen().size(), 80u);
  EXPECT_NE(line.seen().find("100% (18446744073709551615 of 18446744073709551615)"),
            std::string::npos);
}

// A log or a pipe gets nothing: only a person at a terminal wants the line.
TEST(ProgressOffATerminal, WritesNothingToAPipe) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  {
    redirected_stderr err(pipe_ends[1]);
    progress_meter meter("value_frequencies", "draws", 100, std::chrono::seconds(0));
    for (std::uint64_t done = 0; done <= 100; ++done) {
      meter.advance(done);
    }
    write_mark();
  }
  ::close(pipe_ends[1]);
  const auto parts = read_until_marks(pipe_ends[0], 1);
  ::close(pipe_ends[0]);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "");
}

// A terminal that has gone (its controlling side closed: every write fails with EIO)
// fails neither the run nor standard error's stream, whose failure lines still go out.
TEST(ProgressLine, ALostTerminalFailsNothingElse) {
  terminal tty;
  ASSERT_GE(tty.device, 0);
  ::close(tty.controller);
  tty.controller = -1;
  {
    redirected_stderr err(tty.device);
    EXPECT_NO_THROW({
      progress_meter meter("value_frequencies", "draws", 100, std::chrono::seconds(0));
      for (std::uint64_t done = 0; done <= 100; ++done) {
        meter.advance(done);
      }
    });
    EXPECT_TRUE(std::cerr.good());
  }
}

}  // namespace

#endif
