// The adapters and targets known to the persistent stores of all known
// drivers ("zda2200", "zda2300", "zda2xxx"), and their deletion.
#pragma once

#include <cstdint>

#include "targets/FoRecords.h"

// Clears the port name of the first slot with this adapter port name; true
// when there was one.
bool FoClearAdapter(FoStoreSlot *table, const uint8_t *portName);
// Clears the names of every counted target entry (port summary and LUN
// data) with this node name in the used slots; true when there was one.
bool FoClearTarget(FoStoreSlot *table, const uint8_t *nodeName);

extern "C" {
// 32 adapter port names of 8 bytes; all zero marks an unused position.
uint32_t FVXFoGetPersistentDeviceEntryList(uint8_t *list);
// Up to 256 target node names of 8 bytes (a 2048-byte list).
uint32_t FVXFoGetPersistentTargetEntryList(uint8_t *list);
// 0 after a deletion; 0x20000064 when no store held the adapter or target.
uint32_t FVXFoDeletePersistentDeviceEntry(const uint8_t *portName);
uint32_t FVXFoDeletePersistentTargetEntry(const uint8_t *nodeName);
}
