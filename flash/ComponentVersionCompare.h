// Comparison of component versions (adapter against image), the text
// display of an adapter's component versions, the pegtune version display
// and the boot code type check of the active boot code region.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/FlashImageVersion.h"

extern "C" {

// Numeric comparison of two version texts split at '-', ':' and '.' (at
// most four numbers each, missing ones 0), over as many positions as text 2
// holds: 1 text 1 greater, -1 smaller, 0 equal; -2 when either is missing
// or text 2 holds no number. The texts are not changed.
int VersionCompare(const char *text1, const char *text2);

// One component of an adapter against an image: the VersionCompare result
// (adapter first); -1 without a device, for chip families 24 and below and
// for other component types. Varek: types 1 (boot code), 9, 10, 11, 12.
int CompareVarekFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                       const SFlashImageVersion *image, int type);
// Dovo: types 1 to 12, 14 and 15, both records of the same layout.
int CompareFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *adapter,
                                  const SFlashComponentsVersion *image, int type);

// One console line per component of the family. 8 when either is missing.
int PrintAdapterFlashComponentsVersion(SDMDevice *device, const SFlashComponentsVersion *record);

// The pegtune version (chip families 17, 21 and 24). 0, or the region's
// sizing status.
int DisplayPegtuneVersionFromAdapter(SDMDevice *device);

// 0 when the first image of the active boot code region is a BIOS image or
// the region holds no PCI expansion ROM; 63 another image type; 8 no
// device; 115 no memory; the region's size or read status.
int checkAdapterBios(SDMDevice *device);

}  // extern "C"
