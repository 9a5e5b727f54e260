// The firmware update package header (DMTF PLDM for Firmware Update) that may
// wrap a multiboot image file, and the adapter library's online activation
// capability.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Package header fields, as far as read (little-endian, from the file start).
struct __attribute__((packed)) PldmPackageHeader {
  uint8_t PackageHeaderIdentifier[16];
  uint8_t PackageHeaderFormatRevision;
  uint16_t PackageHeaderSize;
  uint8_t PackageReleaseDateTime[13];
  uint16_t ComponentBitmapBitLength;
  uint8_t PackageVersionStringType;
  uint8_t PackageVersionStringLength;
  // PackageVersionString follows.
};
static_assert(sizeof(PldmPackageHeader) == 36, "package header fields read");
static_assert(offsetof(PldmPackageHeader, PackageHeaderFormatRevision) == 16, "format revision");
static_assert(offsetof(PldmPackageHeader, PackageHeaderSize) == 17, "header size");
static_assert(offsetof(PldmPackageHeader, PackageReleaseDateTime) == 19, "release date");
static_assert(offsetof(PldmPackageHeader, ComponentBitmapBitLength) == 32, "bitmap length");
static_assert(offsetof(PldmPackageHeader, PackageVersionStringType) == 34, "version string type");
static_assert(offsetof(PldmPackageHeader, PackageVersionStringLength) == 35, "version string length");

enum {
  PLDM_HEADER_FIELDS_SIZE = 36,
  PLDM_STATUS_INVALID_IMAGE = 522,  // the image file cannot be used
};

// The loaded file must hold at least the 36 bytes of the fields above (the
// version string, logged, is read only as far as the header says and the
// buffer reaches: the caller's fileSize bounds it).
// 1 when the file begins with one of the two package header identifiers.
int CoreIsPLDMFwImage(const uint8_t *file, uint32_t fileSize);
// PackageHeaderSize of a package, else 0.
uint16_t CoreGetPLDMFwImageHeaderSize(const uint8_t *file, uint32_t fileSize);
// Where the flash image of a loaded file starts: a bare image starts at 0; a
// package's image after its header. 0 done (*offset and *length set);
// 522 with a log line for a package whose header size is not below the file
// size or that is too short to hold its fields.
int CoreLocatePLDMFlashImage(const uint8_t *file, uint32_t fileSize, uint32_t *offset, uint32_t *length);

// 1 when the adapter library on this host is recent enough for online flash
// activation (version 1.3 on VMkernel hosts, 6.4 elsewhere), else 0.
int CoreIsOnlineFlashUpdateSupportedSDMAPI(void);
// The decision from the library's version text and the host's OS version
// text, as CoreIsOnlineFlashUpdateSupportedSDMAPI makes it; 0 for an empty
// version text.
int CoreIsOnlineFlashVersionSupported(const char *libraryVersion, const char *osVersion);

}  // extern "C"
