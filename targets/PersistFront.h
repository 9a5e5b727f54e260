// Persistent target data and LUN data of one adapter port in the new-format
// store: the whole option text of the port's driver decoded into the slot
// table, the port's slot changed, the text encoded again and written to
// "/etc/<driver>.conf" and the driver's configuration module, its
// load-balancing tokens kept.
#pragma once

#include <cstdint>

#include "targets/FoRecords.h"

extern "C" {
// Copies the port's stored lists (those not NULL) when the store knows the
// key's port; 0x20000078 when no option text can be read, 0x20000076 for a
// text that is refused.
uint32_t FoGetDataFromPersistentStorage(uint32_t instance, FoLunDataList *lunData, FoPortSummaryList *portSummary,
                                        const FoAdapterKey *key);
// Merges the given list (target data first, else LUN data) into the port's
// slot and rewrites the store; the first failing step's status. With both
// lists the store ends as a write of the LUN data and then one of the target
// data would leave it, but is written once. The load-balancing types are put
// into the text before it is written.
uint32_t FoSetDataToPersistentStorage(uint32_t instance, const FoAdapterKey *key, const FoLunDataList *lunData,
                                      const FoPortSummaryList *portSummary);
// Merges by target port name: matching entries take the user's identity,
// store entries the user lacks are dropped, new ones take free positions.
void update_new_targets_from_user(FoPortSummaryList *store, const FoPortSummaryList *user);
void update_new_luns_from_user(FoLunDataList *store, const FoLunDataList *user);
// 0 with the first free slot; 1 when all are taken.
uint32_t zdapi_get_free_conf_inst(const FoStoreSlot *table, uint32_t *slot);
// Appends an 8-byte name to a list of at most 256 unless it is there.
uint32_t AddUniqueTargetToPersistentList(const uint8_t *name, uint8_t *list, uint32_t *count);
}
