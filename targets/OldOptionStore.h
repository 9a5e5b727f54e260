// The old-format option store: the tokens of the option text inside the
// driver's options line of "/etc/conf.modules" or "/etc/modules.conf", after
// "zd2xopts=". A port's slot is the driver's host number of its instance.
#pragma once

#include <cstdint>

#include "targets/FoRecords.h"

extern "C" {
uint32_t zdapi_get_optline_from_old_file(uint32_t instance, char *line);
uint32_t zdapi_get_data_from_old_line(char *line, FoStoreSlot *table);
uint32_t zdapi_get_data_from_old_persist_store(uint32_t instance, FoLunDataList *lunData,
                                               FoPortSummaryList *portSummary, const FoAdapterKey *key);
uint32_t zdapi_set_data_to_old_line(char *line, FoStoreSlot *table, uint32_t mode);
uint32_t zdapi_set_optline_to_old_file(uint32_t instance, const char *line);
uint32_t zdapi_set_data_to_old_persist_store(uint32_t instance, const FoAdapterKey *key, const FoLunDataList *lunData,
                                             const FoPortSummaryList *portSummary);
uint32_t zdapi_get_old_persist_dev_entry_list(const char *driver, FoStoreSlot *table);
uint32_t zdapi_get_old_persist_tgt_entry_list(const char *driver, FoStoreSlot *table);
uint32_t zdapi_del_old_persist_dev_entry(const char *driver, FoStoreSlot *table, uint32_t *deleted,
                                         const uint8_t *portName);
uint32_t zdapi_del_old_persist_tgt_entry(const char *driver, FoStoreSlot *table, uint32_t *deleted,
                                         const uint8_t *nodeName);
}

// 32 slots with their own zero-filled lists.
class FoSlotTable {
 public:
  FoSlotTable();
  ~FoSlotTable();
  FoSlotTable(const FoSlotTable &) = delete;
  FoSlotTable &operator=(const FoSlotTable &) = delete;
  bool ok() const { return ok_; }
  FoStoreSlot *slots() { return slots_; }

 private:
  FoStoreSlot slots_[kFoSlots];
  bool ok_ = true;
};
