// Shared services of the converged network configuration units.
#include "cnacfg/CnaCfgSupport.h"

#include <cstdarg>
#include <cstring>

#include "core/CoreLog.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwAreaSupport.h"

namespace cnacfg {

std::string Format(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return text;
}

uint32_t ReadRegion(SDMDevice *device, uint32_t region, uint8_t **out, uint32_t *size) {
  *out = nullptr;
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  if (st) return st;
  uint8_t *buf = static_cast<uint8_t *>(CoreZMalloc(*size));
  if (!buf) return 115;
  st = getHBAOptionROMInfos(device, buf, *size, region);
  if (st) {
    fwarea::Debug("region 0x%x unreadable (%u)", region, st);
    CoreFree(buf);
    return st;
  }
  *out = buf;
  return 0;
}

uint32_t ForEachLine(FILE *file, bool emptyIs13, const std::function<uint32_t(char *)> &fn) {
  const size_t kMaxLine = 255;
  std::string line;
  char text[kMaxLine + 2];
  bool any = false;
  for (;;) {
    const hbacore::LineRead r = hbacore::ReadTextLine(file, fwarea::TemplateLines(kMaxLine), line);
    if (r == hbacore::LineRead::kEnd) break;
    if (r == hbacore::LineRead::kError) return 2;
    if (r != hbacore::LineRead::kLine) return 15;
    any = true;
    memcpy(text, line.data(), line.size());
    text[line.size()] = 0;
    uint32_t st = fn(text);
    if (st) return st;
  }
  return !any && emptyIs13 ? 13 : 0;
}

}  // namespace cnacfg
