// Event and port-state handling: folds asynchronous events, port states and
// LUN path changes into each device's notification word.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "core/AenEvent.h"
#include "core/CoreHooks.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/Discovery.h"
#include "core/OsLayer.h"
#include "core/ZdCalls.h"
#include "targets/Failover.h"

namespace {

constexpr int kLogInfo = 1;
constexpr int kLogError = 3;
constexpr int kLogDebug = 100;

// With kAenMaxRecords this sizes the event buffer in CoreHandleAEN: 64 records of 16 bytes, 1024
// bytes in all. The event code is read from the first four bytes of a record.
constexpr uint32_t kAenRecordSize = 16;
constexpr uint32_t kAenMaxRecords = 64;
constexpr uint32_t kLinkDown = 0x1;
// Marks a link-down that has been handled. While it is set, CoreHandlePortStateChange does not ask
// for another rebuild for a port that is still down.
constexpr uint32_t kLinkDownNotified = 0x1000;
constexpr uint32_t kPending = 0x8000;
constexpr uint32_t kFec = 0x10000;
constexpr uint32_t kDiag = 0x200;

// Rules are applied in the order the events arrive, each clearing its bits before setting its own.
// Link Down then Link Up gives 0x1, then (0x1 & ~0x1) | 0x8 = 0x8. The reverse order ends at 0x9.
// A rebuild asked for by Link Down stands even when Link Up follows in the same batch.
const AenEventRule kEvents[] = {
    {1, "Lip Occurred", 0x4, 0, false},    {2, "Link Up", 0x8, 0x1, false},
    {3, "Link Down", 0x1, 0, true},        {4, "Lip Reset Occurred", 0, 0, false},
    {5, "SCR Update", 0x10, 0, true},      {6, "Device Update", 0x10, 0, true},
    {8, "Dport Diagnosis", kDiag, 0, false}, {9, "FEC Active", kFec, 0, false},
};

// Pairs a value of the second link-state word with its notification bit. At most one of the four
// can match, so a down port carries at most one of these bits.
const struct {
  uint16_t ls2;
  uint32_t bit;
} kLinkBits[] = {{1, 1u << 5}, {4, 1u << 6}, {5, 1u << 7}, {6, 1u << 8}};

// Turns the request into the handlers' return value: -2 makes CorePollingLoop reinitialize the
// devices. In single-user mode the change is only recorded in g_configChange and 0 is returned, so
// no rebuild follows from the result.
int FinishRebuildRequest(bool rebuild, const char *message) {
  if (!rebuild) return 0;
  if (CoreInSingleUserMode()) {
    g_configChange = 1;
    return 0;
  }
  CoreLogMessage(kLogInfo, "%s", message);
  return -2;
}

// Sets the flag and never clears it, so one device's request survives the rest of the walk. With
// event handling switched off, the notification word is still updated but no rebuild is asked for.
void RequestRebuild(bool &rebuild) {
  if (CoreGetSkipAen())
    CoreLogMessage(kLogDebug, "CoreHandlePortStateChange: Skipping Rebuild due to disabled AEN");
  else
    rebuild = true;
}

}  // namespace

// The result points into the static table, so it stays valid and must not be freed. An unknown
// code gives nullptr, which CoreHandleAEN logs and skips.
const AenEventRule *CoreFindAenEventRule(uint32_t code) {
  for (const AenEventRule &r : kEvents)
    if (r.code == code) return &r;
  return nullptr;
}

extern "C" {

int CoreHandleAEN(void) {
  bool rebuild = false;
  uint8_t buf[kAenRecordSize * kAenMaxRecords];
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    if (!(d->DeviceFlags & kSdmDevAenEnabled)) {
      CoreLogMessage(kLogDebug, "CoreHandleAEN: Skipping Device [%d] (AEN Unsupported)", d->Instance);
      continue;
    }
    memset(buf, 0, sizeof(buf));
    uint32_t count = 0;
    uint32_t rc = ZdCall(SDGetAen, d->DeviceHandle, buf, static_cast<uint32_t>(sizeof(buf)), &count);
    if (rc != 0) {
      CoreLogMessage(kLogInfo, "SDGetAen: Unable to complete query on device[%d]: (0x%x) (%s)", d->Instance, rc,
                     ZdErrorText(rc));
      continue;
    }
    if (count > kAenMaxRecords) {
      CoreLogMessage(kLogDebug, "CoreHandleAEN: Device [%d] ajusted count to 64", d->Instance);
      count = kAenMaxRecords;
    }
    if (count == 0) continue;
    CoreLogMessage(kLogDebug, "CoreHandleAEN: Device [%d] has (%d) events", d->Instance, count);
    // The word is built afresh from this batch, not from the stored status, so events that set no
    // bit, such as a lone Lip Reset, leave it 0 and raise no alarm.
    uint32_t word = 0;
    for (uint32_t i = 0; i < count; i++) {
      uint32_t code = sdm::Get32(buf, i * kAenRecordSize);
      const AenEventRule *r = CoreFindAenEventRule(code);
      CoreLogMessage(kLogInfo, "CoreHandleAEN: Device[%d].Event[%d]: (%s)", d->Instance, i,
                     r ? r->name : "**Unknown**");
      if (!r) continue;
      word = (word & ~r->clear) | r->set;
      if (r->rebuild) rebuild = true;
    }
    if (word == 0 || word == d->NotificationStatus) continue;
    word |= (word & kLinkDown) ? kLinkDownNotified : kPending;
    // This replaces the stored word, dropping link-state and FEC bits from earlier passes.
    // CoreHandlePortStateChange works those out again from the port's state, which is why it runs
    // after this handler.
    d->NotificationStatus = word;
    CoreLogMessage(kLogDebug, "CoreHandleAEN: Notification status Device[%d] = [%04x]", d->Instance, word);
    CoreGenerateHostNotificationAlarm(d->Instance, 0, word, nullptr);
    // The pending bit goes out with the alarm but is not kept. Link Up is sent as 0x8008 and
    // stored as 0x8, so a later batch that gives 0x8 again compares equal above and is skipped.
    if (!(d->NotificationStatus & kLinkDown)) d->NotificationStatus &= ~kPending;
  }
  return FinishRebuildRequest(rebuild, "CoreHandleAEN: Flagging rebuilding of CoreDB...");
}

int CoreHandlePortStateChange(void) {
  bool rebuild = false;
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    uint8_t rec[kSdmPortPropertySize];
    memset(rec, 0, sizeof(rec));
    if (ZdCall(SDGetHbaDevicePortProperty, d->DeviceHandle, 0u, reinterpret_cast<HbaDevicePortProperty *>(rec)) != 0) {
      CoreLogMessage(kLogError, "CoreHandlePortStateChange: Cannot retrieve port status for device (%d)", d->Instance);
      continue;
    }
    // Copied only after a successful read, so a failed query leaves the previous port property and
    // status alone. The state accessors below take the device, so the copy has to come first.
    memcpy(d->DevicePortProperty, rec, sizeof(rec));
    uint8_t state = sdm::PortState(d);
    uint16_t ls1 = sdm::LinkState(d, 1), ls2 = sdm::LinkState(d, 2);
    int16_t ls3 = static_cast<int16_t>(sdm::LinkState(d, 3));
    // A reference: every change to s below lands in the device at once and is what the next pass
    // starts from. States other than 1, 2 and 3 leave it untouched.
    uint32_t &s = d->NotificationStatus;
    if (state == 1) {
      if (s & kLinkDown) {
        if (s & kLinkDownNotified) {
          s &= ~(kLinkDown | kLinkDownNotified);
          CoreLogMessage(kLogDebug, "CoreHandlePortStateChange: Device (%d) - Notification status [%04x]",
                         d->Instance, s);
          CoreGenerateHostNotificationAlarm(d->Instance, 0, s, nullptr);
        } else {
          s &= ~kLinkDown;
        }
        RequestRebuild(rebuild);
      }
      for (auto &b : kLinkBits)
        if (b.ls2 != ls2) s &= ~b.bit;
      if (ls1 != 2) s &= ~kDiag;
      // Sampled after the link-state and diagnosis bits are cleared, so the alarm below answers a
      // change of the FEC bit alone.
      uint32_t before = s;
      // The signed view makes the top bit of the third word the test: 0x8000 reads as -32768 and
      // counts, 0x7FFF does not.
      if (ls1 == 3 && ls3 < 0)
        s |= kFec;
      else
        s &= ~kFec;
      if (s != before) CoreGenerateHostNotificationAlarm(d->Instance, 0, s, nullptr);
    } else if (state == 2 || state == 3) {
      s |= kLinkDown;
      CoreLogMessage(kLogDebug, "CoreHandlePortStateChange: Device (%d) - Notification status [%04x]", d->Instance, s);
      // If CoreHandleAEN has already seen the Link Down event, it has set this bit and asked for
      // the rebuild itself, so no second request is made here.
      if (!(s & kLinkDownNotified)) {
        s |= kLinkDownNotified;
        RequestRebuild(rebuild);
      }
      CoreLogMessage(kLogDebug, "CoreHandlePortStateChange: Device (%d) - Link State [%04x]", d->Instance, ls2);
      for (auto &b : kLinkBits) {
        if (b.ls2 == ls2)
          s |= b.bit;
        else
          s &= ~b.bit;
      }
      if (ls1 == 2)
        s |= kDiag;
      else
        s &= ~kDiag;
      CoreGenerateHostNotificationAlarm(d->Instance, 0, s, nullptr);
    }
  }
  return FinishRebuildRequest(rebuild, "CoreHandlePortStateChange: Rebuilding CoreDB...");
}

int CoreHandleLunPathChange(void) {
  std::vector<uint8_t> paths(kFoPathListSize);
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    if (!(d->DeviceFlags & kSdmDevLunFailover)) continue;
    for (SDMTarget *t = d->TargetList.head; t; t = t->next) {
      if (!(t->TargetFlags & kSdmTgtReady) || !(t->TargetFlags & (1u << 17))) continue;
      // Chooses the lookup key for the path query: bus number and target id as two 32-bit values,
      // or the 8-byte node name. The choice also decides below when a path flag may be cleared.
      bool byIds = (t->TargetFlags & 0x10) != 0;
      uint8_t q[16];
      memset(q, 0, sizeof(q));
      q[0] = static_cast<uint8_t>(d->Instance);
      if (byIds) {
        q[2] = 2;
        uint32_t ids[2] = {sdm::BusNumber(t), sdm::TargetId(t)};
        memcpy(q + 4, ids, 8);
      } else {
        q[2] = 1;
        memcpy(q + 4, sdm::NodeWwn(t), 8);
      }
      std::fill(paths.begin(), paths.end(), 0);
      uint32_t rc = FVXFoGetPaths(d->DeviceHandle, q, paths.data(), 0);
      const uint8_t *pw = sdm::PortWwn(t);
      if (rc != 0) {
        CoreLogMessage(kLogInfo,
                       "Unable to query target (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x) for path information (0x%x) "
                       "(%s)",
                       pw[0], pw[1], pw[2], pw[3], pw[4], pw[5], pw[6], pw[7], rc, ZdErrorText(rc));
        continue;
      }
      for (SDMLun *l = t->LunList.head; l; l = l->next) {
        // One index byte per LUN number starts at byte 40. The 4096 of them end at 4136, where the
        // 28-byte path entries begin, so index 2 is found at 4136 + 56 = 4192.
        uint8_t idx = paths[40 + (l->LunID & 0x0FFF)];
        if (idx == 0xFF) {
          l->PathFlag = 1;
          continue;
        }
        const uint8_t *pe = paths.data() + 4136 + static_cast<size_t>(idx) * 28;
        // A path entry holds the adapter instance at byte 4 and the target's
        // port name at bytes 5-12.
        bool idMatch = pe[4] == paths[0];
        bool nameMatch = memcmp(pe + 5, pw, 8) == 0;
        if (idMatch && nameMatch) {
          // Clients are told only when the flag goes from 0 to 1. A path that stays on this
          // adapter and target raises no further alarm.
          if (!l->PathFlag) {
            const uint8_t *nw = sdm::NodeWwn(t);
            char text[128];
            snprintf(text, sizeof(text),
                     "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x,%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x,%d,1", nw[0],
                     nw[1], nw[2], nw[3], nw[4], nw[5], nw[6], nw[7], pw[0], pw[1], pw[2], pw[3], pw[4], pw[5], pw[6],
                     pw[7], l->LunID);
            CoreLogMessage(kLogDebug, "CoreHandleLunPathChange: Updating path %s to clients...", text);
            CoreGenerateHostNotificationAlarm(d->Instance, 5, 0, text);
            l->PathFlag = 1;
          }
        } else if (idMatch) {
          // With a query by ids, an entry for this adapter but another port name says nothing
          // about this target, so the flag is kept. It is cleared when the name matches on another
          // adapter.
          if (!byIds) l->PathFlag = 0;
        } else if (!byIds || nameMatch) {
          l->PathFlag = 0;
        }
      }
    }
  }
  return 0;
}

void CorePollingLoop(void) {
  // Nothing in this system starts the agent-style polling loop; one pass of
  // the handlers is what the API's event poll runs.
  CoreLogMessage(kLogDebug, "CorePollingLoop() starting...");
  OSSPreCorePollingLoop();
  while (OSSContinueCorePollingLoop()) {
    OSSEnterCriticalSection();
    OSSInnerCorePollingLoop();
    // Skipping events counts as no rebuild request; port states and LUN paths are still checked in
    // that pass.
    int a = CoreGetSkipAen() ? 0 : CoreHandleAEN();
    int p = CoreHandlePortStateChange();
    CoreHandleLunPathChange();
    OSSOuterCorePollingLoop();
    if (a == -2 || p == -2) {
      CoreLogMessage(kLogInfo, "CorePollingLoop:  Rebuilding CoreDB - Notifying clients of change");
      // The loop is told to stop before the devices are reinitialized, still inside the critical
      // section that guards the device list walk.
      OSSStopCorePollingLoop();
      CoreReinitializeDevices(1);
    }
    OSSLeaveCriticalSection();
    OSSSleep(1);
  }
  OSSPostCorePollingLoop();
  CoreLogMessage(kLogDebug, "CorePollingLoop() ending...");
}

}  // extern "C"
