// Lookup of one keyword of a port's PCI Vital Product Data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// Reads the port's VPD and copies the value of the two-letter keyword into
// out (at most outSize bytes with the NUL). 0; 1 no start tag; 2 no end tag;
// 164 VPD unreadable, keyword absent or missing argument; 165 chip family 7
// or below; 115 no memory.
int retrieveSpecificVpdField(SDMDevice *device, const char *keyword, char *out, uint32_t outSize);
char *getVpdTagField(const uint8_t *item, const uint8_t *value, uint32_t length, char *out, uint32_t outSize);
int verifyVpdStartTag(const uint8_t *image, uint32_t length);
int verifyVpdEndTag(const uint8_t *image, uint32_t length);

}  // extern "C"

namespace hbacore {

// The keyword walk over a held image: 0 copied, 164 the end tag or the end
// of the image came first. Every item is bounded by the image's length: an
// item whose header or value runs past it ends the walk.
int VpdLookup(const uint8_t *image, size_t length, const char *keyword, char *out, size_t outSize);

// The adapter library's VPD read (handle, 0, buffer, size in and out). The
// build of the adapter library used here offers no VPD read, so the default
// reader answers "not supported"; tests install their own.
using VpdReader = uint32_t (*)(uint32_t handle, uint32_t reserved, uint8_t *buffer, uint32_t *size);
void SetVpdReader(VpdReader reader);

}  // namespace hbacore
