// The record of component versions of an adapter (existing) and of an image
// file (new), filled by the image validators and the version readers.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Two-part versions are {major, minor}, three-part ones {major, minor,
// subminor}; each pair is existing first, then new. Zero-filled by its owner.
struct __attribute__((packed)) SFlashImageVersion {
  uint8_t NicBiosExisting[2], NicBiosNew[2];
  uint8_t NicFcodeExisting[2], NicFcodeNew[2];
  uint8_t NicEfiExisting[2], NicEfiNew[2];
  uint8_t IscsiEfiExisting[2], IscsiEfiNew[2];
  uint8_t IscsiFcodeExisting[2], IscsiFcodeNew[2];
  uint8_t IscsiBiosExisting[2], IscsiBiosNew[2];
  uint8_t FcBiosExisting[2], FcBiosNew[2];
  uint8_t FcFcodeExisting[2], FcFcodeNew[2];
  uint8_t FcEfiExisting[2], FcEfiNew[2];
  uint8_t FcoeBiosExisting[2], FcoeBiosNew[2];
  uint8_t FcoeFcodeExisting[2], FcoeFcodeNew[2];
  uint8_t FcoeEfiExisting[2], FcoeEfiNew[2];
  uint8_t FcFirmwareExisting[3], FcFirmwareNew[3];
  uint8_t Reserved1[6];
  uint8_t MpiFirmwareExisting[3], MpiFirmwareNew[3];
  uint8_t EdcFirmwareExisting[3], EdcFirmwareNew[3];  // new: PEP firmware on the later families
  uint8_t MultibootExisting[3], MultibootNew[3];      // new: image version of the layout table
  uint8_t MpiConfigExisting[3], MpiConfigNew[3];
  uint8_t BootloaderExisting[3], BootloaderNew[3];  // new: PEP SoftROM on the later families
  uint8_t CrbInitExisting[3], CrbInitNew[3];
  uint8_t PegtuneExisting[3], PegtuneNew[3];
  uint8_t NicFirmwareExisting[3], NicFirmwareNew[3];
  uint8_t BuildMonth;
  uint8_t BuildDay;
  uint16_t BuildYear;
  uint8_t FfvExisting[4], FfvNew[4];
  uint8_t Reserved3[2];
  uint8_t ActivationCompatibilityLevel;
  uint8_t Reserved4;
  uint16_t TableVersion;  // of the image layout table
};
static_assert(sizeof(SFlashImageVersion) == 126, "image version record is 126 bytes");
static_assert(offsetof(SFlashImageVersion, FcBiosNew) == 26, "FC BIOS");
static_assert(offsetof(SFlashImageVersion, FcFcodeNew) == 30, "FC FCode");
static_assert(offsetof(SFlashImageVersion, FcEfiNew) == 34, "FC EFI");
static_assert(offsetof(SFlashImageVersion, FcFirmwareNew) == 51, "FC firmware");
static_assert(offsetof(SFlashImageVersion, MpiFirmwareNew) == 63, "MPI firmware");
static_assert(offsetof(SFlashImageVersion, EdcFirmwareNew) == 69, "PEP firmware");
static_assert(offsetof(SFlashImageVersion, MultibootExisting) == 72, "multiboot version");
static_assert(offsetof(SFlashImageVersion, MultibootNew) == 75, "image version");
static_assert(offsetof(SFlashImageVersion, BuildMonth) == 108, "build month");
static_assert(offsetof(SFlashImageVersion, BuildDay) == 109, "build day");
static_assert(offsetof(SFlashImageVersion, BuildYear) == 110, "build year");
static_assert(offsetof(SFlashImageVersion, FfvNew) == 116, "FFV version");
static_assert(offsetof(SFlashImageVersion, MpiConfigNew) == 81, "MPI configuration");
static_assert(offsetof(SFlashImageVersion, BootloaderNew) == 87, "bootloader, PEP SoftROM");
static_assert(offsetof(SFlashImageVersion, CrbInitExisting) == 90, "CRBInit of the adapter");
static_assert(offsetof(SFlashImageVersion, CrbInitNew) == 93, "CRBInit of the image");
static_assert(offsetof(SFlashImageVersion, PegtuneNew) == 99, "pegtune");
static_assert(offsetof(SFlashImageVersion, NicFirmwareNew) == 105, "NIC firmware");
static_assert(offsetof(SFlashImageVersion, ActivationCompatibilityLevel) == 122, "activation level");
static_assert(offsetof(SFlashImageVersion, TableVersion) == 124, "table version");

}  // extern "C"
