// The common walk of the data-file back ends, and the NVRAM save back end.
#include "zduapi/src/FCFileBackEnds.h"

#include <cstring>

#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "nvram/NvramSave.h"
#include "zduapi/src/ApiFacade.h"

namespace {

using hbacore::FileBackEnd;

// Columns: NVRAM update, firmware table update, SerDes update, MPI update,
// PEP update, SerDes save, firmware table save, MPI save, NVRAM save; 0 is
// a blank cell (the column's default). The NVRAM update keeps the file's
// own causes (it cannot be opened or read, or has no image's size) apart from
// a failed write.
struct Translation {
  uint32_t core;
  ZDUAPI_STATUS api[9];
};
const Translation kTable[] = {
    {1, {101, 101, 101, 101, 101, 101, 101, 101, 101}},
    {2, {102, 102, 102, 102, 102, 102, 102, 102, 102}},
    {5, {0, 103, 103, 103, 103, 103, 103, 103, 103}},
    {6, {106, 106, 106, 106, 106, 106, 106, 106, 106}},
    {7, {0, 121, 121, 121, 121, 121, 121, 121, 121}},
    {8, {0, 0, 114, 0, 0, 0, 0, 0, 0}},
    {11, {0, 104, 104, 104, 0, 104, 104, 104, 0}},
    {12, {0, 104, 0, 0, 0, 0, 0, 0, 0}},
    {13, {0, 105, 105, 105, 105, 105, 105, 105, 105}},
    {14, {0, 107, 107, 107, 107, 107, 107, 107, 107}},
    {15, {0, 108, 108, 108, 108, 108, 108, 108, 108}},
    {20, {0, 0, 0, 0, 0, 109, 0, 0, 0}},
    {24, {0, 133, 133, 0, 133, 0, 0, 0, 0}},
    {35, {0, 111, 111, 111, 111, 0, 111, 111, 0}},
    {66, {150, 150, 150, 150, 150, 150, 150, 150, 150}},
    {80, {0, 110, 110, 110, 110, 110, 110, 110, 110}},
    {115, {0, 40, 40, 40, 40, 40, 40, 40, 0}},
    {121, {0, 113, 113, 0, 0, 0, 0, 0, 0}},
    {194, {0, 112, 0, 112, 112, 0, 112, 112, 0}},
    {286, {0, 100, 0, 100, 100, 100, 100, 100, 100}},
    {354, {0, 120, 0, 0, 0, 0, 0, 0, 0}},
    {467, {0, 133, 133, 0, 133, 0, 0, 0, 0}},
};
const ZDUAPI_STATUS kOtherwise[9] = {11, 14, 15, 15, 62, 16, 17, 18, 20};

SDMDevice *LivePort(const ZDUAPISDMDevice *port) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!port || !list) return nullptr;
  for (SDMDevice *d = list->head; d; d = d->next)
    if (!memcmp(sdm::Wwnn(d), port->DeviceNodeProperty, 8) && !memcmp(sdm::Wwpn(d), port->DevicePortProperty, 8))
      return d;
  return nullptr;
}

uint32_t SaveNvramWorker(SDMDevice *device, const char *file) {
  return static_cast<uint32_t>(SaveSingleAdapterNVRAMToFile(device, file));
}

}  // namespace

namespace hbacore {

ZDUAPI_STATUS TranslateFileBackEndStatus(FileBackEnd column, uint32_t core) {
  if (core == 0) return ZDUAPI_SUCCESS;
  const size_t c = static_cast<size_t>(column);
  for (const Translation &t : kTable)
    if (t.core == core) return t.api[c] ? t.api[c] : kOtherwise[c];
  return kOtherwise[c];
}

ZDUAPI_STATUS RunFileBackEnd(const char *backEnd, const char *worker, FileBackEnd column, ZDUAPI_STATUS noPort,
                             const char *successLine, const char *fileWord,
                             uint32_t (*call)(SDMDevice *, const char *), ZDUAPISDMDevice *port, const char *file) {
  ZduProfilerFrame frame(backEnd);
  if (!port || !GetMyDeviceList()) return noPort;
  SDMDevice *device = LivePort(port);
  if (!device) {
    // A handle of no port is refused like a missing one: nothing was done.
    ZDU_LOG_ERROR("%s(): no port with the handle's names", backEnd);
    return noPort;
  }
  const uint8_t *n = port->DeviceNodeProperty, *p = port->DevicePortProperty;
  ZDU_LOG_DEBUG("%s() WWNN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, n[0], n[1], n[2], n[3], n[4], n[5],
                n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, p[0], p[1], p[2], p[3], p[4], p[5],
                p[6], p[7]);
  ZDU_LOG_DEBUG("%s(): about to call %s() with %s = %s", backEnd, worker, fileWord, file ? file : "");
  const uint32_t st = call(device, file);
  if (st == 0) {
    ZDU_LOG_ERROR("%s(): %s", backEnd, successLine);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): %s call failed, return code = %d", backEnd, worker, static_cast<int>(st));
  return TranslateFileBackEndStatus(column, st);
}

}  // namespace hbacore

extern "C" {

ZDUAPI_STATUS FC_SaveSingleAdapterNVRAMToFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::RunFileBackEnd("FC_SaveSingleAdapterNVRAMToFile", "SaveSingleAdapterNVRAMToFile",
                                 hbacore::FileBackEnd::NvramSave, 15, "Success doing specific flash region update",
                                 "FileName", SaveNvramWorker, port, file);
}

ZDUAPI_STATUS ZDUAPI_SaveSingleAdapterNVRAMToFile(ZDUAPISDMDevice *port, const char *file) {
  return hbacore::facade("ZDUAPI_SaveSingleAdapterNVRAMToFile", "FC_SaveSingleAdapterNVRAMToFile",
                         FC_SaveSingleAdapterNVRAMToFile, port, file);
}

}  // extern "C"
