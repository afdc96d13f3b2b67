// End-to-end runs of the programs and the tools where something fails: a write at a
// chosen call, a full device, a bad command line, memory. Each must end with one line on
// standard error, in one write, and its status: never status 0 after lost output, never by
// a signal.

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/report_format.h"

namespace {

using namespace modbias::e2e;
using modbias::report_format::report_shape;

struct tested_program {
  const char* name;
  const char* path;
  std::vector<std::string> short_run;  // arguments of a run of a second at most
  int output_fd;                       // where that run's report goes
  const char* output_name;             // as its failure lines name that output
  const report_shape* shape;           // a report of a changing seed: checked by its shape
};

// value_frequencies writes the file it is given; /dev/stdout makes it the captured output,
// opened as the first descriptor after the standard three.
const tested_program modbench = {"modbench", MODBENCH_PATH, {}, 1, "to standard output",
                                 &modbias::report_format::modbench};
const tested_program unibench = {"unibench", UNIBENCH_PATH, {}, 1, "to standard output",
                                 &modbias::report_format::unibench};
const tested_program modbench_spread = {"modbench_spread", MODBENCH_SPREAD_PATH, {"3"}, 1,
                                        "to standard output", nullptr};
const tested_program value_frequencies = {"value_frequencies", VALUE_FREQUENCIES_PATH,
                                          {"/dev/stdout", "1000"}, 3, "/dev/stdout", nullptr};

const tested_program rangebench = {"rangebench", RANGEBENCH_PATH, {"--draws", "0"}, 1,
                                   "to standard output", nullptr};

const tested_program* const every_program[] = {&modbench, &unibench, &modbench_spread,
                                               &value_frequencies, &rangebench};

std::string cannot_write_line(const tested_program& program, const std::string& output,
                              int error) {
  return std::string(program.name) + ": cannot write " + output + ": " + std::strerror(error) +
         "\n";
}

// A file of this process's own: builds of one tree may run this suite at once.
std::string temporary_path(const std::string& name) {
  return testing::TempDir() + "failure_run_" + name + "_" + std::to_string(::getpid()) + ".txt";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string out_of_memory_line(const tested_program& program) {
  return std::string(program.name) + ": out of memory\n";
}

// The whole output of a short run: a report of the right shape, or what a run that nothing
// disturbed wrote (the tools' runs are fixed).
void expect_whole_output(const tested_program& program, const std::string& out) {
  if (program.shape != nullptr) {
    for (const std::string& problem :
         modbias::report_format::report_problems(*program.shape, out)) {
      ADD_FAILURE() << program.name << ": " << problem;
    }
    return;
  }
  static std::map<const tested_program*, std::string> undisturbed;
  if (!undisturbed.contains(&program)) {
    const run_result run = run_program(program.path, {.args = program.short_run});
    ASSERT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status) << run.err;
    undisturbed[&program] = run.out;
  }
  EXPECT_EQ(out, undisturbed[&program]) << program.name << "'s output is not whole";
}

std::string preloaded(std::initializer_list<const char*> libraries) {
  std::string variable = "LD_PRELOAD=";
  for (const char* library : libraries) {
    variable += std::string(library) + " ";
  }
  return variable;
}

// --- a write that fails ----------------------------------------------------------

enum class buffering { full, line };

struct write_failure_case {
  const char* name;
  const tested_program* program;
  buffering stdout_buffering;
  int failing_write;  // its number among the writes to the program's output, or as below
  int error;
  bool lost;  // whether the run makes that many writes: else it must end whole
  std::vector<std::string> args = {};  // of a run whose output is lost: else short_run
};

void PrintTo(const write_failure_case& c, std::ostream* os) { *os << c.name; }

// The last write of a whole run, counted on one, and the one after it: for an output whose
// lines change as its program grows.
constexpr int last_write = -1;
constexpr int past_the_last_write = -2;

// A line-buffered standard output (a terminal, stdbuf -oL) writes each line as it goes:
// the C library drops a line that failed and lets the next ones through, so a check at the
// end alone finds nothing wrong. Fully buffered, a tool writes at the close. Failures that
// pass (EINTR, EAGAIN) lose the line all the same. The last write of a line-buffered run
// and the one after it pin down where the run ends.
const write_failure_case write_failure_cases[] = {
    {"modbench_line_first", &modbench, buffering::line, 1, EIO, true},
    {"modbench_line_fifth", &modbench, buffering::line, 5, EINTR, true},
    {"modbench_line_last", &modbench, buffering::line, 13, ENOSPC, true},
    {"modbench_line_past_the_last", &modbench, buffering::line, 14, EIO, false},
    {"modbench_full_seventh", &modbench, buffering::full, 7, EAGAIN, true},
    {"unibench_line_first", &unibench, buffering::line, 1, EAGAIN, true},
    {"unibench_line_last", &unibench, buffering::line, 12, EIO, true},
    {"modbench_spread_line_first", &modbench_spread, buffering::line, 1, EIO, true},
    {"modbench_spread_line_second", &modbench_spread, buffering::line, 2, EINTR, true},
    {"modbench_spread_line_last", &modbench_spread, buffering::line, 10, ENOSPC, true},
    {"modbench_spread_line_past_the_last", &modbench_spread, buffering::line, 11, EIO, false},
    {"modbench_spread_full_at_close", &modbench_spread, buffering::full, 1, EIO, true},
    {"value_frequencies_file_first", &value_frequencies, buffering::full, 1, ENOSPC, true},
    {"value_frequencies_file_second", &value_frequencies, buffering::full, 2, EINTR, true},
    {"value_frequencies_file_fourth", &value_frequencies, buffering::full, 4, EIO, true},
    // rangebench writes its report in one piece at the end: the C library passes it on in
    // lines when line-buffered, in two writes when not.
    {"rangebench_line_first", &rangebench, buffering::line, 1, EIO, true},
    {"rangebench_line_last", &rangebench, buffering::line, last_write, ENOSPC, true},
    {"rangebench_line_past_the_last", &rangebench, buffering::line, past_the_last_write, EIO,
     false},
    {"rangebench_full_first", &rangebench, buffering::full, 1, EAGAIN, true},
    {"rangebench_full_last", &rangebench, buffering::full, 2, EINTR, true},
    {"rangebench_full_past_the_last", &rangebench, buffering::full, 3, EIO, false},
    {"modbench_spread_help_line_first", &modbench_spread, buffering::line, 1, EIO, true,
     {"--help"}},
    {"value_frequencies_help_line_first", &value_frequencies, buffering::line, 1, ENOSPC, true,
     {"-h"}},
    {"value_frequencies_version_full_first", &value_frequencies, buffering::full, 1, EIO, true,
     {"--version"}},
    {"rangebench_help_line_first", &rangebench, buffering::line, 1, EIO, true, {"--help"}},
};

class WriteFailure : public testing::TestWithParam<write_failure_case> {};

TEST_P(WriteFailure, EndsWithOneLineNamingTheOutputOrWithTheOutputWhole) {
  const write_failure_case& c = GetParam();
  const tested_program& program = *c.program;
  // Help and version go to standard output, whatever file the tool writes otherwise.
  const int output_fd = c.args.empty() ? program.output_fd : 1;
  const char* const output_name = c.args.empty() ? program.output_name : "to standard output";
  const auto run_failing = [&](int failing_write, std::vector<std::string> more) {
    std::vector<std::string> environment = {
        c.stdout_buffering == buffering::line
            ? preloaded({FAILING_WRITE_PATH, LINE_BUFFERED_STDOUT_PATH})
            : preloaded({FAILING_WRITE_PATH}),
        "FAILING_WRITE=" + std::to_string(output_fd) + ":" + std::to_string(failing_write) +
            ":" + std::to_string(c.error)};
    environment.insert(environment.end(), more.begin(), more.end());
    return run_program(program.path, {.args = c.args.empty() ? program.short_run : c.args,
                                      .environment = environment});
  };
  int failing_write = c.failing_write;
  if (failing_write < 0) {
    // Call 0 fails none: a whole run, its writes counted.
    const std::string count_file = temporary_path(std::string("writes_") + c.name);
    const run_result counted = run_failing(0, {"FAILING_WRITE_COUNT=" + count_file});
    const std::string count = read_file(count_file);
    ::unlink(count_file.c_str());
    ASSERT_TRUE(exited_with(counted.wait_status, 0)) << describe_status(counted.wait_status);
    ASSERT_FALSE(count.empty());
    const int writes = std::stoi(count);
    ASSERT_GT(writes, 1);
    failing_write = failing_write == last_write ? writes : writes + 1;
  }
  const run_result run = run_failing(failing_write, {});
  if (c.lost) {
    EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
    EXPECT_EQ(run.err, cannot_write_line(program, output_name, c.error));
  } else {
    EXPECT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status);
    EXPECT_EQ(run.err, "");
    expect_whole_output(program, run.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, WriteFailure, testing::ValuesIn(write_failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a full device ------------------------------------------------------------------

struct full_device_case {
  const char* name;
  const tested_program* program;
  std::vector<std::string> args;
  bool stdout_full;
  const char* output;  // as the failure line names it
};

void PrintTo(const full_device_case& c, std::ostream* os) { *os << c.name; }

// The standard output of whole runs is tried in program_run_test and the tools' tests.
const full_device_case full_device_cases[] = {
    {"value_frequencies_file", &value_frequencies, {"/dev/full", "1000"}, false, "/dev/full"},
    {"modbench_spread_counts_file", &modbench_spread, {"3", "/dev/full"}, false, "/dev/full"},
    {"modbench_spread_usage", &modbench_spread, {"--help"}, true, "to standard output"},
    {"value_frequencies_usage", &value_frequencies, {"--help"}, true, "to standard output"},
    {"rangebench_usage", &rangebench, {"--help"}, true, "to standard output"},
    {"rangebench_processor", &rangebench, {"--processor"}, true, "to standard output"},
    {"modbench_spread_version", &modbench_spread, {"--version"}, true, "to standard output"},
    {"value_frequencies_version", &value_frequencies, {"--version"}, true, "to standard output"},
    {"rangebench_version", &rangebench, {"--version"}, true, "to standard output"},
};

class FullDevice : public testing::TestWithParam<full_device_case> {};

TEST_P(FullDevice, EndsWithOneLineNamingTheOutputAndNothingElseWritten) {
  const full_device_case& c = GetParam();
  const run_result run =
      run_program(c.program->path, {.args = c.args, .out = c.stdout_full ? output::full
                                                                          : output::captured});
  EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
  EXPECT_EQ(run.err, cannot_write_line(*c.program, c.output, ENOSPC));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Runs, FullDevice, testing::ValuesIn(full_device_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a close that fails ---------------------------------------------------------------

struct close_failure_case {
  const char* name;
  const tested_program* program;
  std::vector<std::string> args;  // FILE stands for a file of the test's own
  int fd;                         // whose close fails: 3, the file's, or 1
  const char* output;             // as the failure line names it; FILE as above
};

void PrintTo(const close_failure_case& c, std::ostream* os) { *os << c.name; }

// A file system that reports a write's failure only at close (NFS, FUSE): the C library's
// fclose of a file, and the close of standard output, are caught in the kernel
// (failing_write's FAILING_CLOSE), since a preloaded close() does not see fclose's.
const close_failure_case close_failure_cases[] = {
    {"value_frequencies_file", &value_frequencies, {"FILE", "1000"}, 3, "FILE"},
    {"modbench_spread_counts_file", &modbench_spread, {"3", "FILE"}, 3, "FILE"},
    {"modbench_spread_table", &modbench_spread, {"3"}, 1, "to standard output"},
    {"modbench_spread_help", &modbench_spread, {"--help"}, 1, "to standard output"},
    {"value_frequencies_version", &value_frequencies, {"--version"}, 1, "to standard output"},
    {"rangebench_tables", &rangebench, {"--draws", "0"}, 1, "to standard output"},
    {"modbench_report", &modbench, {}, 1, "to standard output"},
};

class CloseFailure : public testing::TestWithParam<close_failure_case> {};

TEST_P(CloseFailure, EndsWithOneLineNamingTheOutputAndStatusOne) {
  const close_failure_case& c = GetParam();
  const std::string file = temporary_path(std::string("close_") + c.name);
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "FILE") arg = file;
  }
  const std::string output = c.output == std::string("FILE") ? file : c.output;
  const run_result run = run_program(
      c.program->path,
      {.args = args,
       .environment = {preloaded({FAILING_WRITE_PATH}),
                       "FAILING_CLOSE=" + std::to_string(c.fd) + ":" + std::to_string(EIO)}});
  ::unlink(file.c_str());
  EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
  EXPECT_EQ(run.err, cannot_write_line(*c.program, output, EIO));
}

INSTANTIATE_TEST_SUITE_P(Runs, CloseFailure, testing::ValuesIn(close_failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a long file name -------------------------------------------------------------------

struct long_name_case {
  const char* name;
  const tested_program* program;
  std::vector<std::string> args;  // FILE stands for a path of 1000 bytes in no folder
};

void PrintTo(const long_name_case& c, std::ostream* os) { *os << c.name; }

const long_name_case long_name_cases[] = {
    {"value_frequencies", &value_frequencies, {"FILE", "10"}},
    {"modbench_spread", &modbench_spread, {"3", "FILE"}},
};

class LongFileName : public testing::TestWithParam<long_name_case> {};

// The line's 512 bytes hold the start and the end of the name and its whole reason.
TEST_P(LongFileName, ShortensTheNameAndKeepsTheReason) {
  const long_name_case& c = GetParam();
  std::string path = testing::TempDir() + "failure_run_no_such_folder";
  while (path.size() < 1000) path += "/folder_of_a_long_path";
  path += "/counts.txt";
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "FILE") arg = path;
  }
  const run_result run = run_program(c.program->path, {.args = args});
  const std::string start = std::string(c.program->name) + ": cannot write " + path.substr(0, 20);
  const std::string end = "/counts.txt: " + std::string(std::strerror(ENOENT)) + "\n";
  EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
  EXPECT_LE(run.err.size(), 512u);
  EXPECT_EQ(run.err.substr(0, start.size()), start);
  ASSERT_GE(run.err.size(), end.size());
  EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Runs, LongFileName, testing::ValuesIn(long_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the command line ---------------------------------------------------------------

struct command_line_case {
  const char* name;
  const tested_program* program;
  std::vector<std::string> args;  // FILE stands for a file that must not come to exist
  int status;                     // 2: a refusal on standard error; 0: help or version
  // Status 2: what the refusal names after "<program>: " (empty: rangebench's own words,
  // of any kind); status 0: how standard output starts.
  std::string said;
};

void PrintTo(const command_line_case& c, std::ostream* os) { *os << c.name; }

const std::string spread_seeds = " is not a count from 1 to 1000000";
const std::string frequencies_draws = " is not a count from 1 to 10000000000";

// What std::stoul let through or aborted on: -1 read as 2^32 - 1 seeds (16 GB),
// 99999999999999999999 and abc ending in an uncaught exception. Options were once taken
// for files (value_frequencies -h wrote a file named -h) and --help among other arguments
// was answered.
const command_line_case command_line_cases[] = {
    {"spread_not_a_number", &modbench_spread, {"abc"}, 2, "SEEDS abc" + spread_seeds},
    {"spread_negative", &modbench_spread, {"-1"}, 2, "unknown option '-1'"},
    {"spread_past_64_bits", &modbench_spread, {"99999999999999999999"}, 2,
     "SEEDS 99999999999999999999" + spread_seeds},
    {"spread_past_32_bits", &modbench_spread, {"4294967296"}, 2, "SEEDS 4294967296" + spread_seeds},
    {"spread_too_many_to_run", &modbench_spread, {"1000001"}, 2, "SEEDS 1000001" + spread_seeds},
    {"spread_none", &modbench_spread, {"0"}, 2, "SEEDS 0" + spread_seeds},
    {"spread_with_a_tail", &modbench_spread, {"3x"}, 2, "SEEDS 3x" + spread_seeds},
    {"spread_empty", &modbench_spread, {""}, 2, "SEEDS " + spread_seeds},
    {"spread_bad_count_and_a_file", &modbench_spread, {"0", "FILE"}, 2, "SEEDS 0" + spread_seeds},
    {"spread_three_arguments", &modbench_spread, {"3", "FILE", "x"}, 2, "extra operand 'x'"},
    {"spread_help_and_a_count", &modbench_spread, {"--help", "5"}, 2,
     "--help takes no other argument"},
    {"spread_count_and_help", &modbench_spread, {"5", "-h"}, 2, "-h takes no other argument"},
    {"spread_version_and_a_count", &modbench_spread, {"--version", "5"}, 2,
     "--version takes no other argument"},
    {"spread_option_unknown", &modbench_spread, {"--seeds=3"}, 2, "unknown option '--seeds=3'"},
    {"spread_option_as_a_file", &modbench_spread, {"3", "-o"}, 2, "unknown option '-o'"},
    {"spread_newline_in_an_argument", &modbench_spread, {"3\nx"}, 2, "SEEDS 3 x" + spread_seeds},
    {"spread_help", &modbench_spread, {"--help"}, 0, "usage: modbench_spread [SEEDS [COUNTS]]\n"},
    {"spread_h", &modbench_spread, {"-h"}, 0, "usage: modbench_spread [SEEDS [COUNTS]]\n"},
    {"spread_version", &modbench_spread, {"--version"}, 0,
     "modbench_spread (modulo-bias-benches) "},
    {"frequencies_no_output", &value_frequencies, {}, 2, "missing OUTPUT, the file to write"},
    {"frequencies_not_a_number", &value_frequencies, {"FILE", "abc"}, 2,
     "DRAWS abc" + frequencies_draws},
    {"frequencies_negative", &value_frequencies, {"FILE", "-1"}, 2, "unknown option '-1'"},
    {"frequencies_none", &value_frequencies, {"FILE", "0"}, 2, "DRAWS 0" + frequencies_draws},
    {"frequencies_too_many_to_run", &value_frequencies, {"FILE", "10000000001"}, 2,
     "DRAWS 10000000001" + frequencies_draws},
    {"frequencies_past_64_bits", &value_frequencies, {"FILE", "18446744073709551616"}, 2,
     "DRAWS 18446744073709551616" + frequencies_draws},
    {"frequencies_three_arguments", &value_frequencies, {"FILE", "10", "x"}, 2,
     "extra operand 'x'"},
    {"frequencies_help_and_a_file", &value_frequencies, {"FILE", "--help"}, 2,
     "--help takes no other argument"},
    {"frequencies_option_as_the_output", &value_frequencies, {"-o", "10"}, 2,
     "unknown option '-o'"},
    {"frequencies_dash_as_the_output", &value_frequencies, {"-"}, 2, "unknown option '-'"},
    {"frequencies_help", &value_frequencies, {"--help"}, 0,
     "usage: value_frequencies OUTPUT [DRAWS]\n"},
    {"frequencies_h", &value_frequencies, {"-h"}, 0, "usage: value_frequencies OUTPUT [DRAWS]\n"},
    {"frequencies_version", &value_frequencies, {"--version"}, 0,
     "value_frequencies (modulo-bias-benches) "},
    {"rangebench_range_not_a_number", &rangebench, {"abc"}, 2, ""},
    {"rangebench_range_one", &rangebench, {"1"}, 2, ""},
    {"rangebench_range_negative", &rangebench, {"-6"}, 2, ""},
    {"rangebench_range_past_64_bits", &rangebench, {"18446744073709551616"}, 2, ""},
    {"rangebench_range_past_the_source", &rangebench, {"40000", "--bits", "15"}, 2, ""},
    {"rangebench_bits_past_64", &rangebench, {"6", "--bits", "65"}, 2, ""},
    {"rangebench_rand_max_not_a_power_of_two_less_one", &rangebench, {"6", "--rand-max", "1000"}, 2, ""},
    {"rangebench_source_without_a_range", &rangebench, {"--rand-max", "32767"}, 2, ""},
    {"rangebench_draws_too_many_to_run", &rangebench, {"--draws", "1000000001"}, 2, ""},
    {"rangebench_rounds_none", &rangebench, {"--rounds", "0"}, 2, ""},
    {"rangebench_option_unknown", &rangebench, {"--bogus"}, 2, ""},
    {"rangebench_help_and_a_range", &rangebench, {"--help", "6"}, 2, ""},
    {"rangebench_help", &rangebench, {"--help"}, 0, "usage: rangebench "},
    {"rangebench_version", &rangebench, {"--version"}, 0, "rangebench (modulo-bias-benches) "},
};

class CommandLine : public testing::TestWithParam<command_line_case> {};

// Each run's second write to standard error and to standard output fails: a refusal, a
// help or a version in two writes would lose its end.
TEST_P(CommandLine, RefusedInOneLineAndStatusTwoBeforeAnyWorkOrAnsweredWithStatusZero) {
  const command_line_case& c = GetParam();
  const std::string file = temporary_path(c.name);
  ::unlink(file.c_str());
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "FILE") arg = file;
    // An option must not become a file in the folder the run starts in.
    if (arg.starts_with('-')) ::unlink(arg.c_str());
  }
  const std::string name = c.program->name;
  for (const int fd : {1, 2}) {
    SCOPED_TRACE(fd);
    const run_result run = run_program(
        c.program->path, {.args = args,
                          .environment = {preloaded({FAILING_WRITE_PATH}),
                                          "FAILING_WRITE=" + std::to_string(fd) + ":2:" +
                                              std::to_string(EIO)}});
    EXPECT_TRUE(exited_with(run.wait_status, c.status)) << describe_status(run.wait_status);
    if (c.status == 2) {
      const std::string try_help = "Try '" + name + " --help' for more information.\n";
      EXPECT_EQ(run.out, "");
      if (!c.said.empty()) {
        EXPECT_EQ(run.err, name + ": " + c.said + "\n" + try_help);
      } else {
        const std::size_t end_of_first = run.err.find('\n');
        EXPECT_EQ(run.err.substr(0, name.size() + 2), name + ": ") << run.err;
        EXPECT_GT(end_of_first, name.size() + 2) << run.err;
        EXPECT_EQ(run.err.substr(end_of_first + 1), try_help) << run.err;
      }
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out.substr(0, c.said.size()), c.said) << run.out;
      ASSERT_FALSE(run.out.empty());
      EXPECT_EQ(run.out.back(), '\n');
    }
  }
  struct stat file_status;
  EXPECT_NE(::stat(file.c_str(), &file_status), 0) << file << " was written";
  ::unlink(file.c_str());
  for (const std::string& arg : args) {
    if (arg.starts_with('-')) {
      EXPECT_NE(::stat(arg.c_str(), &file_status), 0) << arg << " was written";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, CommandLine, testing::ValuesIn(command_line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a terminal ---------------------------------------------------------------------

struct terminal_case {
  const char* name;
  const tested_program* program;
  std::vector<std::string> args;  // of a run of about a second; FILE as above
  const char* work;               // as the meter names it
};

void PrintTo(const terminal_case& c, std::ostream* os) { *os << c.name; }

const terminal_case terminal_cases[] = {
    {"modbench_spread", &modbench_spread, {"1000"}, "seeds"},
    {"value_frequencies", &value_frequencies, {"FILE", "100000000"}, "draws"},
};

// "PREFIX N% (D of T)", then spaces: one progress line as the meter draws it. Read by
// hand, as GCC 12 warns of std::regex in the sanitizer build.
bool is_progress_line(const std::string& piece, const std::string& prefix) {
  if (piece.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  std::size_t at = prefix.size();
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < piece.size() && piece[at] >= '0' && piece[at] <= '9') ++at;
    return at > start;
  };
  const auto literal = [&](const char* text) {
    const std::string_view expected(text);
    if (piece.compare(at, expected.size(), expected) != 0) return false;
    at += expected.size();
    return true;
  };
  if (!(digits() && literal("% (") && digits() && literal(" of ") && digits() && literal(")"))) {
    return false;
  }
  return piece.find_first_not_of(' ', at) == std::string::npos;
}

class OnATerminal : public testing::TestWithParam<terminal_case> {};

// Standard error a terminal: the tool's progress, each line drawn over the one before,
// and nothing else there; the line blank at the end; the output as without a terminal.
TEST_P(OnATerminal, ShowsOnlyItsProgressAndClearsItsLine) {
  const terminal_case& c = GetParam();
  int controller = -1;
  int device = -1;
  ASSERT_EQ(::openpty(&controller, &device, nullptr, nullptr, nullptr), 0);
  termios mode{};
  ::tcgetattr(device, &mode);
  ::cfmakeraw(&mode);  // bytes as written
  ::tcsetattr(device, TCSANOW, &mode);

  const std::string file = temporary_path(std::string("terminal_") + c.name);
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "FILE") arg = file;
  }
  const run_result plain = run_program(c.program->path, {.args = args});
  const std::string plain_file = read_file(file);
  const run_result run = run_program(c.program->path, {.args = args, .err_fd = device});
  const std::string run_file = read_file(file);
  ::unlink(file.c_str());

  // A mark after the run's last byte: what comes before it is the run's.
  constexpr char mark = '\x1f';
  ASSERT_EQ(::write(device, &mark, 1), 1);
  std::string shown;
  for (;;) {
    pollfd ready{controller, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10'000), 1) << "no mark after " << shown;
    char bytes[4096];
    const ssize_t got = ::read(controller, bytes, sizeof bytes);
    ASSERT_GT(got, 0);
    shown.append(bytes, static_cast<std::size_t>(got));
    if (shown.back() == mark) break;
  }
  shown.pop_back();
  ::close(device);
  ::close(controller);

  EXPECT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status);
  EXPECT_TRUE(exited_with(plain.wait_status, 0)) << describe_status(plain.wait_status);
  EXPECT_EQ(run.out, plain.out);
  EXPECT_EQ(run_file, plain_file);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  // Every stretch from a '\r' on is a progress line, or spaces that blank it.
  const std::string progress_prefix = std::string(c.program->name) + ": " + c.work + " ";
  std::string line;
  std::size_t start = 0;
  while (start < shown.size()) {
    ASSERT_EQ(shown[start], '\r') << shown;
    const std::size_t end = std::min(shown.find('\r', start + 1), shown.size());
    const std::string piece = shown.substr(start + 1, end - start - 1);
    EXPECT_TRUE(is_progress_line(piece, progress_prefix) ||
                piece.find_first_not_of(' ') == std::string::npos)
        << "[" << piece << "]";
    line = piece;
    start = end;
  }
  // The last stretch blanks the line, and the cursor is back at its start.
  EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << "[" << line << "]";
}

INSTANTIATE_TEST_SUITE_P(Runs, OnATerminal, testing::ValuesIn(terminal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- short of memory ------------------------------------------------------------------

struct failing_malloc_case {
  const char* name;
  const tested_program* program;
  int first_failing_call;
  std::vector<std::string> args = {};  // of a run that does not end whole: else short_run
  int status = 0;                      // of that run when memory suffices
};

void PrintTo(const failing_malloc_case& c, std::ostream* os) { *os << c.name; }

// From the first call on nothing can be allocated, not even the exception: std::terminate
// without one. Later, a std::bad_alloc that some handler catches or none does; or the run
// needs fewer allocations and ends whole.
const failing_malloc_case failing_malloc_cases[] = {
    {"modbench_first", &modbench, 1},
    {"modbench_second", &modbench, 2},
    {"modbench_eighth", &modbench, 8},
    {"unibench_first", &unibench, 1},
    {"unibench_hundredth", &unibench, 100},
    {"modbench_spread_first", &modbench_spread, 1},
    {"modbench_spread_twentieth", &modbench_spread, 20},
    {"value_frequencies_first", &value_frequencies, 1},
    {"value_frequencies_third", &value_frequencies, 3},
    {"rangebench_first", &rangebench, 1},
    {"rangebench_tenth", &rangebench, 10},
    {"rangebench_hundredth", &rangebench, 100},
    // A refusal and a help short of memory: the out-of-memory line alone, or the run's own.
    {"modbench_spread_refused_first", &modbench_spread, 1, {"0"}, 2},
    {"modbench_spread_refused_second", &modbench_spread, 2, {"0"}, 2},
    {"value_frequencies_refused_third", &value_frequencies, 3, {"x", "-1"}, 2},
    {"value_frequencies_help_second", &value_frequencies, 2, {"--help"}, 0},
    {"modbench_spread_version_third", &modbench_spread, 3, {"--version"}, 0},
};

class FailingMalloc : public testing::TestWithParam<failing_malloc_case> {};

// The second write to standard error fails: a line written in two would lose its end.
TEST_P(FailingMalloc, EndsWithTheOutOfMemoryLineInOneWriteOrWhole) {
  const failing_malloc_case& c = GetParam();
  const tested_program& program = *c.program;
  const bool own_args = !c.args.empty();
  const auto environment = [](int failing_call) {
    return std::vector<std::string>{preloaded({FAILING_MALLOC_PATH, FAILING_WRITE_PATH}),
                                    "FAILING_MALLOC=" + std::to_string(failing_call),
                                    "FAILING_WRITE=2:2:" + std::to_string(EIO)};
  };
  const run_result run =
      run_program(program.path, {.args = own_args ? c.args : program.short_run,
                                 .environment = environment(c.first_failing_call)});
  if (c.first_failing_call == 1 || !exited_with(run.wait_status, c.status)) {
    EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
    EXPECT_EQ(run.err, out_of_memory_line(program));
  } else if (own_args) {
    // As the same run with memory to spare.
    const run_result spared = run_program(program.path, {.args = c.args});
    EXPECT_EQ(run.err, spared.err);
    EXPECT_EQ(run.out, spared.out);
  } else {
    EXPECT_EQ(run.err, "");
    expect_whole_output(program, run.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, FailingMalloc, testing::ValuesIn(failing_malloc_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class AddressSpaceLimit : public testing::TestWithParam<const tested_program*> {};

// From limits where the loader cannot start the program (status 127) up to where it runs
// whole, 25 KiB apart, the report captured: modbench ended by std::terminate in a narrow
// band after its first line, and the tools wherever they ran short. Stops after two whole
// runs in a row.
TEST_P(AddressSpaceLimit, EndsWithTheOutOfMemoryLineOrWholeAtEveryLimit) {
  const tested_program& program = *GetParam();
  int out_of_memory = 0;
  int whole_in_a_row = 0;
  const auto run_at = [&program](int kilobytes, const std::vector<std::string>& args) {
    return run_program(
        program.path,
        {.args = args,
         .launcher = {"/bin/sh", "-c",
                      "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\""}});
  };
  for (int kilobytes = 2000; kilobytes <= 64000 && whole_in_a_row < 2; kilobytes += 25) {
    const run_result run = run_at(kilobytes, program.short_run);
    if (exited_with(run.wait_status, 127)) continue;  // could not load
    // Debian 13's loader (glibc 2.41) faults itself, writing to address 0, at a limit just
    // above those where it says it cannot load. A fault with nothing written is the
    // loader's where a run of --version fails there too without a word (modbench and
    // unibench ignore it and run whole, which shows they load).
    const auto fault_without_a_word = [](const run_result& r) {
      return WIFSIGNALED(r.wait_status) && WTERMSIG(r.wait_status) == SIGSEGV &&
             r.out.empty() && r.err.empty();
    };
    if (fault_without_a_word(run)) {
      const run_result version = run_at(kilobytes, {"--version"});
      if (exited_with(version.wait_status, 127) || fault_without_a_word(version)) continue;
    }
    if (exited_with(run.wait_status, 0)) {
      ASSERT_EQ(run.err, "") << " at " << kilobytes << " KiB";
      expect_whole_output(program, run.out);
      ++whole_in_a_row;
      continue;
    }
    whole_in_a_row = 0;
    ASSERT_TRUE(exited_with(run.wait_status, 1))
        << describe_status(run.wait_status) << " at " << kilobytes << " KiB: " << run.err;
    ASSERT_EQ(run.err, out_of_memory_line(program)) << " at " << kilobytes << " KiB";
    ++out_of_memory;
  }
  EXPECT_GT(out_of_memory, 0) << program.name << " never ran short";
  EXPECT_EQ(whole_in_a_row, 2) << program.name << " never ran whole";
}

INSTANTIATE_TEST_SUITE_P(Programs, AddressSpaceLimit, testing::ValuesIn(every_program),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
