#include "sources/mt19937_engine.h"

#include "sources/mt19937_kernels.h"

void mt19937_engine::regenerate() { regenerate_with(modbias::twist_words); }
