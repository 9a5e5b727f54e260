// Small services shared by the units of this folder: message formatting, a
// whole-region read and the line loop over a data or template file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/SdmDevice.h"

namespace cnacfg {

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The region's whole content in a new buffer (CoreFree by the caller): 0,
// 115, or the region primitives' status.
uint32_t ReadRegion(SDMDevice *device, uint32_t region, uint8_t **out, uint32_t *size);

// Hands each line (at most 255 characters, in a writable copy) to fn until
// it answers non-zero. 0 at the end; 2 read error; 15 a longer line or a NUL
// byte; 13 no line at all when emptyIs13; else fn's answer.
uint32_t ForEachLine(FILE *file, bool emptyIs13, const std::function<uint32_t(char *)> &fn);

}  // namespace cnacfg
