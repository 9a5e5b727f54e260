// Reading and rewriting the FC board configuration region for the per-port
// link settings kept there (FEC, credit recovery): which copy is read and
// which written, the whole-region read, and the write with the written copy
// made current on the dual-copy family.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"
#include "flash/ActiveRegions.h"

namespace hbacore {

constexpr uint32_t kBoardConfigRegion = 0xBA;
constexpr uint32_t kBoardConfigAltRegion = 0x10B;

struct BoardConfigCopies {
  uint32_t read = kBoardConfigRegion;
  uint32_t write = kBoardConfigRegion;
  ActiveRegions regions{};
};

// How the copy to change is chosen when the current one is not told as 1 or
// 2: the FEC change takes the secondary as current, the credit recovery
// change the primary.
enum class UnknownCopy { kSecondary, kPrimary };

// The copies of the region on this adapter: one region below chip family
// 27 and whenever the active copies cannot be learnt; else the current copy
// to read and, for a change, the other one to write.
BoardConfigCopies ChooseBoardConfigCopies(SDMDevice *device, bool change, UnknownCopy unknown);

// The whole region in a zero-filled buffer the caller frees with CoreFree.
// expected 0 takes any size. 0; a status of the region size or read; 36 a
// size of 0 or not the expected one; 115 no memory.
uint32_t ReadBoardConfigRegion(SDMDevice *device, uint32_t region, uint32_t expected, uint8_t **buffer,
                               uint32_t *size);

// Writes the buffer to the copy to write (reset disabled) and, when that is
// the other copy of a dual-copy adapter, makes it current. 0 done; 201 done,
// the adapter not reset (below chip family 27); otherwise the failing
// write's status, 0x20000074 when the other copy's size differs, or the
// auxiliary update's negative status.
uint32_t WriteBoardConfigCopy(SDMDevice *device, BoardConfigCopies &copies, uint8_t *buffer, uint32_t size,
                              const char *caller);

}  // namespace hbacore
