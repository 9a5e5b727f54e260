// Where the NVRAM variables lie in the stand-in's images.
//
// 512-byte image (families above the 2 Gb generation), byte offsets:
//   0 "VCX "  4 u16 layout version  6 flags A  7 flags B  8 u16 frame size
//   10 bit 6 node-name flag  11 login retry count  12 u16 execution throttle
//   14 u16 link down timeout  16 data rate  17 hard loop id
//   18 connection options  19 operation mode  20-27 port name
//   28-35 node name  36 u16 interrupt delay  38 u16 loop reset delay
//   40 u16 port down retry count  42 u16 LUNs per target  44 flags C
//   45 flags D  46 flags E  48 u16 / 50 u16 second subsystem vendor / id
//   56 minimum speed  70-79 boot entry (name, u16 LUN)  80-87 EFI boot name
//   88-127 alternates 1-4  260-289 alternates 5-7
//   504 u16 subsystem vendor  506 u16 subsystem id  508 u32 checksum.
// No variable lies in 64-69, 128-255, 257, 259, 352-357, 384-399,
// 476-479 or 488-502 (areas the adapter itself keeps).
// 256-byte image: as above but the port name at 18-25, connection options
// at 26, operation mode at 27, alternates 5-7 at 130-159, the subsystem
// vendor and id at 250 and 252, and a checksum byte at 255.
#pragma once

#include <cstdint>
#include <vector>

namespace zarudevo {

struct NvramVar {
  uint16_t offset;  // first byte
  uint8_t bytes;    // 1 or 2 (little-endian)
  uint8_t shift;    // first bit within the field
  uint8_t bits;     // width in bits
};

// Image size of a chip: 256 bytes for the 1 Gb and 2 Gb generations.
uint32_t nvramSizeOfDevice(uint16_t deviceId);

// The variable's place in an image of `size` bytes; false for an id the
// library does not know.
bool nvramVarAt(uint32_t id, uint32_t size, NvramVar &out);

uint32_t nvramGetVar(const uint8_t *image, uint32_t size, uint32_t id);
// Stores the value; false (the image unchanged) for an unknown id or a value
// wider than the variable.
bool nvramSetVar(uint8_t *image, uint32_t size, uint32_t id, uint32_t value);

// Seals the image's checksum by its size (512: the u32 at 508 makes the
// words sum to zero; 256: byte 255 holds the low byte of the word sum).
void sealNvramOfSize(uint8_t *image, uint32_t size);

}  // namespace zarudevo
