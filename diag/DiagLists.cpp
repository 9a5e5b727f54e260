/*
 * Holds the process-wide state of the diagnostics: a singly linked list of targets excluded by
 * port name, and the last test and read results, each reached through a global pointer. Exclusions
 * are appended at the tail and matched on the eight port name bytes. The release functions free
 * what a global points to and set it back to null, so releasing again does nothing. They are
 * registered with the core during static initialization. Nothing here takes a lock, so callers
 * must not change a list while another thread walks it.
 */
#include "diag/DiagLists.h"

#include <cstring>

#include "core/CoreHooks.h"
#include "core/CoreLog.h"

extern "C" {

DiagExcludedDevice *g_SDMDisableDiagDeviceList = nullptr;
RWBufferTestResult *gDiagRWBufferTestResultList = nullptr;
LoopbackTestResult *gDiagLoopbackTestResult = nullptr;
HBAStatisticsEntry *gGetStatDataStatNewEntry = nullptr;
BoardTemperatureInfo *gHBAOnChipThermalTemperature = nullptr;

// Does not look for duplicates: a port name added twice takes two nodes. A null port name gives
// the same 115 as a failed allocation.
int AddDeviceToDisableList(const uint8_t *portName, uint32_t entryNumber) {
  auto *node = static_cast<DiagExcludedDevice *>(CoreZMalloc(sizeof(DiagExcludedDevice)));
  // The allocation comes before the argument check, so a node obtained for a null port name has to
  // be given back here.
  if (!node || !portName) {
    if (node) CoreFree(node);
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to allocate memory!");
    return 115;
  }
  const uint8_t *w = portName;
  PADMLogMessage(CORE_MSG_DEBUG, "AddDeviceToDisableList:: Entry %u: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x ",
                 entryNumber, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  memcpy(node->PortName, portName, 8);
  node->EntryNumber = entryNumber;
  // Walking the address of each link makes the empty list an ordinary case, since the first link
  // is the global itself. The new node's next is not set here, so the append relies on CoreZMalloc
  // returning zeroed memory.
  DiagExcludedDevice **tail = &g_SDMDisableDiagDeviceList;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return 0;
}

// Returns the first match, still owned by the list; the pointer is good only until that node is
// deleted.
DiagExcludedDevice *FindDeviceInDisableDiagList(const uint8_t *portName) {
  if (!portName) return nullptr;
  for (DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next)
    if (memcmp(n->PortName, portName, 8) == 0) return n;
  return nullptr;
}

void DeleteDeviceFromDisableDiagList(const uint8_t *portName) {
  if (!portName) return;
  // The loop holds the link that leads to a node rather than the node, so unlinking the head also
  // updates the global. It stops at the first match, and a later duplicate stays excluded.
  for (DiagExcludedDevice **at = &g_SDMDisableDiagDeviceList; *at; at = &(*at)->next) {
    if (memcmp((*at)->PortName, portName, 8) == 0) {
      DiagExcludedDevice *gone = *at;
      *at = gone->next;
      CoreFree(gone);
      return;
    }
  }
}

void DeleteAllDeviceFromDisableDiagList(void) {
  DiagExcludedDevice *n = g_SDMDisableDiagDeviceList;
  while (n) {
    // The successor must be read before the node is freed.
    DiagExcludedDevice *next = n->next;
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteAllDeviceFromDisableDiagList: Removing node %d...",
                   static_cast<int>(n->EntryNumber));
    CoreFree(n);
    n = next;
  }
  g_SDMDisableDiagDeviceList = nullptr;
}

uint32_t CountDisableDiagDeviceList(void) {
  uint32_t count = 0;
  for (DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next) ++count;
  return count;
}

void PrintDisableDiagDeviceList(void) {
  for (DiagExcludedDevice *n = g_SDMDisableDiagDeviceList; n; n = n->next) {
    const uint8_t *w = n->PortName;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "PrintDisableDiagDeviceList: Entry %d WWPN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                   static_cast<int>(n->EntryNumber), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  }
}

// The head is passed by value, so the caller's own pointer still holds the old address afterwards
// and must be reset, as FreeDiagRWBufferList does.
void FreeRWBufferTestResultList(RWBufferTestResult *head) {
  while (head) {
    RWBufferTestResult *next = head->pNext;
    CoreFree(head);
    head = next;
  }
}

void FreeDiagRWBufferList(void) {
  FreeRWBufferTestResultList(gDiagRWBufferTestResultList);
  gDiagRWBufferTestResultList = nullptr;
}

void FreeDiagLoopBackList(void) {
  if (gDiagLoopbackTestResult) CoreFree(gDiagLoopbackTestResult);
  gDiagLoopbackTestResult = nullptr;
}

void FreeHBAStatisticList(void) {
  if (!gGetStatDataStatNewEntry) return;
  PADMLogMessage(CORE_MSG_DEBUG, "FreeHBAStatisticList: Deallocating HBA Statistics list.");
  CoreFree(gGetStatDataStatNewEntry);
  gGetStatDataStatNewEntry = nullptr;
}

void FreeHBABoardTempList(void) {
  if (!gHBAOnChipThermalTemperature) return;
  PADMLogMessage(CORE_MSG_DEBUG, "FreeHBABoardTempList: Deallocating memory...");
  CoreFree(gHBAOnChipThermalTemperature);
  gHBAOnChipThermalTemperature = nullptr;
}

}  // extern "C"

namespace {

// FreeMyDeviceList (core/) frees these lists.
const bool kReleasesHooked = (
    CoreSetListRelease(kReleaseDisabledDiagDevices, DeleteAllDeviceFromDisableDiagList, "DeleteAllDeviceFromDisableDiagList"),
    CoreSetListRelease(kReleaseStatistics, FreeHBAStatisticList, "FreeHBAStatisticList"),
    CoreSetListRelease(kReleaseDiagLoopBack, FreeDiagLoopBackList, "FreeDiagLoopBackList"),
    CoreSetListRelease(kReleaseDiagRWBuffer, FreeDiagRWBufferList, "FreeDiagRWBufferList"),
    CoreSetListRelease(kReleaseBoardTemperatures, FreeHBABoardTempList, "FreeHBABoardTempList"),
    true);

}  // namespace
