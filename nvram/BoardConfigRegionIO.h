// Reading and rewriting the FC board configuration region for the per-port
// link settings kept there (FEC, credit recovery): which copy is read and
// which written, the whole-region read, and the change of the region as one
// step among processes: read under the adapter's change lock, edited,
// written, read back, and on the dual-copy family made current only once
// it reads back as written.
#pragma once

#include <cstdint>
#include <functional>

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
// to read and, for a change, the other one to write. The current copy is
// the one the image status headers make current (the driver's answer only
// when they cannot be read).
BoardConfigCopies ChooseBoardConfigCopies(SDMDevice *device, bool change, UnknownCopy unknown);

// The whole region in a zero-filled buffer the caller frees with CoreFree.
// expected 0 takes any size. 0; a status of the region size or read; 36 a
// size of 0 or not the expected one; 115 no memory.
uint32_t ReadBoardConfigRegion(SDMDevice *device, uint32_t region, uint32_t expected, uint8_t **buffer,
                               uint32_t *size);

// What a change makes of the region buffer read (size bytes of the copy
// `region`): 0 to have it written, else the status the change ends with,
// nothing written.
using BoardConfigEdit = std::function<uint32_t(uint8_t *buffer, uint32_t size, uint32_t region)>;

// One change of the region. Under the adapter's change lock, held to the
// last write: the copies chosen, the current copy read (expected bytes, 0
// any), edited, written to the copy to write with the reset disabled and
// read back; the other copy of a dual-copy adapter is made current only
// when it reads back as written, a copy rewritten in place that reads back
// otherwise gets its old contents written back.
// 0 done; 201 done, the adapter not reset (below chip family 27); the
// read's status or the edit's, nothing written; `failure` when the lock
// cannot be had (another change of the adapter goes on), the write fails,
// the copy written reads back otherwise than written, or it cannot be made
// current.
uint32_t ChangeBoardConfigRegion(SDMDevice *device, UnknownCopy unknown, uint32_t expected, uint32_t failure,
                                 const BoardConfigEdit &edit, const char *caller);

}  // namespace hbacore
