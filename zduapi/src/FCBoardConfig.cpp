// Back ends of the FC board configuration / SerDes region update from a
// data file and of its save to a data file.
#include <cstdio>
#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "flashcfg/FCBoardConfigTable.h"
#include "flashcfg/SerdesTable.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/FCOptionRomUpdate.h"
#include "zduapi/src/zduapi.h"

namespace {

// One pair of a worker's status and the API status that stands for it.
struct StatusMap {
  uint32_t core;
  ZDUAPI_STATUS api;
};

// Several core codes may share an API code: 24 and 467 both give 133. A code missing from the
// table falls to the default the caller of Translate supplies.
const StatusMap kUpdateMap[] = {{1, 101}, {2, 102},  {5, 103},  {6, 106},  {7, 121},   {8, 114},
                                {11, 104}, {13, 105}, {14, 107}, {15, 108}, {24, 133},  {35, 111},
                                {66, 150}, {80, 110}, {115, 40}, {121, 113}, {467, 133}};
// Saving has its own table: it knows 20 and 286, which the update table lacks, and has no entry
// for 8, 24, 35, 121 or 467.
const StatusMap kSaveMap[] = {{1, 101},  {2, 102},  {5, 103},  {6, 106},  {7, 121},  {11, 104}, {13, 105},
                              {14, 107}, {15, 108}, {20, 109}, {66, 150}, {80, 110}, {115, 40}, {286, 100}};
const ZDUAPI_STATUS kNoPort = 15;  // NULL handle, no device list, or no such port

// The array is taken by reference so that its length is deduced and the loop follows the table
// when entries are added. Zero has no entry, because RunWorker handles success before it
// translates.
template <size_t N>
ZDUAPI_STATUS Translate(const StatusMap (&map)[N], ZDUAPI_STATUS otherwise, uint32_t core) {
  for (const StatusMap &m : map)
    if (m.core == core) return m.api;
  return otherwise;
}

// The handle is used only for its two names, and both must match, eight bytes each. The record
// returned belongs to the device list and must not be freed by the caller.
SDMDevice *FindPort(const ZDUAPISDMDevice *port) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !port) return nullptr;
  for (SDMDevice *d = list->head; d; d = d->next)
    if (memcmp(sdm::Wwnn(d), port->DeviceNodeProperty, 8) == 0 &&
        memcmp(sdm::Wwpn(d), port->DevicePortProperty, 8) == 0)
      return d;
  return nullptr;
}

// The port must not be null; RunWorker guarantees this by calling it only after FindPort has found
// a device.
void LogNames(const char *backEnd, const ZDUAPISDMDevice *port) {
  const uint8_t *n = port->DeviceNodeProperty, *p = port->DevicePortProperty;
  ZDU_LOG_DEBUG("%s() WWNN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, n[0], n[1], n[2], n[3], n[4], n[5],
                n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, p[0], p[1], p[2], p[3], p[4], p[5],
                p[6], p[7]);
}

typedef uint32_t (*Worker)(SDMDevice *, const char *);

// Finds the port, runs the worker on the live record instead of the caller's handle, and
// translates a nonzero status through the given table. Update and save differ only in the worker,
// the table and the default they pass.
template <size_t N>
ZDUAPI_STATUS RunWorker(const char *backEnd, const char *workerName, Worker worker, const StatusMap (&map)[N],
                        ZDUAPI_STATUS otherwise, ZDUAPISDMDevice *port, const char *fileName) {
  ZduProfilerFrame frame(backEnd);
  SDMDevice *device = FindPort(port);
  if (!device) {
    // A port that is not there is not a success.
    if (port) ZDU_LOG_ERROR("%s(): no port with the handle's names", backEnd);
    return kNoPort;
  }
  LogNames(backEnd, port);
  // The empty text stands in for a null name in the log only; the worker gets the pointer as it
  // came.
  ZDU_LOG_DEBUG("%s(): about to call %s() with FileName = %s", backEnd, workerName, fileName ? fileName : "");
  const uint32_t status = worker(device, fileName);
  if (status == 0) {
    ZDU_LOG_ERROR("%s(): Success doing specific flash region update", backEnd);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): %s call failed, return code = %d", backEnd, workerName, static_cast<int>(status));
  return Translate(map, otherwise, status);
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_UpdateSpecificFlashRegionFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return RunWorker("FC_UpdateSpecificFlashRegionFromFile", "UpdateAdapterSerdesRegionFromFile",
                   UpdateAdapterSerdesRegionFromFile, kUpdateMap, 15, port, fileName);
}

ZDUAPI_STATUS FC_SaveAdapterSerdesRegionToFile(ZDUAPISDMDevice *port, const char *fileName) {
  return RunWorker("FC_SaveAdapterSerdesRegionToFile", "SaveAdapterSerdesRegionToFile",
                   SaveAdapterSerdesRegionToFile, kSaveMap, 16, port, fileName);
}

// This entry folds 213, which UpdateBoardConfig returns unchanged, into 360. A missing payload
// file ends in 360 as well, while 201 passes through to the caller.
ZDUAPI_STATUS FC_UpdateFCBoardConfigFromFileToHBA(SDMDevice *device, const char *fileName, uint32_t boardType) {
  bool none = false;
  const ZDUAPI_STATUS status = zduapi::payload::UpdateBoardConfig(device, fileName, boardType, &none);
  return none || status == 213 ? 360 : status;
}

}  // extern "C"

namespace zduapi {
namespace payload {

ZDUAPI_STATUS UpdateBoardConfig(SDMDevice *device, const char *fileName, uint32_t boardType, bool *none) {
  const char *self = "FC_UpdateFCBoardConfigFromFileToHBA";
  // The flag is optional and cleared before the first check, so it is true only when the search
  // for a payload file found nothing.
  if (none) *none = false;
  // A missing device, a virtual port, another board type or a chip without the table is a case
  // with nothing to do, so a success does not prove that a table was written.
  if (!device || isVirtualPortHBA(device)) return ZDUAPI_SUCCESS;
  if ((boardType != kAreaKindVarek && boardType != kAreaKindVarekFcBoardConfig) ||
      !CoreDeviceFamilyHas(device, kTraitFcBoardConfigTable))
    return ZDUAPI_SUCCESS;
  char path[260];
  if (!FindFCBoardConfigPayloadFile(device, fileName, path, sizeof path)) {
    ZDU_LOG_DEBUG("%s(): no payload file %s for this board", self, fileName ? fileName : "");
    if (none) *none = true;
    return 360;
  }
  // Results 1 and 13 are taken as failures: 1 for a file that cannot be opened, 13 for a corrupted
  // one. Each prints its message and is returned under the same number.
  const int size = getFileSize(path, nullptr);
  if (size == 1 || size == 13) {
    // The path holds at most 259 characters and the longer message adds 42, so 400 bytes are
    // enough for either text.
    char text[400];
    snprintf(text, sizeof text,
             size == 1 ? "Unable to open file '%s' for reading!\n" : "Selected file (%s) appears to be corrupted!\n",
             path);
    pafxPrint(text);
    return static_cast<ZDUAPI_STATUS>(size);
  }
  const uint32_t status = UpdateAdapterFCBoardConfigFromFile(device, path, 0, boardType);
  ZDU_LOG_DEBUG("%s(): UpdateAdapterFCBoardConfigFromFile(%s) returned %u", self, path, status);
  // 214 and 215 count as success along with 0; a caller cannot tell the three apart except in the
  // debug log.
  if (status == 0 || status == 214 || status == 215) return ZDUAPI_SUCCESS;
  // Written with the reset held back (the reboot it takes asked for), or
  // nothing written beside a newer table.
  if (status == 201 || status == 213) return status;
  if (status == 66) return 150;
  return 360;
}

}  // namespace payload
}  // namespace zduapi
