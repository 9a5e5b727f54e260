// User-information, active and default configuration areas: builders,
// updates and manufacturing commands.
#include "cnacfg/ConfigAreas.h"

#include <cstring>
#include <string>

#include "cnacfg/CnaMfgSupport.h"
#include "cnacfg/FactoryCfgFile.h"
#include "cnacfg/FeatureCfgArea.h"
#include "cnacfg/MpiDataFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"

namespace {

using cnamfg::CfgField;
using cnamfg::Family;
using cnamfg::Le32;
using cnamfg::PutLe32;

constexpr uint32_t kUserInfoFailed = 1600, kActiveFailed = 1803, kDefaultFailed = 1804;

// One build over an area buffer: the parser's fields laid down in order.
struct Build {
  uint8_t *buffer;
  uint32_t size;
  int32_t vcx;
  bool k9t;
  uint16_t ssvid = 0, ssdid = 0;
  bool signatureFound = false;
  uint32_t signature = 0;
  bool checksumSeen = false;
  uint32_t checksumAt = 0;
  uint8_t fallback[4] = {};

  void Lay(const CfgField &f) { memcpy(buffer + f.offset, f.bytes, f.count); }

  uint32_t UserInfoField(CfgField &f) {
    if ((f.type & FEATURE_CFG_NUMBER) && !k9t) {
      const uint16_t v = static_cast<uint16_t>(f.bytes[0] | (f.packed > 1 ? f.bytes[1] << 8 : 0));
      const bool secondLayout = cnamfg::IsSecondLayoutFamily(vcx);
      if (f.type & (FEATURE_CFG_SSVID | FEATURE_CFG_SSDID)) {
        const uint16_t mine = (f.type & FEATURE_CFG_SSVID) ? ssvid : ssdid;
        if (v != mine) {
          if (v != 0 || !secondLayout) return 11;
          PADMLogMessage(CORE_MSG_DEBUG, "updateUserInfoBuffer: subsystem id 0 accepted");
        }
      } else if (f.type & FEATURE_CFG_SIGNATURE) {
        uint8_t b[4] = {};
        memcpy(b, f.bytes, f.packed < 4 ? f.packed : 4);
        signature = Le32(b);
        if (secondLayout && !signatureFound) signatureFound = isOrviaUserInfoAreaSignature(signature) != 0;
      }
    }
    if (f.type & (FEATURE_CFG_VERSION_MAJOR | FEATURE_CFG_VERSION_MINOR | FEATURE_CFG_VERSION_SUBMINOR))
      PADMLogMessage(CORE_MSG_DEBUG, "updateUserInfoBuffer: file version field 0x%x", f.bytes[0]);
    if ((f.type & FEATURE_CFG_NUMBER) && (f.type & FEATURE_CFG_CHECKSUM)) {
      checksumAt = f.offset;
      checksumSeen = true;
    }
    Lay(f);
    return 0;
  }

  bool ServesSignature() const {
    return k9t ? cnamfg::IsK9TFamily(vcx) : cnamfg::IsSecondLayoutFamily(vcx);
  }

  uint32_t ActiveField(CfgField &f) {
    if (!(f.type & FEATURE_CFG_NUMBER)) {
      Lay(f);
      return 0;
    }
    if ((f.type & FEATURE_CFG_SIGNATURE) && !signatureFound && ServesSignature()) {
      uint8_t b[4] = {};
      memcpy(b, f.bytes, f.packed < 4 ? f.packed : 4);
      signatureFound = isOrviaActiveConfigAreaSignature(Le32(b)) != 0;
    }
    if (f.offset < 4 && f.count > 0) fallback[f.offset] = f.bytes[f.count - 1];
    if (f.type & (ACTIVE_CFG_BIT_MASK | ACTIVE_CFG_PORT_NUMBER | ACTIVE_CFG_NPAR_VLAN | ACTIVE_CFG_MAX_BANDWIDTH |
                  ACTIVE_CFG_MIN_BANDWIDTH))
      PADMLogMessage(CORE_MSG_DEBUG, "updateActiveCfgBuffer: field 0x%x = 0x%x", f.type, f.bytes[0]);
    Lay(f);
    if ((f.type & FEATURE_CFG_CHECKSUM) && !(f.type & FEATURE_CFG_SIGNATURE)) {
      checksumAt = f.offset + f.count;
      checksumSeen = true;
    }
    if (f.type & FEATURE_CFG_SIGNATURE) RefreshActiveChecksum();
    return 0;
  }

  // The 16-bit checksum in the two bytes before its end offset: the negated
  // word sum of the bytes below that offset, the checksum itself taken as 0.
  void RefreshActiveChecksum() {
    if (!checksumSeen || checksumAt < 2 || checksumAt > size) return;
    buffer[checksumAt - 2] = buffer[checksumAt - 1] = 0;
    uint32_t sum = 0;
    for (uint32_t at = 0; at + 2 <= checksumAt; at += 2) sum += buffer[at] | buffer[at + 1] << 8;
    const uint16_t word = static_cast<uint16_t>(0u - sum);
    buffer[checksumAt - 2] = static_cast<uint8_t>(word);
    buffer[checksumAt - 1] = static_cast<uint8_t>(word >> 8);
  }

  static uint32_t UserInfoHook(void *c, CfgField &f) { return static_cast<Build *>(c)->UserInfoField(f); }
  static uint32_t ActiveHook(void *c, CfgField &f) { return static_cast<Build *>(c)->ActiveField(f); }
};

// Opens and measures the data file, then walks it; the file is closed on
// every path.
uint32_t Run(SDMDevice *device, const char *path, Build &b, bool userInfo, uint32_t *end) {
  if (!device) return 8;
  if (!b.buffer) return 115;
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return 1;
  uint32_t st = cnamfg::MeasureCfgFile(f, b.size);
  if (!st)
    st = cnamfg::WalkCfgFile(f, userInfo ? parseUserInfoDataType : parseActiveCfgDataType, b.size,
                             userInfo ? Build::UserInfoHook : Build::ActiveHook, &b, end, !(userInfo && b.k9t));
  fclose(f);
  return st;
}

uint32_t UserInfo(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, bool k9t) {
  Build b{buffer, size, device ? CoreGetVCXType(device) : 0, k9t};
  if (device && !k9t) MpiAdapterSubsystemIds(device, &b.ssvid, &b.ssdid);
  uint32_t end = 0;
  uint32_t st = Run(device, path, b, true, &end);
  if (st) return st;
  const uint32_t at = b.checksumSeen ? b.checksumAt : k9t ? 0 : 4;
  if (static_cast<uint64_t>(at) + 4 > size) return 15;
  PutLe32(buffer + at, 0);
  const int64_t below = k9t ? static_cast<int64_t>(end) - 4 : end;
  uint32_t sum = 0;
  for (int64_t w = 0; w < below && w + 4 <= size; w += 4) sum += Le32(buffer + w);
  PutLe32(buffer + at, below > 0 ? 0u - sum : 0);
  if (k9t || b.signatureFound) return 0;
  if (cnamfg::IsSecondLayoutFamily(b.vcx) && isOrviaUserInfoAreaSignature(b.signature)) return 0;
  PADMLogMessage(CORE_MSG_DEBUG, "Incorrect file signature!");
  return 35;
}

uint32_t ActiveConfig(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, bool k9t) {
  Build b{buffer, size, device ? CoreGetVCXType(device) : 0, k9t};
  uint32_t end = 0;
  uint32_t st = Run(device, path, b, false, &end);
  if (st) return st;
  b.RefreshActiveChecksum();
  if (b.signatureFound) return 0;
  const bool fallbackServed = k9t ? cnamfg::IsK9TFamily(b.vcx) : cnamfg::IsOrviaFamily(b.vcx);
  if (fallbackServed && isOrviaActiveConfigAreaSignature(Le32(b.fallback))) return 0;
  return 35;
}

uint32_t UpdateUserInfo(SDMDevice *device, const char *path, bool k9t) {
  return cnamfg::UpdateAreaFromFile(device, path, USER_INFO_REGION,
                                    k9t ? cnamfg::IsK9TFamily : cnamfg::IsSecondLayoutFamily, USER_INFO_WRITE_SIZE,
                                    "Updating User Info region of HBA instance %u - %s...", "User Info region",
                                    kUserInfoFailed, k9t ? updateUserInfoBufferForK9T : updateUserInfoBuffer, true);
}

uint32_t UpdateActive(SDMDevice *device, const char *path, uint32_t region, bool k9t) {
  const bool active = region == ACTIVE_CONFIG_REGION;
  return cnamfg::UpdateAreaFromFile(
      device, path, region, k9t ? cnamfg::IsK9TFamily : cnamfg::IsSecondLayoutFamily, 0,
      active ? "Updating active config of HBA instance %u - %s..." : "Updating default config of HBA instance %u - %s...",
      active ? "Active Config region" : "Default Config region", active ? kActiveFailed : kDefaultFailed,
      k9t ? updateActiveCfgBufferForK9T : updateActiveCfgBuffer, false);
}

// The command layer of one area.
struct Area {
  uint32_t refusal;
  uint32_t (*k9t)(SDMDevice *, const char *);
  uint32_t (*second)(SDMDevice *, const char *);
};

uint32_t UserInfoK9T(SDMDevice *d, const char *p) { return UpdateUserInfo(d, p, true); }
uint32_t UserInfoSecond(SDMDevice *d, const char *p) { return UpdateUserInfo(d, p, false); }
uint32_t ActiveK9T(SDMDevice *d, const char *p) { return UpdateActive(d, p, ACTIVE_CONFIG_REGION, true); }
uint32_t ActiveSecond(SDMDevice *d, const char *p) { return UpdateActive(d, p, ACTIVE_CONFIG_REGION, false); }
uint32_t DefaultK9T(SDMDevice *d, const char *p) { return UpdateActive(d, p, DEFAULT_CONFIG_REGION, true); }
uint32_t DefaultSecond(SDMDevice *d, const char *p) { return UpdateActive(d, p, DEFAULT_CONFIG_REGION, false); }

const Area kUserInfo{kUserInfoFailed, UserInfoK9T, UserInfoSecond};
const Area kActive{kActiveFailed, ActiveK9T, ActiveSecond};
const Area kDefault{kDefaultFailed, DefaultK9T, DefaultSecond};

const Family &FamilyOf(uint32_t code) {
  return code == 2 ? cnamfg::kK9T : code == 3 ? cnamfg::kOrvia : cnamfg::kTamra;
}

uint32_t Port(const char *name, const Area &a, const Family &family, SDMDevice *device, const char *path,
              uint32_t code) {
  return cnamfg::PortFamilyCommand(name, device, code, family, a.refusal, [&] {
    return (family.code == 2 ? a.k9t : a.second)(device, path);
  });
}

uint32_t PortDispatch(const char *name, const Area &a, SDMDevice *device, const char *path, uint32_t code) {
  uint32_t st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (!device || isVirtualPortHBA(device)) {
    pafxPrint("Adapter not found!");
    return a.refusal;
  }
  if (code != 2 && code != 3 && code != 6) return a.refusal;
  return Port(name, a, FamilyOf(code), device, path, code);
}

uint32_t All(const char *name, const Area &a, const Family &family, const char *path, uint32_t code, uint32_t ssdid) {
  return cnamfg::AllAdaptersCommand(
      name, path, code, ssdid, family, [&](SDMDevice *d) { return Port(name, a, family, d, path, family.code); },
      a.refusal, 0);
}

uint32_t AllDispatch(const char *name, const Area &a, const char *path, uint32_t code, uint32_t ssdid) {
  uint32_t st = cnamfg::RequireDevices();
  if (!st) st = cnamfg::CheckDataFile(path);
  if (st) return st;
  if (code != 2 && code != 3 && code != 6) return 8;
  return All(name, a, FamilyOf(code), path, code, ssdid);
}

}  // namespace

extern "C" {

uint32_t updateUserInfoBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t) {
  return UserInfo(device, path, buffer, size, false);
}
uint32_t updateUserInfoBufferForK9T(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t) {
  return UserInfo(device, path, buffer, size, true);
}
uint32_t updateActiveCfgBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t) {
  return ActiveConfig(device, path, buffer, size, false);
}
uint32_t updateActiveCfgBufferForK9T(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t) {
  return ActiveConfig(device, path, buffer, size, true);
}

uint32_t UpdateAdapterUserInfoAreaFromFile(SDMDevice *device, const char *path) { return UserInfoSecond(device, path); }
uint32_t UpdateAdapterUserInfoAreaFromFileForK9T(SDMDevice *device, const char *path) {
  return UserInfoK9T(device, path);
}
uint32_t UpdateAdapterActiveConfigAreaFromFile(SDMDevice *device, const char *path, uint32_t region) {
  return UpdateActive(device, path, region, false);
}
uint32_t UpdateAdapterActiveConfigAreaFromFileForK9T(SDMDevice *device, const char *path, uint32_t region) {
  return UpdateActive(device, path, region, true);
}

#define AREA_COMMANDS(Prefix, area)                                                                                  \
  uint32_t ZMFG##Prefix##ToK9THBAPort(SDMDevice *device, const char *path, uint32_t family) {                      \
    return Port("ZMFG" #Prefix "ToK9THBAPort", area, cnamfg::kK9T, device, path, family);                          \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToOrviaHBAPort(SDMDevice *device, const char *path, uint32_t family) {                    \
    return Port("ZMFG" #Prefix "ToOrviaHBAPort", area, cnamfg::kOrvia, device, path, family);                      \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToTamraHBAPort(SDMDevice *device, const char *path, uint32_t family) {                    \
    return Port("ZMFG" #Prefix "ToTamraHBAPort", area, cnamfg::kTamra, device, path, family);                      \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToHBAPort(SDMDevice *device, const char *path, uint32_t family) {                         \
    return PortDispatch("ZMFG" #Prefix "ToHBAPort", area, device, path, family);                                   \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToAllK9THBAs(const char *path, uint32_t family, uint32_t ssdid) {                         \
    return All("ZMFG" #Prefix "ToAllK9THBAs", area, cnamfg::kK9T, path, family, ssdid);                            \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToAllOrviaHBAs(const char *path, uint32_t family, uint32_t ssdid) {                       \
    return All("ZMFG" #Prefix "ToAllOrviaHBAs", area, cnamfg::kOrvia, path, family, ssdid);                        \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToAllTamraHBAs(const char *path, uint32_t family, uint32_t ssdid) {                       \
    return All("ZMFG" #Prefix "ToAllTamraHBAs", area, cnamfg::kTamra, path, family, ssdid);                        \
  }                                                                                                                  \
  uint32_t ZMFG##Prefix##ToAllHBAs(const char *path, uint32_t family, uint32_t ssdid) {                            \
    return AllDispatch("ZMFG" #Prefix "ToAllHBAs", area, path, family, ssdid);                                     \
  }

AREA_COMMANDS(UpdateUserInfoRegionFromFile, kUserInfo)
AREA_COMMANDS(UpdateActiveCfgFromFile, kActive)
AREA_COMMANDS(UpdateDefaultCfgFromFile, kDefault)

}  // extern "C"
