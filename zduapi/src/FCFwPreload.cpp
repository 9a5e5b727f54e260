// Back ends of the firmware preload table (update from and save to a data
// file, its version text, the update from the board's payload file after a
// firmware update) and of the PEP board configuration (update from a file,
// update from the board's payload file).
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/SdmDevice.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/PayloadFile.h"
#include "flashcfg/PepBoardConfigUpdate.h"
#include "flashcfg/TableReport.h"
#include "output/EngineServices.h"
#include "zduapi/src/FCOptionRomUpdate.h"
#include "zduapi/src/zduapi.h"

namespace {

const uint32_t kWrittenRebootNeeded = 201;

struct StatusMap {
  uint32_t core;
  ZDUAPI_STATUS api;
};

// Worker statuses of the firmware table update, its save and the PEP update.
const StatusMap kTableUpdateMap[] = {{1, 101},  {2, 102},  {5, 103},   {6, 106},   {7, 121},   {11, 104},
                                     {12, 104}, {13, 105}, {14, 107},  {15, 108},  {24, 133},  {35, 111},
                                     {66, 150}, {80, 110}, {115, 40},  {121, 113}, {194, 112}, {286, 100},
                                     {354, 120}, {467, 133}};
const StatusMap kTableSaveMap[] = {{1, 101},  {2, 102},  {5, 103},  {6, 106},  {7, 121},   {11, 104},
                                   {13, 105}, {14, 107}, {15, 108}, {35, 111}, {66, 150},  {80, 110},
                                   {115, 40}, {194, 112}, {286, 100}};
const StatusMap kPepUpdateMap[] = {{1, 101},  {2, 102},  {5, 103},  {6, 106},   {7, 121},   {13, 105},
                                   {14, 107}, {15, 108}, {24, 133}, {35, 111},  {66, 150},  {80, 110},
                                   {115, 40}, {194, 112}, {286, 100}, {467, 133}};

template <size_t N>
ZDUAPI_STATUS Translate(const StatusMap (&map)[N], ZDUAPI_STATUS otherwise, uint32_t core) {
  for (const StatusMap &m : map)
    if (m.core == core) return m.api;
  return otherwise;
}

// One file worker for the port behind the handle: the names in the log, the
// worker called once, its status translated. A handle of no port is the
// back end's failure, never a success.
template <size_t N>
ZDUAPI_STATUS RunFileWorker(const char *backEnd, const char *workerName, const char *success,
                            const std::function<uint32_t(SDMDevice *)> &worker, const StatusMap (&map)[N],
                            ZDUAPI_STATUS otherwise, ZDUAPI_STATUS noPort, ZDUAPISDMDevice *port,
                            const char *fileName) {
  ZduProfilerFrame frame(backEnd);
  SDMDevice *device = GetSDMDevice(port);
  if (!device) {
    if (port) ZDU_LOG_ERROR("%s(): no port with the handle's names", backEnd);
    return noPort;
  }
  const uint8_t *n = port->DeviceNodeProperty, *p = port->DevicePortProperty;
  ZDU_LOG_DEBUG("%s() WWNN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, n[0], n[1], n[2], n[3], n[4], n[5],
                n[6], n[7]);
  ZDU_LOG_DEBUG("%s() WWPN = %02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", backEnd, p[0], p[1], p[2], p[3], p[4], p[5],
                p[6], p[7]);
  ZDU_LOG_DEBUG("%s(): about to call %s() with FileName = %s", backEnd, workerName, fileName ? fileName : "");
  const uint32_t status = worker(device);
  if (status == 0) {
    ZDU_LOG_ERROR("%s(): %s", backEnd, success);
    return ZDUAPI_SUCCESS;
  }
  ZDU_LOG_ERROR("%s(): %s call failed, return code = %d", backEnd, workerName, static_cast<int>(status));
  return Translate(map, otherwise, status);
}

// The preload payload of each chip family ("" none).
const char *PreloadPayloadOf(int32_t vcx) {
  switch (CoreFamilyTraits(vcx)->tables) {
    case kTablesFc: return "fwarea.dat";
    case kTablesBrenlow: return "fwarea91.dat";
    case kTablesK9T: return "fwarea95.dat";
    case kTablesOrvia: return "FWA97xxB.DAT";
    case kTablesVarek: return "Z75FWA.dat";
    case kTablesDovo: return "Z77FWA.dat";
    default: return "";
  }
}

}  // namespace

extern "C" {

ZDUAPI_STATUS FC_UpdateAdapterFirmwareTableFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return RunFileWorker(
      "FC_UpdateAdapterFirmwareTableFromFile", "UpdateAdapterFirmwareTableFromFile",
      "Success doing firmware table update",
      [fileName](SDMDevice *device) -> uint32_t {
        if (CoreDeviceFamily(device)->tables == kTablesDovo) {
          ZDU_LOG_DEBUG("FC_UpdateAdapterFirmwareTableFromFile() : Operation not supported on DOVO adapter");
          return 121;
        }
        const uint32_t status = UpdateAdapterFirmwareTableFromFile(device, fileName);
        return status == kWrittenRebootNeeded ? 0 : status;  // written; the reboot brings it in
      },
      kTableUpdateMap, 14, 14, port, fileName);
}

ZDUAPI_STATUS FC_SaveAdapterFirmwareTableToFile(ZDUAPISDMDevice *port, const char *fileName) {
  return RunFileWorker(
      "FC_SaveAdapterFirmwareTableToFile", "SaveAdapterFirmwareTableToFile",
      "Success doing specific flash region update",
      [fileName](SDMDevice *device) { return SaveAdapterFirmwareTableToFile(device, fileName); }, kTableSaveMap,
      17, 15, port, fileName);
}

ZDUAPI_STATUS FC_UpdateAdapterPEPCfgFromFile(ZDUAPISDMDevice *port, const char *fileName) {
  return RunFileWorker(
      "FC_UpdateAdapterPEPCfgFromFile", "FC_UpdateAdapterPEPBoardConfigFromFile", "Success doing PEP Config update",
      [fileName](SDMDevice *device) -> uint32_t {
        const uint32_t kind = CoreDeviceFamily(device)->areaKind == kAreaKindDovo ? kAreaKindDovo : kAreaKindVarek;
        const uint32_t status = UpdateAdapterPEPBoardConfigFromFile(device, fileName, 0, kind);
        // Already holding the file's version: nothing to write; or written,
        // the reboot brings it in.
        return status == 214 || status == 0x8001 || status == kWrittenRebootNeeded ? 0 : status;
      },
      kPepUpdateMap, 62, 62, port, fileName);
}

ZDUAPI_STATUS FC_GetFwPreloadTablesVersion(ZDUAPISDMDevice *port, char **text, uint32_t *size) {
  ZduProfilerFrame frame("FC_GetFwPreloadTablesVersion");
  const ZDUAPI_STATUS failed = 0xFFFFFFFFu;
  SDMDevice *device = GetSDMDevice(port);
  if (!device || !text || !size) return failed;
  const uint32_t status = GetFwPreloadVersionFromAdapter(device);
  if (status) {
    ZDU_LOG_DEBUG("FC_GetFwPreloadTablesVersion(): GetFwPreloadVersionFromAdapter failed, status=%u", status);
    return failed;
  }
  const FwPreloadVersionRecord *v = GetFwPreloadVersion();
  if (!v) return failed;
  char *out = static_cast<char *>(CoreZMalloc(64));
  if (!out) return failed;
  snprintf(out, 64, "%d.%d.%d", v->AdapterVersion[0], v->AdapterVersion[1], v->AdapterVersion[2]);
  FreeFwPreloadVersion();
  *text = out;
  *size = 64;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_UpdateFWPreloadTableToHBA(SDMDevice *device) {
  ZduProfilerFrame frame("FC_UpdateFWPreloadTableToHBA");
  // Written with the reset held back: 201, the reboot it takes asked for.
  return zduapi::payload::UpdatePreload(device, nullptr);
}

ZDUAPI_STATUS FC_UpdatePEPBoardConfigFromFileToHBA(SDMDevice *device, const char *fileName, uint32_t boardType) {
  ZduProfilerFrame frame("FC_UpdatePEPBoardConfigFromFileToHBA");
  bool none = false;
  const ZDUAPI_STATUS status = zduapi::payload::UpdatePep(device, fileName, boardType, &none);
  return none || status == 213 ? 211 : status;
}

}  // extern "C"

namespace zduapi {
namespace payload {

ZDUAPI_STATUS UpdatePreload(SDMDevice *device, bool *none) {
  if (none) *none = false;
  if (!device) return 215;
  const char *payload = PreloadPayloadOf(CoreGetVCXType(device));
  if (!payload[0]) return 0;
  FwAreaAdapterInfo info;
  GetFwAreaAdapterInfo(device, &info);
  char path[260];
  if (!FindMatchingPayloadFile(payload, path, sizeof path, info.SubSysDeviceId, info.SubSysVendorId)) {
    ZDU_LOG_DEBUG("FC_UpdateFWPreloadTableToHBA(): no payload %s for this board", payload);
    if (none) *none = true;
    return 350;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;
  if (!GetForceUpdateOption()) {
    // Both versions must be read now: nothing is compared with an earlier one.
    status = GetFwPreloadVersionFromAdapter(device);
    if (status == 0) status = GetFwPreloadVersionFromFile(device, path);
    if (status) {
      ZDU_LOG_DEBUG("FC_UpdateFWPreloadTableToHBA(): a preload table version cannot be read (%u)", status);
      return status;
    }
    if (CompareFwPreloadVersion() >= 0) return 0;
  }
  status = UpdateAdapterFirmwareTableFromFile(device, path);
  ZDU_LOG_DEBUG("FC_UpdateFWPreloadTableToHBA(): UpdateAdapterFirmwareTableFromFile returned %u", status);
  if (status == 0 || status == kWrittenRebootNeeded) return status;
  return status == 66 ? 150 : 350;
}

ZDUAPI_STATUS UpdatePep(SDMDevice *device, const char *fileName, uint32_t boardType, bool *none) {
  if (none) *none = false;
  if (!device || isVirtualPortHBA(device)) return 0;
  if (boardType < kAreaKindVarek || boardType > kAreaKindDovo || !CoreDeviceFamilyHas(device, kTraitPepBoardConfig))
    return 0;
  char path[260];
  const uint16_t ssvid = CoreGetSubVendorId(device);
  const uint16_t ssdid = sdm::Get16(device->DeviceChipProperty, 6);
  if (!FindMatchingPayloadFile(fileName, path, sizeof path, ssdid, ssvid)) {
    if (none) *none = true;
    return 0;
  }
  uint32_t status = fwtable::CheckInputFile(path);
  if (status) return status;
  status = UpdateAdapterPEPBoardConfigFromFile(device, path, 0, boardType);
  ZDU_LOG_DEBUG("FC_UpdatePEPBoardConfigFromFileToHBA(): UpdateAdapterPEPBoardConfigFromFile returned %u", status);
  // Nothing to write: the adapter holds the file's version, or this port
  // does not carry the adapter's flash updates; 213 the adapter's is newer.
  if (status == 0 || status == 214 || status == 215 || status == 0x8001) return 0;
  if (status == kWrittenRebootNeeded || status == 213) return status;
  return status == 66 ? 150 : 211;
}

}  // namespace payload
}  // namespace zduapi
