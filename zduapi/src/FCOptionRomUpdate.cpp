// The adapter firmware update of the API: the whole multiboot image through
// the flash update dispatcher, then the version texts of the adapter list
// and the flash configuration tables of the installation's data folder.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/LocalDeviceList.h"
#include "core/AdapterPredicates.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "flash/DovoFlashUpdate.h"
#include "flash/OptionRomRequest.h"
#include "flash/UpdateDispatcher.h"
#include "flashcfg/TableReport.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/FCOptionRomUpdate.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr uint32_t kPepBoardType = 7;
constexpr uint32_t kFcBoardType = 8;

// The engine's status in the API's numbering.
ZDUAPI_STATUS MapEngineStatus(uint32_t status) {
  switch (status) {
    case 0: return 0;
    case 1: return 101;  // the image file could not be opened
    case 8: return 114;
    case 9: return 104;
    case 12: case 25: case 29: return 107;
    case 19: return 113;
    case 20: case 286: return 121;
    case 24: case 467: return 133;
    // A file that is not an image (450: no image layout table signature) is
    // not valid, as a file that does not fit the adapter.
    case 27: case 30: case 31: case 32: case 450: case 520: return 103;
    case 33: return 105;
    case 66: return 150;
    case 80: return 110;
    case 115: return 40;
    case 201: return 201;
    // Written with the adapter's reset held back: done, effective after a
    // reboot, like 201.
    case SD_STATUS_RESET_DISABLED: return 201;
    case 522: return 522;
    // Another update of the adapter holds its flash session: nothing written.
    case 525: return ZDUAPI_UPDATE_ERROR_SESSION_IN_PROGRESS;
    default: return 6;
  }
}

bool FibreChannelPort(SDMDevice *p) { return !isVirtualPortHBA(p) && !isFCOeHBA(p); }

// Whether the Fibre Channel port numbered `number` (counted from 1) of the
// adapter with this serial number is in the list.
bool HasFibreChannelPort(SDMDeviceList *list, const char *serial, uint8_t number) {
  for (SDMDevice *p = list->head; p; p = p->next) {
    char other[32] = {0};
    GetAdapterSerialNo(p, other);
    if (strcasecmp(serial, other) == 0 && FibreChannelPort(p) && GetPhyPortNumber(p) == number) return true;
  }
  return false;
}

// The live record of the port that carries the update of the handle's adapter.
SDMDevice *UpdatePortOf(ZDUAPISDMDevice *handle) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list) return nullptr;
  char serial[32] = {0};
  SDMDevice *own = GetSDMDevice(handle);
  if (own) GetAdapterSerialNo(own, serial);
  for (SDMDevice *p = list->head; p; p = p->next) {
    char other[32] = {0};
    GetAdapterSerialNo(p, other);
    if (strcasecmp(serial, other) != 0 || memcmp(sdm::Wwnn(p), handle->DeviceNodeProperty, 8) != 0 ||
        memcmp(sdm::Wwpn(p), handle->DevicePortProperty, 8) != 0 || !FibreChannelPort(p))
      continue;
    // One Fibre Channel port of each dual-port chip carries the update: the
    // first of the pair (port numbers count from 1), or the second where the
    // first is no Fibre Channel port (a converged function).
    const uint8_t number = GetPhyPortNumber(p);
    if (CoreFamilyHas(GetVCXType(p), kTraitUpdateBySibling) && (number & 1) == 0 &&
        HasFibreChannelPort(list, serial, number - 1))
      continue;
    return p;
  }
  return nullptr;
}

// The payload tables of one update: what the first failure was, whether
// one was written with the reset held back, whether the tables kept per
// image set went in with the written set.
struct TableRun {
  ZDUAPI_STATUS failure = 0;
  bool reboot = false, perSetDone = false;

  // One table: true to go on with the next.
  template <typename Update>
  bool Apply(const char *name, Update update) {
    bool none = false;
    const ZDUAPI_STATUS status = update(&none);
    ZDU_LOG_DEBUG("FC_doOptionROMUpdate(): %s returned %u%s", name, status, none ? " (no payload file)" : "");
    if (none || status == 0 || status == 213) return true;
    if (status == 201) {
      reboot = true;
      return true;
    }
    failure = status;
    return false;
  }
};

// The firmware preload table, then the PEP board configuration.
bool RunPerSetTables(TableRun &run, SDMDevice *device) {
  return run.Apply("FC_UpdateFWPreloadTableToHBA",
                   [device](bool *none) { return zduapi::payload::UpdatePreload(device, none); }) &&
         run.Apply("FC_UpdatePEPBoardConfigFromFileToHBA", [device](bool *none) {
           return zduapi::payload::UpdatePep(device, "PEP75BC.dat", kPepBoardType, none);
         });
}

// On chip family 27 the preload table and the PEP board configuration
// have a copy in each image set: written into the set the update fills,
// after its regions and before its switch.
uint32_t BeforeActivation(SDMDevice *device, uint32_t set, void *context) {
  TableRun &run = *static_cast<TableRun *>(context);
  fwtable::SetTargetSet(set);
  const bool written = RunPerSetTables(run, device);
  fwtable::SetTargetSet(0);
  run.perSetDone = true;
  return written ? 0 : run.failure;
}

class ActivationStepScope {
 public:
  explicit ActivationStepScope(TableRun *run) { SetDovoBeforeActivationStep(BeforeActivation, run); }
  ~ActivationStepScope() { SetDovoBeforeActivationStep(nullptr, nullptr); }
};

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption) {
  ZduProfilerFrame frame("FC_doOptionROMUpdate");
  if (!handle) return 6;
  SDMDevice *device = UpdatePortOf(handle);
  if (!device) {
    ZDU_LOG_DEBUG("FC_doOptionROMUpdate(): no port of the adapter carries the update");
    return 6;
  }
  // The update and the payload tables after it are one change of the
  // adapter: no other process changes it in between.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    ZDU_LOG_DEBUG("FC_doOptionROMUpdate(): %s", hbacore::AdapterChangeLock::RefusalText());
    return 6;
  }
  const uint32_t request = addUserOptionROMRequest("all", path);
  if (request != 0) ZDU_LOG_DEBUG("FC_doOptionROMUpdate(): addUserOptionROMRequest returned %u", request);
  uint16_t count = 0;
  TableRun run;
  uint32_t status;
  {
    ActivationStepScope scope(&run);
    status = updateOptionROMSingleHBA(device, path, &count, 0, resetOption == 0 ? 1 : 0);
  }
  ZDU_LOG_DEBUG("FC_doOptionROMUpdate(): updateOptionROMSingleHBA returned %u", status);
  // A table of the written set that failed stopped the update before the
  // switch: the running set stays, the update failed with the table.
  if (run.failure) return run.failure;
  if (status != 0 && status != 201 && status != SD_STATUS_RESET_DISABLED) return MapEngineStatus(status);
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  CoreAdapterEntry *entry = FindAdapterEntryUsingSerialNo(ZDUAPI_GetAdapterList(), serial);
  if (entry) GetHBAOptionROMVersions(entry, device);
  if (!run.perSetDone) RunPerSetTables(run, device);
  if (!run.failure) run.Apply("FC_UpdateFCBoardConfigFromFileToHBA", [device](bool *none) {
      return zduapi::payload::UpdateBoardConfig(device, "Z75FBC.dat", kFcBoardType, none);
    });
  if (run.failure) return run.failure;
  return run.reboot ? 201 : MapEngineStatus(status);
}

ZDUAPI_STATUS ZDUAPI_doOptionROMUpdate(ZDUAPISDMDevice *handle, const char *path, uint32_t resetOption) {
  ZduProfilerFrame frame("ZDUAPI_doOptionROMUpdate");
  if (!path || access(path, F_OK) != 0) return 3;
  // The image file's own faults are told before the adapter is touched: not
  // a regular file that opens (101), or empty (106).
  const int fd = CoreOpenRegularFile(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    ZDU_LOG_DEBUG("ZDUAPI_doOptionROMUpdate(): %s cannot be opened as a file", path);
    return 101;
  }
  struct stat st;
  const bool empty = fstat(fd, &st) != 0 || st.st_size == 0;
  close(fd);
  if (empty) {
    ZDU_LOG_DEBUG("ZDUAPI_doOptionROMUpdate(): %s is empty", path);
    return 106;
  }
  gFlashUpdateInProgress = 1;
  ZDU_LOG_DEBUG("ZDUAPI_doOptionROMUpdate(): Before calling FC_doOptionROMUpdate()");
  const ZDUAPI_STATUS status = FC_doOptionROMUpdate(handle, path, resetOption);
  ZDU_LOG_DEBUG("ZDUAPI_doOptionROMUpdate(): returning with %d", static_cast<int>(status));
  gFlashUpdateInProgress = 0;
  return status;
}

}  // extern "C"
