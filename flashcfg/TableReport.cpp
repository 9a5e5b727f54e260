// Reports and input checks of the table updates.
#include "flashcfg/TableReport.h"

#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "flash/ActiveRegions.h"
#include "flash/FlashRegion.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace fwtable {

void Failure(const std::string &text) {
  if (bXmlOutPut) XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else pafxPrint((text + "\n").c_str());
}

void Success(const std::string &text, int reboot) {
  if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, reboot, 1, 1);
  else pafxPrint((text + "\n").c_str());
}

void Progress(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

std::string Model(const SDMDevice *device) { return hbacore::DisplayModel(device); }
std::string StoredModel(const SDMDevice *device) { return hbacore::StoredModel(device); }

std::string Wwpn(const SDMDevice *device) {
  const uint8_t *w = sdm::Wwpn(device);
  return hbacore::FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6],
                             w[7]);
}

namespace {
uint32_t gTargetSet = 0;
}  // namespace

void SetTargetSet(uint32_t set) { gTargetSet = set; }
uint32_t TargetSet() { return gTargetSet; }

namespace {
// Fresh reads of a table region that would not read back after its write.
constexpr int kFreshReads = 2;
}  // namespace

uint32_t WriteTableRegion(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size, uint16_t resetOption) {
  const uint32_t written = AppUpdateOptionRomEx2(device, data, region, size, resetOption);
  if (written != 0 && written != SD_STATUS_RESET_DISABLED) return written;
  const int32_t check = CoreCheckOptionRomData(device, region, size, data, size);
  if (check == 0) return written;
  // The answer is what the region holds: a read-back that could not read
  // the region, or that met another answer, is read again, and a table
  // stored as written is in effect whatever the first read gave.
  bool read = check != -18;
  for (int i = 0; i < kFreshReads && !read; ++i) {
    const int32_t again = CoreCheckOptionRomData(device, region, size, data, size);
    if (again == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "table region 0x%X of HBA %u holds the table written (read again)", region,
                     device->Instance);
      return written;
    }
    read = again != -18;
  }
  PADMLogMessage(CORE_MSG_ERROR, "table region 0x%X of HBA %u %s", region, device->Instance,
                 read ? "reads back different from what was written" : "cannot be read back");
  return read ? kTableReadBackDiffers : kTableNotReadBack;
}

const char *WriteErrorText(uint32_t status) {
  if (status == kTableReadBackDiffers) return "Flash region reads back different from the data written";
  if (status == kTableNotReadBack) return "Flash region could not be read back";
  return SDGetErrorString(status);
}

uint32_t RegionOfActiveSet(SDMDevice *device, uint32_t primary, uint32_t secondary) {
  if (!CoreDeviceFamilyHas(device, kTraitTablesPerImageSet)) return primary;
  if (gTargetSet == 1 || gTargetSet == 2) return gTargetSet == 1 ? primary : secondary;
  ActiveRegions active;
  memset(&active, 0, sizeof active);
  CoreGetActiveRegions(device, &active);
  return active.ActiveGlobalRegions == 1 ? primary : secondary;
}

uint32_t RefuseMissingOrVirtualPort(const SDMDevice *device) {
  if (!device) {
    Failure("Adapter not found!");
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    Failure("Option not supported with NPIV port (WWPN " + Wwpn(device) + ")!");
    return 286;
  }
  return 0;
}

uint32_t CheckInputFile(const char *path) {
  long size = 0;
  const int status = path ? getFileSize(path, &size) : 1;
  if (status == 1) {
    Failure(hbacore::FormatText("Unable to open file '%s' for reading!", path ? path : ""));
    return 1;
  }
  if (status != 0 || size <= 0) {
    Failure(hbacore::FormatText("Selected file (%s) appears to be corrupted!", path));
    return 13;
  }
  return 0;
}

}  // namespace fwtable
