// Version predicates, feature checks and the fabric scanning switch.
#include "core/VersionPredicates.h"

#include <ctime>

#include <hbaapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "zduapi/src/common/src/utils.h"

namespace {

// Tokens of a version text as integers, with the raw token texts.
struct Tokens {
  std::vector<long> v;
  std::vector<std::string> s;
  size_t size() const { return v.size(); }
  bool has(size_t i) const { return i < v.size(); }
  long operator[](size_t i) const { return v[i]; }
};

Tokens Split(const char *text, const char *delims, const char *who) {
  Tokens t;
  if (!text) return t;
  std::string copy(text);
  size_t i = 0;
  while (i < copy.size()) {
    while (i < copy.size() && strchr(delims, copy[i])) i++;
    size_t j = i;
    while (j < copy.size() && !strchr(delims, copy[j])) j++;
    if (j > i) {
      std::string tok = copy.substr(i, j - i);
      t.s.push_back(tok);
      t.v.push_back(strtol(tok.c_str(), nullptr, 10));
      PADMLogMessage(CORE_MSG_DEBUG, "%s: token=%s", who, tok.c_str());
    }
    i = j;
  }
  return t;
}

std::string Cleaned(const char *text) {
  if (!text) return std::string();
  std::vector<char> out(strlen(text) + 2, '\0');
  CleanStr3(text, out.data());
  return std::string(out.data());
}

int Answer(const char *who, const char *text, int r) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s: version=%s returns %d", who, text ? text : "", r);
  return r;
}

uint8_t SupportedSpeedByte(const SDMDevice *d) { return d->DevicePortProperty[64]; }

}  // namespace

extern "C" {

uint32_t g_RunWithVirtualDriver = 0;

// ---- firmware ----

int isFirmwareWithFECSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  return Answer(__func__, version, t.has(0) && t[0] >= 8);
}

int isFirmwareWithBBCRSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 8) r = 1;
  else if (t.has(1) && t[0] == 8 && t[1] > 3) r = 1;
  else if (t.has(2) && t[0] == 8 && t[1] == 3 && t[2] > 0) r = 1;
  return Answer(__func__, version, r);
}

int isFirmwareWithDPortSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  int r = (t.has(0) && t[0] > 8) || (t.has(1) && t[0] == 8 && t[1] > 4);
  return Answer(__func__, version, r);
}

int isFirmwareWithTemperatureReadSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 6) r = 1;
  else if (t.has(0) && t[0] == 6 && t.has(1)) {
    if (t[1] > 6) r = !(t.has(2) && t[2] < 0);
    else if (t[1] == 6) r = t.has(2) && t[2] >= 0;
  }
  return Answer(__func__, version, r);
}

int isFCoELinkStatsSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 5) r = 1;
  else if (t.has(0) && t[0] == 5 && t.has(1) && t[1] >= 2) r = !(t.has(2) && t[2] < 0);
  return Answer(__func__, version, r);
}

int isFirmwareWithEdcUpdateSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ". ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 4) r = 1;
  else if (t.has(1) && t[1] > 4) r = 1;
  else if (t.has(2)) {
    if (t[2] > 4) r = 1;
    else if (t[2] == 4) r = t.has(3) && t[3] > 8;
  }
  return Answer(__func__, version, r);
}

// ---- Linux drivers ----

int isLinuxDriverWithSupportedSpeed(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, "-.k ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 8) r = 1;
  else if (t.has(1) && t[1] > 8) r = 1;
  else if (t.has(2) && t[2] > 7) r = 1;
  else if (t.has(3) && t[3] > 0) r = 1;
  else if (t.has(4) && t[2] == 7 && t[4] >= 48) r = 1;
  return Answer(__func__, version, r);
}

int isEsxDriverWithSupportedSpeed(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, ".", __func__);
  return Answer(__func__, version, t.has(0) && t[0] > 3);
}

int isDriverWithSupportedSpeed(const SDMDevice *device) {
  if (!device) return 0;
  const char *v = hbacore::DriverVersionOf(device);
  std::string copy(v);
  return isLinuxDriverWithSupportedSpeed(copy.c_str()) || isEsxDriverWithSupportedSpeed(copy.c_str());
}

int isLinuxDriverWithDPortSupport(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, "-.k ", __func__);
  int r = 0;
  if (t.has(0) && t[0] > 8) r = 1;
  else if (t.has(1) && t[1] > 8) r = 1;
  else if (t.has(2) && t[2] != 7) r = t[2] > 7;
  else if (t.has(3) && t[3] != 0) r = t[3] > 0;
  else if (t.has(4)) r = t[4] > 8 || (t.has(5) && t[5] >= 0);
  return Answer(__func__, version, r);
}

int isLoopbackEnabledLinuxFCoEDriver(const char *version) {
  if (!version) return 0;
  Tokens t = Split(version, "-.k ", __func__);
  int r = 1;  // the answer when the text runs out after a pass
  for (size_t i = 0; i < t.size() && i < 6; i++) {
    long x = t[i];
    switch (i) {
      case 0: if (x > 8) return Answer(__func__, version, 1); if (x < 8) return Answer(__func__, version, 0); break;
      case 1: if (x <= 2) return Answer(__func__, version, 0); break;
      case 2: if (x > 0) return Answer(__func__, version, 1); if (x < 0) return Answer(__func__, version, 0); break;
      case 3: if (x > 6) return Answer(__func__, version, 1); if (x < 6) return Answer(__func__, version, 0); break;
      case 4: if (x > 5) return Answer(__func__, version, 1); if (x < 5) return Answer(__func__, version, 0); break;
      case 5: if (x > 3) return Answer(__func__, version, 1); r = 0; break;
    }
  }
  return Answer(__func__, version, r);
}

int isImprovedInboxPhase2DriverVersion(const char *version) {
  if (!version) return 0;
  std::string c = Cleaned(version);
  Tokens t = Split(c.c_str(), ".", __func__);
  int r = 0;
  if (!t.has(0)) r = 0;
  else if (t[0] > 8) r = 1;
  else if (!t.has(1)) r = 0;
  else if (t[1] > 8) r = 1;
  else if (!t.has(2)) r = 0;
  else if (t[2] > 3) r = 1;
  else if (t[2] < 3) r = 0;
  else if (!t.has(3)) r = 0;
  else if (t[3] != 0) r = t[3] > 0;
  else if (!t.has(4)) r = 1;
  else if (t[4] != 5) r = t[4] > 5;
  else if (!t.has(5)) r = 1;
  else if (t[5] > 8) r = 1;
  else r = t.has(6) ? t[6] > 4 : t[5] > 4;
  return Answer(__func__, version, r);
}

int countTokenDriverVersion(const char *version) {
  if (!version) return 0;
  std::string c = Cleaned(version);
  return static_cast<int>(Split(c.c_str(), ".-k debug", __func__).size());
}

int IsLinuxVPortSupportsDriver(void) {
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    std::string v = hbacore::DriverVersionOf(d);
    if (isImprovedInboxPhase2DriverVersion(v.c_str()) || countTokenDriverVersion(v.c_str()) > 5)
      return PADMPreferenceGetKeyValue("node.hba.virtual.vport.enable", 0);
  }
  return 0;
}

static int StatsSupport(const char *version, const long *thresholds, const char *who) {
  if (!version) return 0;
  Tokens t = Split(version, "-.k ", who);
  for (size_t i = 0; i < t.size() && i < 6; i++)
    if (t[i] > thresholds[i]) return Answer(who, version, 1);
  return Answer(who, version, 0);
}

int isSLESDrvWithStatsSupport(const char *version) {
  static const long k[6] = {9, 4, 1, 10, 10, 2};
  return StatsSupport(version, k, __func__);
}

int isRHELDrvWithStatsSupport(const char *version) {
  static const long k[6] = {9, 4, 1, 11, 5, 3};
  return StatsSupport(version, k, __func__);
}

int IsLinuxSysfsWithStatsSupportsDriver(void) {
  bool rhel = isHostSystemType("Red Hat");
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    std::string v = hbacore::DriverVersionOf(d);
    int r = rhel ? isRHELDrvWithStatsSupport(v.c_str()) : isSLESDrvWithStatsSupport(v.c_str());
    if (r) return r;
  }
  return 0;
}

int isLinuxIOCTLModuleOnlyDriverVersion(const char *version) { return version && strstr(version, "ioctl") ? 1 : 0; }

// ---- Windows drivers ----

uint32_t isWindowsLegacyDriver(const char *version) {
  if (!version) return 0xFFFFFFFFu;
  if (striscmp(version, "9.1.4.15") == 0) return 1;
  Tokens t = Split(version, "., ", __func__);
  if (t.size() == 0) return 1;
  if (t.s[0][0] != '9') return 0;
  if (t.has(1) && t.s[1][0] != '1') return 0;
  if (t.has(2) && t.s[2][0] != '4') return 0;
  if (t.has(3) && t.s[3].size() < 2) return 0;
  return 1;
}

int isWindowsFCoEDriverWithResetDisableSupport(const char *version, uint8_t flag) {
  if (!version) return 0;
  std::string c = Cleaned(version);
  if (c == "9.1.9.39" || c == "9.1.9.46") return 1;
  Tokens t = Split(c.c_str(), ".", __func__);
  int passed = 0;
  if (!t.has(0)) return passed;
  if (t[0] != 9) return t[0] > 9;
  passed = 1;
  if (!t.has(1)) return passed;
  if (t[1] != 1) return t[1] > 1;
  passed = 0;
  if (!t.has(2)) return passed;
  if (t[2] != 9) return t[2] > 9;
  passed = 0;
  if (!t.has(3)) return passed;
  return flag ? t[3] > 38 : t[3] > 45;
}

int isWindowsServerFECImplDriverVersion(const char *version, int length) {
  if (!version || length <= 0) return 1;
  std::string c = Cleaned(version);
  if (c.size() > static_cast<size_t>(length - 1)) c.resize(static_cast<size_t>(length - 1));
  if (c == "9.1.11.24" || c == "9.1.11.27" || c == "9.1.11.28") return 1;
  Tokens t = Split(c.c_str(), ".", __func__);
  if (t.has(0) && t[0] != 9) return 0;
  if (t.has(1) && t[1] != 1) return 0;
  if (t.has(2) && t[2] != 11) return 0;
  if (t.has(3) && t[3] != 24 && t[3] != 27 && t[3] != 28) return 0;
  return 1;
}

// ---- adapter library and host ----

int isLinuxSdmApiWithEdcUpdateSupport(const char *version) {
  if (!version || !version[0]) return 0;
  Tokens t = Split(version + 1, "-. ", __func__);
  if (t.size() == 0) return 0;
  if (t[0] != 4) return t[0] > 4;
  int passed = 1;
  if (!t.has(1)) return passed;
  if (t[1] < 0) return 0;
  if (!t.has(2)) return passed;
  // A third token of five characters or fewer has nothing left: it reads as 0.
  long v = t.s[2].size() > 5 ? strtol(t.s[2].c_str() + 5, nullptr, 10) : 0;
  if (v != 25) return v > 25;
  passed = 0;
  if (!t.has(3)) return passed;
  return t[3] > 0;
}

int isSupportedLinuxSdmApi(void) {
  char version[64] = {0};
  HostInformation *info = CreateNewHostInformation();
  if (info) {
    if (GetHostInformation(info) == 0) memcpy(version, info->AdapterLibraryVersion, 63);
    DeleteHostInformation(info);
  }
  return isLinuxSdmApiWithEdcUpdateSupport(version);
}

int isLinux24Kernel(void) {
  Tokens t = Split(OSSGetHostVersion(), ".", __func__);
  return t.has(1) && t[1] == 4;
}

int isMaxBiDiSupportedKernel(void) {
  Tokens t = Split(OSSGetHostVersion(), ".", __func__);
  if (!t.has(0)) return 0;
  if (t[0] != 2) return t[0] > 2;
  if (!t.has(1)) return 0;
  if (t[1] != 6) return t[1] > 6;
  return t.has(2) && t[2] > 31;
}

uint32_t isStorPortDriverSpecificHBA(void) { return 0xFFFFFFFFu; }
uint32_t GetHBADriverType(void) { return 0xFFFFFFFFu; }
int isSolarisZDADriverWithNPIV(void) { return 0; }

// ---- feature checks ----

int CheckFeatureSupport(const SDMDevice *device, uint8_t feature) {
  if (!device || feature > 9) return 0;
  auto has = [device](AdapterFamilyTrait t) { return CoreDeviceFamilyHas(device, t) != 0; };
  switch (feature) {
    case kFeaturePersonalityChange: return has(kTraitFeaturePersonality);
    case kFeatureDPort:
    case kFeatureFcPing:
    case kFeatureBbcr: return has(kTraitFeatureDiagnostics);
    case kFeatureRdp:
    case kFeatureFec: return has(kTraitFeatureFec);
    case kFeatureCongestionMgmt:
    case kFeatureIoThrottling: return has(kTraitFeatureCongestion);
    case kFeatureVirtualLane: return has(kTraitFeatureVirtualLane);
    case kFeatureEncryption: return CoreAskEncryption(device) ? 1 : 0;
    default: return 0;
  }
}

int CheckAdapterSupportedFeature(uint8_t feature) {
  if (feature > 9 || feature == kFeatureVirtualLane || feature == kFeatureIoThrottling) return 0;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    int yes;
    if (feature == kFeaturePersonalityChange) {
      uint8_t mask = 0;
      yes = CheckFeatureSupport(d, feature) && CoreAskFeatureMask(d, &mask) == 0 && mask == 2;
    } else if (feature == kFeatureFcPing) {
      yes = CoreDeviceFamilyHas(d, kTraitListedFcPing);
    } else {
      yes = CheckFeatureSupport(d, feature);
    }
    if (yes) return 1;
  }
  return 0;
}

int GetSupportedDataRateSetting(const SDMDevice *device, uint8_t bit) {
  if (!device) return 0;
  if (hbacore::SubSystemOf(device) == 0x069E && bit <= 3) return 0;
  uint8_t s = SupportedSpeedByte(device);
  if (s == 0 || bit > 7) return 0;
  return (s >> bit) & 1;
}

uint32_t GetAdapterMaxSupportedSpeed(const SDMDevice *device) {
  if (!device) return 0;
  if (isDriverWithSupportedSpeed(device)) {
    static const uint32_t kBitSpeed[8] = {1, 2, 10, 4, 8, 16, 32, 64};
    uint8_t s = SupportedSpeedByte(device);
    uint32_t r = 8;
    for (int b = 0; b < 8; b++)
      if (s & (1u << b)) r = kBitSpeed[b];
    return r;
  }
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (CoreFamilyHas(family->family, kTraitSpeedOf16GbBoards) && (isSarnick16GHBA(device) || isVarek16GHBA(device)))
    return 16;
  return family->maxSpeedGb;
}

// ---- fabric scanning switch ----

uint32_t PADMGetFabricScanningOption(void) {
  uint32_t v = static_cast<uint32_t>(PADMPreferenceGetKeyValue("node.agent.fabric.scanning.enable", 0));
  g_coreFabricScanningEnable = v;
  return v;
}

uint32_t PADMSetFabricScanningOption(uint32_t option) {
  g_coreFabricScanningEnable = option;
  return 0xFFFFFFFFu;
}

uint32_t PADMForceFabricScanningOption(uint32_t enable) {
  if (enable) {
    g_RunWithVirtualDriver = 1;
    g_coreFabricScanningEnable = enable;
  } else if (!g_RunWithVirtualDriver) {
    HBA_FreeLibrary();
  }
  return 0;
}

uint32_t PADMGetVirtualDriverRunStatus(void) { return g_RunWithVirtualDriver; }

}  // extern "C"
