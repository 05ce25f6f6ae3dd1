// What a fuzz harness asserts: a property that fails stops the run with a
// message, so that libFuzzer (or the corpus replay) reports the input.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}
