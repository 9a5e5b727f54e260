// The component versions of a dual-bank Fibre Channel image or adapter, and
// the adapter description the dual-bank flows and the image analysis hand to
// the image validators.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Component versions, major first. Zero-filled by every caller; the bytes not
// named are reserved and left as handed in. The image-only fields (MBI, FFV,
// build date, activation level, table version) are filled only when the
// record describes an image file.
struct __attribute__((packed)) SFlashComponentsVersion {
  uint8_t MbiVersion[3];
  uint8_t FfvVersion[4];
  uint8_t BuildMonth;
  uint8_t BuildDay;
  uint8_t Reserved1;
  uint16_t BuildYear;
  uint8_t Reserved2[7];
  uint8_t PepFwVersion[4];
  uint8_t Reserved3[2];
  uint8_t PepSoftRomVersion[4];
  uint8_t Reserved4[2];
  uint8_t PepBoardConfigVersion[4];
  uint8_t Reserved5[2];
  uint8_t FwPreloadVersion[4];
  uint8_t Reserved6[2];
  uint8_t FcBoardConfigVersion[4];
  uint8_t Reserved7[2];
  uint8_t MpiFwVersion[4];  // three bytes read from an image
  uint8_t Reserved8[2];
  uint8_t MpiSoftRomVersion[4];  // three bytes read from an image
  uint8_t Reserved9[2];
  uint8_t PcieSerdesVersion[4];
  uint8_t Reserved10[2];
  uint8_t FcSoftRomVersion[4];
  uint8_t Reserved11[2];
  uint8_t RiscFwVersion[3];
  uint8_t Reserved12[2];
  uint8_t BiosVersion[3];  // boot code: major and minor from a PCI ROM chain
  uint8_t Reserved13[2];
  uint8_t FcodeVersion[3];
  uint8_t Reserved14[2];
  uint8_t EfiVersion[3];
  uint8_t Reserved15[2];
  uint8_t BiosExpVersion[3];  // boot code expansion region
  uint8_t Reserved16[2];
  uint8_t FcodeExpVersion[3];
  uint8_t Reserved17[2];
  uint8_t EfiExpVersion[3];
  uint8_t Reserved18[2];
  uint8_t SignatureVersion[3];  // signature region
  uint8_t Reserved19[2];
  uint8_t CrbInitVersion[3];
  uint8_t Reserved20;
  uint8_t PegtuneVersion[3];
  uint8_t Reserved21;
  uint8_t ActivationCompatibilityLevel;
  uint16_t TableVersion;  // of the image layout table
  uint8_t Reserved22[128];
};
static_assert(sizeof(SFlashComponentsVersion) == 252, "component versions record is 252 bytes");
static_assert(offsetof(SFlashComponentsVersion, MbiVersion) == 0, "MBI version");
static_assert(offsetof(SFlashComponentsVersion, FfvVersion) == 3, "FFV version");
static_assert(offsetof(SFlashComponentsVersion, BuildMonth) == 7, "build month");
static_assert(offsetof(SFlashComponentsVersion, BuildDay) == 8, "build day");
static_assert(offsetof(SFlashComponentsVersion, BuildYear) == 10, "build year");
static_assert(offsetof(SFlashComponentsVersion, PepFwVersion) == 19, "PEP firmware");
static_assert(offsetof(SFlashComponentsVersion, PepSoftRomVersion) == 25, "PEP SoftROM");
static_assert(offsetof(SFlashComponentsVersion, PepBoardConfigVersion) == 31, "PEP board configuration");
static_assert(offsetof(SFlashComponentsVersion, FwPreloadVersion) == 37, "firmware preload area");
static_assert(offsetof(SFlashComponentsVersion, FcBoardConfigVersion) == 43, "FC board configuration");
static_assert(offsetof(SFlashComponentsVersion, MpiFwVersion) == 49, "MPI firmware");
static_assert(offsetof(SFlashComponentsVersion, MpiSoftRomVersion) == 55, "MPI SoftROM");
static_assert(offsetof(SFlashComponentsVersion, PcieSerdesVersion) == 61, "PCIe SerDes");
static_assert(offsetof(SFlashComponentsVersion, FcSoftRomVersion) == 67, "FC SoftROM");
static_assert(offsetof(SFlashComponentsVersion, RiscFwVersion) == 73, "FC (RISC) firmware");
static_assert(offsetof(SFlashComponentsVersion, BiosVersion) == 78, "BIOS");
static_assert(offsetof(SFlashComponentsVersion, FcodeVersion) == 83, "FCode");
static_assert(offsetof(SFlashComponentsVersion, EfiVersion) == 88, "EFI");
static_assert(offsetof(SFlashComponentsVersion, BiosExpVersion) == 93, "BIOS expansion");
static_assert(offsetof(SFlashComponentsVersion, FcodeExpVersion) == 98, "FCode expansion");
static_assert(offsetof(SFlashComponentsVersion, EfiExpVersion) == 103, "EFI expansion");
static_assert(offsetof(SFlashComponentsVersion, SignatureVersion) == 108, "signature region");
static_assert(offsetof(SFlashComponentsVersion, CrbInitVersion) == 113, "CRB initialisation");
static_assert(offsetof(SFlashComponentsVersion, PegtuneVersion) == 117, "pegtune");
static_assert(offsetof(SFlashComponentsVersion, ActivationCompatibilityLevel) == 121, "activation level");
static_assert(offsetof(SFlashComponentsVersion, TableVersion) == 122, "table version");

// The adapter an image is validated against. The validators read only
// DeviceId (the PCI device id, the boot code type of the FC boot code
// checks) and ChipRevision.
struct __attribute__((packed)) SubSystemInfo {
  uint32_t SubVendorId;
  uint32_t SubDeviceId;
  uint32_t Instance;
  uint32_t RequestedRegion;
  uint16_t DeviceId;
  uint16_t ChipRevision;
  char Model[32];
};
static_assert(sizeof(SubSystemInfo) == 52, "adapter description is 52 bytes");
static_assert(offsetof(SubSystemInfo, RequestedRegion) == 12, "requested region");
static_assert(offsetof(SubSystemInfo, DeviceId) == 16, "PCI device id");
static_assert(offsetof(SubSystemInfo, ChipRevision) == 18, "chip revision");
static_assert(offsetof(SubSystemInfo, Model) == 20, "model");

}  // extern "C"
