// Port numbers, adapter serial numbers, port status texts, driver kind tests,
// host type, version refresh and small text helpers.
#include "core/PortIdentity.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LocalDeviceList.h"
#include "core/OsLayer.h"
#include "core/TextCopy.h"
#include "core/VersionPredicates.h"
#include "core/VpdRecord.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr size_t kNodeDriverVersion = 152;
constexpr size_t kNodeFirmwareVersion = 184;
constexpr size_t kNodeOptionRomVersion = 216;
constexpr size_t kNodeInterfaceType = 248;
constexpr size_t kNodeVirtualPortId = 250;
constexpr size_t kNodeVersionWords = 254;  // the three words after the option-ROM flags
constexpr size_t kChipSubVendor = 4;
constexpr size_t kChipSubSystem = 6;
constexpr size_t kChipPhysPort = 16;

char g_hostSystemType[256];
char g_hostOSVersion[256];

// Text of a fixed-size field, never past its end.
std::string FieldText(const uint8_t *p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) n++;
  return std::string(reinterpret_cast<const char *>(p), n);
}

void CopyOut(char *out, size_t size, const char *text) { hbacore::CopyText(out, size, text); }

bool SameSerial(SDMDevice *a, SDMDevice *b) {
  char sa[32], sb[32];
  GetAdapterSerialNo(a, sa);
  GetAdapterSerialNo(b, sb);
  return striscmp(sa, sb) == 0;
}

// Generation number of the feature tables (-1 for no record).
int32_t Generation(const SDMDevice *d) { return Get4GbAnd8GbVCXType(d); }

void CopyVersionFields(SDMDevice *to, const uint8_t *node) {
  memcpy(to->DeviceNodeProperty + kNodeFirmwareVersion, node + kNodeFirmwareVersion, 32);
  memcpy(to->DeviceNodeProperty + kNodeOptionRomVersion, node + kNodeOptionRomVersion, 32);
  memcpy(to->DeviceNodeProperty + kNodeVersionWords, node + kNodeVersionWords, 6);
}

}  // namespace

namespace hbacore {

const char *DriverVersionOf(const SDMDevice *record) {
  static thread_local char text[33];
  if (!record) return "";
  const char *field = reinterpret_cast<const char *>(record->DeviceNodeProperty + kNodeDriverVersion);
  size_t n = strnlen(field, 32);
  memcpy(text, field, n);
  text[n] = '\0';
  return text;
}
bool DriverVersionHas(const SDMDevice *record, const char *pattern) {
  if (!record || !pattern) return false;
  return strstr(DriverVersionOf(record), pattern) != nullptr;
}
uint16_t InterfaceTypeOf(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceNodeProperty, kNodeInterfaceType) : 0;
}
uint16_t SubVendorOf(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceChipProperty, kChipSubVendor) : 0;
}
uint16_t SubSystemOf(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceChipProperty, kChipSubSystem) : 0;
}
uint8_t PhysPortNumberOf(const SDMDevice *record) { return record ? record->DeviceChipProperty[kChipPhysPort] : 0; }

}  // namespace hbacore

using hbacore::DriverVersionHas;

extern "C" {

// ---- port numbers and adapter grouping ----

uint32_t GetPortIndex(const SDMDevice *record) {
  if (!record) return 1;
  uint32_t n = hbacore::PhysPortNumberOf(record);
  PADMLogMessage(CORE_MSG_DEBUG, "GetPortIndex: PhysPortNumber=%d", n);
  return n;
}

uint32_t GetAdapterPciPhysicalPortNumber(const SDMDevice *record) {
  if (!record) return 0;
  HbaDeviceChipProperty chip;
  memset(&chip, 0, sizeof chip);
  uint32_t st = SDGetHbaDeviceChipProperty(record->DeviceHandle, 0, &chip);
  if (st != 0) {
    const char *t = SDGetErrorString(st);
    PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterPciPhysicalPortNumber: SDGetHbaDeviceChipProperty failed (0x%x) (%s)", st,
                   t ? t : "");
  }
  return hbacore::PhysPortNumberOf(record);
}

uint16_t GetVirtualPortID(const SDMDevice *record) {
  return record ? sdm::Get16(record->DeviceNodeProperty, kNodeVirtualPortId) : 0;
}

int GetNumberOfPortsOnThisHBA(const SDMDevice *record) {
  if (!record) return 0;
  SDMDevice *self = const_cast<SDMDevice *>(record);
  char mine[32];
  GetAdapterSerialNo(self, mine);
  int n = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (isVirtualPortHBA(d)) continue;
    char s[32];
    GetAdapterSerialNo(d, s);
    if (striscmp(s, mine) == 0) n++;
  }
  return n;
}

int QueryHBAType(const SDMDevice *record) {
  if (!record) return 0;
  SDMDevice *self = const_cast<SDMDevice *>(record);
  int n = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (!SameSerial(self, d)) continue;
    const uint8_t *w = sdm::Wwpn(d);
    PADMLogMessage(CORE_MSG_DEBUG, "Found HBA %d - %s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", d->Instance,
                   sdm::Model(d), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
    n++;
  }
  return n > 1 ? 1 : 0;
}

int GetPortIndexOEM(const SDMDevice *record) {
  if (!record) return 0;
  int count = -1;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (hbacore::SubVendorOf(d) == hbacore::SubVendorOf(record) &&
        hbacore::SubSystemOf(d) == hbacore::SubSystemOf(record)) {
      if (count >= 1) count = -1;
      count++;
    }
    if (memcmp(sdm::Wwnn(d), sdm::Wwnn(record), 8) == 0 && memcmp(sdm::Wwpn(d), sdm::Wwpn(record), 8) == 0) {
      const uint8_t *w = sdm::Wwpn(d);
      PADMLogMessage(CORE_MSG_DEBUG,
                     "GetPortIndexOEM: return HBA %s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x (hw port=%d)",
                     sdm::Model(d), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], count);
      break;
    }
  }
  return count;
}

int GetNumberOfPortsOEMHBA(const SDMDevice *record) {
  if (!record) return 0;
  int count = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (hbacore::SubVendorOf(d) != hbacore::SubVendorOf(record) ||
        hbacore::SubSystemOf(d) != hbacore::SubSystemOf(record))
      continue;
    if (count >= 3) count = 0;
    count++;
  }
  return count;
}

// ---- serial numbers ----

void GetSerialNo(SDMDevice *record, char *out) {
  if (!record || !out) return;
  PADMLogMessage(CORE_MSG_DEBUG, "GetSerialNo: Enter...");
  int32_t code = CoreGetVCXType(record);
  char vpd[32] = {0};
  if (!CoreFamilyHas(code, kTraitVpd) || retrieveSpecificVpdField(record, "SN", vpd, sizeof vpd) != 0) {
    std::string s = FieldText(record->DeviceNodeProperty + 120, 32);
    CopyOut(out, 32, s.c_str());
  } else {
    CopyOut(out, 32, vpd);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "GetSerialNo: HBA %d %s VCX=0x%x serialNo=%s", record->Instance, sdm::Model(record),
                 code, out);
  PADMLogMessage(CORE_MSG_DEBUG, "GetSerialNo: End.");
}

void GetAdapterSerialNo(SDMDevice *record, char *out) {
  if (!out) return;
  CopyOut(out, 32, "N/A");
  if (!record) return;
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (e) {
    std::string s = FieldText(reinterpret_cast<const uint8_t *>(e->SerialNumber), sizeof e->SerialNumber);
    CopyOut(out, 32, s.c_str());
  } else {
    GetSerialNo(record, out);
  }
}

void GetAdapterSerialNoFromAPIs(const SDMDevice *record, char *out) {
  if (!out) return;
  if (!record) {
    CopyOut(out, 32, "N/A");
    return;
  }
  CopyOut(out, 32, FieldText(record->DeviceNodeProperty + 120, 32).c_str());
}

// ---- port status text ----

uint32_t GetAdapterStatus(SDMDevice *record, char *buffer, uint32_t size) {
  if (!record || !buffer || size == 0) return 1;
  const bool linkWords = CoreDeviceFamilyHas(record, kTrait4GbOrNewer);
  const bool fecFamily = CoreDeviceFamilyHas(record, kTraitFeatureFec);
  char fw[64] = {0};
  std::string raw = FieldText(record->DeviceNodeProperty + kNodeFirmwareVersion, 32);
  CleanStr(raw.c_str(), fw);
  int fec = isFirmwareWithFECSupport(fw);
  memset(buffer, 0, size);

  HbaDevicePortProperty port;
  memset(&port, 0, sizeof port);
  if (SDGetHbaDevicePortProperty(record->DeviceHandle, 0, &port) != 0) return 1;
  memcpy(record->DevicePortProperty, &port, sizeof port);
  uint16_t ls1 = port.LinkState1, ls2 = port.LinkState2, ls3 = port.LinkState3;
  uint8_t state = port.PortState;
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterStatus: HBA instance %d (%s) device status=0x%x", record->Instance,
                 sdm::Model(record), record->NotificationStatus);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterStatus: HBA instance %d LinkState1 = 0x%x", record->Instance, ls1);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterStatus: HBA instance %d LinkState2 = 0x%x", record->Instance, ls2);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterStatus: HBA instance %d LinkState3 = 0x%x", record->Instance, ls3);
  PADMLogMessage(CORE_MSG_DEBUG, "GetAdapterStatus: HBA instance %d PortState=0x%x", record->Instance, state);

  const char *down = linkWords ? "Link Down" : "Loop Down";
  const char *offline = (isTolvaneHBA(record) || isFCoECNA(record)) ? "Link Down" : "Loop Down";
  const char *text = "Unknown";
  uint32_t ns = record->NotificationStatus;
  if (ns == 0) {
    if (state == 1)
      text = (fecFamily && fec && (ls3 & 0x8000)) ? "Online (FEC)" : "Online";
    else if (state == 2)
      text = offline;
    else if (state == 3)
      text = down;
  } else if (ns & 0x200) {
    text = "Diag Port";
  } else if (ns & 1) {
    if (state == 2) {
      text = offline;
    } else if (state == 3) {
      switch (ls2) {
        case 0:
          switch (ls1) {
            case 0:
              text = CoreIsAdapterPortInMaintenanceMode(record) == 1 ? "Maintenance Mode" : "Configuration Wait";
              break;
            case 1: text = "Waiting for Link Up"; break;
            case 2: text = "Waiting for Login"; break;
            case 4: text = "Loss of Sync"; break;
            default: text = "Link Down"; break;
          }
          break;
        case 1: text = linkWords ? "SFP not present" : "Loop Down"; break;
        case 2:
        case 3: text = down; break;
        case 4: text = "SFP mismatched (4Gb)"; break;
        case 5: text = "SFP mismatched (8Gb)"; break;
        case 6:
          text = (ls3 & 1) ? "Unsupported SFP Vendor" : (ls3 & 2) ? "Invalid SFP Speed" : "Link Down";
          break;
        default: text = "Link Down"; break;
      }
    }
  } else {
    switch (ns) {
      case 2: text = "System Error"; break;
      case 4: text = "Lip occurred"; break;
      case 8: text = linkWords ? "Link Up" : "Loop Up"; break;
      case 16: text = "Port update"; break;
      case 0x1000: text = linkWords ? "Send link down update" : "Send loop down update"; break;
      case 0x2000: text = "Alt WWN sctive"; break;
      case 0x4000: text = "Disable"; break;
      case 0x8000: text = "Currently Up"; break;
      default: break;
    }
  }
  CopyOut(buffer, size, text);
  return ns;
}

// ---- driver kind tests ----

int DetectLinuxVmWareDriver(void) {
  int r = 0;
  for (SDMDevice *d = GetDeviceList()->head; d && !r; d = d->next)
    if (DriverVersionHas(d, "-vm") || DriverVersionHas(d, "vmw")) r = 1;
  PADMLogMessage(CORE_MSG_DEBUG, "DetectLinuxVmWareDriver: returns %d", r);
  return r;
}

int DetectLinuxIOCTLModuleDriver(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (DriverVersionHas(d, "ioctl")) return 1;
  return 0;
}

int DetectLinuxSysFSDriver(void) {
  SDMDevice *d = GetMyDeviceList()->head;
  if (!d) return 0;
  for (; d; d = d->next) {
    if (DriverVersionHas(d, "-k")) return 1;
    if (!DriverVersionHas(d, ".k")) return 0;
  }
  return 1;
}

namespace {
std::vector<std::string> Tokens(const char *text, const char *delims) {
  std::vector<std::string> out;
  std::string s(text);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && strchr(delims, s[i])) i++;
    size_t j = i;
    while (j < s.size() && !strchr(delims, s[j])) j++;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

int isWindowsServer2k8InboxDriver(const char *version) {
  if (!version) return -1;
  std::vector<std::string> t = Tokens(version, "., ");
  if (t.size() > 0 && t[0][0] != '9') return 0;
  if (t.size() > 1 && t[1][0] != '1') return 0;
  if (t.size() > 2 && t[2][0] != '4') return 0;
  if (t.size() > 3 && (t[3].size() < 2 || (t[3][0] != '5' && t[3][0] != '6'))) return 0;
  return 1;
}

int isVMwareSpecificInboxDriver(const char *version) {
  if (!version) return -1;
  if (!strstr(version, "-vm") && !strstr(version, "vmw")) return 0;
  std::vector<std::string> t = Tokens(version, ".- ");
  int r = 1;
  for (size_t i = 0; i < t.size() && i < 4 && r; i++) {
    PADMLogMessage(CORE_MSG_DEBUG, "isVMwareSpecificInboxDriver: pVersionString=%s", t[i].c_str());
    const std::string &k = t[i];
    if (i == 0 && k[0] != '7') r = 0;
    if (i == 1 && (k.size() < 2 || k.compare(0, 2, "08") != 0)) r = 0;
    if (i == 2 && (k.size() < 4 || k.compare(2, 2, "33") != 0)) r = 0;
    if (i == 3 && k[0] != '1') r = 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "isVMwareSpecificInboxDriver: return %d", r);
  return r;
}

int Detect2GbHBA(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
    if (Generation(d) == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "Detect2GbHBA: Found 2Gb HBA");
      return 1;
    }
  return 0;
}

int Detect4GbHBA(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    int32_t g = Generation(d);
    if (g >= 1 && g <= 3) {
      PADMLogMessage(CORE_MSG_DEBUG, "Detect4GbHBA: Found 4Gb HBA");
      return 1;
    }
  }
  return 0;
}

int Detect8GbHBA(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (CoreDeviceFamilyHas(d, kTrait8GbClass)) {
      PADMLogMessage(CORE_MSG_DEBUG, "Detect8GbHBA: Found 8Gb HBA");
      return 1;
    }
  }
  return 0;
}

int Detect16GbHBA(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (CoreDeviceFamilyHas(d, kTrait16GbClass)) {
      PADMLogMessage(CORE_MSG_DEBUG, "Detect16GbHBA: Found 16Gb/32Gb HBA");
      return 1;
    }
  }
  return 0;
}

int DetectQoSSupportedDevice(void) { return Detect8GbHBA(); }

// ---- host type ----

int getHostSystemType(void) {
  memset(g_hostSystemType, 0, sizeof g_hostSystemType);
  memset(g_hostOSVersion, 0, sizeof g_hostOSVersion);
  HostInformation *info = CreateNewHostInformation();
  if (!info) return 0;
  int st = OSSGetHostInformation(info);
  if (st == 0) {
    snprintf(g_hostSystemType, sizeof g_hostSystemType, "%.*s", static_cast<int>(sizeof info->HostSystemType - 1),
             info->HostSystemType);
    snprintf(g_hostOSVersion, sizeof g_hostOSVersion, "%.*s", static_cast<int>(sizeof info->OSVersion - 1),
             info->OSVersion);
  }
  DeleteHostInformation(info);
  return st;
}

int isHostSystemType(const char *pattern) {
  if (!pattern) return 0;
  return strstr(g_hostSystemType, pattern) ? 1 : 0;
}

const char *OSSGetHostType(void) { return g_hostSystemType; }
const char *OSSGetHostVersion(void) { return g_hostOSVersion; }

// ---- texts ----

int GetPCIWidthString(uint32_t code, char *out) {
  if (!out) return -1;
  const char *t = "Unknown Width";
  switch (code) {
    case 1: t = "x1"; break;
    case 2: t = "x2"; break;
    case 4: t = "x4"; break;
    case 8: t = "x8"; break;
    case 16: t = "x16"; break;
    case 24: t = "x32"; break;
    default: break;
  }
  strcpy(out, t);
  return 0;
}

int GetPCISpeedString(uint32_t code, char *out) {
  if (!out) return -1;
  const char *t = "Unknown Speed";
  switch (code) {
    case 1: t = "2.5 Gtps"; break;
    case 2: t = "5.0 Gtps"; break;
    case 3: t = "8.0 Gtps"; break;
    case 4: t = "16.0 Gtps"; break;
    case 8: t = "32.0 Gtps"; break;
    default: break;
  }
  strcpy(out, t);
  return 0;
}

int GetLinkState2String(uint32_t state, char *out) {
  if (!out) return -1;
  PADMLogMessage(CORE_MSG_DEBUG, "GetLinkState2String: LinkState2=0x%x", state);
  const char *t = "Unknown";
  switch (state) {
    case 1: t = "SFP not present"; break;
    case 2: t = "SFP installed  (4Gb)"; break;
    case 3: t = "SFP installed  (8Gb)"; break;
    case 4: t = "SFP mismatched (4Gb)"; break;
    case 5: t = "SFP mismatched (8Gb)"; break;
    default: break;
  }
  strcpy(out, t);
  return 0;
}

uint32_t ConvertPortSpeedToDecimal(uint32_t code) {
  uint32_t v = code;
  switch (code) {
    case 16: v = 10; break;
    case 22: v = 16; break;
    case 32: v = 20; break;
    case 50: v = 32; break;
    case 100: v = 64; break;
    case 296: v = 128; break;
    default: break;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "ConvertPortSpeedToDecimal: PortSpeedInDecimal = %d", v);
  return v;
}

int isFcodeVersion(const char *text) {
  if (!text) return 0;
  char copy[64];
  hbacore::CopyText(copy, sizeof copy, text);
  return Tokens(copy, ".").size() >= 3 ? 1 : 0;
}

char *RightTrim(const char *text, int n) {
  if (!text) return nullptr;
  size_t len = strlen(text);
  size_t k = n < 0 ? 0 : static_cast<size_t>(n);
  if (k > len) k = len;
  char *out = static_cast<char *>(CoreZMalloc(k + 1));
  if (!out) return nullptr;
  memcpy(out, text + len - k, k);
  return out;
}

// ---- version refresh after a flash update ----

int UpdateHBADeviceNodeProperty(SDMDevice *record) {
  if (!record) return 8;
  HbaDeviceNodeProperty fresh;
  memset(&fresh, 0, sizeof fresh);
  if (SDGetHbaDeviceNodeProperty(record->DeviceHandle, 0, &fresh) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "Failed retrieving device node property of HBA (%d)", record->Instance);
    return 9;
  }
  const uint8_t *node = reinterpret_cast<const uint8_t *>(&fresh);
  int result = 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (memcmp(sdm::Wwnn(d), sdm::Wwnn(record), 8) != 0 || memcmp(sdm::Wwpn(d), sdm::Wwpn(record), 8) != 0) continue;
    CopyVersionFields(d, node);
    uint32_t idx = GetPortIndex(d);
    if (Generation(d) > 0 && GetNumberOfPortsOnThisHBA(d) > 1 && (idx == 1 || idx == 3))
      result = UpdateOtherPortDeviceNodeProperty(d, node);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateHBADeviceNodeProperty: returns %d", result);
  return result;
}

int UpdateOtherPortDeviceNodeProperty(SDMDevice *record, const uint8_t *property) {
  int result = 8;
  if (record && property) {
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (!SameSerial(record, d)) continue;
      if (memcmp(sdm::Wwnn(d), sdm::Wwnn(record), 8) == 0 || memcmp(sdm::Wwpn(d), sdm::Wwpn(record), 8) == 0) continue;
      if (d->Instance == record->Instance || GetPortIndex(d) == GetPortIndex(record)) continue;
      CopyVersionFields(d, property);
      result = 0;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "UpdateOtherPortDeviceNodeProperty: Exit %d", result);
  return result;
}

}  // extern "C"
