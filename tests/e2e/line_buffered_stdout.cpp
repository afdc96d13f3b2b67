// Preloaded into a program by the end-to-end tests: its standard output line-buffered, as
// on a terminal or under stdbuf -oL (whose own preloaded library would not load into a
// program of another word size).

#include <cstdio>

[[gnu::constructor]] static void buffer_stdout_by_line() {
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}
