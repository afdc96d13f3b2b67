/*
 * Runs read_operands on a table of argument lists and checks either the operands it hands back or
 * the value 2 in ended_with and the exact message on standard error. Each row becomes one named
 * test: its arguments go behind a program name into an argv, std::cerr writes to a string during
 * the call, and the row's refusal decides which outcome is checked. A separate test checks the
 * shape of version_text without fixing the version number.
 */
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace modbias;

// Operands are compared only when refusal is empty, so rows that expect a refusal leave them
// empty.
struct operands_case {
  const char* name;
  std::vector<const char*> args;  // after the program's name
  std::vector<std::string> operands;
  std::string refusal;  // the reason, empty when the line is taken
};

void PrintTo(const operands_case& c, std::ostream* os) { *os << c.name; }

class ReadOperands : public testing::TestWithParam<operands_case> {};

// At most two operands, as both tools take; help and version, which write to standard
// output and close it, are run by the end-to-end tests.
TEST_P(ReadOperands, TakesOperandsAndRefusesWhatIsNotOne) {
  const operands_case& c = GetParam();
  // The count passed on includes "tool", so the row "Two" passes 3. No null pointer ends this
  // array: the count alone bounds it.
  std::vector<const char*> argv = {"tool"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  std::ostringstream err;
  std::streambuf* const standard_error = std::cerr.rdbuf(err.rdbuf());
  const operand_line line =
      read_operands("tool", static_cast<int>(argv.size()), argv.data(), "help\n", 2);
  // Put back before the checks: err is destroyed when the test returns, and std::cerr must not
  // keep pointing at its buffer.
  std::cerr.rdbuf(standard_error);

  if (c.refusal.empty()) {
    EXPECT_EQ(line.ended_with, std::nullopt);
    EXPECT_EQ(std::vector<std::string>(line.operands.begin(), line.operands.end()), c.operands);
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_EQ(line.ended_with, std::optional<int>(2));
    EXPECT_EQ(err.str(),
              "tool: " + c.refusal + "\nTry 'tool --help' for more information.\n");
  }
}

// GoogleTest builds each test's name from the row's, so names must be unique and hold no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadOperands,
    testing::Values(
        operands_case{"None", {}, {}, ""},
        operands_case{"Two", {"3", "counts.txt"}, {"3", "counts.txt"}, ""},
        operands_case{"Empty", {""}, {""}, ""},
        // After "--", what starts with '-' is an operand, "--" again among them.
        operands_case{"DashesAfterTheEndOfOptions", {"--", "-h", "--"}, {"-h", "--"}, ""},
        operands_case{"EndOfOptionsLast", {"3", "--"}, {"3"}, ""},
        operands_case{"Three", {"3", "a", "b"}, {}, "extra operand 'b'"},
        operands_case{"ThreeAfterTheEndOfOptions", {"--", "1", "2", "-3"}, {},
                      "extra operand '-3'"},
        operands_case{"UnknownShort", {"-x"}, {}, "unknown option '-x'"},
        operands_case{"UnknownLong", {"3", "--draws=5"}, {}, "unknown option '--draws=5'"},
        operands_case{"Negative", {"-1"}, {}, "unknown option '-1'"},
        operands_case{"DashAlone", {"-"}, {}, "unknown option '-'"},
        operands_case{"HelpWithAnOperand", {"--help", "5"}, {}, "--help takes no other argument"},
        operands_case{"HWithAnOperand", {"5", "-h"}, {}, "-h takes no other argument"},
        operands_case{"VersionWithEndOfOptions", {"--version", "--"}, {},
                      "--version takes no other argument"},
        // A refusal stays one line whatever it quotes.
        operands_case{"NewlineInAnOption", {"-a\nb"}, {}, "unknown option '-a b'"}),
    [](const testing::TestParamInfo<operands_case>& info) { return std::string(info.param.name); });

TEST(VersionText, NamesTheProgramThePackageAndAVersionOnOneLine) {
  const std::string text = version_text("modbench_spread");
  const std::string start = "modbench_spread (modulo-bias-benches) ";
  ASSERT_GT(text.size(), start.size() + 1);
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The first newline found is the last character, so the text holds exactly one.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_NE(text.find_first_of("0123456789", start.size()), std::string::npos);
}

}  // namespace
