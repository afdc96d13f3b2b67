#include "console/progress.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace modbias {
namespace {

constexpr std::chrono::steady_clock::duration default_interval = std::chrono::milliseconds(250);
// Clock readings at most every 2^24 calls: a few milliseconds of the cheapest loop.
constexpr std::uint64_t most_calls_between_clocks = std::uint64_t{1} << 24;
// The meter's line within 80 columns at 20-digit counts, its program and work cut to fit.
constexpr std::size_t longest_prefix = 28;

bool standard_error_is_terminal() {
#if defined(_WIN32)
  return _isatty(2) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

progress_meter::progress_meter(std::string_view program, std::string_view what,
                               std::uint64_t total)
    : progress_meter(program, what, total, default_interval) {}

progress_meter::progress_meter(std::string_view program, std::string_view what,
                               std::uint64_t total,
                               std::chrono::steady_clock::duration least_interval)
    : shown_(standard_error_is_terminal()),
      total_(total),
      least_interval_(least_interval),
      last_clock_(std::chrono::steady_clock::now()),
      last_draw_(last_clock_) {
  if (shown_) {
    prefix_.append(program).append(": ").append(what);
    prefix_.resize(std::min(prefix_.size(), longest_prefix));
    prefix_ += ' ';
  }
}

progress_meter::~progress_meter() { finish(); }

void progress_meter::look_at_clock(std::uint64_t done) {
  const auto now = std::chrono::steady_clock::now();
  const auto since_clock = now - last_clock_;
  last_clock_ = now;
  // Calls that come fast read the clock less often; slow ones, more often again.
  if (since_clock < least_interval_ / 16 && calls_between_clocks_ < most_calls_between_clocks) {
    calls_between_clocks_ *= 2;
  } else if (since_clock > least_interval_ && calls_between_clocks_ > 1) {
    calls_between_clocks_ /= 2;
  }
  calls_until_clock_ = calls_between_clocks_;
  if (now - last_draw_ >= least_interval_) {
    last_draw_ = now;
    draw(done);
  }
}

void progress_meter::draw(std::uint64_t done) {
  done = std::min(done, total_);
  // In double: done * 100 overflows past 2^64 / 100.
  const unsigned percent =
      total_ == 0 ? 100u
                  : static_cast<unsigned>(static_cast<double>(done) * 100.0 /
                                          static_cast<double>(total_));
  // Allocates nothing: a run short of memory still shows its progress.
  char line[128];
  line[0] = '\r';
  std::memcpy(line + 1, prefix_.data(), prefix_.size());
  std::size_t size = 1 + prefix_.size();
  const int figures = std::snprintf(line + size, sizeof line - size,
                                    "%u%% (%" PRIu64 " of %" PRIu64 ")", std::min(percent, 100u),
                                    done, total_);
  size += static_cast<std::size_t>(std::max(figures, 0));
  size = std::min(size, sizeof line - 1);
  const std::size_t text_size = size - 1;
  // Spaces over the end of a longer line before.
  const std::size_t padding = std::min(drawn_size_ > text_size ? drawn_size_ - text_size : 0,
                                       sizeof line - size);
  std::memset(line + size, ' ', padding);
  put(line, size + padding);
  if (shown_) {
    drawn_size_ = text_size;
  }
}

void progress_meter::finish() {
  if (shown_ && drawn_size_ > 0) {
    char blank[128];
    const std::size_t size = std::min(drawn_size_, sizeof blank - 2);
    blank[0] = '\r';
    std::memset(blank + 1, ' ', size);
    blank[size + 1] = '\r';
    put(blank, size + 2);
  }
  shown_ = false;
  drawn_size_ = 0;
}

void progress_meter::put(const char* text, std::size_t size) {
  // Straight to the descriptor: std::cerr's state stays the failure lines' own.
#if defined(_WIN32)
  const bool written = _write(2, text, static_cast<unsigned>(size)) == static_cast<int>(size);
#else
  const bool written = ::write(STDERR_FILENO, text, size) == static_cast<ssize_t>(size);
#endif
  if (!written) {
    shown_ = false;
    drawn_size_ = 0;
  }
}

}  // namespace modbias
