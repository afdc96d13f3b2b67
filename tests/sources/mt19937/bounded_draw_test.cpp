#include "sources/mt19937/bounded_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace modbias;

// An engine that replays scripted outputs and counts how many were taken.
struct scripted_engine {
  std::vector<std::uint32_t> outputs;
  std::size_t taken = 0;
  std::uint32_t operator()() { return outputs.at(taken++); }
};

struct bounded_case {
  std::uint32_t n;
  std::vector<std::uint32_t> outputs;
  std::uint32_t expected;
  std::size_t outputs_taken;
};

void PrintTo(const bounded_case& c, std::ostream* os) {
  *os << "n=" << c.n << " first output " << (c.outputs.empty() ? 0 : c.outputs.front());
}

class BoundedDraw : public testing::TestWithParam<bounded_case> {};

TEST_P(BoundedDraw, RejectsTheIncompleteTopStretch) {
  const bounded_case& c = GetParam();
  scripted_engine engine{c.outputs};
  EXPECT_EQ(bounded_draw(engine, c.n), c.expected);
  EXPECT_EQ(engine.taken, c.outputs_taken);
}

constexpr std::uint32_t top = 0xFFFFFFFFu;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedDraw,
    testing::Values(
        // n = 10000: last accepted 4,294,959,999.
        bounded_case{10000, {4294959999u}, 9999, 1},
        bounded_case{10000, {4294960000u, 12345678u}, 5678, 2},
        bounded_case{10000, {top, 4294960001u, 0u}, 0, 3},
        bounded_case{10000, {4294960001u, 12345678u}, 5678, 2},
        bounded_case{10000, {0x80000000u}, 0x80000000u % 10000, 1},
        // n = 3: the limit is 2^32 - 1 itself, so only the top output is rejected.
        bounded_case{3, {top, 4294967294u}, 4294967294u % 3, 2},
        bounded_case{3, {top, top, 7u}, 1, 3},
        // n = 2^32 - 1 rejects only 2^32 - 1.
        bounded_case{top, {top, 4294967294u}, 4294967294u, 2},
        bounded_case{top, {0u}, 0, 1},
        // n = 2^31 + 1 rejects every output from 2^31 + 1 up.
        bounded_case{0x80000001u, {0x80000001u, top, 0x80000000u}, 0x80000000u, 3},
        bounded_case{0x80000001u, {0x80000002u, 5u}, 5, 2},
        // n = 1 takes no output at all.
        bounded_case{1, {}, 0, 0},
        // Powers of two never reject and keep the low bits.
        bounded_case{2, {top}, 1, 1},
        bounded_case{1024, {0xFFFFFBFFu}, 0x3FF, 1},
        bounded_case{0x80000000u, {top}, 0x7FFFFFFFu, 1}));

TEST(BoundedDrawLastAccepted, IsOneBelowTheLargestMultipleOfN) {
  EXPECT_EQ(bounded_draw_last_accepted(10000), 4294959999u);
  EXPECT_EQ(bounded_draw_last_accepted(3), 4294967294u);
  EXPECT_EQ(bounded_draw_last_accepted(1), top);
  EXPECT_EQ(bounded_draw_last_accepted(65536), top);
  EXPECT_EQ(bounded_draw_last_accepted(0x80000001u), 0x80000000u);
}

}  // namespace
