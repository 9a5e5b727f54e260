// The end of an online flash update on the dual-bank families: the
// activation of the new images with its retry while the adapter resets, the
// attribute value of a RISC firmware image announced to the adapter library
// before the firmware region is written, and two small queries (does the
// flash layout have an image status region, which port manages the adapter),
// and the end of the adapter library's flash update session.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum : uint32_t {
  FW_DEVICE_SUPPORT_VAREK = 0x40,
  FW_DEVICE_SUPPORT_DOVO = 0x80,
};

// The adapter library's answer: 0 activated; 0x20000100 at once; after 30
// answers "busy" or "chip reset" (20 s apart) that answer; any other at
// once. device must not be NULL.
uint32_t AppActivateOnlineFlashUpdate(SDMDevice *device);
// The attribute value (word 9 << 32 | word 7) of the firmware header at the
// start of image (imageLength bytes), stored only when word 8 equals
// deviceSupport. 0 (also without a value); 520 a NULL image or one shorter
// than the 120-byte header.
uint16_t GetFirmwareAttribute(const uint8_t *image, uint32_t deviceSupport, uint64_t *attribute,
                              uint32_t imageLength);
// GetFirmwareAttribute on a whole file (value logged only): 0 for a NULL
// path; 1 cannot open; the file size status; the attribute status.
int ReadFirmwareHeaderFile(const char *path, uint32_t deviceSupport);
// 1 when a dual-bank adapter's flash layout has the primary image status
// region, else 0.
int isSecuredFlashUpdateSupported(SDMDevice *device);
// The port 1 or 3 of the device's adapter (the device itself when it is
// one), NULL when none is listed.
SDMDevice *GetAdapterMgmtPort(SDMDevice *device);

}  // extern "C"

namespace hbacore {

// Ends the adapter library's flash update session of the token. A session
// left open keeps every later update of the adapter out, so a failed end is
// tried again (up to three calls, 1 s apart). The last answer.
uint32_t EndFlashUpdateSession(uint32_t handle, uint32_t token);

}  // namespace hbacore
