// Checks a multiboot image file against one adapter port without writing
// anything: the image layout table, the adapter's card type, the listing of
// the image and its components, and the verdict.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/FlashComponentsVersion.h"
#include "flash/ImageLayoutTable.h"

extern "C" {

enum : int {
  ANALYSIS_COMPATIBLE = 0,
  ANALYSIS_INCOMPATIBLE = 5,  // no card type or no list entry for the adapter
  ANALYSIS_CORRUPTED = 6,     // short read
  ANALYSIS_NO_DEVICE = 7,
  ANALYSIS_NO_MEMORY = 115,
  ANALYSIS_UNSUPPORTED = 121,  // chip family code 20 or below
  ANALYSIS_NOT_IN_TABLE = 520,
};

// 0 compatible; 7 no device; 1 the file cannot be opened; 0 an empty file
// (nothing listed); 115; 6; 121; the header check's 450, 451, 505, 506 (and
// 507 for a table whose components lie outside the file); 5 incompatible.
// detail non-zero lists the whole layout table.
int AnalyzeFlashImageFile(SDMDevice *device, const char *path, int detail);

// Lists the table (all of it in detail mode) and looks for the adapter's
// subsystem ids: 0 found, 520 not found (also a NULL table), 450 unknown
// signature. The caller has bounded the table to imageLength bytes.
int ReadFlashImageILT(const ILT_Header_t *table, const SubSystemInfo *info, SFlashComponentsVersion *record,
                      int detail, uint32_t imageLength);

// Lists the image versions and every component's version; the number of
// components listed without error, 0 for a NULL table.
int ReadImageComponents(const ILT_Header_t *table, SFlashComponentsVersion *record, const SubSystemInfo *info,
                        uint32_t imageLength);

}  // extern "C"
