// The QoS port-list model: one list per physical port holding the QoS
// settings of its QoS-capable virtual ports, the process-wide table of the
// lists (masterList), look-ups, lock and enable operations, and the
// bandwidth percentage accounting of a list.
//
// Status numbers: 10 list or entry not valid, 11 more than 126 entries, 13
// 14 16 creation failures, 374 invalid type or bandwidth type, 375 invalid
// priority, 376 share or maximum above 100, 378 percentage overflow, 379 and
// 381 virtual port id beyond the QoS limit.
#pragma once

#include <cstdint>

#include "core/AdapterList.h"
#include "targets/VirtualPorts.h"

enum : int16_t { QOS_BW_PERCENTAGE = 1, QOS_BW_SPEED = 2 };
enum : uint32_t { kQoSMasterListSize = 64, kQoSMaxEntries = 126 };

extern "C" {

struct QoSvPortEntry {
  uint16_t vPortId;
  uint8_t WWPN[8];
  uint32_t PortIndex;
  int16_t QoSType;
  int16_t QoSBwType;  // 0 when not set
  int16_t QoSVal;
  int16_t QoSSettingLock;
  int16_t QoSSettingEnable;
  uint32_t PortSpeed;  // Gbit/s
  uint32_t Instance;
  QoSvPortEntry *next;
  QoSvPortEntry *prev;
};

struct QoSvPortList {
  int16_t QoSType;
  int16_t QoSBwType;
  int16_t QoSVal;
  int16_t NumOfVirtualPorts;
  int16_t MaxPercentageBW;
  int16_t MaxRemainingPercentageBW;
  uint32_t PortIndex;
  uint8_t physicalWwpn[8];
  uint8_t virtualWwpn[kQoSMaxEntries][8];
  QoSvPortEntry *head;
  QoSvPortEntry *tail;
  QoSvPortEntry *current;  // every walk leaves it where it ended
};

struct QoSMasterList {
  uint8_t portCount;
  QoSvPortList *index[kQoSMasterListSize];
};

extern QoSMasterList masterList;
extern int QoSListInitialized;
extern char printWwpn[40];
extern int16_t MAX_BW_PERCENTAGE;

// Building and releasing.
int InitPort(QoSvPortEntry **out);
void CopyPort(QoSvPortEntry *dst, const QoSvPortEntry *src);
int InitPortList(QoSvPortList **out);
int AddNodeToPortList(QoSvPortList *list, QoSvPortEntry *entry);
int AddVirtualPortToVirtualList(QoSvPortList **list, const QoSvPortEntry *entry);
int CreateVirtualPortList(QoSvPortList **out, const QoSvPortEntry *physical, const AdapterNode *physicalEntry);
int InitializeQoSList(void);
void FreeQoSList(void);

// Look-ups over masterList, in index order.
int IsVirtualListValid(const QoSvPortList *list);
int IsVirtualPortValid(const QoSvPortEntry *entry);
QoSvPortList *GetVirtualPortList(const uint8_t *wwpn);
int GetVirtualPortListIndex(const uint8_t *wwpn);
QoSvPortEntry *GetVirtualPort(const uint8_t *wwpn);
int GetVirtualPortIndex(const uint8_t *wwpn);
QoSvPortList *GetPhysicalPortList(const uint8_t *wwpn);
int FindTargetVirtualList(const QoSvPortEntry *entry);

// Single entries.
int IsVirtualPortLocked(const QoSvPortEntry *entry);
int IsVirtualPortEnabled(const QoSvPortEntry *entry);
int SetPriority(QoSvPortEntry *entry, int16_t priority);
int SetQosType(QoSvPortEntry *entry, int16_t type);
int SetBwType(QoSvPortEntry *entry, int16_t bwType);
int SetListQoSType(QoSvPortList *list, int16_t type);
int SetListBwType(QoSvPortList *list, int16_t bwType);
int LockVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);
int UnlockVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);
int LockAndEnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);
int UnlockAndEnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);
int EnableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);
int DisableVirtualPort(QoSvPortEntry *entry, QoSvPortList *list);

// Text helpers.
char *GetWwpn(const uint8_t *wwpn);
void PrintWwpn(const uint8_t *wwpn);
void PrintQoSList(void);

// Bandwidth percentage accounting.
struct QoSBwCandidate {
  uint16_t vPortId;
  int16_t QoSVal;
};
int SetMaxPercentageBW(QoSvPortList *list, int16_t percentage);
int CalculateRemainingPercentageBW(QoSvPortList *list);
int InitializePortListValues(QoSvPortList *list);
int SetQoSValType(QoSvPortEntry *entry, QoSvPortList *list, uint16_t percentage);
int16_t GetTotalPercentageBW(QoSvPortList *list, int16_t included);
int16_t GetNumOfUnlockedPorts(QoSvPortList *list);
int16_t GetUnlockedPercentBw(QoSvPortList *list);
int16_t GetNumOfLockedPorts(QoSvPortList *list);
int16_t GetLockedPercentBw(QoSvPortList *list);
int16_t GetUnlockedReservedPercentBw(const QoSvPortEntry *entry, QoSvPortList *list);
int SetPercentBwFor(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage, int *taken);
int StealPercentBwFor(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage);
int StealPercentFromOthers(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage, float fraction);
int CompareBw(const void *a, const void *b);

}  // extern "C"
