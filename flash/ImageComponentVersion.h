// The image analysis' per-region version report: one region entry's
// component version decoded into an SFlashComponentsVersion record and
// printed through the engine's print sink.
#pragma once

#include <cstdint>

#include "flash/FlashComponentsVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

// 0, or the negative status of the component check used (-36 signature
// region, -38 firmware preload area, -39 FC board config, -40 PEP board
// config, -42 PCIe SerDes, -43 FC SoftROM). No entry and a code the report
// does not know give 0. Only info's DeviceId is read.
int GetFlashImageComponentVersion(const ILT_Region_t *region, const uint8_t *image, SFlashComponentsVersion *record,
                                  const SubSystemInfo *info, uint32_t imageLength);

}  // extern "C"
