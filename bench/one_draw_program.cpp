// modbench or unibench (ONE_DRAW_UNIBENCH) with every draw made one at a time: the source
// is wrapped in a type that has only operator(), so run_trials cannot take the bulk path.
// The same report as the program's; the baseline that its bulk calls are timed against.
#include <iostream>

#include "console/checked_output.h"
#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "programs/program_run.h"

#ifdef ONE_DRAW_UNIBENCH
#include "programs/unibench/unibench_program.h"
#include "sources/mt19937/mt19937_source.h"
#else
#include "programs/modbench/modbench_program.h"
#include "sources/portable_rand/stdlib_source.h"
#endif

namespace {

using namespace modbias;

template <class Source>
class one_draw_only {
 public:
  explicit one_draw_only(Source& source) : source_(source) {}
  int operator()() { return source_(); }

 private:
  Source& source_;
};

}  // namespace

int main() {
  checked_output standard_output;
  checked_output_stream out(standard_output);
  const program_io io{out, std::cerr, [&] { return standard_output.finish(); }};
#ifdef ONE_DRAW_UNIBENCH
  mt19937_source source(read_device_seed());
  one_draw_only<mt19937_source> draws(source);
  return finish_report("one_draw_unibench", run_trials(draws, report_layout::padded, io.out),
                       io);
#else
  stdlib_source source(stdlib_source::seed_of(read_calendar_clock()));
  one_draw_only<stdlib_source> draws(source);
  return finish_report("one_draw_modbench", write_modbench_report(draws, io.out), io);
#endif
}
