// The two writers that flip a pair of image status headers on a dual-bank
// adapter: the other image set becomes active (regions 0x95/0x96), or one
// auxiliary component's other copy becomes current (regions 0x125/0x126).
// Both regions are written whole and read back; only the 16 header bytes
// change.
#pragma once

#include <cstdint>

#include "flash/ActiveRegions.h"

extern "C" {

// With refresh nonzero the record is first filled afresh from the adapter
// (CoreGetActiveRegions; its failure is returned). The set that the
// record's ActiveGlobalRegions does not name becomes active; its region is
// written first. 0 both written and read back; -53 no device; -52 chip
// family other than 25 and 27; -1 no record, a region unreadable, a rebuilt
// header failing its check (nothing written) or a write failing; -17 no
// memory; -21, -18 the read-back compare failed. A write or read-back that
// fails puts back what each region written held (the activating one first),
// so that the state before stays in effect; when that cannot be done either,
// the answer is what the headers now make current (0 when it is the flip's).
int32_t CoreUpdateImageStatus(SDMDevice *device, ActiveRegions *regions, uint8_t refresh);

// Inverts the copy bit of the lowest component of componentRequest (bit 0
// when 0) in a new active auxiliary header written to 0x125; the previous
// header goes to 0x126, inactive. Statuses as above; -52 on any chip family
// but 27.
int32_t CoreUpdateAuxImageStatus(SDMDevice *device, ActiveRegions *regions, uint8_t refresh,
                                 uint8_t componentRequest);

}  // extern "C"
