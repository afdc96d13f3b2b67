#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How far a long piece of work has come, on standard error when a person watches it.
namespace modbias {

// "<program>: <what> N% (done of total)" on standard error, rewritten in place with '\r'
// a few times a second, and cleared when the meter is finished. Only when standard error
// is a terminal: a log or a pipe gets nothing. A write to the terminal that fails ends the
// meter's writes and nothing else: the run goes on, nothing more is said.
//
// Finish the meter (finish(), or its end of scope) before writing anything else to
// standard error, so that a failure line does not start inside the meter's line.
class progress_meter {
 public:
  progress_meter(std::string_view program, std::string_view what, std::uint64_t total);
  // As above, drawing at most once every `least_interval` (zero: at every advance), for
  // tests that want each call seen.
  progress_meter(std::string_view program, std::string_view what, std::uint64_t total,
                 std::chrono::steady_clock::duration least_interval);
  progress_meter(const progress_meter&) = delete;
  progress_meter& operator=(const progress_meter&) = delete;
  ~progress_meter();

  // `done` of the total are done. Cheap enough to call at every step of a hot loop: it
  // reads the clock only every so many calls, fewer the faster the calls come.
  void advance(std::uint64_t done) {
    if (shown_ && --calls_until_clock_ == 0) {
      look_at_clock(done);
    }
  }

  // Clears the line if one was drawn; the meter draws nothing afterwards.
  void finish();

 private:
  void look_at_clock(std::uint64_t done);
  void draw(std::uint64_t done);
  // Writes to standard error; a failure stops the meter.
  void put(const char* text, std::size_t size);

  bool shown_ = false;  // standard error is a terminal and no write has failed
  std::uint64_t calls_until_clock_ = 1;
  std::uint64_t calls_between_clocks_ = 1;
  std::uint64_t total_;
  std::chrono::steady_clock::duration least_interval_;
  std::chrono::steady_clock::time_point last_clock_;
  std::chrono::steady_clock::time_point last_draw_;
  std::string prefix_;         // "<program>: <what> "
  std::size_t drawn_size_ = 0;  // of the line on the terminal now, 0 when none
};

}  // namespace modbias
