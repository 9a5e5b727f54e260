// Bandwidth percentage accounting of a QoS port list: what locked ports take,
// what disabled ports hold back, what remains, and taking shares from the
// unlocked ports for a larger share of one port.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CoreLog.h"
#include "targets/QoSPortList.h"

namespace {

constexpr int kNotValid = 10;
constexpr int kInvalidType = 374;
constexpr int kAbove100 = 376;
constexpr int kOverflow = 378;

bool SameWwpn(const uint8_t *a, const uint8_t *b) { return memcmp(a, b, 8) == 0; }

// Walks the list's entries from head, moving current along.
template <typename Fn>
void Walk(QoSvPortList *list, Fn fn) {
  QoSvPortEntry *e = list->head;
  for (int n = 0; e && n < list->NumOfVirtualPorts; n++, e = e->next) {
    list->current = e;
    fn(e);
  }
}

template <typename Pred>
int16_t Sum(QoSvPortList *list, Pred pred) {
  int16_t s = 0;
  if (!list) return 0;
  Walk(list, [&](QoSvPortEntry *e) {
    if (pred(e)) s = static_cast<int16_t>(s + e->QoSVal);
  });
  return s;
}

template <typename Pred>
int16_t Count(QoSvPortList *list, Pred pred) {
  int16_t n = 0;
  if (!list) return 0;
  Walk(list, [&](QoSvPortEntry *e) { n = static_cast<int16_t>(n + (pred(e) ? 1 : 0)); });
  return n;
}

int RoundHalfAway(float v) { return v >= 0 ? static_cast<int>(v + 0.5f) : static_cast<int>(v - 0.5f); }

}  // namespace

extern "C" {

int16_t MAX_BW_PERCENTAGE = 100;

int SetMaxPercentageBW(QoSvPortList *list, int16_t percentage) {
  if (percentage > 100) return kAbove100;
  list->MaxPercentageBW = percentage;
  return 0;
}

int CalculateRemainingPercentageBW(QoSvPortList *list) {
  if (!list) return kNotValid;
  int16_t locked = 0, reserved = 0;
  Walk(list, [&](QoSvPortEntry *e) {
    if (e->QoSSettingLock == 1 && e->QoSSettingEnable == 1) locked = static_cast<int16_t>(locked + e->QoSVal);
    if (e->QoSSettingEnable == 0) reserved = static_cast<int16_t>(reserved + e->QoSVal);
  });
  if (list->MaxPercentageBW < locked) return kOverflow;
  list->MaxRemainingPercentageBW = static_cast<int16_t>(list->MaxPercentageBW - (locked + reserved));
  return 0;
}

int InitializePortListValues(QoSvPortList *list) {
  if (!list) return -1;
  SetMaxPercentageBW(list, MAX_BW_PERCENTAGE);
  return CalculateRemainingPercentageBW(list);
}

int SetQoSValType(QoSvPortEntry *entry, QoSvPortList *list, uint16_t percentage) {
  if (percentage > 100) return kAbove100;
  if (entry->QoSType != QOS_BY_BANDWIDTH) return kInvalidType;
  int16_t former = entry->QoSVal;
  entry->QoSVal = static_cast<int16_t>(percentage);
  int s = CalculateRemainingPercentageBW(list);
  if (s != 0) entry->QoSVal = former;
  return s;
}

int16_t GetTotalPercentageBW(QoSvPortList *list, int16_t included) {
  return static_cast<int16_t>(
      included + Sum(list, [](const QoSvPortEntry *e) { return e->QoSSettingEnable == 0 || e->QoSSettingEnable == 1; }));
}

int16_t GetNumOfUnlockedPorts(QoSvPortList *list) {
  return Count(list, [](const QoSvPortEntry *e) { return e->QoSSettingLock == 0; });
}

int16_t GetUnlockedPercentBw(QoSvPortList *list) {
  return Sum(list, [](const QoSvPortEntry *e) { return e->QoSSettingLock == 0; });
}

int16_t GetNumOfLockedPorts(QoSvPortList *list) {
  return Count(list, [](const QoSvPortEntry *e) { return e->QoSSettingLock == 1; });
}

int16_t GetLockedPercentBw(QoSvPortList *list) {
  return Sum(list, [](const QoSvPortEntry *e) { return e->QoSSettingLock == 1; });
}

int16_t GetUnlockedReservedPercentBw(const QoSvPortEntry *entry, QoSvPortList *list) {
  return Sum(list, [&](const QoSvPortEntry *e) { return e->QoSSettingLock == 0 && !SameWwpn(e->WWPN, entry->WWPN); });
}

int SetPercentBwFor(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage, int *taken) {
  if (entry->QoSVal > percentage) return SetQoSValType(entry, list, static_cast<uint16_t>(percentage));
  int s = StealPercentBwFor(entry, list, percentage);
  if (s != 0) return s;
  if (taken) *taken = 1;
  return SetQoSValType(entry, list, static_cast<uint16_t>(percentage));
}

int StealPercentBwFor(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage) {
  int s = CalculateRemainingPercentageBW(list);
  if (s != 0) return s;
  if (list->MaxRemainingPercentageBW < percentage) return kOverflow;
  int16_t unlocked = GetUnlockedPercentBw(list);
  int16_t freeBw = static_cast<int16_t>(list->MaxRemainingPercentageBW - unlocked);
  if (percentage <= freeBw) return SetQoSValType(entry, list, static_cast<uint16_t>(percentage));
  int16_t steal = static_cast<int16_t>(percentage - freeBw);
  int16_t others = static_cast<int16_t>(list->MaxRemainingPercentageBW - entry->QoSVal - freeBw);
  float fraction = others == 0 ? 0.0f : static_cast<float>(steal / others);
  PADMLogMessage(CORE_MSG_DEBUG, "StealPercentBwFor: Steal From others=%d%% (%f)", steal, fraction);
  return StealPercentFromOthers(entry, list, percentage, fraction);
}

int StealPercentFromOthers(QoSvPortEntry *entry, QoSvPortList *list, int16_t percentage, float fraction) {
  Walk(list, [&](QoSvPortEntry *e) {
    if (SameWwpn(e->WWPN, entry->WWPN) || e->QoSSettingLock != 0 || e->QoSSettingEnable != 1 || e->QoSVal <= 0)
      return;
    int v = RoundHalfAway(static_cast<float>(e->QoSVal) * (1.0f - fraction));
    e->QoSVal = static_cast<int16_t>(v < 0 ? 0 : v);
  });
  int total = GetTotalPercentageBW(list, percentage) - entry->QoSVal;
  if (total <= list->MaxPercentageBW) return 0;

  std::vector<QoSBwCandidate> candidates;
  Walk(list, [&](QoSvPortEntry *e) {
    if (e->QoSSettingLock == 0 && !SameWwpn(e->WWPN, entry->WWPN)) candidates.push_back({e->vPortId, e->QoSVal});
  });
  if (!candidates.empty()) qsort(candidates.data(), candidates.size(), sizeof(QoSBwCandidate), CompareBw);
  for (const QoSBwCandidate &c : candidates)
    PADMLogMessage(CORE_MSG_DEBUG, "StealPercentFromOthers: candidate vPort %u share %d", c.vPortId, c.QoSVal);
  auto isCandidate = [&](uint16_t id) {
    for (const QoSBwCandidate &c : candidates)
      if (c.vPortId == id) return true;
    return false;
  };
  while (total > list->MaxPercentageBW) {
    bool lowered = false;
    Walk(list, [&](QoSvPortEntry *e) {
      if (total <= list->MaxPercentageBW || SameWwpn(e->WWPN, entry->WWPN) || !isCandidate(e->vPortId) ||
          e->QoSSettingLock != 0 || e->QoSVal <= 0)
        return;
      e->QoSVal--;
      total--;
      lowered = true;
    });
    // Nothing left to lower: the others cannot make room for the share.
    if (!lowered) break;
  }
  return 0;
}

int CompareBw(const void *a, const void *b) {
  const QoSBwCandidate *x = static_cast<const QoSBwCandidate *>(a);
  const QoSBwCandidate *y = static_cast<const QoSBwCandidate *>(b);
  return (y->QoSVal * 256 + y->vPortId) - (x->QoSVal * 256 + x->vPortId);
}

}  // extern "C"
