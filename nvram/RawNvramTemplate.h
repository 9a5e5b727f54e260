// Applying an OEM NVRAM template "raw" to a port's existing image: the
// template is walked only to learn where each field lies, and a fixed set
// of link and login parameters (plus a few option bits) is taken from it;
// everything that belongs to the adapter stays.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

// The generation of 512-byte images (also 256-byte offsets); always applies
// its five positions. The image changes in place, also on a failure after
// the walk began; nothing is written to the adapter. 0; 1 cannot open; 2
// read error; 5 subsystem id differs (force off); 6 file shorter than the
// image; 8 no device; 13 fields do not add up to the image size; 15 an
// invalid line; 80 invalid serial; 115 no memory.
int32_t updateRawNvramTemplateBufferFor4GbHBA(SDMDevice *device, const char *templatePath, const char *serialText,
                                              uint8_t *image, int32_t imageSize, int32_t programSerial,
                                              int32_t force);
// The older generation of 256-byte images, with the per-family table of the
// parameters a template may change; 15 also for serial fields that do not
// make whole bytes.
int32_t updateRawNvramTemplateBufferFor2GbHBA(SDMDevice *device, const char *templatePath, const char *serialText,
                                              uint8_t *image, int32_t imageSize, int32_t programSerial,
                                              int32_t force);

}  // extern "C"

namespace hbacore {
// The enable flags (13) of the older generation's table for a family.
const int32_t *RawTemplateEnableTable(int32_t vcxType);
}  // namespace hbacore
