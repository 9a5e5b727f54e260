// The adapters and targets that the drivers' persistent stores know, and
// their deletion, over the known drivers in order.
#include "targets/PersistEntries.h"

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
#include "targets/PersistFront.h"
#include "targets/StoreFiles.h"

namespace {

const char *const kDrivers[] = {"zda2200", "zda2300", "zda2xxx"};

enum class Kind { None, NewStore, OldLine };

Kind DriverKind(const char *driver) {
  uint8_t found = 0;
  if (zdapi_drvr_support_new_cfg_store(driver, &found) == 1) return Kind::NewStore;
  return found ? Kind::OldLine : Kind::None;
}

void ClearTable(FoStoreSlot *slots) {
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    memset(slots[i].PortName, 0, 8);
    memset(slots[i].PortSummary, 0, sizeof *slots[i].PortSummary);
    memset(slots[i].LunData, 0, sizeof *slots[i].LunData);
  }
}

// Decodes the store of a new-store driver; false when it has no text.
bool DecodeStore(const char *driver, char *text, FoStoreSlot *slots, std::vector<fo_lb::Entry> *lb) {
  if (zdapi_get_opt_vals(driver, text) != kFoOk && zdapi_get_opt_from_file(driver, text) != kFoOk) return false;
  if (lb) {
    lb->clear();
    fo_lb::Read(text, strnlen(text, kFoOptionTextSize), kLbStoreEntries, *lb);
  }
  ClearTable(slots);
  zdapi_get_data_from_line(text, slots);
  return true;
}

// Encodes the table, puts the driver's load-balancing tokens back and writes
// the store file and the module (a failed module write restores the file).
uint32_t WriteStore(const char *driver, char *text, FoStoreSlot *slots, const std::vector<fo_lb::Entry> &lb) {
  memset(text, 0, kFoOptionTextSize);
  uint32_t rc = zdapi_set_data_to_line(slots, text, 1);
  if (rc != kFoOk) return rc;
  std::string t(text);
  rc = fo_lb::Apply(t, lb);
  if (rc != kFoOk) return rc;
  if (t.size() >= kFoOptionTextSize || zdapi_save_line_to_file(driver, t.c_str()) != kFoOk) return kFoNotAccessible;
  if (zdapi_set_opt_vals(driver, t.c_str()) != kFoOk) {
    zdapi_restore_config_file(driver);
    return kFoNotAccessible;
  }
  return kFoOk;
}

struct Work {
  std::unique_ptr<char[]> text{new (std::nothrow) char[kFoOptionTextSize]()};
  FoSlotTable table;
  bool ok() const { return text && table.ok(); }
};

// Decodes each known driver in turn and hands the table to `each`; 0, or
// kFoNotAccessible when an old-format line is refused.
template <typename Each>
uint32_t WalkDrivers(Work &w, Each each) {
  for (const char *driver : kDrivers) {
    Kind kind = DriverKind(driver);
    if (kind == Kind::NewStore) {
      if (!DecodeStore(driver, w.text.get(), w.table.slots(), nullptr)) continue;
    } else if (kind == Kind::OldLine) {
      ClearTable(w.table.slots());
      uint32_t rc = zdapi_get_old_persist_dev_entry_list(driver, w.table.slots());
      if (rc == kFoTextRefused) return kFoNotAccessible;
      if (rc != kFoOk) continue;
    } else {
      continue;
    }
    each(w.table.slots());
  }
  return kFoOk;
}

// Deletes through every known driver: `oldDelete` for old-format drivers,
// `clear` on the decoded table of new-store drivers (true when it removed
// anything).
template <typename OldDelete, typename Clear>
uint32_t DeleteEverywhere(OldDelete oldDelete, Clear clear) {
  fo_files::StoreLock store;
  if (!store.held()) return kFoNotAccessible;
  Work w;
  if (!w.ok()) return kFoNoMemory;
  uint32_t deleted = 0;
  for (const char *driver : kDrivers) {
    Kind kind = DriverKind(driver);
    if (kind == Kind::OldLine) {
      uint32_t d = 0;
      ClearTable(w.table.slots());
      uint32_t rc = oldDelete(driver, w.table.slots(), &d);
      if (rc == kFoTextRefused) return kFoNotAccessible;
      if (rc == kFoOk && d) ++deleted;
      continue;
    }
    if (kind != Kind::NewStore) continue;
    std::vector<fo_lb::Entry> lb;
    if (!DecodeStore(driver, w.text.get(), w.table.slots(), &lb)) continue;
    if (!clear(w.table.slots())) continue;
    ++deleted;
    uint32_t rc = WriteStore(driver, w.text.get(), w.table.slots(), lb);
    if (rc != kFoOk) return rc;
  }
  if (deleted == 0) return kFoGeneral;
  fo_files::RunDepmod();
  return kFoOk;
}

}  // namespace

bool FoClearAdapter(FoStoreSlot *table, const uint8_t *portName) {
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    if (memcmp(table[i].PortName, portName, 8) != 0) continue;
    memset(table[i].PortName, 0, 8);
    return true;
  }
  return false;
}

bool FoClearTarget(FoStoreSlot *table, const uint8_t *nodeName) {
  bool any = false;
  for (uint32_t i = 0; i < kFoSlots; ++i) {
    FoStoreSlot &s = table[i];
    if (FoAllZero(s.PortName, 8)) continue;
    for (uint32_t k = 0; k < s.PortSummary->EntryCount && k < kFoEntries; ++k) {
      FoPortSummaryEntry &e = s.PortSummary->Entry[k];
      if (memcmp(e.NodeName, nodeName, 8) != 0) continue;
      memset(e.NodeName, 0, 16);
      any = true;
    }
    for (uint32_t k = 0; k < s.LunData->EntryCount && k < kFoEntries; ++k) {
      FoLunDataEntry &e = s.LunData->Entry[k];
      if (memcmp(e.NodeName, nodeName, 8) != 0) continue;
      memset(e.NodeName, 0, 16);
      any = true;
    }
  }
  return any;
}

extern "C" {

uint32_t FVXFoGetPersistentDeviceEntryList(uint8_t *list) {
  if (!list) return kFoGeneral;
  Work w;
  if (!w.ok()) return kFoNoMemory;
  memset(list, 0, kFoSlots * 8);
  return WalkDrivers(w, [&](const FoStoreSlot *slots) {
    uint32_t pos = 0;
    for (uint32_t i = 0; i < kFoSlots; ++i) {
      if (!FoAllZero(slots[i].PortName, 8)) memcpy(list + 8 * pos++, slots[i].PortName, 8);
    }
  });
}

uint32_t FVXFoGetPersistentTargetEntryList(uint8_t *list) {
  if (!list) return kFoGeneral;
  Work w;
  if (!w.ok()) return kFoNoMemory;
  memset(list, 0, kFoSlots * 8);
  uint32_t count = 0;
  return WalkDrivers(w, [&](const FoStoreSlot *slots) {
    for (uint32_t i = 0; i < kFoSlots; ++i) {
      const FoStoreSlot &s = slots[i];
      if (FoAllZero(s.PortName, 8)) continue;
      for (uint32_t k = 0; k < s.PortSummary->EntryCount && k < kFoEntries; ++k) {
        if (!FoAllZero(s.PortSummary->Entry[k].NodeName, 8))
          AddUniqueTargetToPersistentList(s.PortSummary->Entry[k].NodeName, list, &count);
      }
      for (uint32_t k = 0; k < s.LunData->EntryCount && k < kFoEntries; ++k) {
        if (!FoAllZero(s.LunData->Entry[k].NodeName, 8))
          AddUniqueTargetToPersistentList(s.LunData->Entry[k].NodeName, list, &count);
      }
    }
  });
}

uint32_t FVXFoDeletePersistentDeviceEntry(const uint8_t *portName) {
  if (!portName) return kFoGeneral;
  return DeleteEverywhere(
      [&](const char *driver, FoStoreSlot *slots, uint32_t *d) {
        return zdapi_del_old_persist_dev_entry(driver, slots, d, portName);
      },
      [&](FoStoreSlot *slots) { return FoClearAdapter(slots, portName); });
}

uint32_t FVXFoDeletePersistentTargetEntry(const uint8_t *nodeName) {
  if (!nodeName) return kFoGeneral;
  return DeleteEverywhere(
      [&](const char *driver, FoStoreSlot *slots, uint32_t *d) {
        return zdapi_del_old_persist_tgt_entry(driver, slots, d, nodeName);
      },
      [&](FoStoreSlot *slots) { return FoClearTarget(slots, nodeName); });
}

}  // extern "C"
