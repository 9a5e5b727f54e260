// Signatures and checksum words of the configuration regions kept in the
// adapter flash beside the firmware images.
#pragma once

#include <cstdint>

extern "C" {

// Each test takes the table's first 32-bit little-endian word (or the value of
// a data file's signature line) and answers 1 when it names that table kind
// and chip family, else 0.
int isFirmwarePreloadFCImage(uint32_t signature);    // 0xCABA3821
int isFirmwarePreloadFCoEImage(uint32_t signature);  // 0xCABA4821
int isOrviaFirmwarePreloadImage(uint32_t signature); // 0xCABA8030
int isVarekFirmwarePreloadImage(uint32_t signature); // 0x54524F56
int isDovoFirmwarePreloadImage(uint32_t signature);  // 0x444F564A
int isSerdesImage(uint32_t signature);               // 0x5343465A
int isVarekSerdesImage(uint32_t signature);          // 0x75534C55
int isDovoSerdesImage(uint32_t signature);           // 0x77534C55
int isOrviaFJTableImage(uint32_t signature);         // 0x464A5400
int isVarekFJTableImage(uint32_t signature);         // 0x504B474E
int isPEPBoardConfigImage(uint32_t signature);       // 0x5F4C545F or 0x444F5649
int isDovoPEPBoardConfigImage(uint32_t signature);   // 0x444F5649
// The preload table test of a chip family: 12, 15, 21 and 24, 25, 27 (0
// for every other family).
int isFirmwarePreloadImageOfFamily(uint32_t vcxType, uint32_t signature);

// Two's complement of the sum of the buffer's little-endian 32-bit words, so
// that storing it in a (zeroed) checksum word makes the table sum to 0. A
// length that is not a multiple of 4 counts its last partial word with the
// missing bytes as 0; nothing past the length is read. 0 for a null buffer or
// a length of 0. The buffer is not written.
uint32_t Compute32BitsChecksum(const uint8_t *buffer, uint32_t length);

// 16-bit variant: over the length / 2 little-endian 16-bit words of the
// buffer, stores in the last word the two's complement of the sum of the
// others and returns it (so the words sum to 0). A buffer of fewer than two
// bytes, or a null one, is left alone and 0 is returned.
uint16_t Compute16BitsChecksum(uint8_t *buffer, uint32_t length);

}  // extern "C"
