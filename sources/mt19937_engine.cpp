#include "sources/mt19937_engine.h"

#include "sources/mt19937_kernels.h"

void mt19937_engine::regenerate() {
  twist_words(words_.data());
  position_ = 0;
}
