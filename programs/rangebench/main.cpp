// rangebench: is a way of drawing a value in a range biased, for this range, and what does
// an exact one cost? Every common way side by side: its exact bias, counted over every raw
// value, and its time per output on this processor, a verdict first.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/command_line.h"
#include "console/out_of_memory_ending.h"
#include "programs/rangebench/answer_layout.h"
#include "programs/rangebench/processor_name.h"
#include "programs/rangebench/range_command.h"
#include "programs/rangebench/way_times.h"

namespace {

using namespace modbias;

constexpr const char* program = "rangebench";

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto read = read_command_line(args);
  if (const auto* reason = std::get_if<std::string>(&read)) {
    return refuse_command_line(program, *reason);
  }
  const range_request& r = std::get<range_request>(read);
  switch (r.what) {
    case range_request::action::help:
      return print_text(program, help_text());
    case range_request::action::version:
      return print_text(program, version_text(program));
    case range_request::action::processor:
      return print_text(program, processor_name() + '\n');
    case range_request::action::report:
      break;
  }
  return print_text(program, report_in(r.format, answer_request(r)) + '\n');
}

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("rangebench");

int main(int argc, char** argv) { return run(argc, argv); }
