#pragma once

#include <cstdlib>

// Stops the run on a broken property: libFuzzer keeps the input that broke it.
inline void require(bool condition) {
  if (!condition)
    std::abort();
}
