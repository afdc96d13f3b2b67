// Prints the first outputs of one of the project's engines, one per line, for CTest to
// compare with golden files written by independent references.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sources/mt19937/mt19937_engine.h"
#include "sources/portable_rand/portable_rand.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: engine_outputs portable_rand|mt19937 SEED COUNT\n");
    return 2;
  }
  const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const long count = std::strtol(argv[3], nullptr, 10);
  if (std::strcmp(argv[1], "portable_rand") == 0) {
    modbias::portable_rand generator(seed);
    for (long i = 0; i < count; ++i) {
      std::printf("%d\n", generator());
    }
  } else if (std::strcmp(argv[1], "mt19937") == 0) {
    modbias::mt19937_engine engine(seed);
    for (long i = 0; i < count; ++i) {
      std::printf("%u\n", static_cast<unsigned>(engine()));
    }
  } else {
    std::fprintf(stderr, "engine_outputs: unknown engine %s\n", argv[1]);
    return 2;
  }
  return 0;
}
