// Manufacturing NVRAM programming helpers: what a new NVRAM image keeps of
// the board's current one (names, alternate names, MAC addresses,
// firmware-owned areas), the FCoE ENode MAC address bytes and the NVRAM
// data checksum.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

// Where an FCoE NVRAM image holds the function's ENode MAC address.
constexpr uint32_t kNvramENodeMacOffset = 64;

extern "C" {
// Bytes 64-69 and 352-357.
int ZMFGPreserveMACAddressNVRAMData(uint8_t *newImage, const uint8_t *currentImage);
// Bytes 384-399, bits 5-7 of byte 257, bit 1 of byte 259 (bit 0 of 259 cleared).
int ZMFGPreserveAltWWNNVRAMData(uint8_t *newImage, const uint8_t *currentImage);
// Bytes 128-255 and 488-502, with 476-479 for generation 2.
int ZMFGPreserveFirmwareNVRAMData(int32_t generation, uint8_t *newImage, const uint8_t *currentImage);
// The port and node names through the adapter library, then the ranges the
// chip's generation keeps. Both images are 512 bytes.
int ZMFGPreserveNvramData(SDMDevice *device, uint8_t *newImage, const uint8_t *currentImage);
// 1 when bytes 64-69 are all zero.
int ZMFGIsNvramENodeMACAddressZero(const uint8_t *image);
int ZMFGUpdateNvramENodeMACAddressFromBoardCfgMACAdress(uint8_t *image, const uint8_t *mac);
// 256 bytes: byte 255 makes the byte sum 0; 512 bytes: the word at 508 makes
// the word sum 0; the value stored is returned. NULL 0; below 256 bytes
// 0x20000072; other sizes nothing written, 0.
uint32_t ComputeNVRAMDataChecksum(uint8_t *image, uint32_t size);
}  // extern "C"
