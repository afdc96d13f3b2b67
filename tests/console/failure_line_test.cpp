#include "console/failure_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "tests/failing_stream.h"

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

struct long_name_case {
  const char* name;
  std::size_t name_size;    // of the output named, "x" repeated...
  std::size_t reason_size;  // ...and of the reason, "r" repeated
  bool name_whole;
  bool reason_whole;
};

void PrintTo(const long_name_case& c, std::ostream* os) { *os << c.name; }

class FailureLineOfALongName : public testing::TestWithParam<long_name_case> {};

// The reason is what a person needs: a long path gives way to it, shortened in its
// middle so that its start and its file stay; only a reason that is itself too long is cut.
TEST_P(FailureLineOfALongName, KeepsTheReasonAndTheNamesEnds) {
  const long_name_case& c = GetParam();
  // The name's first and last bytes differ from the rest, so that its ends are seen.
  std::string name(c.name_size, 'x');
  name.front() = '/';
  name.back() = 'f';
  const std::string reason(c.reason_size, 'r');
  const std::string line(failure_line::cannot_write("modbench_spread", name, reason).text());
  const std::string start = "modbench_spread: cannot write ";

  EXPECT_LE(line.size(), 512u);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  ASSERT_EQ(line.substr(0, start.size() + 1), start + "/");
  if (c.name_whole) {
    EXPECT_EQ(line.substr(start.size(), name.size() + 2), name + ": ");
  } else {
    const std::size_t gap = line.find("...");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_EQ(line[gap + 3], 'x');
    EXPECT_EQ(line.substr(start.size(), gap - start.size()),
              name.substr(0, gap - start.size()));
  }
  if (c.reason_whole) {
    EXPECT_EQ(line.size(), std::min<std::size_t>(512, start.size() + name.size() + 2 +
                                                          reason.size() + 1));
    EXPECT_EQ(line.substr(line.size() - reason.size() - 4), "f: " + reason + "\n");
  } else {
    EXPECT_EQ(line.size(), 512u);
    EXPECT_EQ(line.substr(line.size() - 2), "r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FailureLineOfALongName,
    testing::Values(
        // 30 bytes before the name, 2 between it and the reason, 1 after: 479 for both.
        long_name_case{"BothFit", 100, 20, true, true},
        long_name_case{"BothFitToTheLastByte", 400, 79, true, true},
        long_name_case{"NameShortenedByOneByte", 401, 79, false, true},
        long_name_case{"NameOfAnyLength", 100000, 50, false, true},
        // A name keeps 64 bytes of its own; the reason is cut after them.
        long_name_case{"ReasonTooLongForTheLine", 2000, 2000, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same for a failure of any other kind: its `what` gives way to the reason.
TEST(FailureLine, ShortensALongWhatToKeepTheReason) {
  const std::string what = std::string("cannot open ").append(1000, 'y');
  const failure_line line("rangebench", what, "Permission denied");
  EXPECT_EQ(line.text().size(), 512u);
  EXPECT_EQ(line.text().substr(0, 24), "rangebench: cannot open ");
  EXPECT_EQ(line.text().substr(line.text().size() - 23), "yyy: Permission denied\n");
  EXPECT_NE(line.text().find("..."), std::string::npos);
}

}  // namespace
