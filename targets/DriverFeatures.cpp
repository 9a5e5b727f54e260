/*
 * Reads the driver's feature settings of a port, copies them into the user table, and writes that
 * table back to the driver as one list. GetFeatures fills a process-wide result list whose first
 * node also carries the status and message, so readers check that node before they trust the
 * entries and free the list when done. For a write, UpdateFeatureFromUser merges user values with
 * current driver values into a second shared list, and SetFeatures sends it in a single call. A
 * new read reuses the first node and frees the rest, so node pointers must not be kept across
 * calls to GetFeatures.
 */
#include "targets/DriverFeatures.h"

#include <cstdio>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "targets/FeatureList.h"
#include "targets/UserFeatureTable.h"
#include "targets/XmlFeatureList.h"

namespace {

// These codes serve both as return values and as the Status of result records. kDone must stay 0:
// records cleared with memset, and the later nodes of a result list, count as successful without
// being set.
enum : int {
  kDone = 0,
  kNoAdapter = 8,
  kConflict = 100,
  kDriverFailed = 101,
  kNothingToWrite = 102,
  kUnsupported = 103,
  kNoMemory = 115,
  kVirtualPort = 286,
};
// GetFeatures takes this result as a request to retry with a bigger list, not as a failure.
constexpr uint32_t kListTooShort = 0x20000072;
// The feature that depends on the driver type: it is displayed, and put in the user table, just
// for drivers with "-fo" in their version.
constexpr uint32_t kNewOnly = 16;
// More entries than the driver could ever report: a larger count is bounded.
constexpr uint32_t kMaxEntries = 256;
const char kNoHba[] = "No compatible HBA(s) found in current system !";

// Nonzero makes UpdateFeatureFromUser refuse a user value for feature 16 on a driver that is not a
// failover driver. With 0 the value is passed on.
int g_driverSettingState = 0;
// SetFeatures returns the address of this record, so callers must not free it, and the next write
// overwrites it.
FeatureSetStatus g_setStatus;

SDMDevice *LocalPort(uint32_t instance) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (d->Instance == instance) return d;
  return nullptr;
}

bool FailoverDriver(const SDMDevice *port) { return hbacore::DriverVersionHas(port, "-fo"); }

// Frees what follows the node but keeps the node itself, so a global head pointer to it stays
// valid. The node must not be null.
template <typename Node>
void FreeAfter(Node *node) {
  Node *n = node->next;
  node->next = nullptr;
  while (n) {
    Node *next = n->next;
    CoreFree(n);
    n = next;
  }
}

// The code is passed to snprintf even when the format has no conversion for it, which is allowed:
// surplus arguments are ignored. A message that is too long is cut and still terminated.
void SetResult(FeatureResult *first, int status, const char *format, uint32_t code = 0) {
  first->Status = status;
  snprintf(first->Message, sizeof first->Message, format, code);
}

// The entry is kept as raw bytes at the length of the node's field, so HbaFeature must not be
// smaller than that field.
void CopyEntry(FeatureResult *node, const HbaFeature &entry) { memcpy(node->Feature, &entry, sizeof node->Feature); }

// The bytes are copied out because the raw field need not be aligned for a 32-bit read.
uint32_t Word(const FeatureResult *node, size_t offset) {
  uint32_t v;
  memcpy(&v, node->Feature + offset, sizeof v);
  return v;
}

// The driver's name of a feature row of the user table.
const UserFeatureEntry *RowOf(uint32_t feature) {
  for (const UserFeatureEntry &row : User_Feature_Entry)
    if (static_cast<uint32_t>(row.Mask) == feature) return &row;
  return nullptr;
}

// Each text is a format with one %s for the state. Other ids give null, so PrintGroup may be
// called with just the ids listed here.
const char *FeatureLine(uint32_t feature) {
  switch (feature) {
    case 1: return "Present targets that are persistently bound Only                     : %s";
    case 2: return "Present targets that are persistently bound plus any new target(s)   : %s";
    case 16: return "Present target with driver default                                   : %s";
    case 4: return "Bind by World Wide Port Name      : %s";
    case 8: return "Bind by Port ID                   : %s";
    default: return nullptr;
  }
}

void PrintGroup(FeatureResult **list, const char *title, size_t dashes, std::initializer_list<uint32_t> ids) {
  hbacore::DashLine(dashes);
  hbacore::EnginePrint("%s", title);
  hbacore::DashLine(dashes);
  // The order of the ids is the order on screen. A feature missing from the list gets no line, and
  // any value other than 1 shows as "Disable".
  for (uint32_t id : ids) {
    const FeatureResult *n = FindFeatureInFeatureGetList(list, id);
    if (n) hbacore::EnginePrint(FeatureLine(id), driver_features::Current(n) == 1 ? "Enable" : "Disable");
  }
}

}  // namespace

namespace driver_features {
uint32_t Id(const FeatureResult *node) { return Word(node, offsetof(HbaFeature, FeatureId)); }
uint32_t Default(const FeatureResult *node) { return Word(node, offsetof(HbaFeature, DefaultValue)); }
uint32_t Current(const FeatureResult *node) { return Word(node, offsetof(HbaFeature, CurrentValue)); }
// The operation mode is read from the member named Reserved; UpdateFeatureFromUser sends it back
// as the operation of a setting the user left alone.
uint32_t Mode(const FeatureResult *node) { return Word(node, offsetof(HbaFeature, Reserved)); }
}  // namespace driver_features

extern "C" {

// Asks with room for one entry first. If the driver answers that the list is too short, the count
// it left there sizes a second request. The outcome is in the Status and Message of the first
// node; the returned address is not null, but the head it points to is when that node could not be
// allocated.
FeatureResult **GetFeatures(const uint32_t *instance) {
  if (!g_ptrGetFeatureList) {
    g_ptrGetFeatureList = static_cast<FeatureResult *>(CoreZMalloc(sizeof(FeatureResult)));
    if (!g_ptrGetFeatureList) {
      PADMLogMessage(CORE_MSG_DEBUG, "GetFeatures: Unable to allocate memory!");
      return &g_ptrGetFeatureList;
    }
  }
  FeatureResult *first = g_ptrGetFeatureList;
  // A read starts a fresh list in the first node.
  FreeAfter(first);
  // This has to follow FreeAfter: clearing the node first would lose its link, and the nodes
  // behind it would leak.
  memset(first, 0, sizeof *first);
  SDMDevice *port = instance ? LocalPort(*instance) : nullptr;
  if (!port) {
    SetResult(first, kNoAdapter, "GetFeatures: Adapter not found.");
    return &g_ptrGetFeatureList;
  }
  HbaFeatureList one{};
  one.Count = 1;
  uint32_t rc = SDGetHbaSupportedFeatureList(port->DeviceHandle, &one, 0, 0);
  if (rc == 0) {
    CopyEntry(first, one.Entry[0]);
    SetResult(first, kDone, "GetFeatures: OK");
    return &g_ptrGetFeatureList;
  }
  if (rc != kListTooShort) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFeatures: %s", ZdErrorText(rc));
    SetResult(first, kDriverFailed, "Unable to read driver paramters (Error 0x%x)", rc);
    return &g_ptrGetFeatureList;
  }
  // The reported count is held between 1 and 256: 0 becomes 1, 7 stays 7 and 1000 becomes 256.
  uint32_t capacity = one.Count < 1 ? 1 : (one.Count > kMaxEntries ? kMaxEntries : one.Count);
  // The list type already contains one entry, so 7 entries need the struct plus 6 more. The lower
  // bound of 1 keeps the subtraction from wrapping.
  size_t bytes = sizeof(HbaFeatureList) + (capacity - 1) * sizeof(HbaFeature);
  auto *list = static_cast<HbaFeatureList *>(CoreZMalloc(bytes));
  if (!list) {
    SetResult(first, kNoMemory, "Unable to allocate memory for reading driver parameters!");
    return &g_ptrGetFeatureList;
  }
  // The count goes in as the capacity and comes back as the number of entries.
  list->Count = capacity;
  rc = SDGetHbaSupportedFeatureList(port->DeviceHandle, list, 0, 0);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetFeatures: %s", ZdErrorText(rc));
    SetResult(first, kDriverFailed, "Unable to read driver paramters (Error 0x%x)", rc);
  } else {
    // Entries beyond the allocated capacity are not read, even if the second call reports more.
    uint32_t count = list->Count < capacity ? list->Count : capacity;
    FeatureResult *node = first;
    for (uint32_t i = 0; i < count; ++i) {
      CopyEntry(node, list->Entry[i]);
      // The next node is made just when another entry is waiting, so the list has no blank node at
      // its end. A count of 0 leaves the cleared first node, with id 0 and status OK.
      if (i + 1 == count) break;
      node->next = static_cast<FeatureResult *>(CoreZMalloc(sizeof(FeatureResult)));
      if (!node->next) break;  // the list ends at the last node made
      node = node->next;
    }
    SetResult(first, kDone, "GetFeatures: OK");
  }
  CoreFree(list);
  return &g_ptrGetFeatureList;
}

// Returns the first match. After a failed read the first node is still there with id 0, so check
// its Status before searching.
FeatureResult *FindFeatureInFeatureGetList(FeatureResult **list, uint32_t feature) {
  if (!list) return nullptr;
  for (FeatureResult *n = *list; n; n = n->next)
    if (driver_features::Id(n) == feature) return n;
  return nullptr;
}

// A result of 0 can mean a stored 0, a missing feature or a failed read.
uint32_t GetFeatureConfig(SDMDevice *port, int feature) {
  if (!port) return 0;
  FeatureResult **list = GetFeatures(&port->Instance);
  const FeatureResult *n =
      *list && (*list)->Status == kDone ? FindFeatureInFeatureGetList(list, static_cast<uint32_t>(feature)) : nullptr;
  // The value must be copied out before the list that holds it is freed.
  uint32_t value = n ? driver_features::Current(n) : 0;
  FreeGetFeatureResultList();
  return value;
}

// Resets the user table and fills it with current or default values. Features without a row in the
// table are skipped. Feature 16 on a driver without failover is left out and makes the result
// kConflict, while the remaining features are still added.
int PopulateUserFeaturesTable(SDMDevice *port, int useCurrent) {
  if (!port) {
    hbacore::EngineMessage("%s", kNoHba);
    return kNoAdapter;
  }
  bool failover = FailoverDriver(port);
  FeatureResult **list = GetFeatures(&port->Instance);
  InitializeFeatureTable();
  int result = kDone;
  // The status test ends the loop at once after a failed read, so no value from such a read
  // reaches the table.
  for (const FeatureResult *n = *list; n && n->Status == kDone; n = n->next) {
    uint32_t id = driver_features::Id(n);
    const UserFeatureEntry *row = RowOf(id);
    if (!row) continue;
    if (id == kNewOnly && !failover) {
      result = kConflict;
      continue;
    }
    AddUserFeatureConfig(row->Alias, useCurrent ? driver_features::Current(n) : driver_features::Default(n));
  }
  FreeGetFeatureResultList();
  return result;
}

// Builds one entry for each of the five rows of the user table. A row value of 0 or more is the
// user's and goes in with operation 0; a negative one means no user value, and the driver's
// current value and mode are used. An error on a row does not stop the loop, so the list is still
// built and the result holds the last error met.
int UpdateFeatureFromUser(SDMDevice *port, FeatureSetRequest *request) {
  if (!port || !request) return kNoAdapter;
  bool failover = FailoverDriver(port);
  if (!g_ptrSetFeatureList) {
    g_ptrSetFeatureList = static_cast<FeatureSetEntry *>(CoreZMalloc(sizeof(FeatureSetEntry)));
    if (!g_ptrSetFeatureList) {
      hbacore::EngineMessage("Unable to allocate memory!");
      return kNoMemory;
    }
  }
  FeatureResult **got = GetFeatures(&port->Instance);
  bool readOk = *got && (*got)->Status == kDone;
  request->Instance = port->Instance;
  int result = kDone;
  FeatureSetEntry *entry = g_ptrSetFeatureList;
  // The first entry is reused and older ones behind it are freed, so repeated calls do not pile up
  // entries.
  FreeAfter(entry);
  for (size_t i = 0; i < 5; ++i) {
    const UserFeatureEntry &row = User_Feature_Entry[i];
    memset(entry, 0, sizeof *entry);
    snprintf(entry->Name, sizeof entry->Name, "%s", row.Name);
    if (row.Value >= 0) {
      entry->iFeature = static_cast<uint32_t>(row.Mask);
      entry->iOperation = 0;
      entry->iCurrent = static_cast<uint32_t>(row.Value);
      if (row.Mask == static_cast<int32_t>(kNewOnly) && !failover && g_driverSettingState != 0) {
        PADMLogMessage(CORE_MSG_DEBUG, "UpdateFeatureFromUser: Unsupported parameter 0x%x", kNewOnly);
        result = kUnsupported;
      }
    } else {
      const FeatureResult *n = readOk ? FindFeatureInFeatureGetList(got, static_cast<uint32_t>(row.Mask)) : nullptr;
      if (n) {
        entry->iFeature = driver_features::Id(n);
        entry->iOperation = driver_features::Mode(n);
        entry->iCurrent = driver_features::Current(n);
      } else {
        // The entry keeps its name and zeros. The result tells the caller not to send the list.
        result = kDriverFailed;
      }
    }
    // Leaves before a sixth entry is allocated.
    if (i + 1 == 5) break;
    entry->next = static_cast<FeatureSetEntry *>(CoreZMalloc(sizeof(FeatureSetEntry)));
    if (!entry->next) {
      result = kNoMemory;
      break;
    }
    entry = entry->next;
  }
  // The loop looks up driver values in this list, so it can be freed here and not before. The new
  // entries hold copies.
  FreeGetFeatureResultList();
  // The request borrows the shared list, which stays valid until FreeSetFeatureResultList. It is
  // set even when the result is an error.
  request->List = g_ptrSetFeatureList;
  return result;
}

// Checks the request, packs its entries into one block and hands that to the driver in one call.
// The returned pointer is not null, so callers go straight to its Status.
FeatureSetStatus *SetFeatures(FeatureSetRequest *request) {
  g_ptrSetFeatureStatus = &g_setStatus;
  memset(&g_setStatus, 0, sizeof g_setStatus);
  SDMDevice *port = request ? LocalPort(request->Instance) : nullptr;
  if (!port) {
    g_setStatus.Status = kNoAdapter;
    return &g_setStatus;
  }
  uint32_t count = 0;
  for (const FeatureSetEntry *e = request->List; e; e = e->next) ++count;
  // An empty request stops here; past this point the size calculation relies on a count of at
  // least 1.
  if (count == 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetFeautures: No entries to update");
    g_setStatus.Status = kNothingToWrite;
    return &g_setStatus;
  }
  // One setting is part of the struct, so five entries add room for four.
  size_t bytes = sizeof(HbaFeatureSettingList) + (count - 1) * sizeof(HbaFeatureSetting);
  auto *list = static_cast<HbaFeatureSettingList *>(CoreZMalloc(bytes));
  if (!list) {
    g_setStatus.Status = kNoMemory;
    return &g_setStatus;
  }
  list->Count = count;
  uint32_t i = 0;
  // The initialiser is positional: feature, then value, then operation, then 0. Swapping value and
  // operation would compile and send wrong settings.
  for (const FeatureSetEntry *e = request->List; e; e = e->next, ++i)
    list->Entry[i] = HbaFeatureSetting{e->iFeature, e->iCurrent, e->iOperation, 0};
  uint32_t rc = SDSetHbaFeatureList(port->DeviceHandle, list);
  CoreFree(list);
  if (rc != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetFeatures: %s", ZdErrorText(rc));
    g_setStatus.Status = kDriverFailed;
    return &g_setStatus;
  }
  // Status is still 0, which is kDone, from the memset at the start.
  snprintf(g_setStatus.Message, sizeof g_setStatus.Message,
           "The feature update operation completed, reboot needed.\n");
  return &g_setStatus;
}

// Any error while the list is built, including a failed read or lack of memory, ends here before
// the driver is called. Once building has started, both ways out free the shared list.
int SetHBAFeatureList(SDMDevice *port) {
  if (!port) {
    hbacore::EngineMessage("%s", kNoHba);
    return kNoAdapter;
  }
  if (isVirtualPortHBA(port)) {
    hbacore::EngineMessage("Ignored virtual HBA (%s)!", hbacore::WwnText(sdm::Wwpn(port)).c_str());
    return kVirtualPort;
  }
  FeatureSetRequest request{};
  int rc = UpdateFeatureFromUser(port, &request);
  if (rc != kDone) {
    hbacore::EngineMessage("Unsupported driver feature settings on HBA %u (%s). Not a failover driver!",
                           port->Instance, hbacore::StoredModel(port).c_str());
    FreeSetFeatureResultList();
    return rc;
  }
  const FeatureSetStatus *status = SetFeatures(&request);
  rc = status->Status;
  if (rc != kDone) {
    hbacore::EngineMessage("Unable to modify driver feature settings of this HBA %u!", port->Instance);
  } else if (bXmlOutPut) {
    XML_EmitStatusMessage(0, nullptr, 1, 1, 1);
  } else {
    hbacore::EnginePrint(
        "Driver Settings - The commit operation completed. Please reboot the system for the changes to take effect.");
  }
  FreeSetFeatureResultList();
  return rc;
}

int GetHBAFeatureList(SDMDevice *port) {
  if (!port) {
    hbacore::EngineMessage("%s", kNoHba);
    return kNoAdapter;
  }
  FeatureResult **list = GetFeatures(&port->Instance);
  int rc = kDone;
  // The head is null just when GetFeatures could not allocate its first node, so there is no
  // message to show.
  if (!*list) {
    hbacore::EngineMessage("Unable to retrieve current driver feature settings of HBA %u (%s)!", port->Instance,
                           hbacore::StoredModel(port).c_str());
    rc = kNoMemory;
  } else if ((*list)->Status != kDone) {
    rc = (*list)->Status;
    hbacore::EngineMessage("%s", (*list)->Message);
  } else if (bXmlOutPut) {
    XML_EmitHBAFeatureList(port, list, 1, 1);
  } else {
    PrintHBAFeatureList(port, list);
  }
  FreeGetFeatureResultList();
  return rc;
}

void PrintHBAFeatureList(SDMDevice *port, FeatureResult **list) {
  PrintHBAHeader(port);
  // Feature 16 is listed for failover drivers only. In both cases 2 comes before 1 on screen.
  if (FailoverDriver(port))
    PrintGroup(list, "Driver Settings - Group: Persistent", 35, {2, 1, 16});
  else
    PrintGroup(list, "Driver Settings - Group: Persistent", 35, {2, 1});
  PrintGroup(list, "Driver Settings - Group: Binding", 32, {4, 8});
}

void PrintHBAFeatureSetList(FeatureSetEntry *list) {
  for (const FeatureSetEntry *e = list; e; e = e->next)
    hbacore::EnginePrint("Feature: %d (%s) Current: %d", e->iFeature, e->Name, e->iCurrent);
}

void PrintHBAFeatureSetRequestList(FeatureSetEntry *list) { PrintHBAFeatureSetList(list); }

// Shows the settings of a request. A null request gives the frame without rows, and a null port
// counts as not having failover, which hides feature 16.
void PrintFeatureConfigTable(SDMDevice *port, FeatureSetRequest *request) {
  PrintHBAHeader(port);
  hbacore::DashLine(21);
  hbacore::EnginePrint("Feature Configuration");
  hbacore::DashLine(21);
  bool failover = port && FailoverDriver(port);
  for (const FeatureSetEntry *e = request ? request->List : nullptr; e; e = e->next) {
    if (e->iFeature == kNewOnly && !failover) continue;
    hbacore::EnginePrint("Feature:%d (0x%x)  Value: %d", e->iFeature, e->iFeature, e->iCurrent);
  }
  hbacore::DashLine(62);
}

int GetDriverSettingState(void) { return g_driverSettingState; }

int SetDriverSettingState(uint32_t state) {
  g_driverSettingState = static_cast<int>(state);
  return g_driverSettingState;
}

}  // extern "C"
