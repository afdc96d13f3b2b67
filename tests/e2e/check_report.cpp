// Checks a complete report that a program wrote to FILE, for CTest's emulated runs and for
// CI's runs of the packaged programs. --crlf: every line must end in CR LF (a Windows text
// stream), else in LF alone. Exit status 0 when the report is whole and well-formed.
//
// Usage: check_report modbench|unibench FILE [--crlf]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/e2e/report_format.h"

int main(int argc, char** argv) {
  using namespace modbias::report_format;
  const std::string program = argc > 1 ? argv[1] : "";
  const bool crlf = argc == 4 && std::string(argv[3]) == "--crlf";
  if ((argc != 3 && !crlf) || (program != "modbench" && program != "unibench")) {
    std::cerr << "usage: check_report modbench|unibench FILE [--crlf]\n";
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::cerr << "check_report: cannot read " << argv[2] << '\n';
    return 2;
  }
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Line ends first, then the text with '\n' alone.
  std::string text;
  bool line_ends_right = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      line_ends_right = line_ends_right && crlf && i + 1 < bytes.size() && bytes[i + 1] == '\n';
      continue;
    }
    if (bytes[i] == '\n') {
      line_ends_right = line_ends_right && (crlf == (i > 0 && bytes[i - 1] == '\r'));
    }
    text += bytes[i];
  }
  auto problems = report_problems(program == "modbench" ? modbench : unibench, text);
  if (!line_ends_right) {
    problems.insert(problems.begin(), crlf ? "not every line ends in CR LF" : "a line ends in CR");
  }
  for (const std::string& problem : problems) {
    std::cerr << program << ": " << problem << '\n';
  }
  if (!problems.empty()) {
    return 1;
  }
  std::cout << program << ": whole report, well-formed, " << (crlf ? "CR LF" : "LF")
            << " line ends\n";
  return 0;
}
