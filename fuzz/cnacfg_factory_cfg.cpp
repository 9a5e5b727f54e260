// The factory configuration data files: the feature configuration compile
// over an area of the usual size and a small one, for both chip layouts and
// the region codes with their own vendor rule, and the field walk of the
// user-information and configuration parsers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cnacfg/FactoryCfgFile.h"
#include "core/OsLayer.h"

namespace {

uint32_t Lay(void *ctx, cnamfg::CfgField &f) {
  memcpy(static_cast<uint8_t *>(ctx) + f.offset, f.bytes, f.count);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  static const int kLogLock = OSSInitCriticalSection();  // the debug lines of the parsers take it
  (void)kLogLock;
  struct Run {
    int32_t vcx;
    uint32_t region, area;
  } runs[] = {{21, 0xA6, 256}, {26, 0xA6, 24}, {16, 0x13, 256}};
  for (const Run &r : runs) {
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!f) return 0;
    std::vector<uint8_t> area(r.area, 0xA5);
    FeatureCfgCompileStream(f, r.vcx, 0x1D7A, 0x0412, area.data(), r.area, r.region);
    fclose(f);
  }
  for (cnamfg::CfgParser parse : {parseUserInfoDataType, parseActiveCfgDataType}) {
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!f) return 0;
    std::vector<uint8_t> area(3072, 0xFF);
    uint32_t end = 0;
    cnamfg::WalkCfgFile(f, parse, static_cast<uint32_t>(area.size()), Lay, area.data(), &end);
    fclose(f);
  }
  return 0;
}
