// Checks of RISC firmware image files (two checksummed segments of 32-bit
// big-endian words and an identification text naming the chip), of the FCoE
// bridge firmware, and the reader of the multiboot version block kept in the
// firmware region.
#pragma once

#include <cstdint>

#include "flash/FlashImageVersion.h"

extern "C" {

enum {
  FW_IMAGE_BAD_CHECKSUM = 25,  // also a zero segment length
  FW_IMAGE_WRONG_CHIP = 27,
  FW_IMAGE_ACCEPTED = 28,
  FW_IMAGE_TOO_SHORT = 29,  // also a segment that runs past the file
};

// 27 for a chip other than VCX2422, VCX2432, VCX2532, VCX8001 (any case) or a
// flag other than 1; else 27 without the identification text, else the
// checksum result.
int validateFirmware(const uint8_t *image, const char *chip, uint32_t size, int flag);
// 28 when "VCX", the chip name's fourth and fifth characters, "xx", any one
// character and "Firmware" stand somewhere inside the size bytes; else 27.
int isCorrectFirmwareImage(const uint8_t *image, const char *chip, int32_t size);
// 28 both segments sum to 0; 25 a sum is not 0 or a length is 0; 29 the
// file is too short for its lengths.
int computeFirmwareChecksum(const uint8_t *image, int32_t size);
// FCoE bridge firmware: 0 accepted, 27, 25 or 29.
int validateCarvaFirmware(const uint8_t *image, const char *chip, int32_t size, int flag);
int isCarvaFirmwareImage(const uint8_t *image, const char *chip, int32_t size);
// "%x.%x.%x" of bytes 2, 1, 0 of the little-endian version word at offset 8
// (at most 9 bytes with the NUL). Always 0.
int GetCarvaFirmwareVersionFromImage(const uint8_t *image, uint32_t ignored, char *text);
// Major, minor and sub-minor of a valid 64-byte multiboot version block (else
// zeros) into the record's multiboot-version-in-firmware field; a NULL block
// leaves the record alone. Always 0.
int getMBImageVersionInFirmware(const uint8_t *block, SFlashImageVersion *versions);

}  // extern "C"
