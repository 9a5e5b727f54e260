// The driver's options line of the modules file: the two binding options
// read from it, and the line written again from what was read.
#include <cstdint>
#include <string>
#include <string_view>

#include "targets/FeatureList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size >= kOptLineSize) return 0;
  // The first byte picks which options are written or removed.
  const uint8_t pick = data[0];
  std::string line(reinterpret_cast<const char *>(data + 1), size - 1);
  DriverOptionParam p[2];
  fo_features::ParseOptions(line, p);
  p[0].Set = pick & 1;
  p[0].Remove = (pick >> 1) & 1;
  p[1].Set = (pick >> 2) & 1;
  std::string out = fo_features::BuildOptionsLine((pick & 8) ? nullptr : line.c_str(), "zda2xxx", p);
  if (out.empty() || out.back() != '\n') __builtin_trap();
  // What was written reads back as written.
  DriverOptionParam q[2];
  fo_features::ParseOptions(out, q);
  if ((pick & 1) && !(pick & 2) && (!q[0].Set || q[0].Value != p[0].Value)) __builtin_trap();
  return 0;
}
