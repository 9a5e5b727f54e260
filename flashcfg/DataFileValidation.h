// Checks that guard the table updates and saves: a data file against the
// adapter before anything is written, and a template against the adapter's
// family before a table is saved through it.
#pragma once

#include <cstdint>

extern "C" {

// Region codes the validators know.
enum {
  FWAREA_REGION_FW_PRELOAD = 0x13,
  FWAREA_REGION_FW_PRELOAD_SEC = 0x107,
  FWAREA_REGION_SERDES = 0x2B,
  FWAREA_REGION_FC_BOARD_CONFIG = 0xBA,
  FWAREA_REGION_FC_BOARD_CONFIG_SEC = 0x10B,
};

// What the validators need to know of the adapter. The table code fills it
// from the port's device record: the chip family code (CoreGetVCXType), the
// chip revision, and the subsystem device and vendor ids (NVRAM variables 128
// and 127, low 16 bits).
typedef struct FwAreaAdapterInfo {
  uint32_t VCXType;
  uint16_t ChipRevision;
  uint16_t SubSysDeviceId;
  uint16_t SubSysVendorId;
  uint16_t Reserved;
} FwAreaAdapterInfo;
static_assert(sizeof(FwAreaAdapterInfo) == 12, "FwAreaAdapterInfo layout");

// Compiles the data file onto image (size bytes, the region's size, filled by
// the caller) and checks it against the adapter: subsystem ids, the family
// signature, the major-version limits of VCX type 15 and, for the firmware
// preload table, the file's checksum line. On success (0) image holds the
// compiled table with its checksum word zeroed; on any refusal it is left as
// it was. 8 no adapter, 1 cannot open, 13 empty, 15 malformed line or a field
// beyond the region, 11 subsystem id mismatch, 35 signature, 354 version not
// allowed, 14 checksum line holds 0, 12 checksum differs.
uint32_t ValidateFirmwareDataFile(const FwAreaAdapterInfo *adapter, uint32_t regionCode,
                                  const char *dataFilePath, uint8_t *image, uint32_t size);

// Checks that the template carries a signature of the adapter's family and
// copies its string fields into the table copy (only when it passes).
// 8 no adapter, 1 cannot open, 115 no memory, 2 read error, 13 empty,
// 15 malformed line or a field beyond the table, 35 signature.
uint32_t ValidateFwAreaBufferForSaveToFileOperation(const FwAreaAdapterInfo *adapter,
                                                    const char *templatePath, uint8_t *table,
                                                    uint32_t size, uint32_t regionCode);

}  // extern "C"
