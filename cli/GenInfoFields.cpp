#include "cli/GenInfoFields.h"

#include <cstring>

#include "core/CoreLog.h"
#include "core/FabricNames.h"
#include "core/LockdownModes.h"
#include "output/AdapterAlias.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

// Node property layout.
enum : size_t {
  kFirmwareVersion = 184,
  kOptionRomVersion = 216,
  kVersionField = 32,
  kOptionRomFlags = 252,
  kFlashFw = 254,
  kEfi = 257,
  kFCode = 259,
  kRunningMpi = 262,
  kRunningPep = 265,
  kFlashMpi = 268,
  kFlashPep = 271,
};
// Port property: the fabric names.
enum : size_t { kPrincipalFabric = 68, kAdjacentFabric = 76 };
// NVMe host information: identifier, then the NQN text.
enum : size_t { kHostIdSize = 16 };

std::string Format(const char *format, int a, int b, int c) {
  char text[64];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string Triplet(const uint8_t *v) { return Format("%d.%02d.%02d", v[0], v[1], v[2]); }
std::string Pair(const uint8_t *v) { return Format("%d.%02d", v[0], v[1], 0); }

bool Flag(const SDMDevice *device, unsigned bit) {
  return (sdm::Get16(device->DeviceNodeProperty, kOptionRomFlags) >> bit) & 1;
}

std::string Flagged(const SDMDevice *device, unsigned bit, size_t offset, bool pair) {
  if (!Flag(device, bit)) return "N/A";
  const uint8_t *v = device->DeviceNodeProperty + offset;
  return pair ? Pair(v) : Triplet(v);
}

std::string FabricText(SDMDevice *device, size_t member,
                       int (*query)(SDMDevice *, uint8_t *, uint32_t)) {
  uint8_t name[8] = {0};
  query(device, name, sizeof name);
  memcpy(device->DevicePortProperty + member, name, sizeof name);
  static const uint8_t kZero[8] = {0};
  if (memcmp(name, kZero, sizeof name) == 0) return "Not connected";
  char text[32];
  snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", name[0], name[1], name[2], name[3],
           name[4], name[5], name[6], name[7]);
  return text;
}

}  // namespace

std::string FlashFirmwareVersionText(const SDMDevice *device) { return Flagged(device, 0, kFlashFw, false); }
std::string EfiVersionText(const SDMDevice *device) { return Flagged(device, 1, kEfi, true); }
std::string FCodeVersionText(const SDMDevice *device, bool twoBytes) { return Flagged(device, 2, kFCode, twoBytes); }
std::string FlashMpiVersionText(const SDMDevice *device) { return Flagged(device, 5, kFlashMpi, false); }
std::string FlashPepVersionText(const SDMDevice *device) { return Flagged(device, 6, kFlashPep, false); }

std::string RunningMpiVersionText(const SDMDevice *device) {
  const std::string text = Triplet(device->DeviceNodeProperty + kRunningMpi);
  return text.find("255.255") != std::string::npos ? "Not Running" : text;
}

std::string RunningPepVersionText(const SDMDevice *device) {
  return Triplet(device->DeviceNodeProperty + kRunningPep);
}

std::string CleanField(const char *field, size_t size) {
  // The field need not hold a terminator; the cleaned copy is never longer.
  std::string in(field, strnlen(field, size));
  std::string out(in.size() + 1, '\0');
  CleanStr(in.c_str(), &out[0]);
  out.resize(strlen(out.c_str()));
  return out;
}

std::string BiosText(const SDMDevice *device) {
  return CleanField(reinterpret_cast<const char *>(device->DeviceNodeProperty + kOptionRomVersion), kVersionField);
}

std::string FirmwareText(const SDMDevice *device) {
  return CleanField(reinterpret_cast<const char *>(device->DeviceNodeProperty + kFirmwareVersion), kVersionField);
}

const char *DataRateText(uint32_t code, bool extended) {
  switch (code) {
    case 0x1: return "1 Gbps";
    case 0x2: return "2 Gbps";
    case 0x4: return "4 Gbps";
    case 0x8: return "8 Gbps";
    case 0x10: return "10 Gbps";
    case 0x16: return "16 Gbps";
    case 0x20: return "20 Gbps";
    case 0x32: return "32 Gbps";
    case 0x64: return "64 Gbps";
    default: break;
  }
  if (extended) {
    if (code == 0x3) return "Auto";
    if (code == 0x128) return "128 Gbps";
    if (code == 0x256) return "256 Gbps";
  }
  return "Unknown";
}

std::string SupportedSpeedBits(uint8_t bits) {
  static const char *const kWords[8] = {"1 ", "2 ", "10 ", "4 ", "8 ", "16 ", "32 ", "64 "};
  std::string text;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(bits & (1u << bit))) continue;
    PADMLogMessage(CORE_MSG_DEBUG, "Supported Speed (bit %d)=i, %d", bit, 1 << bit);
    text += kWords[bit];
  }
  return text + "Gbps";
}

std::string HostNqnText(const SDMDevice *device) {
  const char *nqn = reinterpret_cast<const char *>(device->NvmeHostInfo + kHostIdSize);
  return std::string(nqn, strnlen(nqn, sizeof device->NvmeHostInfo - kHostIdSize));
}

std::string HostIdText(const SDMDevice *device) {
  char hex[2 * kHostIdSize + 1];
  for (size_t i = 0; i < kHostIdSize; ++i) snprintf(hex + 2 * i, 3, "%02x", device->NvmeHostInfo[i]);
  return hex;
}

std::string PrincipalFabricText(SDMDevice *device) {
  return FabricText(device, kPrincipalFabric, CoreGetPrincipalFabricWWN);
}

std::string AdjacentFabricText(SDMDevice *device) {
  return FabricText(device, kAdjacentFabric, CoreGetAdjacentFabricWWN);
}

std::string AliasText(SDMDevice *device, int type) {
  char alias[260] = {0};
  const int length = GetAdapterAlias(device, alias, type, 0);
  if (length <= 0) return "";
  alias[sizeof alias - 1] = 0;
  return std::string(alias, strnlen(alias, static_cast<size_t>(length)));
}

const char *LockdownText(SDMDevice *device, int kind, bool mpiState) {
  uint8_t flag = 0;
  switch (GetAdapterLockdownMode(device, kind, &flag)) {
    case 0: return flag ? "Enabled" : "Disabled";
    case kLockdownNoMpiFw: return "Unknown";
    case kLockdownNoFwSupport: return "Unsupported firmware";
    case kLockdownNoDriverSupport: return "Unsupported driver";
    case kLockdownMpiNotRunning: return mpiState && kind == kLockdownFwUpdate ? "MPI Firmware not active" : "N/A";
    default: return "N/A";
  }
}

}  // namespace hbacore
