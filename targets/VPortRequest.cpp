// Virtual port requests and the generation of virtual port names.
#include "targets/VPortRequest.h"

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "core/AdapterList.h"
#include "core/CoreLog.h"
#include "output/EngineServices.h"
#include "targets/VirtualPorts.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr int kInvalidArgument = 282;
constexpr int kReservedByte = 287;
constexpr int kWwpnNotUsable = 293;
constexpr int kNoMemory = 115;
// Second bytes 0-3 belong to the physical port.
constexpr uint32_t kFirstVirtualByte = 4;
// A random generation gives up after this many draws for one name.
constexpr int kMaxDrawsPerName = 4096;

uint32_t g_fixedSeed = 0;
std::minstd_rand g_random;

void SeedGenerator() {
  uint32_t seed = g_fixedSeed ? g_fixedSeed
                              : static_cast<uint32_t>(getpid()) + static_cast<uint32_t>(time(nullptr));
  g_random.seed(seed);
}

uint32_t DrawByte() { return static_cast<uint32_t>(g_random()) & 0xFF; }

UserVPortOption *Request() {
  if (!g_UserVPortOption) g_UserVPortOption = static_cast<UserVPortOption *>(CoreZMalloc(sizeof(UserVPortOption)));
  return g_UserVPortOption;
}

void LogWwpn(const char *what, const uint8_t *w) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", what, w[0], w[1], w[2], w[3], w[4],
                 w[5], w[6], w[7]);
}

// The physical WWPN with its second byte replaced.
void Candidate(const uint8_t *physical, uint32_t byte, uint8_t *out) {
  memcpy(out, physical, 8);
  out[1] = static_cast<uint8_t>(byte);
}

// Draws until a byte of 4 or more whose WWPN is new on the host; false when
// the draws run out.
bool DrawUniqueWwpn(const uint8_t *physical, uint8_t *out) {
  for (int n = 0; n < kMaxDrawsPerName; n++) {
    uint32_t b = DrawByte();
    if (b < kFirstVirtualByte) continue;
    Candidate(physical, b, out);
    if (isUniqueVirtualPortWWPN(out)) return true;
  }
  return false;
}

bool IsAll(const char *text, const char *word) { return text && striscmp(text, word) == 0; }

}  // namespace

namespace hbacore {
void SeedVPortGenerator(uint32_t seed) { g_fixedSeed = seed; }
}  // namespace hbacore

extern "C" {

int32_t g_VPortWWNs[kVPortWWNSlots];

int AddUserVPortParameters(uint32_t cmdType, uint32_t genType, const uint8_t *value) {
  UserVPortOption *r = Request();
  if (!r) return kNoMemory;
  r->iCmdType = static_cast<int32_t>(cmdType);
  r->iGenType = static_cast<int32_t>(genType);
  r->iMaxVports = 1;
  switch (cmdType) {
    case 0:
      if (genType == 1 && value) {
        memcpy(r->NodeName, value, 8);
        memcpy(r->PortName, value, 8);
      }
      break;
    case 1:
      if (genType == 1 && value) r->acHexDigit[0] = value[0];
      break;
    case 2:
    case 3:
      if (genType == 1 && value) memcpy(r->PortName, value, 8);
      break;
    case 4:
    case 5:
    case 6:
      if (value) memcpy(r->PortName, value, 8);
      break;
    default:
      break;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "AddUserVPortParameters: iOperation=%u iGenType=%u", cmdType, genType);
  return 0;
}

int ParseVportParameters(int type, const char *text) {
  uint8_t wwpn[8];
  switch (type) {
    case 0:
    case 2:
    case 3:
      if (IsAll(text, "all")) return AddUserVPortParameters(static_cast<uint32_t>(type), 0, nullptr);
      if (!text || WWNatoi(text, wwpn) != 0) return kInvalidArgument;
      return AddUserVPortParameters(static_cast<uint32_t>(type), 1, wwpn);
    case 1: {
      if (IsAll(text, "auto")) return AddUserVPortParameters(1, 0, nullptr);
      // At most four characters, "0x" included.
      char digits[8];
      if (!text || strlen(text) > 4 || ValidateHexInput(text, digits, 5) != 0 || !digits[0]) return kInvalidArgument;
      if (strtoul(digits, nullptr, 16) < kFirstVirtualByte) return kReservedByte;
      uint8_t byte = 0;
      BuildHexStr(digits, &byte, 1);
      if (byte < kFirstVirtualByte) return kReservedByte;
      return AddUserVPortParameters(1, 1, &byte);
    }
    case 4:
    case 5:
    case 6:
      if (!text || WWNatoi(text, wwpn) != 0) return kInvalidArgument;
      return AddUserVPortParameters(static_cast<uint32_t>(type), 1, wwpn);
    default:
      return kInvalidArgument;
  }
}

int ParseVportParametersEx(uint32_t type, const char *text, const char *arg) {
  switch (type) {
    case 1:
    case 2: {
      if (!Request()) return kNoMemory;
      if (!IsAll(text, "auto")) return 0;
      int32_t count;
      if (IsAll(arg, "max")) {
        count = 126;
      } else {
        int n = CheckNumber(arg);
        if (n < 1 || n > 63) return -1;
        count = n;
      }
      g_UserVPortOption->iCmdType = static_cast<int32_t>(type);
      g_UserVPortOption->iGenType = 2;
      g_UserVPortOption->iMaxVports = count;
      return 0;
    }
    case 4:
    case 5: {
      int s = ParseVportParameters(static_cast<int>(type), text);
      return s != 0 ? s : ParseVSANParameters(type, arg);
    }
    default:
      return -1;
  }
}

int ParseVSANParameters(uint32_t cmdType, const char *text) {
  if (cmdType == 4 || cmdType == 5) {
    int n = CheckNumber(text);
    if (n < 0 || n >= 128 || !g_UserVPortOption) return -1;
    g_UserVPortOption->VsanNumber = n;
    return 0;
  }
  if (cmdType == 3) {
    if (IsAll(text, "all")) {
      bAllVF = 1;
      return 0;
    }
    int n = CheckNumber(text);
    if (n < 0 || n >= 128) return -1;
    g_vSANNumber = n;
    return 0;
  }
  return 0;
}

void initVPortWWNArray(void) {
  for (int32_t &s : g_VPortWWNs) s = -1;
}

void resetVPortWWNArray(int slot, int value) {
  if (slot >= 0 && slot < static_cast<int>(kVPortWWNSlots) && g_VPortWWNs[slot] == value) g_VPortWWNs[slot] = -1;
}

int GetNumberOfVPortWWN(void) {
  int n = 0;
  for (int32_t s : g_VPortWWNs) n += s != -1;
  return n;
}

int32_t *GetVPortWWNArray(void) { return g_VPortWWNs; }

int isUniqueValInArray(int idx, uint32_t byte, int bound) {
  if (bound <= 0) return 1;
  if (bound > static_cast<int>(kVPortWWNSlots)) bound = kVPortWWNSlots;
  for (int i = 0; i < bound; i++) {
    if (g_VPortWWNs[i] == static_cast<int32_t>(byte)) return idx >= 0 && i == idx ? 1 : 0;
  }
  return 1;
}

int updateVPortWWNArray(int idx, uint32_t byte, int bound) {
  if (bound <= 0 || idx < 0 || idx >= bound || idx >= static_cast<int>(kVPortWWNSlots)) return -1;
  g_VPortWWNs[idx] = static_cast<int32_t>(byte);
  return 0;
}

int isUniqueVirtualPortWWPN(const uint8_t *wwpn) { return FindAdapterInAdapterListByWWN(wwpn) ? 0 : 1; }

int populateVPortWWNArray(const uint8_t *physicalWwpn, int count, int bound, int mode) {
  initVPortWWNArray();
  if (count <= 0 || !physicalWwpn) return -1;
  uint8_t w[8];
  int status = -1;
  // The names the port's virtual ports hold on the adapter, also those that
  // discovery did not list.
  std::vector<VPORT_INFO> held;
  hbacore::VirtualPortsOfPort(FindDeviceInDeviceListByDeviceWWPN(physicalWwpn), held);
  auto isNew = [&](const uint8_t *wwpn) {
    for (const VPORT_INFO &v : held)
      if (memcmp(v.PortWWN, wwpn, 8) == 0) return false;
    return isUniqueVirtualPortWWPN(wwpn) != 0;
  };
  if (mode == 2) {
    if (count != 1 || !g_UserVPortOption) return -1;
    uint32_t b = g_UserVPortOption->acHexDigit[0];
    Candidate(physicalWwpn, b, w);
    if (b < kFirstVirtualByte || !isNew(w)) return -1;
    status = updateVPortWWNArray(0, b, bound);
    if (status == 0) LogWwpn("populateVPortWWNArray: vPort WWPN", w);
    return status;
  }
  SeedGenerator();
  uint32_t next = kFirstVirtualByte;
  int draws = 0;
  for (int i = 0; i < count;) {
    uint32_t b;
    if (mode == 0) {
      // Counting up ends after 255: no second byte is left.
      if (next > 0xFF) return -1;
      b = next++;
    } else {
      if (draws++ >= kMaxDrawsPerName * count) return -1;
      b = DrawByte();
    }
    Candidate(physicalWwpn, b, w);
    if (b < kFirstVirtualByte || !isUniqueValInArray(i, b, bound) || !isNew(w)) {
      PADMLogMessage(CORE_MSG_DEBUG, "populateVPortWWNArray: Found issues!");
      continue;
    }
    status = updateVPortWWNArray(i, b, bound);
    if (status != 0) return status;
    LogWwpn("populateVPortWWNArray: vPort WWPN", w);
    i++;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "populateVPortWWNArray: ret=%d", status);
  return status;
}

int GenerateVPortWWN(SDMDevice *physicalPort, uint8_t *out, int) {
  if (!physicalPort) {
    memset(out, 0, 8);
    return 8;
  }
  const uint8_t *phys = sdm::Wwpn(physicalPort);
  UserVPortOption *r = g_UserVPortOption;
  if (!r || r->iGenType == 0) {
    SeedGenerator();
    if (!DrawUniqueWwpn(phys, out)) return kWwpnNotUsable;
    if (r) {
      memcpy(r->NodeName, out, 8);
      memcpy(r->PortName, out, 8);
    }
    return 0;
  }
  uint32_t b = r->acHexDigit[0];
  Candidate(phys, b, out);
  if (b < kFirstVirtualByte || !isUniqueVirtualPortWWPN(out)) return kWwpnNotUsable;
  memcpy(r->NodeName, out, 8);
  memcpy(r->PortName, out, 8);
  return 0;
}

int GetMaxVports(SDMDevice *device) {
  int n = GetMaxSupportedNoVports(device);
  PADMLogMessage(CORE_MSG_DEBUG, "GetMaxVports: %d", n);
  return n;
}

int GetNumberOfAvailableVports(SDMDevice *physicalPort) {
  int max = GetMaxSupportedNoVports(physicalPort);
  // What the adapter holds counts, also the ports that discovery did not
  // list; the adapter list's slots only when the adapter cannot tell.
  std::vector<VPORT_INFO> held;
  if (hbacore::VirtualPortsOfPort(physicalPort, held)) return max - static_cast<int>(held.size());
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(physicalPort);
  if (!e) return max;
  int used = 0;
  for (int i = 0; i <= max && i < static_cast<int>(kVirtualPortSlots); i++) {
    const uint8_t *w = e->WindowsVPortArray[i];
    if (w && IsWwpnValid(w)) used++;
  }
  return max - used;
}

}  // extern "C"
