// Checks and patches of the single boot images inside an option-ROM chain:
// the legacy BIOS image (standard or common "MODL" image), the EFI image and
// the FCode image. Offsets are of the image inside the caller's buffer; the
// caller guarantees that the whole image (byte 2 x 512 bytes for a BIOS image,
// its PCI data structure for EFI and FCode) lies inside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum {
  BOOT_IMAGE_OK = 0,
  BOOT_IMAGE_UNKNOWN_HARDWARE = 9,
  BOOT_IMAGE_SSID_MISMATCH = 10,
  BOOT_IMAGE_DEVICE_MISMATCH = 11,
  BOOT_IMAGE_BAD_CHECKSUM = 12,
  BOOT_IMAGE_NO_SIGNATURE = 23,
};

// Legacy BIOS image: 0x02 length of 512 bytes, 0x09 chip code (4 characters),
// 0x14 adapter type code, 0x20 subsystem vendor id, 0x2A PCI device id, 0x40
// "MODL" (common image only), 0x44 model name (19 bytes), last byte checksum.
int isCommonBIOSImage(const uint8_t *buffer, uint32_t offset);
// 8-bit sum of [0, length - 2) plus the last byte is 0 (the byte at length - 2
// takes no part). store != 0 writes the right last byte first. 1 right, 0 not.
int ComputeChecksum(int store, uint8_t *buffer, uint32_t offset);
// 0 fits the adapter whose device id text is hardware ("2432"), 10 not, 12 a
// common image with a bad checksum.
int Validate(const uint8_t *buffer, const char *hardware, uint32_t offset);
// Adapts a BIOS image to the adapter named by chip ("VCX2432"): model name,
// chip code, type code, subsystem vendor id, device id. 0, or 9 for an unknown
// chip (the image left untouched). ssdid is not used.
int UpdateImage(uint32_t ssdid, uint32_t ssvid, uint8_t *buffer, const char *model, const char *chip,
                uint32_t offset);
int UpdateiSCSIImage(uint32_t ssdid, uint32_t ssvid, uint8_t *buffer, const char *model, const char *chip,
                     uint32_t offset);
// 1 for a 128 KB buffer whose image checksum is right.
int isBIOSImage(const uint8_t *buffer, uint32_t size, uint32_t offset);

// EFI and FCode images.
int isCommonEFIImage(const uint8_t *buffer, const char *hardware);
int isCommonFCodeImage(const uint8_t *buffer, const char *hardware);
int ValidateEFI(const uint8_t *buffer, const char *hardware, uint32_t offset);
int UpdateImageEFI(uint32_t ssdid, uint32_t ssvid, uint8_t *buffer, const char *chip, uint32_t offset);
// sbus != 0 checks an SBus image; it reads bytes 0x18038-0x18039 of the buffer.
int validateFCode(const uint8_t *buffer, const char *hardware, int sbus, uint32_t offset);
int updateImageFCode(uint32_t ssdid, uint32_t ssvid, uint8_t *buffer, const char *chip, uint32_t offset);

}  // extern "C"
