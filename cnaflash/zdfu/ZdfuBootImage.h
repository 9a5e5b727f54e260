// Stamping of a common boot-code image for one adapter, and the checks that
// follow it: the legacy BIOS image (model text, hardware type, adapter type
// code, device id, one-byte checksum), the EFI image and the FCode image
// (device id in the PCI data structure).
//
// image is the buffer that holds the image at offset; size is the number of
// bytes the buffer holds from image on. Nothing outside those bytes is read
// or written: a BIOS image whose length (byte 2, of 512 bytes) runs past
// them, or an EFI / FCode image whose PCI data structure does, is refused.
// The hardware type text is "VCX" and the device id in four hexadecimal
// digits ("VCX8021"); the hardware number is the four digits ("8021").
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum : uint32_t {
  ZDFU_BOOT_OK = 0,
  ZDFU_BOOT_NO_DATA_STRUCTURE = 7,
  ZDFU_BOOT_UNKNOWN_HARDWARE = 9,
  ZDFU_BOOT_WRONG_ADAPTER = 10,
  ZDFU_BOOT_DEVICE_MISMATCH = 11,
  ZDFU_BOOT_BAD_CHECKSUM = 12,
};

// 1 when the last byte of the BIOS image holds the two's complement of the
// sum of all bytes before it (the image sums to 0), else 0; update stores it
// first.
int zdfuComputeChecksum(int update, uint8_t *image, size_t size, uint32_t offset);
// 1 when bytes 64-67 of the image are "MODL".
int zdfuIsCommonBIOSImage(const uint8_t *image, size_t size, uint32_t offset);
// Stamps a legacy BIOS image: model text (bytes 68-86), hardware number
// (9-12), adapter type code (20), value (32-33), device id (42-43). 0, or 9
// for an unknown hardware type or an image that does not fit. The checksum is
// left to the caller.
uint32_t zdfuUpdateImage(uint32_t unused, uint16_t value, uint8_t *image, size_t size, const char *model,
                         const char *hardwareType, uint32_t offset);
uint32_t zdfuUpdateiSCSIImage(uint32_t unused, uint16_t value, uint8_t *image, size_t size, const char *model,
                              const char *hardwareType, uint32_t offset);
// A stamped BIOS image fits the adapter: 0, 10 wrong adapter, 12 checksum
// wrong (or an image that does not fit).
uint32_t zdfuValidate(const uint8_t *image, size_t size, const char *hardwareNumber, uint32_t offset);

int zdfuIsCommonEFIImage(const uint8_t *unused, const char *hardwareNumber, uint32_t unusedOffset);
int zdfuIsCommonFCodeImage(const uint8_t *unused, const char *hardwareNumber, uint32_t unusedOffset);
// 0 valid, 7 no PCI data structure, 11 wrong adapter.
uint32_t zdfuValidateEFI(const uint8_t *image, size_t size, const char *hardwareNumber, uint32_t offset);
// 0, or 1 for an unknown type (or no PCI data structure); nothing written then.
uint32_t zdfuUpdateImageEFI(uint32_t unused1, uint32_t unused2, uint8_t *image, size_t size,
                            const char *hardwareType, uint32_t offset);
// sbus checks an SBus image (bytes 0x18038-0x18039 of the buffer). 0, 7, 11.
uint32_t zdfuValidateFCode(const uint8_t *image, size_t size, const char *hardwareNumber, int sbus,
                           uint32_t offset);
uint32_t zdfuUpdateImageFCode(uint32_t unused1, uint32_t unused2, uint8_t *image, size_t size,
                              const char *hardwareType, uint32_t offset);

}  // extern "C"
