// End-to-end checks of the built modbench and unibench programs: each one is
// started as a separate process and only its output and exit status are seen.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/e2e/program_runner.h"
#include "tests/e2e/report_format.h"
#include "tests/golden/golden_file.h"

namespace {

using modbias::report_format::report_shape;

struct tested_program {
  const char* name;
  const char* path;
  const report_shape* shape;
};

const tested_program programs[] = {
    {"modbench", MODBENCH_PATH, &modbias::report_format::modbench},
    {"unibench", UNIBENCH_PATH, &modbias::report_format::unibench},
};

void PrintTo(const tested_program& p, std::ostream* os) { *os << p.name; }

std::string program_name(const testing::TestParamInfo<tested_program>& info) {
  return info.param.name;
}

// --- running a program ------------------------------------------------------

using namespace modbias::e2e;

pid_t spawn_program(const tested_program& program, const run_options& options,
                    const file_actions& actions) {
  return modbias::e2e::spawn_program(program.path, options, actions);
}

run_result run_program(const tested_program& program, const run_options& options = {}) {
  return modbias::e2e::run_program(program.path, options);
}

std::string cannot_write_line(const tested_program& program, int error) {
  return std::string(program.name) + ": cannot write to standard output: " +
         std::strerror(error);
}

void expect_whole_report(const tested_program& program, const std::string& out) {
  for (const std::string& problem : modbias::report_format::report_problems(*program.shape, out)) {
    ADD_FAILURE() << program.name << ": " << problem;
  }
}

// --- one run per case and program --------------------------------------------

enum class ending {
  whole_report,               // exit 0, nothing on standard error
  cannot_write,               // exit 1, one failure line naming `error`
  whole_report_close_failed,  // the report whole, then exit 1 with that line
  killed_by_sigpipe,          // the default action of SIGPIPE, nothing on standard error
};

struct run_case {
  const char* name;
  run_options options;
  ending expected;
  int error = 0;
};

// Arguments and standard input are ignored; a standard output that cannot be written is
// reported with its cause (SIGPIPE keeps its default action, so a reader that has gone
// ends the program as it ends any other); a close that fails after the report is whole
// (failing_close, preloaded, as a network file system reports a write only then) too.
const run_case run_cases[] = {
    {"no_arguments", {}, ending::whole_report},
    {"arguments_and_closed_stdin",
     {.args = {"--help", "x y", "-n", "5"}, .in = input::closed},
     ending::whole_report},
    {"closed_stdout", {.out = output::closed}, ending::cannot_write, EBADF},
    {"full_stdout", {.out = output::full}, ending::cannot_write, ENOSPC},
    {"broken_pipe_with_sigpipe_ignored",
     {.out = output::broken_pipe, .on_sigpipe = sigpipe::ignored},
     ending::cannot_write,
     EPIPE},
    {"broken_pipe", {.out = output::broken_pipe}, ending::killed_by_sigpipe},
    {"failing_close",
     {.environment = {"LD_PRELOAD=" FAILING_CLOSE_PATH}},
     ending::whole_report_close_failed,
     EIO},
};

void PrintTo(const run_case& c, std::ostream* os) { *os << c.name; }

class ProgramRun : public testing::TestWithParam<std::tuple<tested_program, run_case>> {};

TEST_P(ProgramRun, EndsAsItShould) {
  const auto& [program, c] = GetParam();
  const run_result run = run_program(program, c.options);
  switch (c.expected) {
    case ending::whole_report:
      EXPECT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status);
      EXPECT_EQ(run.err, "");
      expect_whole_report(program, run.out);
      break;
    case ending::cannot_write:
      EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
      EXPECT_EQ(run.err, cannot_write_line(program, c.error) + "\n");
      break;
    case ending::whole_report_close_failed:
      EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
      EXPECT_EQ(run.err, cannot_write_line(program, c.error) + "\n");
      expect_whole_report(program, run.out);
      break;
    case ending::killed_by_sigpipe:
      EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGPIPE)
          << describe_status(run.wait_status);
      EXPECT_EQ(run.err, "");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramRun, testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(run_cases)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- the clock modbench reads ----------------------------------------------------

// modbench whole, its clock held by libfaketime at a reading whose report is known: only
// time(nullptr) read as the seed gives it (the seams take their clock from the test).
TEST(ModbenchClock, SeedsFromTheCalendarTimeItReads) {
#ifndef FAKETIME_PATH
  GTEST_SKIP() << "libfaketime was not found when the build was configured";
#else
  for (const auto& [reading, golden] :
       {std::pair{"20261220", "modbench_seed_20261220.txt"},
        std::pair{"4294967295", "modbench_seed_4294967295.txt"}}) {
    const run_result run = run_program(
        programs[0], {.environment = {"LD_PRELOAD=" FAKETIME_PATH, "FAKETIME_FMT=%s",
                                      std::string("FAKETIME=") + reading}});
    EXPECT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, golden_file(golden)) << "clock " << reading;
  }
#endif
}

// --- short of memory ----------------------------------------------------------

// Address-space limits from where the loader cannot even start a program to where it runs
// with room to spare, its standard output full: each run must end with its failure line
// and status 1 (or fail to load, status 127), never by a signal. With `enough`, stops after
// that many runs in a row got to write (a unibench run that does draws a whole trial).
void expect_a_failure_line_at_every_limit(const tested_program& program, int from_kilobytes,
                                          int to_kilobytes, int step, int enough = 0) {
  int reported = 0;
  int wrote_in_a_row = 0;
  for (int kilobytes = from_kilobytes;
       kilobytes <= to_kilobytes && (enough == 0 || wrote_in_a_row < enough);
       kilobytes += step) {
    const run_result run = run_program(
        program, {.out = output::full,
                  .launcher = {"/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) +
                                                    " && exec \"$0\""}});
    if (exited_with(run.wait_status, 127)) continue;  // could not load
    ASSERT_TRUE(exited_with(run.wait_status, 1))
        << describe_status(run.wait_status) << " at " << kilobytes << " KiB: " << run.err;
    const std::string line = run.err.substr(0, run.err.find('\n'));
    const bool wrote = line == cannot_write_line(program, ENOSPC);
    ASSERT_TRUE(wrote || line == std::string(program.name) + ": out of memory")
        << run.err << " at " << kilobytes << " KiB";
    wrote_in_a_row = wrote ? wrote_in_a_row + 1 : 0;
    ++reported;
  }
  EXPECT_GT(reported, 0) << program.name << " never got to run";
  EXPECT_GT(wrote_in_a_row, 0) << program.name << " never ran with room to spare";
}

// A failure line that allocated ended modbench by std::terminate in a narrow band of limits.
TEST(ShortOfMemory, ModbenchReportsAFullStandardOutputAtEveryLimit) {
  expect_a_failure_line_at_every_limit(programs[0], 2000, 12000, 25);
}

// libhwy's static initializer, short of memory before main, ended unibench by
// std::terminate (status 134) at limits some 70 KiB wide. Page by page.
TEST(ShortOfMemory, UnibenchReportsAFullStandardOutputAtEveryLimit) {
  expect_a_failure_line_at_every_limit(programs[1], 2000, 32000, 4, 8);
}

// --- many runs failing at once on one standard error ----------------------------

// A pipe filled to the brim: a write to it blocks until the test closes the reading end,
// and then every blocked writer fails with EPIPE at the same moment.
class full_pipe {
 public:
  full_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno("pipe2");
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    ::fcntl(write_fd_, F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'x');
    while (::write(write_fd_, page.data(), page.size()) > 0) {
    }
    while (::write(write_fd_, "x", 1) > 0) {
    }
    if (errno != EAGAIN) throw_errno("filling a pipe");
    // The children share this open file and must block on it.
    ::fcntl(write_fd_, F_SETFL, 0);
  }
  full_pipe(const full_pipe&) = delete;
  full_pipe& operator=(const full_pipe&) = delete;
  ~full_pipe() {
    close_reader();
    ::close(write_fd_);
  }

  int write_fd() const { return write_fd_; }

  void close_reader() {
    if (read_fd_ >= 0) ::close(read_fd_);
    read_fd_ = -1;
  }

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// Whether process `pid` is asleep in a write to a pipe (the kernel names the function it
// waits in pipe_write or anon_pipe_write) or has ended.
bool blocked_in_pipe_write_or_ended(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t state_at = line.rfind(") ");
  if (state_at == std::string::npos || state_at + 2 >= line.size() || line[state_at + 2] == 'Z') {
    return true;
  }
  std::ifstream wchan(proc + "/wchan");
  std::string waits_in;
  std::getline(wchan, waits_in);
  return waits_in.find("pipe_write") != std::string::npos;
}

class SharedStandardError : public testing::TestWithParam<tested_program> {};

// Sixty writers sharing one standard error garbled a few lines per round when a failure
// line went out in three writes (prefix, reason, newline).
TEST_P(SharedStandardError, GetsEveryFailureLineWholeFromManyRunsFailingAtOnce) {
  constexpr int writers = 60;
  const tested_program& program = GetParam();
  temp_file err_file;
  full_pipe stdout_pipe;
  file_actions actions;
  actions.add_open(STDIN_FILENO, "/dev/null", O_RDONLY);
  actions.add_dup2(stdout_pipe.write_fd(), STDOUT_FILENO);
  actions.add_dup2(err_file.fd(), STDERR_FILENO);

  std::vector<pid_t> pids;
  for (int i = 0; i < writers; ++i) {
    pids.push_back(spawn_program(program, {.on_sigpipe = sigpipe::ignored}, actions));
  }
  // The more writers wait on the pipe when it breaks, the more fail at the same moment.
  // Where the kernel does not tell, the test goes on after the deadline with fewer.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (pid_t pid : pids) {
    while (!blocked_in_pipe_write_or_ended(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  stdout_pipe.close_reader();

  int other_statuses = 0;
  std::string some_other_status;
  for (pid_t pid : pids) {
    const int status = wait_for(pid);
    if (!exited_with(status, 1)) {
      ++other_statuses;
      some_other_status = describe_status(status);
    }
  }
  EXPECT_EQ(other_statuses, 0) << "for instance " << some_other_status;

  const std::vector<std::string> lines = split_lines(err_file.read_all());
  const std::string expected = cannot_write_line(program, EPIPE);
  std::vector<std::string> garbled;
  for (const std::string& line : lines) {
    if (line != expected) garbled.push_back(line);
  }
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(writers));
  EXPECT_TRUE(garbled.empty()) << garbled.size() << " lines are not \"" << expected
                               << "\", the first: \"" << garbled.front() << '"';
}

INSTANTIATE_TEST_SUITE_P(Programs, SharedStandardError, testing::ValuesIn(programs),
                         program_name);

}  // namespace
