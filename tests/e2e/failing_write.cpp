// Preloaded into a program by the end-to-end tests: the write to one descriptor whose
// number FAILING_WRITE names fails, with the error it names, and the writes before and
// after it go through. FAILING_WRITE="DESCRIPTOR:CALL:ERRNO", e.g. "1:3:5" (the third
// write to standard output fails with EIO); the descriptor need not be open yet. The C
// library's own writes, which a preloaded write() cannot replace, are caught in the kernel:
// a seccomp filter traps every write and writev to that descriptor into a handler here,
// which makes the others as pwritev2 at the current position, a call the filter lets by.
//
// FAILING_CLOSE="DESCRIPTOR:ERRNO" likewise fails every close of that descriptor with that
// error, as a network file system reports at close a write that failed after it was
// accepted: the close the C library's fclose makes, which a preloaded close() does not
// reach either. The descriptor is left open; the process ends soon after.
//
// FAILING_WRITE_COUNT=PATH keeps in that file how many writes to the watched descriptor
// the process has made so far, in decimal: a run with call 0 (none fails) counts a whole
// run's writes.

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

#if defined(__x86_64__)
constexpr unsigned this_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned this_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned this_arch = AUDIT_ARCH_AARCH64;
#else
#error "failing_write: no registers known for this processor"
#endif

int watched_fd = -1;
long failing_call = 0;
int failing_error = 0;
long calls = 0;
int closing_fd = -1;
int closing_error = 0;
int count_fd = -1;

// The count in decimal over what the file held, by calls safe in a signal handler.
void keep_count() {
  char digits[24];
  std::size_t size = 0;
  char reversed[24];
  for (long n = calls; size == 0 || n > 0; n /= 10) reversed[size++] = static_cast<char>('0' + n % 10);
  for (std::size_t i = 0; i < size; ++i) digits[i] = reversed[size - 1 - i];
  digits[size++] = '\n';
  [[maybe_unused]] const ssize_t written = ::pwrite(count_fd, digits, size, 0);
  [[maybe_unused]] const int truncated =
      ::ftruncate(count_fd, static_cast<off_t>(size));
}

long read_number(const char*& text) {
  long value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
  if (*text == ':') ++text;
  return value;
}

// The system call's arguments and result in the trapped context.
struct trapped_call {
  long* result;  // where the call's result goes back
  long args[3];
};

trapped_call trapped(void* context) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  greg_t* r = uc->uc_mcontext.gregs;
  return {reinterpret_cast<long*>(&r[REG_RAX]), {r[REG_RDI], r[REG_RSI], r[REG_RDX]}};
#elif defined(__i386__)
  greg_t* r = uc->uc_mcontext.gregs;
  return {reinterpret_cast<long*>(&r[REG_EAX]), {r[REG_EBX], r[REG_ECX], r[REG_EDX]}};
#else
  auto* r = uc->uc_mcontext.regs;
  return {reinterpret_cast<long*>(&r[0]),
          {static_cast<long>(r[0]), static_cast<long>(r[1]), static_cast<long>(r[2])}};
#endif
}

void on_trapped_write(int, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const trapped_call call = trapped(context);
  long result = 0;
  if (info->si_syscall == SYS_close) {
    result = -closing_error;
  } else if (++calls == failing_call) {
    result = -failing_error;
  } else {
    iovec one = {reinterpret_cast<void*>(call.args[1]), static_cast<std::size_t>(call.args[2])};
    const bool is_writev = info->si_syscall == SYS_writev;
    const long vector = is_writev ? call.args[1] : reinterpret_cast<long>(&one);
    const long count = is_writev ? call.args[2] : 1;
    // Position -1 in both halves: the file's own, as write and writev take.
    const long done = ::syscall(SYS_pwritev2, call.args[0], vector, count, -1L, -1L, 0L);
    result = done < 0 ? -errno : done;
  }
  if (count_fd >= 0 && info->si_syscall != SYS_close) keep_count();
  *call.result = result;
  errno = saved_errno;
}

// A value in the environment, read without the C library: linked to run first (before
// the program's own earliest initializer), this runs before the C library's.
const char* setting_in(char** environment, const char* name) {
  for (char** variable = environment; *variable != nullptr; ++variable) {
    std::size_t i = 0;
    while (name[i] != '\0' && (*variable)[i] == name[i]) ++i;
    if (name[i] == '\0') return *variable + i;
  }
  return nullptr;
}

// The loader hands ELF initializers the program's arguments and environment.
[[gnu::constructor]] void arm(int, char**, char** environment) {
  const char* write_setting = setting_in(environment, "FAILING_WRITE=");
  const char* close_setting = setting_in(environment, "FAILING_CLOSE=");
  if (write_setting == nullptr && close_setting == nullptr) return;
  if (write_setting != nullptr) {
    watched_fd = static_cast<int>(read_number(write_setting));
    failing_call = read_number(write_setting);
    failing_error = static_cast<int>(read_number(write_setting));
  }
  if (close_setting != nullptr) {
    closing_fd = static_cast<int>(read_number(close_setting));
    closing_error = static_cast<int>(read_number(close_setting));
  }
  if (const char* count_path = setting_in(environment, "FAILING_WRITE_COUNT=")) {
    // Above the descriptors a program opens from 3 up, which the tests expect in order.
    const int opened = ::open(count_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (opened >= 0) {
      count_fd = ::dup3(opened, 1000, O_CLOEXEC);
      ::close(opened);
      calls = 0;
      keep_count();
    }
  }

  struct sigaction action = {};
  action.sa_sigaction = on_trapped_write;
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGSYS, &action, nullptr);

  // A descriptor left at -1 matches no call.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_writev, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close, 2, 5),
      // write, writev: to the watched descriptor?
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(watched_fd), 2, 3),
      // close: of the closing descriptor?
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(closing_fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                              filter};
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

}  // namespace
