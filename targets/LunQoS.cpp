#include "targets/LunQoS.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/ZdCalls.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/sd_lun_qos.h"
#include "targets/LunDisplay.h"
#include "targets/QoSPreferences.h"
#include "targets/TargetLookup.h"

static_assert(sizeof(LunQoSData) == sizeof(SdLunQosData), "LUN QoS record as the adapter library has it");

namespace {

constexpr uint32_t kRegionSize = 0x20000;
constexpr uint32_t kRecordSize = sizeof(LunQoSData);
constexpr uint32_t kHeaderSize = sizeof(LunQoSRegionHeader);
constexpr uint32_t kMaxRecords = (kRegionSize - kHeaderSize) / kRecordSize;  // 481
constexpr uint32_t kLuns = 256;

enum : int {
  kNoDevice = -1,
  kNotEnabled = -52,
  kNoMemory = -17,
  kRegionNotRead = -18,
  kRegionNotWritten = -19,
  kTooManyTargets = -20,
};

enum : int {
  kDone = 0,
  kNoAdapter = 8,
  kNoMemoryFile = 15,
  kMaintenanceMode = 66,
  kReadFailed = 106,
  kApplyFailed = 107,
  kSaveFailed = 108,
  kQoSOff = 109,
  kNoTarget = 119,
  kNotSupported = 121,
  kInvalidInput = 135,
  kListNoMemory = 115,
};

SdLunQosData *Sd(LunQoSData *r) { return reinterpret_cast<SdLunQosData *>(r); }

// Reads the target's record (key: record's WWPN) into a fresh record; the
// adapter library's status, or a non-zero status when it answered another
// target.
uint32_t ReadRecord(SDMDevice *port, const uint8_t *wwpn, LunQoSData &out) {
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.TargetWWPN, wwpn, 8);
  uint32_t st = ZdCall(SDGetLunQos, port->DeviceHandle, 0u, Sd(&out));
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SDGetLunQos: target %s returned 0x%x (%s)", hbacore::WwnText(wwpn).c_str(), st,
                   ZdErrorText(st));
    return st;
  }
  if (std::memcmp(out.TargetWWPN, wwpn, 8) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SDGetLunQos: record of another target returned for %s",
                   hbacore::WwnText(wwpn).c_str());
    return SD_STATUS_GENERAL_FAILURE;
  }
  return 0;
}

using hbacore::PutLe16;
using hbacore::PutLe32;

bool NodeOfTarget(const QoSLunItem *n, const uint8_t *wwpn) { return std::memcmp(n->TargetWWPN, wwpn, 8) == 0; }

// The checks the three fronts share; kDone when the port may go on.
int RefusePort(SDMDevice *port, bool messageNoDevice) {
  if (!port) {
    if (messageNoDevice) hbacore::EngineMessage("Adapter not found!");
    return kNoAdapter;
  }
  std::string model = hbacore::StoredModel(port);
  if (CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    hbacore::EngineMessage("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                           static_cast<int>(port->Instance), model.c_str());
    return kMaintenanceMode;
  }
  if (CoreIsLunQoSEnable(port) != 0) {
    hbacore::EngineMessage("LUN QoS feature is not supported with HBA %u (%s)!", port->Instance, model.c_str());
    return kQoSOff;
  }
  return kDone;
}

// The discovered target of the port, or the message and kNoTarget.
int TargetOfPort(SDMDevice *port, const uint8_t *wwpn, SDMTarget *&target) {
  target = FindTargetInTargetListByWWPN(port, wwpn);
  if (target) return kDone;
  hbacore::EngineMessage("Specified device not found (%s)!", hbacore::WwnText(wwpn).c_str());
  return kNoTarget;
}

// The start of showing and setting: the port's checks, the discovered
// target and a zero record keyed by its WWPN. kDone without a target when no
// WWPN is given.
int StartTarget(SDMDevice *port, const uint8_t *wwpn, SDMTarget *&target, LunQoSData &record) {
  target = nullptr;
  int rc = RefusePort(port, true);
  if (rc != kDone || !wwpn) return rc;
  if ((rc = TargetOfPort(port, wwpn, target)) != kDone) return rc;
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.TargetWWPN, wwpn, 8);
  return kDone;
}

}  // namespace

extern "C" {

int CoreIsLunQoSEnable(SDMDevice *port) {
  if (!port) return kNoDevice;
  uint8_t enabled = 0;
  uint32_t st = ZdCall(SDGetLunQosEnable, port->DeviceHandle, 0u, &enabled);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsLunQoSEnable: SDGetLunQosEnable returned 0x%x (%s)", st, ZdErrorText(st));
    return kNotEnabled;
  }
  if (!enabled) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsLunQoSEnable: LUN QoS is not enabled on HBA %u", port->Instance);
    return kNotEnabled;
  }
  return 0;
}

int CoreGetTargetLunQoSData(SDMDevice *port, LunQoSData *record) {
  int rc = CoreIsLunQoSEnable(port);
  if (rc != 0 || !record) return rc != 0 ? rc : kNoDevice;
  LunQoSData fresh;
  uint32_t st = ReadRecord(port, record->TargetWWPN, fresh);
  if (st != 0) return static_cast<int>(st);
  std::memcpy(record->LunQoS, fresh.LunQoS, kLuns);
  return 0;
}

int CoreSetTargetLunQoSConfig(SDMDevice *port, const LunQoSData *record) {
  int rc = CoreIsLunQoSEnable(port);
  if (rc != 0 || !record) return rc != 0 ? rc : kNoDevice;
  LunQoSData current;
  uint32_t st = ReadRecord(port, record->TargetWWPN, current);
  if (st != 0) return static_cast<int>(st);
  std::memcpy(current.LunQoS, record->LunQoS, kLuns);
  st = ZdCall(SDSetLunQos, port->DeviceHandle, 0u, Sd(&current));
  if (st != 0)
    PADMLogMessage(CORE_MSG_DEBUG, "CoreSetTargetLunQoSConfig: SDSetLunQos returned 0x%x (%s)", st, ZdErrorText(st));
  return static_cast<int>(st);
}

uint32_t LunQoSRegionStart(int32_t chipFamily, uint32_t portNumber) {
  const AdapterFamilyTraits *family = CoreFamilyTraits(chipFamily);
  if (family->lunQosRegions == kLunQosRegionsOrvia) return portNumber == 2 ? 0xFE0000u : 0xFC0000u;
  if (family->lunQosRegions == kLunQosRegionsVarek)
    return portNumber >= 2 && portNumber <= 4 ? 0x420000u + portNumber * kRegionSize : 0x440000u;
  return portNumber >= 1 && portNumber <= 4 ? 0xCE0000u + portNumber * kRegionSize : 0xCE0000u;
}

uint16_t LunQoSRegionChecksum(const uint8_t *region, uint32_t length) {
  uint16_t sum = 0;
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    if (i == 2) continue;  // the checksum field itself
    sum = static_cast<uint16_t>(sum + (region[i] | region[i + 1] << 8));
  }
  return static_cast<uint16_t>(0x10000u - sum);
}

int CoreSaveTargetLunQoSConfig(SDMDevice *port, uint32_t portNumber) {
  if (!port) return kNoDevice;
  int rc = CoreIsLunQoSEnable(port);
  if (rc != 0) return rc;
  const uint32_t start = LunQoSRegionStart(CoreGetVCXType(port), portNumber);
  const uint32_t targets = port->TargetList.count;
  if (targets > kMaxRecords) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreSaveTargetLunQoSConfig: %u targets, the region holds %u; nothing written",
                   targets, kMaxRecords);
    return kTooManyTargets;
  }
  std::unique_ptr<uint8_t, void (*)(void *)> buffer(static_cast<uint8_t *>(CoreZMalloc(kRegionSize)), CoreFree);
  if (!buffer) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreSaveTargetLunQoSConfig: Memory allocated error!");
    return kNoMemory;
  }
  uint8_t *region = buffer.get();
  uint32_t st = ZdCall(SDGetOptionRomOffset, port->DeviceHandle, 0u, region, kRegionSize, start);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreSaveTargetLunQoSConfig: reading region at 0x%x returned 0x%x (%s)", start,
                   st, ZdErrorText(st));
    return kRegionNotRead;
  }
  std::memset(region, 0, kRegionSize);
  PutLe16(region, 1);
  PutLe16(region + 8, static_cast<uint16_t>(targets));
  uint32_t n = 0;
  for (SDMTarget *t = port->TargetList.head; t && n < targets; t = t->next, ++n) {
    if (t->LunList.count == 0 || !t->LunList.head) continue;
    LunQoSData record;
    if (ReadRecord(port, sdm::PortWwn(t), record) == 0)
      std::memcpy(region + kHeaderSize + kRecordSize * n, &record, kRecordSize);
  }
  const uint32_t length = kHeaderSize + kRecordSize * targets;
  PutLe32(region + 4, length);
  PutLe16(region + 2, LunQoSRegionChecksum(region, length));
  st = ZdCall(SDUpdateOptionRomOffset, port->DeviceHandle, 0u, static_cast<const uint8_t *>(region), kRegionSize,
              start);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "CoreSaveTargetLunQoSConfig: writing region at 0x%x returned 0x%x (%s)", start, st,
                   ZdErrorText(st));
    return kRegionNotWritten;
  }
  return 0;
}

QoSLunItem **InitQoSLunList(void) {
  gQoSLunList = nullptr;
  return &gQoSLunList;
}

QoSLunItem *GetQoSLunList(void) { return gQoSLunList; }

int AddQoSLunToList(const uint8_t *wwpn, uint16_t lunId, uint8_t qos) {
  if (!wwpn) return kDone;
  QoSLunItem **tail = &gQoSLunList;
  for (; *tail; tail = &(*tail)->next) {
    if (NodeOfTarget(*tail, wwpn) && (*tail)->LunId == lunId) {
      (*tail)->QoSValue = qos;
      return kDone;
    }
  }
  QoSLunItem *node = static_cast<QoSLunItem *>(CoreZMalloc(sizeof(QoSLunItem)));
  if (!node) return kListNoMemory;
  std::memcpy(node->TargetWWPN, wwpn, 8);
  node->LunId = lunId;
  node->QoSValue = qos;
  *tail = node;
  return kDone;
}

void BuildQoSLunList(const uint8_t *wwpn, uint16_t low, uint16_t high, uint8_t qos) {
  if (!wwpn || high < low) return;
  for (uint32_t id = low; id <= high; ++id)
    if (AddQoSLunToList(wwpn, static_cast<uint16_t>(id), qos) != kDone) return;
}

void PrintQoSLunList(void) {
  for (const QoSLunItem *n = gQoSLunList; n; n = n->next) {
    const uint8_t *w = n->TargetWWPN;
    PADMLogMessage(CORE_MSG_DEBUG, "PrintQoSLunList: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x lunid=%d qos=%d", w[0],
                   w[1], w[2], w[3], w[4], w[5], w[6], w[7], n->LunId, n->QoSValue);
  }
}

int ParseQoSCommandLineInput(const char *text, uint16_t *low, uint16_t *high, uint8_t *qos) {
  if (!text) return kDone;
  std::string line(text);
  int16_t lo = 0, hi = 0;
  uint8_t value = 0;
  if (parseQoSDataType(&line[0], &lo, &hi, &value) < 0) return kInvalidInput;
  int16_t type = getQoSDataType();
  if (type == -1) return kInvalidInput;
  if (type & 1) PADMLogMessage(CORE_MSG_DEBUG, "ParseQoSCommandLineInput: unknown data type 0x%x", type);
  if (lo < 0 || hi < 0 || lo >= static_cast<int16_t>(kLuns) || hi >= static_cast<int16_t>(kLuns) || value < 1 ||
      value > 3)
    return kInvalidInput;
  if (low) *low = static_cast<uint16_t>(lo);
  if (high) *high = static_cast<uint16_t>(hi);
  if (qos) *qos = value;
  return kDone;
}

int ParseQoSFileInput(const char *text, uint16_t *low, uint16_t *high, uint8_t *qos) {
  if (!text) return kDone;
  std::string line(text);
  int16_t lo = 0, hi = 0;
  uint8_t value = 0;
  int position = parseQoSDataType(&line[0], &lo, &hi, &value);
  if (low) *low = static_cast<uint16_t>(lo);
  if (high) *high = static_cast<uint16_t>(hi);
  if (qos) *qos = value;
  int16_t type = getQoSDataType();
  if (position < 0 || type == -1) return kInvalidInput;
  if (type & 1) return kDone;
  if (type & 2) {
    int size = getQoSDataCharSize(line.c_str(), position);
    if (size > 256) size = 256;
    if (size > 0) {
      std::unique_ptr<char, void (*)(void *)> chars(static_cast<char *>(CoreZMalloc(static_cast<size_t>(size) + 1)),
                                                    CoreFree);
      if (!chars) return kNoMemoryFile;
      getQoSDataChar(line.c_str(), size, chars.get());
    }
    return kDone;
  }
  if (type & 4) {
    int v = getQoSValue(line.c_str());
    if (v >= 0 && qos) *qos = static_cast<uint8_t>(v);
  }
  return kDone;
}

int GetQoSLunValue(char *text) {
  if (!text) return kDone;
  char *save = nullptr;
  for (char *token = strtok_r(text, ",", &save); token; token = strtok_r(nullptr, ",", &save))
    if (std::strchr(token, '-')) PADMLogMessage(CORE_MSG_DEBUG, "GetQoSLunValue: range %s", token);
  return kDone;
}

int DisplayTargetLunQoSConfig(SDMDevice *port, const uint8_t *targetWwpn) {
  SDMTarget *target = nullptr;
  LunQoSData record;
  int rc = StartTarget(port, targetWwpn, target, record);
  if (rc != kDone || !target) return rc;
  if (CoreGetTargetLunQoSData(port, &record) != 0) {
    hbacore::EngineMessage("Unable to read QoS LUN configuration of Target %s", hbacore::WwnText(targetWwpn).c_str());
    return kReadFailed;
  }
  bool listed = false;
  for (const QoSLunItem *n = gQoSLunList; n; n = n->next) listed = listed || NodeOfTarget(n, targetWwpn);
  for (const SDMLun *lun = target->LunList.head; lun; lun = lun->next) {
    if (lun->LunID >= kLuns) continue;
    bool show = !listed;
    for (const QoSLunItem *n = gQoSLunList; n && !show; n = n->next)
      show = NodeOfTarget(n, targetWwpn) && n->LunId == lun->LunID;
    if (show) DisplayLunQoSInfo(lun, record.LunQoS[lun->LunID]);
  }
  return kDone;
}

int SetTargetLunQoSConfig(SDMDevice *port, const uint8_t *targetWwpn) {
  SDMTarget *target = nullptr;
  LunQoSData record;
  int rc = StartTarget(port, targetWwpn, target, record);
  if (rc != kDone || !target) return rc;
  CoreGetTargetLunQoSData(port, &record);
  for (const QoSLunItem *n = gQoSLunList; n; n = n->next)
    if (NodeOfTarget(n, targetWwpn) && n->LunId < kLuns) record.LunQoS[n->LunId] = n->QoSValue;
  std::string name = hbacore::WwnText(targetWwpn);
  if (CoreSetTargetLunQoSConfig(port, &record) != 0) {
    hbacore::EngineMessage("Unable to apply LUN QoS configuration for Target %s", name.c_str());
    return kApplyFailed;
  }
  std::string text = "LUN QoS configuration updated. Changes have been applied to Target " + name;
  if (bXmlOutPut)
    XML_EmitStatusMessage(0, text.c_str(), 0, 1, 1);
  else
    hbacore::EnginePrint("%s", text.c_str());
  return kDone;
}

int SaveTargetLunQoSConfig(SDMDevice *port) {
  int rc = RefusePort(port, false);
  if (rc != kDone) return rc;
  std::string model = hbacore::StoredModel(port);
  if (!CoreDeviceFamilyHas(port, kTraitLunQos)) {
    hbacore::EngineMessage("Option is not supported with current HBA %u (%s)!", port->Instance, model.c_str());
    return kNotSupported;
  }
  if (CoreSaveTargetLunQoSConfig(port, GetPortIndex(port)) != 0) {
    hbacore::EngineMessage("Unable to save new LUN QoS configuration of HBA %u (%s)!", port->Instance, model.c_str());
    return kSaveFailed;
  }
  char text[160];
  snprintf(text, sizeof text, "Lun QoS Configuration of HBA %u (%s) has been saved successfully", port->Instance,
           model.c_str());
  if (bXmlOutPut)
    XML_EmitStatusMessage(0, text, 1, 1, 1);
  else
    hbacore::EnginePrint("%s", text);
  return kDone;
}

}  // extern "C"
