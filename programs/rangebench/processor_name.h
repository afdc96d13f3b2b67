#pragma once

#include <string>

namespace modbias {

// The processor as Linux's /proc/cpuinfo names it, with its vendor, family and model:
// "AMD EPYC, AuthenticAMD family 26 model 2"; the project's one reader of that file.
// Elsewhere, or where the file names none: "a processor that does not name itself here".
std::string processor_name();

}  // namespace modbias
