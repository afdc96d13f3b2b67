/*
 * Reads the first processor's block of /proc/cpuinfo line by line, keeps the text after the colon
 * for four keys, and joins the four into one line.
 */
#include "programs/rangebench/processor_name.h"

#include <fstream>
#include <string>
#include <utility>

namespace modbias {

std::string processor_name() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string name, vendor, family, model;
  // The first processor's fields: they end at its first empty line.
  for (std::string line; std::getline(cpuinfo, line) && !line.empty();) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const auto start = line.find_first_not_of(' ', colon + 1);
    const std::string value = start == std::string::npos ? std::string() : line.substr(start);
    // Keys match as prefixes, so the tab in the last one keeps a "model name" line from being
    // taken for the model number. A field once filled keeps its first value.
    for (auto [key, field] : {std::pair{"model name", &name}, std::pair{"vendor_id", &vendor},
                              std::pair{"cpu family", &family}, std::pair{"model\t", &model}}) {
      if (field->empty() && line.rfind(key, 0) == 0) {
        *field = value;
      }
    }
  }
  // A file that cannot be opened yields no lines, so it ends here too.
  if (name.empty()) {
    return "a processor that does not name itself here";
  }
  return name + ", " + vendor + " family " + family + " model " + model;
}

}  // namespace modbias
