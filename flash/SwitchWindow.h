// The second dual-bank family's image status switch left on its way without
// a record: a switch writes the header that becomes active, then clears the
// other one (the main pair 0x95/0x96 makes an image set active, the
// auxiliary pair 0x125/0x126 the copies of the FC board configuration and
// the other dual-copy components current). Cut between the two writes, both
// headers of a pair claim to be active: no switch that ran through leaves a
// pair so. The adapter then runs the set of the newer main header, with
// auxiliary copies that follow the main headers rather than the copy the
// switch wrote: part of the update in effect, part not. Builds that kept no
// record of the switch leave no other trace of it; the updates of this one
// record it (flash/PendingUpdate.h).
//
// A cut between the two pairs (the set switched, the copy not yet) leaves
// both pairs whole: the set and the copy then out of step, as a change of
// the board configuration alone (which switches only the copy) leaves them
// too. It is not told apart.
#pragma once

#include <cstdint>

struct SDMDevice;

namespace hbacore {

// Reads the four image status headers (16 bytes each): true when every one
// is valid and both headers of a pair are active; *pair (when given) is 1
// for the main pair, 2 for the auxiliary pair. False for any other family,
// or when a header cannot be read.
bool SwitchLeftOnItsWay(SDMDevice *device, uint8_t *pair);

}  // namespace hbacore
