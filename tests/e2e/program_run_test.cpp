// End-to-end checks of the built modbench and unibench programs: each one is
// started as a separate process and only its output and exit status are seen.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

constexpr int kTrials = 10;
constexpr double kDrawsPerTrial = 1e9;
// Far enough out that a correct program fails about once in 10^8 runs.
constexpr double kSigmas = 6.0;

struct Program {
  const char* name;
  const char* path;
  bool has_header;  // "RAND_MAX = 32767" before the trials
  bool padded;      // counts and averages right-aligned in width 6
  double low_mean;  // expected count of draws equal to 5 per trial
  double high_mean; // expected count of draws equal to 9995 per trial
};

const Program kPrograms[] = {
    // rand() % 10000 with RAND_MAX 32767: 5 has four sources, 9995 three.
    {"modbench", MODBENCH_PATH, true, false, 1e9 * 4 / 32768, 1e9 * 3 / 32768},
    // Uniform draws: every value has probability 1/10000.
    {"unibench", UNIBENCH_PATH, false, true, 1e5, 1e5},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// --- running a program ------------------------------------------------------

enum class Stdin { kEmpty, kClosed };
enum class Stdout { kCaptured, kClosed, kFull, kBrokenPipe };
enum class SigPipe { kDefault, kIgnored };

struct RunResult {
  int wait_status = 0;
  std::string out;
  std::string err;
};

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// An unlinked temporary file, so nothing is left behind if a check fails.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/e2e_XXXXXX";
    fd_ = ::mkstemp(templ.data());
    if (fd_ < 0) ThrowErrno("mkstemp");
    ::unlink(templ.c_str());
    // Only the dup2'ed copy may reach the child.
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { ::close(fd_); }

  int fd() const { return fd_; }

  std::string ReadAll() const {
    std::string text;
    char buf[65536];
    off_t offset = 0;
    for (;;) {
      const ssize_t n = ::pread(fd_, buf, sizeof buf, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("pread");
      }
      if (n == 0) return text;
      text.append(buf, static_cast<std::size_t>(n));
      offset += n;
    }
  }

 private:
  int fd_ = -1;
};

class FileActions {
 public:
  FileActions() { Check(::posix_spawn_file_actions_init(&actions_)); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }

  void Close(int fd) { Check(::posix_spawn_file_actions_addclose(&actions_, fd)); }
  void Dup2(int from, int to) {
    Check(::posix_spawn_file_actions_adddup2(&actions_, from, to));
  }
  void Open(int fd, const char* path, int flags) {
    Check(::posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0));
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  static void Check(int rc) {
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "posix_spawn_file_actions");
  }
  posix_spawn_file_actions_t actions_;
};

// A pipe whose reading end is already closed: every write to it fails with EPIPE.
class BrokenPipe {
 public:
  BrokenPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    ::close(fds[0]);
    write_fd_ = fds[1];
  }
  BrokenPipe(const BrokenPipe&) = delete;
  BrokenPipe& operator=(const BrokenPipe&) = delete;
  ~BrokenPipe() { ::close(write_fd_); }

  int write_fd() const { return write_fd_; }

 private:
  int write_fd_ = -1;
};

// Ignores SIGPIPE in this process while it lives, so that a child started meanwhile
// inherits the ignored disposition.
class IgnoredSigPipe {
 public:
  IgnoredSigPipe() { previous_ = ::signal(SIGPIPE, SIG_IGN); }
  IgnoredSigPipe(const IgnoredSigPipe&) = delete;
  IgnoredSigPipe& operator=(const IgnoredSigPipe&) = delete;
  ~IgnoredSigPipe() { ::signal(SIGPIPE, previous_); }

 private:
  void (*previous_)(int) = SIG_DFL;
};

RunResult RunProgram(const Program& program, const std::vector<std::string>& args,
              Stdin in, Stdout out, SigPipe sigpipe = SigPipe::kDefault) {
  TempFile out_file;
  TempFile err_file;
  BrokenPipe broken_pipe;
  FileActions actions;

  switch (in) {
    case Stdin::kEmpty: actions.Open(STDIN_FILENO, "/dev/null", O_RDONLY); break;
    case Stdin::kClosed: actions.Close(STDIN_FILENO); break;
  }
  switch (out) {
    case Stdout::kCaptured: actions.Dup2(out_file.fd(), STDOUT_FILENO); break;
    case Stdout::kClosed: actions.Close(STDOUT_FILENO); break;
    case Stdout::kFull: actions.Open(STDOUT_FILENO, "/dev/full", O_WRONLY); break;
    case Stdout::kBrokenPipe: actions.Dup2(broken_pipe.write_fd(), STDOUT_FILENO); break;
  }
  actions.Dup2(err_file.fd(), STDERR_FILENO);

  std::vector<std::string> strings{program.path};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // The child starts with SIGPIPE at its default action unless the test ignores it.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  if (sigpipe == SigPipe::kDefault) {
    sigaddset(&default_signals, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &default_signals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  }
  std::optional<IgnoredSigPipe> ignored;
  if (sigpipe == SigPipe::kIgnored) ignored.emplace();

  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, program.path, actions.get(), &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ignored.reset();
  if (rc != 0) throw std::system_error(rc, std::generic_category(), program.path);

  RunResult result;
  while (::waitpid(pid, &result.wait_status, 0) < 0) {
    if (errno != EINTR) ThrowErrno("waitpid");
  }
  result.out = out_file.ReadAll();
  result.err = err_file.ReadAll();
  return result;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// --- the report's format, rebuilt from the parsed numbers -------------------

std::string PadLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string FormatCount(long long count, bool padded) {
  const std::string s = std::to_string(count);
  return padded ? PadLeft(s, 6) : s;
}

std::string FormatAverage(long long sum, bool padded) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(sum) / 10.0);
  return padded ? PadLeft(buf, 6) : std::string(buf);
}

std::string TrialLine(int trial, long long low, long long high, bool padded) {
  return "Trial #" + PadLeft(std::to_string(trial), 2) + "  5: " + FormatCount(low, padded) +
         "    9995: " + FormatCount(high, padded);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin != text.size()) lines.push_back(text.substr(begin));  // unterminated tail
  return lines;
}

struct Counts {
  long long low;
  long long high;
};

// Takes the two numbers out of a trial line; whether the spacing is right is
// decided afterwards by comparing against the rebuilt line.
std::optional<Counts> ParseTrialLine(const std::string& line) {
  int trial = 0;
  long long low = 0;
  long long high = 0;
  int consumed = 0;
  if (std::sscanf(line.c_str(), "Trial #%d 5: %lld 9995: %lld%n", &trial, &low, &high,
                  &consumed) != 3 ||
      static_cast<std::size_t>(consumed) != line.size() || low < 0 || high < 0) {
    return std::nullopt;
  }
  return Counts{low, high};
}

double StandardDeviation(double mean) {
  const double p = mean / kDrawsPerTrial;
  return std::sqrt(kDrawsPerTrial * p * (1.0 - p));
}

// Every check a complete, successful run must pass.
void CheckCompleteReport(const Program& program, const RunResult& run) {
  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0)
      << DescribeStatus(run.wait_status);
  EXPECT_EQ(run.err, "");

  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n') << "last line is not terminated";
  const std::vector<std::string> lines = SplitLines(run.out);
  const std::size_t first_trial = program.has_header ? 1 : 0;
  ASSERT_EQ(lines.size(), first_trial + kTrials + 2) << run.out;

  if (program.has_header) {
    EXPECT_EQ(lines[0], "RAND_MAX = 32767");
  }

  std::vector<Counts> counts;
  long long low_sum = 0;
  long long high_sum = 0;
  for (int trial = 1; trial <= kTrials; ++trial) {
    const std::string& line = lines[first_trial + trial - 1];
    const std::optional<Counts> c = ParseTrialLine(line);
    ASSERT_TRUE(c.has_value()) << "not a trial line: \"" << line << '"';
    EXPECT_EQ(line, TrialLine(trial, c->low, c->high, program.padded));
    counts.push_back(*c);
    low_sum += c->low;
    high_sum += c->high;
  }

  EXPECT_EQ(lines[first_trial + kTrials], std::string(19, '-'));
  EXPECT_EQ(lines[first_trial + kTrials + 1],
            "Averages for 10 trials:  5: " + FormatAverage(low_sum, program.padded) +
                "  9995: " + FormatAverage(high_sum, program.padded));

  const double low_tolerance = kSigmas * StandardDeviation(program.low_mean);
  const double high_tolerance = kSigmas * StandardDeviation(program.high_mean);
  bool all_same = true;
  for (int i = 0; i < kTrials; ++i) {
    const Counts& c = counts[static_cast<std::size_t>(i)];
    EXPECT_NEAR(static_cast<double>(c.low), program.low_mean, low_tolerance) << "trial " << i + 1;
    EXPECT_NEAR(static_cast<double>(c.high), program.high_mean, high_tolerance)
        << "trial " << i + 1;
    all_same = all_same && c.low == counts[0].low && c.high == counts[0].high;
  }
  // Ten identical trials would mean each trial replays the same draws.
  EXPECT_FALSE(all_same) << "all ten trials printed the same counts";
}

// --- complete runs ------------------------------------------------------------

struct Invocation {
  const char* name;
  std::vector<std::string> args;
  Stdin in;
};

// Arguments and standard input are to be ignored, so each of these must give a
// full, well-formed report.
const Invocation kInvocations[] = {
    {"NoArguments", {}, Stdin::kEmpty},
    {"ArgumentsAndClosedStdin", {"--help", "x y", "-n", "5"}, Stdin::kClosed},
};

void PrintTo(const Invocation& i, std::ostream* os) { *os << i.name; }

class CompleteRunTest : public ::testing::TestWithParam<std::tuple<Program, Invocation>> {};

TEST_P(CompleteRunTest, PrintsWellFormedPlausibleReport) {
  const auto& [program, invocation] = GetParam();
  CheckCompleteReport(program,
                      RunProgram(program, invocation.args, invocation.in, Stdout::kCaptured));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CompleteRunTest,
    ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kInvocations)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// --- standard output that cannot be written -----------------------------------

struct WriteFailure {
  const char* name;
  Stdout out;
  SigPipe sigpipe;
  int expected_errno;
};

const WriteFailure kWriteFailures[] = {
    {"ClosedStdout", Stdout::kClosed, SigPipe::kDefault, EBADF},
    {"FullStdout", Stdout::kFull, SigPipe::kDefault, ENOSPC},
    {"BrokenPipeWithSigPipeIgnored", Stdout::kBrokenPipe, SigPipe::kIgnored, EPIPE},
};

void PrintTo(const WriteFailure& f, std::ostream* os) { *os << f.name; }

class WriteFailureTest : public ::testing::TestWithParam<std::tuple<Program, WriteFailure>> {};

TEST_P(WriteFailureTest, ReportsErrorOnceAndExitsWithOne) {
  const auto& [program, failure] = GetParam();
  const RunResult run = RunProgram(program, {}, Stdin::kEmpty, failure.out, failure.sigpipe);
  EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 1)
      << DescribeStatus(run.wait_status);
  EXPECT_EQ(run.err, std::string(program.name) + ": cannot write to standard output: " +
                         std::strerror(failure.expected_errno) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WriteFailureTest,
    ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kWriteFailures)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// SIGPIPE keeps its default action: a reader that has gone ends the program by the
// signal, as it ends any other, with nothing on standard error.
class BrokenPipeTest : public ::testing::TestWithParam<Program> {};

TEST_P(BrokenPipeTest, EndsTheProgramBySigPipe) {
  const Program& program = GetParam();
  const RunResult run = RunProgram(program, {}, Stdin::kEmpty, Stdout::kBrokenPipe);
  EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGPIPE)
      << DescribeStatus(run.wait_status);
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Programs, BrokenPipeTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
