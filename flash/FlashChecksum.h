// Word checksums, byte helpers and image status header helpers shared by the
// image layout table, flash layout table and component image code.
#pragma once

#include <cstdint>

#include "flash/ImageStatus.h"

extern "C" {

// Two's complement of the 16-bit sum of count little-endian words: 0 when the
// words (checksum word included) sum to 0; 0 for count 0 or a null buffer.
uint16_t HLPR_Sum16(const uint16_t *words, uint32_t count);
// 0 for a null buffer or count <= 0, else HLPR_Sum16. A stored table is intact
// when this is 0; over a table whose checksum word is 0 it gives the value to
// store there.
uint16_t CalculateChksum(const uint16_t *words, int count);
// Two's complement of the 32-bit sum of count little-endian words: 0 when the
// words sum to 0; 0 for count 0 or a null buffer.
uint32_t HLPR_Sum32(const void *buffer, uint32_t count);

uint32_t HLPR_GetDoubleWord(uint16_t low, uint16_t high);
uint8_t HLPR_GetByte0(uint32_t value);
uint8_t HLPR_GetByte1(uint32_t value);
uint8_t HLPR_GetByte2(uint32_t value);
uint8_t HLPR_GetByte3(uint32_t value);
uint32_t HLPR_BEndian4(const void *bytes);

// Image set 1 (primary): status mask 1 and generation low byte 1. Any set:
// signature 0xFACEFADE and a fresh checksum. Nothing for a null header.
void resetImageStatusHeader(ImageStatusHeader **header, uint32_t imageSet);
// Copies the 16 header bytes when both pointers are given.
void getImageStatusHeader(ImageStatusHeader *destination, const ImageStatusHeader *source);
uint8_t getAuxImageStatusBitMap(const ImageStatusHeader *header);
// 1 set, 0 clear (and for a null header), -1 for a bit number above 7.
int getAuxiliaryComponentBitmapMask(const ImageStatusHeader *header, uint8_t bitNumber);
// Replaces the stored 32-bit checksum at checksumOffset by the computed one;
// 0 when they were equal, else the computed checksum. An offset whose word
// does not lie inside size leaves the buffer alone and returns 0xFFFFFFFF.
uint32_t validateImageStatusChecksum(uint8_t *buffer, uint32_t size, uint32_t checksumOffset);

// Flash layout table locator: 16 bytes beginning "ZFLT" (any case) and a 0
// byte. 1 valid, 0 not.
enum { FLTDS_SIZE = 16 };
int ValidateFLTLocator(const void *locator);
int ValidateK9TFLTLocator(const void *locator);

}  // extern "C"
