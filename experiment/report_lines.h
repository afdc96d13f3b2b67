#pragma once

#include <ostream>

#include "experiment/report_layout.h"

// The three kinds of report line. Each ends with std::endl, so it is flushed at once.
void write_trial_line(std::ostream& out, report_layout layout, int trial_number,
                      int low_count, int high_count);
void write_rule_line(std::ostream& out);
void write_averages_line(std::ostream& out, report_layout layout, double low_average,
                         double high_average);
