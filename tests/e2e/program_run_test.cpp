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
#include <vector>

extern char** environ;

namespace {

constexpr int trials = 10;
constexpr double draws_per_trial = 1e9;
// Far enough out that a correct program fails about once in 10^8 runs.
constexpr double sigmas = 6.0;

struct tested_program {
  const char* name;
  const char* path;
  bool has_header;   // "RAND_MAX = 32767" before the trials
  bool padded;       // counts and averages right-aligned in width 6
  double low_mean;   // expected count of draws equal to 5 per trial
  double high_mean;  // expected count of draws equal to 9995 per trial
};

const tested_program programs[] = {
    // rand() % 10000 with RAND_MAX 32767: 5 has four sources, 9995 three.
    {"modbench", MODBENCH_PATH, true, false, 1e9 * 4 / 32768, 1e9 * 3 / 32768},
    // Uniform draws: every value has probability 1/10000.
    {"unibench", UNIBENCH_PATH, false, true, 1e5, 1e5},
};

void PrintTo(const tested_program& p, std::ostream* os) { *os << p.name; }

std::string program_name(const testing::TestParamInfo<tested_program>& info) {
  return info.param.name;
}

// --- running a program ------------------------------------------------------

enum class input { empty, closed };
enum class output { captured, closed, full, broken_pipe };
enum class sigpipe { default_action, ignored };

struct run_options {
  std::vector<std::string> args{};
  input in = input::empty;
  output out = output::captured;
  sigpipe on_sigpipe = sigpipe::default_action;
  std::vector<std::string> environment{};  // NAME=value, ahead of this process's own
};

struct run_result {
  int wait_status = 0;
  std::string out;
  std::string err;
};

[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// An unlinked temporary file, so nothing is left behind if a check fails.
class temp_file {
 public:
  temp_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/e2e_XXXXXX";
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) throw_errno("mkstemp");
    ::unlink(name.c_str());
    // Only the dup2'ed copy may reach the child.
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  }
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  ~temp_file() { ::close(fd_); }

  int fd() const { return fd_; }

  std::string read_all() const {
    std::string text;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw_errno("pread");
      }
      if (n == 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      offset += n;
    }
  }

 private:
  int fd_ = -1;
};

class file_actions {
 public:
  file_actions() { check(::posix_spawn_file_actions_init(&actions_)); }
  file_actions(const file_actions&) = delete;
  file_actions& operator=(const file_actions&) = delete;
  ~file_actions() { ::posix_spawn_file_actions_destroy(&actions_); }

  void add_close(int fd) { check(::posix_spawn_file_actions_addclose(&actions_, fd)); }
  void add_dup2(int from, int to) {
    check(::posix_spawn_file_actions_adddup2(&actions_, from, to));
  }
  void add_open(int fd, const char* path, int flags) {
    check(::posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0));
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  static void check(int rc) {
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "posix_spawn_file_actions");
  }
  posix_spawn_file_actions_t actions_;
};

// A pipe whose reading end is already closed: every write to it fails with EPIPE.
class broken_pipe {
 public:
  broken_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw_errno("pipe2");
    ::close(fds[0]);
    write_fd_ = fds[1];
  }
  broken_pipe(const broken_pipe&) = delete;
  broken_pipe& operator=(const broken_pipe&) = delete;
  ~broken_pipe() { ::close(write_fd_); }

  int write_fd() const { return write_fd_; }

 private:
  int write_fd_ = -1;
};

// Ignores SIGPIPE in this process while it lives, so that a child started meanwhile
// inherits the ignored disposition.
class ignored_sigpipe {
 public:
  ignored_sigpipe() { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  ignored_sigpipe(const ignored_sigpipe&) = delete;
  ignored_sigpipe& operator=(const ignored_sigpipe&) = delete;
  ~ignored_sigpipe() { ::signal(SIGPIPE, previous_); }

 private:
  void (*previous_)(int) = SIG_DFL;
};

// Starts `program` with the descriptors `actions` set up and returns its process id.
pid_t spawn_program(const tested_program& program, const run_options& options,
                    const file_actions& actions) {
  std::vector<std::string> strings{program.path};
  strings.insert(strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment = options.environment;
  std::vector<char*> envp;
  for (std::string& s : environment) envp.push_back(s.data());
  for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
  envp.push_back(nullptr);

  // The child starts with SIGPIPE at its default action unless the test ignores it.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  if (options.on_sigpipe == sigpipe::default_action) {
    sigaddset(&default_signals, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &default_signals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  std::optional<ignored_sigpipe> ignored;
  if (options.on_sigpipe == sigpipe::ignored) ignored.emplace();

  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, program.path, actions.get(), &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), program.path);
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  return status;
}

run_result run_program(const tested_program& program, const run_options& options = {}) {
  temp_file out_file;
  temp_file err_file;
  broken_pipe pipe_without_reader;
  file_actions actions;

  switch (options.in) {
    case input::empty: actions.add_open(STDIN_FILENO, "/dev/null", O_RDONLY); break;
    case input::closed: actions.add_close(STDIN_FILENO); break;
  }
  switch (options.out) {
    case output::captured: actions.add_dup2(out_file.fd(), STDOUT_FILENO); break;
    case output::closed: actions.add_close(STDOUT_FILENO); break;
    case output::full: actions.add_open(STDOUT_FILENO, "/dev/full", O_WRONLY); break;
    case output::broken_pipe:
      actions.add_dup2(pipe_without_reader.write_fd(), STDOUT_FILENO);
      break;
  }
  actions.add_dup2(err_file.fd(), STDERR_FILENO);

  run_result result;
  result.wait_status = wait_for(spawn_program(program, options, actions));
  result.out = out_file.read_all();
  result.err = err_file.read_all();
  return result;
}

std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string cannot_write_line(const tested_program& program, int error) {
  return std::string(program.name) + ": cannot write to standard output: " +
         std::strerror(error);
}

// --- the report's format, rebuilt from the parsed numbers -------------------

std::string pad_left(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string format_count(long long count, bool padded) {
  const std::string s = std::to_string(count);
  return padded ? pad_left(s, 6) : s;
}

std::string format_average(long long sum, bool padded) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(sum) / 10.0);
  return padded ? pad_left(buffer, 6) : std::string(buffer);
}

std::string trial_line(int trial, long long low, long long high, bool padded) {
  return "Trial #" + pad_left(std::to_string(trial), 2) + "  5: " + format_count(low, padded) +
         "    9995: " + format_count(high, padded);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin != text.size()) lines.push_back(text.substr(begin));  // unterminated tail
  return lines;
}

struct trial_counts {
  long long low;
  long long high;
};

// Takes the two numbers out of a trial line; whether the spacing is right is
// decided afterwards by comparing against the rebuilt line.
std::optional<trial_counts> parse_trial_line(const std::string& line) {
  int trial = 0;
  long long low = 0;
  long long high = 0;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "Trial #%d 5: %lld 9995: %lld%n", &trial, &low, &high,
                  &consumed) != 3 ||
      static_cast<std::size_t>(consumed) != line.size() || low < 0 || high < 0) {
    return std::nullopt;
  }
  return trial_counts{low, high};
}

double standard_deviation(double mean) {
  const double p = mean / draws_per_trial;
  return std::sqrt(draws_per_trial * p * (1.0 - p));
}

// Every check the standard output of a complete run must pass.
void check_report(const tested_program& program, const std::string& out) {
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n') << "last line is not terminated";
  const std::vector<std::string> lines = split_lines(out);
  const std::size_t first_trial = program.has_header ? 1 : 0;
  ASSERT_EQ(lines.size(), first_trial + trials + 2) << out;

  if (program.has_header) {
    EXPECT_EQ(lines[0], "RAND_MAX = 32767");
  }

  std::vector<trial_counts> counts;
  long long low_sum = 0;
  long long high_sum = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    const std::string& line = lines[first_trial + trial - 1];
    const std::optional<trial_counts> c = parse_trial_line(line);
    ASSERT_TRUE(c.has_value()) << "not a trial line: \"" << line << '"';
    EXPECT_EQ(line, trial_line(trial, c->low, c->high, program.padded));
    counts.push_back(*c);
    low_sum += c->low;
    high_sum += c->high;
  }

  EXPECT_EQ(lines[first_trial + trials], std::string(19, '-'));
  EXPECT_EQ(lines[first_trial + trials + 1],
            "Averages for 10 trials:  5: " + format_average(low_sum, program.padded) +
                "  9995: " + format_average(high_sum, program.padded));

  const double low_tolerance = sigmas * standard_deviation(program.low_mean);
  const double high_tolerance = sigmas * standard_deviation(program.high_mean);
  bool all_same = true;
  for (int i = 0; i < trials; ++i) {
    const trial_counts& c = counts[static_cast<std::size_t>(i)];
    EXPECT_NEAR(static_cast<double>(c.low), program.low_mean, low_tolerance) << "trial " << i + 1;
    EXPECT_NEAR(static_cast<double>(c.high), program.high_mean, high_tolerance)
        << "trial " << i + 1;
    all_same = all_same && c.low == counts[0].low && c.high == counts[0].high;
  }
  // Ten identical trials would mean each trial replays the same draws.
  EXPECT_FALSE(all_same) << "all ten trials printed the same counts";
}

// --- complete runs ------------------------------------------------------------

struct invocation {
  const char* name;
  std::vector<std::string> args;
  input in;
};

// Arguments and standard input are to be ignored, so each of these must give a
// full, well-formed report.
const invocation invocations[] = {
    {"no_arguments", {}, input::empty},
    {"arguments_and_closed_stdin", {"--help", "x y", "-n", "5"}, input::closed},
};

void PrintTo(const invocation& i, std::ostream* os) { *os << i.name; }

class CompleteRun : public testing::TestWithParam<std::tuple<tested_program, invocation>> {};

TEST_P(CompleteRun, PrintsWellFormedPlausibleReportAndExitsWithZero) {
  const auto& [program, how] = GetParam();
  const run_result run = run_program(program, {.args = how.args, .in = how.in});
  EXPECT_TRUE(exited_with(run.wait_status, 0)) << describe_status(run.wait_status);
  EXPECT_EQ(run.err, "");
  check_report(program, run.out);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CompleteRun,
    testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(invocations)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- standard output that cannot be written -----------------------------------

struct write_failure_case {
  const char* name;
  output out;
  sigpipe on_sigpipe;
  int expected_errno;
};

const write_failure_case write_failures[] = {
    {"closed_stdout", output::closed, sigpipe::default_action, EBADF},
    {"full_stdout", output::full, sigpipe::default_action, ENOSPC},
    {"broken_pipe_with_sigpipe_ignored", output::broken_pipe, sigpipe::ignored, EPIPE},
};

void PrintTo(const write_failure_case& f, std::ostream* os) { *os << f.name; }

class WriteFailure
    : public testing::TestWithParam<std::tuple<tested_program, write_failure_case>> {};

TEST_P(WriteFailure, ReportsTheCauseOnceAndExitsWithOne) {
  const auto& [program, failure] = GetParam();
  const run_result run =
      run_program(program, {.out = failure.out, .on_sigpipe = failure.on_sigpipe});
  EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
  EXPECT_EQ(run.err, cannot_write_line(program, failure.expected_errno) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WriteFailure,
    testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(write_failures)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// SIGPIPE keeps its default action: a reader that has gone ends the program by the
// signal, as it ends any other, with nothing on standard error.
class BrokenPipe : public testing::TestWithParam<tested_program> {};

TEST_P(BrokenPipe, EndsTheProgramBySigPipe) {
  const tested_program& program = GetParam();
  const run_result run = run_program(program, {.out = output::broken_pipe});
  EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGPIPE)
      << describe_status(run.wait_status);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, BrokenPipe, testing::ValuesIn(programs), program_name);

// --- a close of standard output that fails --------------------------------------

// failing_close, preloaded, makes close(1) fail with EIO once it has closed, as a network
// file system does when it finds only then that a write it had accepted failed.
class FailingClose : public testing::TestWithParam<tested_program> {};

TEST_P(FailingClose, IsReportedAfterTheWholeReportWithStatusOne) {
  const tested_program& program = GetParam();
  const run_result run =
      run_program(program, {.environment = {"LD_PRELOAD=" FAILING_CLOSE_PATH}});
  EXPECT_TRUE(exited_with(run.wait_status, 1)) << describe_status(run.wait_status);
  EXPECT_EQ(run.err, cannot_write_line(program, EIO) + "\n");
  check_report(program, run.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, FailingClose, testing::ValuesIn(programs), program_name);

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
