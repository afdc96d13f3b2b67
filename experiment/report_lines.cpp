/*
 * Formats the report's lines, taking the field width of counts and averages from the layout, so
 * padded and plain reports differ only in spacing.
 */
#include "experiment/report_lines.h"

#include <iomanip>

#include "experiment/experiment_constants.h"

namespace modbias {
namespace {

// Width of the counts and averages; 0 leaves a number at its own length.
int number_width(report_layout layout) { return layout == report_layout::padded ? 6 : 0; }

}  // namespace

void write_trial_line(std::ostream& out, report_layout layout, int trial_number, int low_count,
                      int high_count) {
  const int width = number_width(layout);
  // std::setw holds for one insertion only, so each number sets it again: at width 6, 91553 gains
  // one leading space; at 0, none.
  out << "Trial #" << std::setw(2) << trial_number << "  " << low_value << ": "
      << std::setw(width) << low_count << "    " << high_value << ": " << std::setw(width)
      << high_count << std::endl;
}

void write_rule_line(std::ostream& out) { out << "-------------------" << std::endl; }

void write_averages_line(std::ostream& out, report_layout layout, double low_average,
                         double high_average) {
  const int width = number_width(layout);
  // At a stream's default precision of six digits, an average of 122070.3 prints as 122070.
  out << "Averages for " << trial_count << " trials:  " << low_value << ": " << std::setw(width)
      << low_average << "  " << high_value << ": " << std::setw(width) << high_average
      << std::endl;
}

}  // namespace modbias
