#pragma once

namespace modbias {

// Whether the counts and averages of the report are right-aligned in fields of width 6.
enum class report_layout {
  padded,  // unibench
  plain,   // modbench
};

}  // namespace modbias
