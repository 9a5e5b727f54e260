// Frame of the flash-update library of the converged adapters: status codes,
// the component version record, the device lookup over the callback table the
// library API fills, the log sink, and allocation, text, checksum and byte
// helpers.
//
// The library never reaches an adapter itself: every flash access goes
// through the callbacks registered for the adapter's PCI device id in
// gDeviceUpdateFunctions. The device context it is handed is passed on to
// those callbacks untouched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cnaflash/zdfu/ZdfuCallbacks.h"

extern "C" {

// Library statuses.
enum : uint32_t {
  ZDFU_STATUS_SUCCESS = 0,
  ZDFU_STATUS_MISSING_ARGUMENT = 1,
  ZDFU_STATUS_UNSUPPORTED_DEVICE = 2,
  ZDFU_STATUS_INVALID_CHIP_REVISION = 3,
  ZDFU_STATUS_OUT_OF_MEMORY = 4,
  ZDFU_STATUS_MISMATCH = 5,  // card type, subsystem or device id; buffer too small for a header
  ZDFU_STATUS_BAD_ILT_SIGNATURE = 6,
  ZDFU_STATUS_MALFORMED_INPUT = 9,
  ZDFU_STATUS_BAD_ILT_HEADER = 25,
  ZDFU_STATUS_CHIP_REVISION_NOT_IN_IMAGE = 26,
  ZDFU_STATUS_MISSING_BUFFER = 27,
  ZDFU_STATUS_REGION_NOT_IN_LAYOUT = 28,
};

// Log levels of the sink; level 5 is never written.
enum { ZDFU_LOG_DEBUG = 0, ZDFU_LOG_INFO = 1, ZDFU_LOG_WARNING = 2, ZDFU_LOG_ERROR = 3, ZDFU_LOG_NONE = 5 };

// Version of one boot image: major and minor after two reserved bytes.
struct ZdfuBootVersion {
  uint8_t reserved[2];
  uint8_t major;
  uint8_t minor;
};
// Version of one component: major, minor, sub-minor after three reserved bytes.
struct ZdfuComponentVersion {
  uint8_t reserved[3];
  uint8_t major;
  uint8_t minor;
  uint8_t subMinor;
};

// Component versions of one image or flash region (zero-filled by whoever
// passes it).
struct ZdfuImageVersions {
  ZdfuBootVersion NicBios;  // PXE / BIOS
  ZdfuBootVersion NicFcode;
  ZdfuBootVersion NicEfi;
  ZdfuBootVersion IscsiEfi;
  ZdfuBootVersion IscsiFcode;
  ZdfuBootVersion IscsiBios;
  ZdfuBootVersion FcBios;  // FCoE boot code on K9T
  ZdfuBootVersion FcFcode;
  ZdfuBootVersion FcEfi;
  ZdfuBootVersion FcoeBios;  // Orvia, Tamra
  ZdfuBootVersion FcoeFcode;
  ZdfuBootVersion FcoeEfi;
  ZdfuComponentVersion RiscFirmware;
  ZdfuComponentVersion FcoeFirmware;
  ZdfuComponentVersion MpiFirmware;  // also the NIC firmware slot
  ZdfuComponentVersion EdcFirmware;
  ZdfuComponentVersion Image;  // from the image layout table header
  ZdfuComponentVersion MpiConfig;
  ZdfuComponentVersion Bootloader;
  ZdfuComponentVersion CRBinit;
  ZdfuComponentVersion Pegtune;
  ZdfuComponentVersion Firmware;  // regions 0x74 and 0x97
};
static_assert(sizeof(ZdfuImageVersions) == 108, "image versions record");
static_assert(offsetof(ZdfuImageVersions, NicBios) + 2 == 2, "NIC BIOS");
static_assert(offsetof(ZdfuImageVersions, NicFcode) + 2 == 6, "NIC FCode");
static_assert(offsetof(ZdfuImageVersions, NicEfi) + 2 == 10, "NIC EFI");
static_assert(offsetof(ZdfuImageVersions, IscsiEfi) + 2 == 14, "iSCSI EFI");
static_assert(offsetof(ZdfuImageVersions, IscsiFcode) + 2 == 18, "iSCSI FCode");
static_assert(offsetof(ZdfuImageVersions, IscsiBios) + 2 == 22, "iSCSI BIOS");
static_assert(offsetof(ZdfuImageVersions, FcBios) + 2 == 26, "FC BIOS");
static_assert(offsetof(ZdfuImageVersions, FcFcode) + 2 == 30, "FC FCode");
static_assert(offsetof(ZdfuImageVersions, FcEfi) + 2 == 34, "FC EFI");
static_assert(offsetof(ZdfuImageVersions, FcoeBios) + 2 == 38, "FCoE BIOS");
static_assert(offsetof(ZdfuImageVersions, FcoeFcode) + 2 == 42, "FCoE FCode");
static_assert(offsetof(ZdfuImageVersions, FcoeEfi) + 2 == 46, "FCoE EFI");
static_assert(offsetof(ZdfuImageVersions, RiscFirmware) + 3 == 51, "RISC firmware");
static_assert(offsetof(ZdfuImageVersions, FcoeFirmware) + 3 == 57, "FCoE firmware");
static_assert(offsetof(ZdfuImageVersions, MpiFirmware) + 3 == 63, "MPI firmware");
static_assert(offsetof(ZdfuImageVersions, EdcFirmware) + 3 == 69, "EDC firmware");
static_assert(offsetof(ZdfuImageVersions, Image) + 3 == 75, "image version");
static_assert(offsetof(ZdfuImageVersions, MpiConfig) + 3 == 81, "MPI configuration");
static_assert(offsetof(ZdfuImageVersions, Bootloader) + 3 == 87, "bootloader");
static_assert(offsetof(ZdfuImageVersions, CRBinit) + 3 == 93, "CRBinit");
static_assert(offsetof(ZdfuImageVersions, Pegtune) + 3 == 99, "pegtune");
static_assert(offsetof(ZdfuImageVersions, Firmware) + 3 == 105, "firmware 0x74/0x97");

// Component versions of an image or of an adapter's flash: NUL-terminated
// texts, an empty text for a component that is not present.
struct ZdfuFlashVersions {
  char MultiBootVersion[24];
  char MultiBootVersionF2[24];
  char FCFirmwareVersion[24];
  char FCoEFirmwareVersion[24];
  char NICFirmwareVersion[24];
  char NicBiosBoot[24];
  char NicFCodeBoot[24];
  char NicEFIBoot[24];
  char FCBiosBoot[24];
  char FCFCodeBoot[24];
  char FCEFIBoot[24];
  char FCoEBiosBoot[24];
  char FCoEFCodeBoot[24];
  char FCoEEFIBoot[24];
  char iSCSIBiosBoot[24];
  char iSCSIFCodeBoot[24];
  char iSCSIEFIBoot[24];
  char CRBInit[24];
  char PegTune[24];
  char BootLoader[24];
};
static_assert(sizeof(ZdfuFlashVersions) == 480, "flash versions record");
static_assert(offsetof(ZdfuFlashVersions, BootLoader) == 456, "flash versions: BootLoader");
typedef ZdfuFlashVersions ZdfuVersionInfo;

// One adapter an image is meant for; 0xFFFF in a subsystem field is any.
struct SupportedAdapterId {
  uint32_t DeviceId;
  uint32_t VendorId;
  uint32_t SubsystemDeviceId;
  uint32_t SubsystemVendorId;
};
static_assert(sizeof(SupportedAdapterId) == 16, "supported adapter id");

// The log sink of the last device lookup (none until the first lookup).
extern ZdfuLogFn g_zdfuLogMsg;

// Finds the first callback entry registered for the device id, makes its log
// callback the sink and returns its index; -1 when the id is not registered.
int zdfuLookupDevice(uint32_t deviceId);

// Formats into 256 bytes (longer text is cut) and hands the text to the sink
// with its level; nothing without a sink or for level 5.
void zdfuLogMessage(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The region's size from the device's flash layout and a zero-filled buffer
// of that size (the caller frees it with free()). 0; 27 missing out pointer;
// 2 device not registered (or without a layout callback); 28 region not in
// the layout; 4 no memory; else the layout callback's result.
uint32_t zdfuMakeFlashRegionBuffer(void *device, uint32_t deviceId, uint32_t region, uint32_t *size,
                                   uint8_t **buffer);

// Zero-filled block (free() it); none for size 0.
void *zdfuZMalloc(size_t size);
// Waits through the OS layer; 0.
int zdfuOSSSleep(uint32_t seconds);
// 0 equal ignoring case; -1 a missing text or different texts; -2 first
// empty; -3 second empty; -4 lengths differ.
int zdfustriscmp(const char *a, const char *b);
// A new text (free() it) of the last count characters; none for an empty
// text or a failed allocation.
char *zdfuRightTrim(const char *text, size_t count);

// Word sums. Sum16 and Sum32 return the two's complement of the sum of the
// little-endian words; CalculateChksum is 0 exactly when the 16-bit words
// sum to 0.
uint16_t zdfuHLPR_Sum16(const void *buffer, uint32_t words);
uint16_t zdfuCalculateChksum(const void *buffer, uint32_t words);
uint32_t zdfuHLPR_Sum32(const void *buffer, uint32_t words);
uint32_t zdfuHLPR_GetDoubleWord(uint16_t low, uint16_t high);
uint8_t zdfuHLPR_GetByte0(uint32_t value);
uint8_t zdfuHLPR_GetByte1(uint32_t value);
uint8_t zdfuHLPR_GetByte2(uint32_t value);
uint8_t zdfuHLPR_GetByte3(uint32_t value);
uint32_t zdfuHLPR_BEndian4(const void *bytes);

}  // extern "C"
