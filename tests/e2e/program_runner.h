#pragma once

// Starting a built program as a process of its own, with the descriptors, environment and
// signal disposition a test chooses, and reading what it wrote and how it ended.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace modbias::e2e {

enum class input { empty, closed };
enum class output { captured, closed, full, broken_pipe };
enum class sigpipe { default_action, ignored };

struct run_options {
  std::vector<std::string> args{};
  input in = input::empty;
  output out = output::captured;
  sigpipe on_sigpipe = sigpipe::default_action;
  std::vector<std::string> environment{};  // NAME=value, ahead of this process's own
  std::vector<std::string> launcher{};     // a command that execs the program as its $0
  int err_fd = -1;  // standard error, e.g. a terminal, in place of the captured file
};

struct run_result {
  int wait_status = 0;
  std::string out;
  std::string err;
};

[[noreturn]] inline void throw_errno(const char* what) {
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
  // Every descriptor from `first` up, whatever this process inherited.
  void add_close_from(int first) {
    check(::posix_spawn_file_actions_addclosefrom_np(&actions_, first));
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
inline pid_t spawn_program(const char* path, const run_options& options,
                           const file_actions& actions) {
  std::vector<std::string> strings = options.launcher;
  strings.push_back(path);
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
  const int rc = ::posix_spawn(&pid, strings.front().c_str(), actions.get(), &attributes,
                               argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), path);
  return pid;
}

inline int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  return status;
}

inline run_result run_program(const char* path, const run_options& options = {}) {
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
  actions.add_dup2(options.err_fd >= 0 ? options.err_fd : err_file.fd(), STDERR_FILENO);
  // The program's own files then take the descriptors from 3 up, as from a shell.
  actions.add_close_from(3);

  run_result result;
  result.wait_status = wait_for(spawn_program(path, options, actions));
  result.out = out_file.read_all();
  result.err = err_file.read_all();
  return result;
}

inline std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

inline bool exited_with(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin != text.size()) lines.push_back(text.substr(begin));  // unterminated tail
  return lines;
}

}  // namespace modbias::e2e
