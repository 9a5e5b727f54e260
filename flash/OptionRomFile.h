// Option-ROM image files of the older Fibre Channel families: loading a file
// with a size limit, and the two checkers that test every image of the file
// against the adapter and patch common images for it in the caller's buffer,
// so that the buffer then holds exactly what will be written. Both walk the
// image chain in the buffer and read nothing outside it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/SdmDevice.h"

extern "C" {

enum {
  OPTROM_OK = 0,
  OPTROM_CANNOT_OPEN = 1,
  OPTROM_READ_ERROR = 2,
  OPTROM_FILE_TOO_LARGE = 6,
  OPTROM_NO_FIT = 10,
  OPTROM_NO_ROM_SIGNATURE = 22,  // also an image running past the buffer
  OPTROM_NO_PCIR_SIGNATURE = 23,
  OPTROM_NO_HEADER = 25,
  OPTROM_FW_TOO_LARGE = 30,
  OPTROM_BOOT_WRONG_SIZE = 31,
  OPTROM_IMAGE_WRONG_SIZE = 32,
  OPTROM_CANNOT_CREATE = 170,
};

// Loads the file into buffer when it holds at most *allowedSize bytes (the
// buffer holds that many); nothing is written to the buffer otherwise.
// 0; 1 cannot be opened; 2 read error; 6 larger than allowed.
uint32_t validateOptionROMFile(const char *path, uint8_t *buffer, uint32_t *allowedSize);
// Checker of the standard BIOS update: the file's image chain as loaded into
// buffer (size bytes). The open file is not read; it may be NULL.
uint32_t validateUpdateOptionROM(FILE *file, uint32_t ssid, uint32_t ssvid, uint8_t *buffer, uint32_t size,
                                 const char *model, uint16_t deviceId, int sbus);
// Checker of the region update; may rewrite the request's Region to 0xFF.
uint32_t validateUpdateMultibootOptionROM(uint32_t ssid, uint32_t ssvid, uint8_t *buffer, uint32_t size,
                                          const char *model, uint16_t deviceId, int sbus);
// 0 when the chain of size bytes ends with a last image; 22, 23.
uint32_t ReadImagePciHeader(const SDMDevice *device, const uint8_t *buffer, uint32_t size);
// Logs the image headers of a file. 0, or 1 when it cannot be opened.
uint32_t scanOptionROMFile(uint32_t ignored, const char *path);
// Writes the buffer to the file, clears it and reads the file back into it.
// 0; 170 cannot be created; 1 cannot be reopened.
uint32_t dumpFlashBufferToFile(uint32_t ignored, uint8_t *buffer, uint32_t length, const char *path);

}  // extern "C"

namespace hbacore {
// The adapter texts of the checkers: hardware "%04X" and chip "VCX%04X", each
// with "s" for the board of subsystem id 0x170 and vendor 0x1028, kept in
// `room` bytes (the standard checker keeps 8, which cuts the chip's "s").
void OptionRomAdapterTexts(uint16_t deviceId, uint32_t ssid, uint32_t ssvid, size_t room, char *hardware, char *chip);
}  // namespace hbacore
