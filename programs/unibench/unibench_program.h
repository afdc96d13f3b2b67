#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <random>

#include "experiment/run_trials.h"
#include "sources/mt19937_source.h"

// The whole of unibench: seed from the device that `make_device` creates, run the trials
// in the padded layout. Returns the exit status: 1, with one line on `err` and nothing on
// `out`, when the device fails; 1, with one line on `err`, when the report cannot be
// written.
template <class MakeDevice>
int run_unibench(MakeDevice&& make_device, std::ostream& out, std::ostream& err) {
  std::optional<mt19937_source> source;
  try {
    auto device = make_device();
    source.emplace(device);
  } catch (const std::exception& failure) {
    err << "unibench: cannot seed from the random device: " << failure.what() << std::endl;
    return 1;
  }
  if (const std::error_code failure = run_trials(*source, report_layout::padded, out)) {
    err << "unibench: cannot write to standard output: " << failure.message() << std::endl;
    return 1;
  }
  return 0;
}

inline int run_unibench(std::ostream& out, std::ostream& err) {
  return run_unibench([] { return std::random_device{}; }, out, err);
}
