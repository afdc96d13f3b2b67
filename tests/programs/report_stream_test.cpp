// What each program's report puts on its stream, drawn from scripted trials: the whole
// text, a flush after every line, and a failure whenever the stream takes less than all.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "programs/modbench/modbench_program.h"
#include "tests/failing_stream.h"
#include "tests/scripted_source.h"

namespace {

using namespace modbias;

struct named_line {
  std::string name;
  std::string text;  // with its newline
};

template <class Source>
using report_writer = std::function<std::error_code(Source&, std::ostream&)>;

// Ten scripted trials and, written out by hand, the report one program makes of them, from
// either kind of scripted source: one that counts a trial a call, one told the whole run.
struct program_report {
  std::string program;
  report_writer<scripted_bulk_source> write;
  report_writer<scripted_run_source> write_run;
  std::vector<watched_counts> trials;
  std::vector<named_line> lines;

  std::string whole() const { return text_before(lines.size()); }

  std::string text_before(std::size_t line_index) const {
    std::string text;
    for (std::size_t i = 0; i < line_index; ++i) {
      text += lines[i].text;
    }
    return text;
  }

  // How many trials have been drawn by the time line `line_index` is written.
  int trials_drawn_by(std::size_t line_index) const {
    int drawn = 0;
    for (std::size_t i = 0; i <= line_index && i < lines.size(); ++i) {
      drawn += lines[i].name.starts_with("trial_") ? 1 : 0;
    }
    return drawn;
  }

  std::size_t index_of(const std::string& line_name) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].name == line_name) {
        return i;
      }
    }
    return lines.size();
  }
};

void PrintTo(const program_report* report, std::ostream* os) { *os << report->program; }

const program_report modbench_report{
    "modbench",
    [](scripted_bulk_source& source, std::ostream& out) {
      return write_modbench_report(source, out);
    },
    [](scripted_run_source& source, std::ostream& out) {
      return write_modbench_report(source, out);
    },
    {{122131, 91480}, {121958, 91617}, {122070, 91553}, {122070, 91553}, {122070, 91553},
     {122070, 91553}, {122070, 91553}, {122070, 91553}, {122070, 91553}, {122204, 91502}},
    {{"header", "RAND_MAX = 32767\n"},
     {"trial_1", "Trial # 1  5: 122131    9995: 91480\n"},
     {"trial_2", "Trial # 2  5: 121958    9995: 91617\n"},
     {"trial_3", "Trial # 3  5: 122070    9995: 91553\n"},
     {"trial_4", "Trial # 4  5: 122070    9995: 91553\n"},
     {"trial_5", "Trial # 5  5: 122070    9995: 91553\n"},
     {"trial_6", "Trial # 6  5: 122070    9995: 91553\n"},
     {"trial_7", "Trial # 7  5: 122070    9995: 91553\n"},
     {"trial_8", "Trial # 8  5: 122070    9995: 91553\n"},
     {"trial_9", "Trial # 9  5: 122070    9995: 91553\n"},
     {"trial_10", "Trial #10  5: 122204    9995: 91502\n"},
     {"rule", "-------------------\n"},
     {"averages", "Averages for 10 trials:  5: 122078  9995: 91547\n"}}};

// unibench's report is the trials alone, in the padded layout.
const program_report unibench_report{
    "unibench",
    [](scripted_bulk_source& source, std::ostream& out) {
      return run_trials(source, report_layout::padded, out);
    },
    [](scripted_run_source& source, std::ostream& out) {
      return run_trials(source, report_layout::padded, out);
    },
    {{100001, 99991}, {100002, 99992}, {100003, 99993}, {100004, 99994}, {100005, 99995},
     {100006, 99996}, {100007, 99997}, {100008, 99998}, {100009, 99999}, {100010, 100000}},
    {{"trial_1", "Trial # 1  5: 100001    9995:  99991\n"},
     {"trial_2", "Trial # 2  5: 100002    9995:  99992\n"},
     {"trial_3", "Trial # 3  5: 100003    9995:  99993\n"},
     {"trial_4", "Trial # 4  5: 100004    9995:  99994\n"},
     {"trial_5", "Trial # 5  5: 100005    9995:  99995\n"},
     {"trial_6", "Trial # 6  5: 100006    9995:  99996\n"},
     {"trial_7", "Trial # 7  5: 100007    9995:  99997\n"},
     {"trial_8", "Trial # 8  5: 100008    9995:  99998\n"},
     {"trial_9", "Trial # 9  5: 100009    9995:  99999\n"},
     {"trial_10", "Trial #10  5: 100010    9995: 100000\n"},
     {"rule", "-------------------\n"},
     {"averages", "Averages for 10 trials:  5: 100006  9995: 99995.5\n"}}};

const program_report* const program_reports[] = {&modbench_report, &unibench_report};

class ProgramReport : public testing::TestWithParam<const program_report*> {};

template <class Source>
void expect_written_whole(const program_report& report, const report_writer<Source>& write) {
  capped_stream out;
  Source source(report.trials);
  EXPECT_FALSE(write(source, out));
  EXPECT_EQ(out.buffer().text(), report.whole());
}

TEST_P(ProgramReport, IsWrittenWholeAndEndsWithoutError) {
  expect_written_whole(*GetParam(), GetParam()->write);
  expect_written_whole(*GetParam(), GetParam()->write_run);
}

// A line left in a buffer would reach the reader only with later ones, and a reader that
// has gone would be noticed only after the draws of the next trial.
template <class Source>
void expect_each_line_flushed_before_the_next_trial(const program_report& report,
                                                    const report_writer<Source>& write) {
  capped_stream out;
  struct stream_seen {
    std::string text;
    std::size_t flushed_size;
  };
  std::vector<stream_seen> seen_at_trial;
  Source source(report.trials, [&] {
    seen_at_trial.push_back({out.buffer().text(), out.buffer().flushed_size()});
  });
  ASSERT_FALSE(write(source, out));

  ASSERT_EQ(seen_at_trial.size(), report.trials.size());
  for (std::size_t k = 0; k < seen_at_trial.size(); ++k) {
    const std::string trial = "trial_" + std::to_string(k + 1);
    const std::string expected = report.text_before(report.index_of(trial));
    EXPECT_EQ(seen_at_trial[k].text, expected) << "when " << trial << " draws";
    EXPECT_EQ(seen_at_trial[k].flushed_size, expected.size()) << "when " << trial << " draws";
  }
  EXPECT_EQ(out.buffer().flushed_size(), report.whole().size()) << "after the last line";
}

TEST_P(ProgramReport, FlushesEveryLineBeforeTheNextTrialDraws) {
  {
    SCOPED_TRACE("a source that counts a trial a call");
    expect_each_line_flushed_before_the_next_trial(*GetParam(), GetParam()->write);
  }
  {
    SCOPED_TRACE("a source told the whole run");
    expect_each_line_flushed_before_the_next_trial(*GetParam(), GetParam()->write_run);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramReport, testing::ValuesIn(program_reports),
                         [](const auto& info) { return info.param->program; });

// A stream that takes `capacity` bytes of `report`, the cut lying in line `cut_line`
// (one past the last line when the report fits).
struct cut_case {
  std::string name;
  const program_report* report;
  std::size_t capacity;
  std::size_t cut_line;
};

void PrintTo(const cut_case& c, std::ostream* os) { *os << c.name; }

// For each line of both reports: a stream full just before it, after its first byte and
// just before its newline; then one that takes the whole report exactly.
std::vector<cut_case> cut_cases() {
  std::vector<cut_case> cases;
  for (const program_report* report : program_reports) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < report->lines.size(); ++i) {
      const named_line& line = report->lines[i];
      const std::string prefix = report->program + "_";
      cases.push_back({prefix + "none_of_" + line.name, report, start, i});
      cases.push_back({prefix + "first_byte_of_" + line.name, report, start + 1, i});
      cases.push_back(
          {prefix + "all_but_the_newline_of_" + line.name, report, start + line.text.size() - 1, i});
      start += line.text.size();
    }
    cases.push_back({report->program + "_whole_report", report, start, report->lines.size()});
  }
  return cases;
}

class CutReport : public testing::TestWithParam<cut_case> {};

template <class Source>
void expect_cut_report(const cut_case& c, const report_writer<Source>& write) {
  const std::string whole = c.report->whole();
  capped_stream out(c.capacity);
  Source source(c.report->trials);
  const std::error_code failure = write(source, out);

  if (c.capacity < whole.size()) {
    EXPECT_EQ(failure, std::error_code(ENOSPC, std::generic_category()));
  } else {
    EXPECT_FALSE(failure) << failure.message();
  }
  EXPECT_EQ(out.buffer().text(), whole.substr(0, c.capacity));
  EXPECT_EQ(source.requested.size(),
            static_cast<std::size_t>(c.report->trials_drawn_by(c.cut_line)));
}

TEST_P(CutReport, FailsUnlessWholeAndStopsDrawingAtTheCutLine) {
  {
    SCOPED_TRACE("a source that counts a trial a call");
    expect_cut_report(GetParam(), GetParam().report->write);
  }
  {
    SCOPED_TRACE("a source told the whole run");
    expect_cut_report(GetParam(), GetParam().report->write_run);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CutReport, testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
