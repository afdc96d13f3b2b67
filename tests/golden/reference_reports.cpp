// Writes the whole report that modbench or unibench prints for one seed, from the plain
// one-draw loop of independent references: the C standard's example rand for modbench,
// std::mt19937 with rejection of the top stretch for unibench. Its output is the known
// answer the report tests compare with.
//
// Usage: reference_reports modbench|unibench SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The C standard's portable example (7.22.2.2), RAND_MAX 32767.
struct example_rand {
  unsigned long next;
  int operator()() {
    next = (next * 1103515245 + 12345) & 0xFFFFFFFFul;
    return static_cast<int>((next / 65536) % 32768);
  }
};

struct rejection_draws {
  std::mt19937 engine;
  int operator()() {
    std::uint32_t r = static_cast<std::uint32_t>(engine());
    while (r >= 4294960000u) {
      r = static_cast<std::uint32_t>(engine());
    }
    return static_cast<int>(r % 10000);
  }
};

template <class Draw>
void report(Draw draw, const char* count_format, const char* average_format) {
  long long low_sum = 0;
  long long high_sum = 0;
  for (int trial = 1; trial <= 10; ++trial) {
    int low = 0;
    int high = 0;
    for (long draws = 1000000000; draws > 0; --draws) {
      const int v = draw() % 10000;
      if (v == 5) {
        ++low;
      } else if (v == 9995) {
        ++high;
      }
    }
    std::printf("Trial #%2d  5: ", trial);
    std::printf(count_format, low);
    std::printf("    9995: ");
    std::printf(count_format, high);
    std::printf("\n");
    std::fflush(stdout);
    low_sum += low;
    high_sum += high;
  }
  std::printf("-------------------\nAverages for 10 trials:  5: ");
  std::printf(average_format, static_cast<double>(low_sum) / 10.0);
  std::printf("  9995: ");
  std::printf(average_format, static_cast<double>(high_sum) / 10.0);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reference_reports modbench|unibench SEED\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (std::strcmp(argv[1], "modbench") == 0) {
    std::printf("RAND_MAX = 32767\n");
    report(example_rand{seed}, "%d", "%g");
  } else if (std::strcmp(argv[1], "unibench") == 0) {
    report(rejection_draws{std::mt19937(seed)}, "%6d", "%6g");
  } else {
    std::fprintf(stderr, "reference_reports: unknown program %s\n", argv[1]);
    return 2;
  }
  return 0;
}
