#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The bytes of a file in tests/golden (GOLDEN_DIR, set by CMake).
inline std::string golden_file(const std::string& name) {
  std::ifstream file(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
