// The 16-byte image status header that says which of the two image sets of a
// dual-bank adapter is active, its accessors and the 32-bit word checksums
// that protect it (and the NVRAM and board configuration buffers).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// At offset 0 of image status regions 0x95/0x96 (auxiliary 0x125/0x126).
// Little-endian on the flash.
struct __attribute__((packed)) ImageStatusHeader {
  uint8_t StatusMask;         // bit 0: this copy is the active one
  uint16_t GenerationNumber;  // incremented on every flip
  uint16_t Version;           // byte 3 major, byte 4 minor
  uint8_t ComponentBitMap;    // auxiliary headers: bit n set = component n in its second copy
  uint8_t Spare;
  uint8_t ToolId;             // auxiliary headers: tool that wrote the header last
  uint32_t CheckSum;          // the four 32-bit words sum to 0
  uint32_t Signature;
};
static_assert(sizeof(ImageStatusHeader) == 16, "image status header is 16 bytes");
static_assert(offsetof(ImageStatusHeader, GenerationNumber) == 1, "generation number");
static_assert(offsetof(ImageStatusHeader, Version) == 3, "structure version");
static_assert(offsetof(ImageStatusHeader, ComponentBitMap) == 5, "component bitmap");
static_assert(offsetof(ImageStatusHeader, ToolId) == 7, "tool id");
static_assert(offsetof(ImageStatusHeader, CheckSum) == 8, "checksum");
static_assert(offsetof(ImageStatusHeader, Signature) == 12, "signature");

enum {
  IMAGE_STATUS_SIGNATURE_VAREK = 0xFACEFADEu,  // main header, chip family 25
  IMAGE_STATUS_SIGNATURE_DOVO = 0xFACEFADFu,   // main header, chip family 27
  IMAGE_STATUS_SIGNATURE_AUX = 0xFACEFAEDu,    // auxiliary header
  IMAGE_STATUS_HEADER_SIZE = 16,
  IMAGE_STATUS_CHECKSUM_OFFSET = 8,
};

// Accessors: each logs what it returns; 0 for a null header.
uint32_t CoreGetImageStatusSignature(const ImageStatusHeader *header);
uint8_t CoreGetImageStatusMask(const ImageStatusHeader *header);
uint16_t CoreGetImageStatusGenerationNumber(const ImageStatusHeader *header);
uint16_t CoreGetImageStatusVersion(const ImageStatusHeader *header);
uint8_t CoreGetImageStatusComponentsBitMap(const ImageStatusHeader *header);
uint8_t CoreGetImageStatusToolId(const ImageStatusHeader *header);
uint32_t CoreGetImageStatusCheckSum(const ImageStatusHeader *header);
// 1 when bit (bitNumber mod 32) of the component bitmap is set.
int CoreGetAuxImageStatusComponentsBitMap(const ImageStatusHeader *header, uint8_t bitNumber);

// Zeroes the four bytes at checksumOffset, sums the first size bytes as
// little-endian 32-bit words (a partial last word taken as it stands, the
// missing bytes as 0), stores the two's complement there and returns it. The
// checksum word must lie inside the size; otherwise nothing is written and 0
// is returned.
uint32_t CoreCalculateChecksum32(uint8_t *buffer, uint32_t size, uint32_t checksumOffset);
// 0 when the buffer's 32-bit words sum to 0 (size 0 is valid), else -1.
int CoreValidateChecksum32(const uint8_t *buffer, uint32_t size);
// 1 when the header's signature equals the expected one and its words sum to 0.
int CoreIsImageStatusRegionValid(const ImageStatusHeader *header, uint32_t expectedSignature);

}  // extern "C"
