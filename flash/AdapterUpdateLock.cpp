#include "flash/AdapterUpdateLock.h"

#include <cctype>
#include <string>

#include "core/CoreLog.h"
#include "core/PortIdentity.h"
#include "zduapi/src/zduapi.h"

namespace hbacore {

namespace {

// The longest wait the library's own callers ask for.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

}  // namespace

AdapterUpdateLock::AdapterUpdateLock(SDMDevice *device) {
  if (!device) return;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  // The ports of one adapter tell its serial number in any letter case.
  std::string name = "ZDUAPIFlashUpdateKey:";
  for (const char *p = serial; *p; ++p) name += static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  // The set of the name's CRC-32, as the library's own lock is keyed (the
  // set id 0 is a set like any other).
  const int id = zduapi_CreateAccessMutex2(
      static_cast<int32_t>(zduapi_crc(reinterpret_cast<const uint8_t *>(name.data()), static_cast<uint32_t>(name.size()))));
  if (id < 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "AdapterUpdateLock: no lock for adapter %s", serial);
    return;
  }
  id_ = static_cast<uint32_t>(id);
  held_ = zduapi_LockAccessMutex(id_, kWaitForever) == 0;
  if (!held_) PADMLogMessage(CORE_MSG_DEBUG, "AdapterUpdateLock: lock of adapter %s not taken", serial);
}

AdapterUpdateLock::~AdapterUpdateLock() {
  if (held_) zduapi_UnlockAccessMutex(id_);
}

}  // namespace hbacore
