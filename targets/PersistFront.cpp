// The new-format store's front for one port's persistent lists.
#include "targets/PersistFront.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "targets/ConfModule.h"
#include "targets/LbType.h"
#include "targets/OldOptionStore.h"
#include "targets/OptionStore.h"
#include "targets/OptionText.h"
#include "targets/StoreFiles.h"
#include "targets/StoreValidate.h"

namespace {

// The option text of a driver: from its configuration module, else from its
// store file.
bool ReadOptionText(const char *driver, char *text) {
  if (zdapi_get_opt_vals(driver, text) == kFoOk) return true;
  return zdapi_get_opt_from_file(driver, text) == kFoOk;
}

// Writes a text as the store file and into the configuration module; a
// failed module write brings the previous store file back.
uint32_t WriteOptionText(const char *driver, const char *text) {
  if (zdapi_save_line_to_file(driver, text) != kFoOk) return kFoNotAccessible;
  if (zdapi_set_opt_vals(driver, text) != kFoOk) {
    zdapi_restore_config_file(driver);
    return kFoNotAccessible;
  }
  return kFoOk;
}

// Merges the user's entries into the store's by port name: a store entry the
// user has takes its fields, one the user lacks is dropped, a user entry the
// store lacks takes the lowest free position (left out when none is free;
// a name already in the store is not added twice).
template <typename List, typename Take>
void MergeByPortName(List &store, const List &user, Take take) {
  bool matched[kFoEntries] = {false};
  for (auto &s : store.Entry) {
    if (FoAllZero(s.PortName, 8)) continue;
    bool found = false;
    for (uint32_t j = 0; j < kFoEntries && !found; ++j) {
      if (memcmp(user.Entry[j].PortName, s.PortName, 8) != 0) continue;
      take(s, user.Entry[j]);
      matched[j] = found = true;
    }
    if (!found) memset(s.PortName, 0, 8);
  }
  uint32_t free = 0;
  for (uint32_t j = 0; j < kFoEntries; ++j) {
    const auto &u = user.Entry[j];
    if (matched[j] || FoAllZero(u.PortName, 8)) continue;
    bool present = false;
    for (const auto &s : store.Entry) present = present || memcmp(s.PortName, u.PortName, 8) == 0;
    if (present) continue;
    while (free < kFoEntries && !FoAllZero(store.Entry[free].PortName, 8)) ++free;
    if (free == kFoEntries) break;
    take(store.Entry[free], u);
  }
}

// The slot of the instance's port (the key's port name written into it):
// the one that holds the port's name in the adapter library's table, else
// the first free one; nullptr when none is free.
FoStoreSlot *PortSlot(FoStoreSlot *slots, uint32_t instance, const FoAdapterKey *key) {
  const SdInstanceRecord *rec = FoInstance(instance);
  uint32_t at = kFoSlots;
  for (uint32_t i = 0; rec && i < kFoSlots; ++i) {
    if (memcmp(slots[i].PortName, rec->WWPN, 8) == 0 && !FoAllZero(rec->WWPN, 8)) {
      at = i;
      break;
    }
  }
  if (at == kFoSlots && zdapi_get_free_conf_inst(slots, &at) != 0) return nullptr;
  memcpy(slots[at].PortName, key->PortName, 8);
  return &slots[at];
}

// Every slot free and its lists zero, as a new table's.
void ClearSlots(FoStoreSlot *slots) {
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    memset(slots[i].PortName, 0, sizeof slots[i].PortName);
    memset(slots[i].PortSummary, 0, sizeof *slots[i].PortSummary);
    memset(slots[i].LunData, 0, sizeof *slots[i].LunData);
  }
}

}  // namespace

extern "C" {

uint32_t FoGetDataFromPersistentStorage(uint32_t instance, FoLunDataList *lunData, FoPortSummaryList *portSummary,
                                        const FoAdapterKey *key) {
  if (!key) return kFoGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  std::unique_ptr<char[]> text(new (std::nothrow) char[kFoOptionTextSize]());
  std::unique_ptr<FoPortSummaryList> summary(new (std::nothrow) FoPortSummaryList());
  std::unique_ptr<FoLunDataList> luns(new (std::nothrow) FoLunDataList());
  if (!text || !summary || !luns) return kFoNoMemory;
  if (!ReadOptionText(driver, text.get())) return kFoNotAccessible;
  FoStoreSlot slot{};
  slot.PortSummary = summary.get();
  slot.LunData = luns.get();
  // A text the decoder refuses is not an empty store.
  if (zdapi_get_data_from_line_for_wwpn(text.get(), &slot, key->PortName) == kFoTextRefused) return kFoTextRefused;
  if (memcmp(slot.PortName, key->PortName, 8) != 0) return kFoOk;
  if (portSummary) memcpy(portSummary, summary.get(), sizeof *portSummary);
  if (lunData) memcpy(lunData, luns.get(), sizeof *lunData);
  return kFoOk;
}

uint32_t FoSetDataToPersistentStorage(uint32_t instance, const FoAdapterKey *key, const FoLunDataList *lunData,
                                      const FoPortSummaryList *portSummary) {
  if (!key) return kFoGeneral;
  char driver[16];
  if (!FoInstanceDriverName(instance, driver)) return kFoNotAccessible;
  // The whole text is read, changed for this port and written under the
  // store's lock: the other ports' data is kept as it is now.
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  std::unique_ptr<char[]> text(new (std::nothrow) char[kFoOptionTextSize]());
  if (!text) return kFoNoMemory;
  FoSlotTable table;
  if (!table.ok()) return kFoNoMemory;
  FoStoreSlot *slots = table.slots();

  bool loaded = zdapi_get_opt_vals(driver, text.get()) == kFoOk;
  if (!loaded) {
    uint8_t oldLine = 0;
    if (zdapi_read_old_conf_file(driver, &oldLine) == kFoOk && !oldLine) {
      loaded = zdapi_get_opt_from_file(driver, text.get()) == kFoOk;
    }
  }
  bool haveLb = false;
  std::vector<fo_lb::Entry> lb;
  if (loaded) {
    // The load-balancing tokens are read before the decoder splits the text.
    haveLb = true;
    if (fo_lb::Read(text.get(), strnlen(text.get(), kFoOptionTextSize), kLbStoreEntries, lb) != kFoOk) {
      // Tokens up to the one refused are carried over.
    }
    zdapi_get_data_from_line(text.get(), slots);
  }

  FoStoreSlot *slot = PortSlot(slots, instance, key);
  if (!slot) return kFoNoMemory;
  if (lunData && portSummary) {
    // Both lists: the LUN data is merged and the text made from it, as a
    // write of the LUN data alone would leave it, and the target data is
    // merged into that text; only the result is written.
    update_new_luns_from_user(slot->LunData, lunData);
    memset(text.get(), 0, kFoOptionTextSize);
    uint32_t rc = zdapi_set_data_to_line(slots, text.get(), 2);
    if (rc != kFoOk) return rc;
    ClearSlots(slots);
    zdapi_get_data_from_line(text.get(), slots);
    slot = PortSlot(slots, instance, key);
    if (!slot) return kFoNoMemory;
  }
  uint32_t mode = 0;
  if (portSummary) {
    update_new_targets_from_user(slot->PortSummary, portSummary);
    zdapi_validate_portsummary_data(slots);
    mode = 1;
  } else if (lunData) {
    update_new_luns_from_user(slot->LunData, lunData);
    mode = 2;
  }

  memset(text.get(), 0, kFoOptionTextSize);
  uint32_t rc = zdapi_set_data_to_line(slots, text.get(), mode);
  if (rc != kFoOk) return rc;
  // The load-balancing types go into the text before it is written, so the
  // store is replaced once, with them; a text they cannot be put into is not
  // written at all.
  std::string t(text.get());
  if (haveLb) {
    rc = fo_lb::Apply(t, lb);
    if (rc == kFoOk && t.size() >= kFoOptionTextSize) rc = kFoNotAccessible;
  }
  if (rc == kFoOk) rc = WriteOptionText(driver, t.c_str());
  if (rc == kFoOk) zdapi_update_old_conf_file(driver, instance);
  fo_files::RunDepmod();
  return rc;
}

void update_new_targets_from_user(FoPortSummaryList *store, const FoPortSummaryList *user) {
  if (!store || !user) return;
  MergeByPortName(*store, *user, [](FoPortSummaryEntry &s, const FoPortSummaryEntry &u) {
    s.DeviceIndex = u.DeviceIndex;
    s.TargetId = u.TargetId;
    s.Control = u.Control;
    memcpy(s.NodeName, u.NodeName, 8);
    memcpy(s.PortName, u.PortName, 8);
    memcpy(s.PortId, u.PortId, 3);
  });
}

void update_new_luns_from_user(FoLunDataList *store, const FoLunDataList *user) {
  if (!store || !user) return;
  MergeByPortName(*store, *user, [](FoLunDataEntry &s, const FoLunDataEntry &u) {
    memcpy(s.NodeName, u.NodeName, 8);
    memcpy(s.PortName, u.PortName, 8);
    s.TargetId = u.TargetId;
    memcpy(s.Lun, u.Lun, sizeof s.Lun);
  });
}

uint32_t zdapi_get_free_conf_inst(const FoStoreSlot *table, uint32_t *slot) {
  if (!table || !slot) return 1;
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    if (FoAllZero(table[i].PortName, 8)) {
      *slot = i;
      return 0;
    }
  }
  return 1;
}

uint32_t AddUniqueTargetToPersistentList(const uint8_t *name, uint8_t *list, uint32_t *count) {
  if (!name || !list || !count) return 0;
  for (uint32_t i = 0; i < *count && i < kFoEntries; ++i) {
    if (memcmp(list + i * 8, name, 8) == 0) return 0;
  }
  if (*count >= kFoEntries) return 0;  // the list has room for 256 names
  memcpy(list + *count * 8, name, 8);
  ++*count;
  return 0;
}

}  // extern "C"
