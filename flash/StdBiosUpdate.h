// The update of the oldest Fibre Channel families, whose flash is one 128 KB
// option ROM written in one call, and the saving of an adapter's flash.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum { STD_BIOS_ROM_SIZE = 0x20000 };

// Loads a file of at most 128 KB (the rest of the 128 KB zero), checks and
// patches it for the adapter and writes it; the option ROM is read before
// the write and after it. 0; 201 written, reboot required; 8; 115; 1, 2, 6
// from the loader; the checker's refusal status; 36 the option ROM cannot be
// read (nothing written); the library status of a failed write; 34 a write
// answered done that does not read back as written, or an earlier update's
// record that cannot be settled (nothing written). The write is recorded on
// the host before it begins (a cut is settled by the next command); after a
// failure the option ROM gets what it held before (tried three times, read
// back), or, where that does not take, the record stays for the next
// command (and the failure says the adapter holds part of the new image).
// One message is shown.
uint32_t DoStdBiosUpdate(SDMDevice *device, const char *path);
// Saves the adapter's current flash (region 0xFF, or the 128 KB option ROM)
// to the file. 0; 7; 8; 22 no ROM signature; 36; 115; 120; 170; 286.
uint32_t SaveFlashToFile(SDMDevice *device, const char *path);
// 0 written; 1 the file cannot be created; 0xFFFFFFFF nothing written.
uint32_t SaveBufferToFile(const uint8_t *data, uint32_t length, const char *path);
// The older defaults preservation: the first image and the first legacy BIOS
// image after it. 0 or -1.
int32_t PreserveFlashDefaultArea(SDMDevice *device, const uint8_t *current, uint8_t *fresh, uint32_t size);

}  // extern "C"
