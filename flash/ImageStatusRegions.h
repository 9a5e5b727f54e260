// The image status headers of a dual-bank adapter's flash as the readers and
// the flips see them: pure decisions over the header bytes (which image set
// and which component copies are current, how a flip rewrites a pair) and
// the whole-region read of one image status region.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "flash/ActiveRegions.h"

struct SDMDevice;

namespace imagestatus {

enum : uint32_t {
  kRegionSize = 0x10000,  // every image status region is read and written whole
  kMainPrimary = 0x95,
  kMainSecondary = 0x96,
  kAuxPrimary = 0x125,
  kAuxSecondary = 0x126,
};

// The main headers' signature on a chip family of a dual-bank flash format;
// false for any other family, whose main headers count as invalid.
bool MainSignature(int32_t family, uint32_t *signature);

// What one 16-byte header says; all 0 for an invalid header (another
// signature, a wrong checksum, or not checked at all).
struct HeaderState {
  bool valid = false;
  uint8_t active = 0;  // bit 0 of the status mask
  uint16_t generation = 0;
  uint8_t bitmap = 0;
  uint8_t toolId = 0;
};
HeaderState ReadHeader(const uint8_t *header, bool checked, uint32_t signature);

// The image set the adapter starts from by its two main headers: the
// secondary (2) when it alone is marked active, or when both are marked
// alike and it carries the higher generation; else the primary (1), also
// whenever the secondary header is invalid. Every reader of the active set
// asks this one rule.
uint8_t ActiveSet(const HeaderState &primary, const HeaderState &secondary);

// The active image set and its generation from the main headers, and on a
// family with auxiliary image status (both auxiliary headers given) the
// component copies and the tool id. The caller zeroes the record.
void DecideActiveRegions(int32_t family, const uint8_t *primary, const uint8_t *secondary, const uint8_t *auxPrimary,
                         const uint8_t *auxSecondary, AdapterFlashActiveRegions *out);

// The generation number of a new header after copies holding a and b
// (an invalid copy passes 0): the larger plus 1, 0xFFFF skipped to 1.
uint16_t NextGeneration(uint16_t a, uint16_t b);

// The main flip in memory: the header of targetSet (1 primary, 2 secondary)
// becomes active with the next generation and the family signature, the
// other one inactive; both get fresh checksums. False when the new header
// does not validate or the other one's checksum does not hold: nothing may
// then be written.
bool FlipMainHeaders(uint8_t *primary, uint8_t *secondary, uint32_t signature, uint8_t targetSet);

// The auxiliary flip in memory: the new header is built in the copy that is
// not current (*builtInSecondary tells which), its component bitmap the
// current one's with the lowest requested component bit inverted (bit 0
// when the request is 0; no bit for bits 5-7), the tool id given, the next
// generation, active; the current copy becomes inactive. 0 done; 1 or 2 the
// header in the primary or the secondary buffer failed its check (nothing
// may be written).
int FlipAuxHeaders(uint8_t *primary, uint8_t *secondary, uint8_t componentRequest, uint8_t toolId,
                   bool *builtInSecondary);

// One whole region a flip writes.
struct RegionWrite {
  uint32_t code;
  std::vector<uint8_t> bytes;
};
// The writes of the main flip over both regions as read (whole), in the
// order they are made: the region of targetSet first (it becomes active),
// then the other. False as FlipMainHeaders.
bool PlanMainFlip(const std::vector<uint8_t> &primary, const std::vector<uint8_t> &secondary, uint32_t signature,
                  uint8_t targetSet, RegionWrite (&writes)[2]);
// The writes of the auxiliary flip over both regions as read: the new
// header's buffer to the primary region, then the previous one's to the
// secondary region. 0, or FlipAuxHeaders' failure.
int PlanAuxFlip(const std::vector<uint8_t> &primary, const std::vector<uint8_t> &secondary, uint8_t componentRequest,
                uint8_t toolId, RegionWrite (&writes)[2]);

// A region buffer of the library's memory helpers.
struct FreeBuffer {
  void operator()(uint8_t *p) const;
};
using Buffer = std::unique_ptr<uint8_t, FreeBuffer>;

// Reads one image status region whole (kRegionSize bytes) into a new zeroed
// buffer, one attempt. kNoMemory, or kUnreadable with the adapter library's
// status in *status.
enum class Read { kDone, kNoMemory, kUnreadable };
Read ReadRegion(const SDMDevice *device, uint32_t region, Buffer &buffer, uint32_t *status);
// Reads only the 16-byte header at the region's start (all that the
// decisions above look at), one attempt: kDone, or kUnreadable with the
// adapter library's status in *status.
Read ReadRegionHeader(const SDMDevice *device, uint32_t region, uint8_t (&header)[16], uint32_t *status);

}  // namespace imagestatus
