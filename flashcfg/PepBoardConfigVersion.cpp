// PEP board configuration version of an adapter and its comparison.
#include "flashcfg/PepBoardConfigVersion.h"

#include <cstdio>
#include <cstring>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "flash/FlashRegion.h"
#include "flash/ImageStatusSet.h"
#include "flash/UpdateReport.h"
#include "flashcfg/TableReport.h"
#include "output/EngineServices.h"
#include "output/XmlVersions.h"

extern "C" {

int getPEPBrdCfgVersionFromAdapter(SDMDevice *device, PEPBrdCfgVersion *record) {
  if (!device) return 8;
  if (isVirtualPortHBA(device)) return 286;
  const AdapterFamilyTraits *family = CoreDeviceFamily(device);
  if (!CoreFamilyHas(family->family, kTraitPepBoardConfig)) return 8;
  const bool copies = CoreFamilyHas(family->family, kTraitTablesPerImageSet) != 0;
  uint32_t region = PEP_BOARD_CONFIG_REGION;
  // The copy of the set a multiboot update fills is the one its table is
  // compared with and written to; otherwise the running set's.
  if (copies && fwtable::TargetSet() != 0)
    GetActiveRegionNumber(PEP_BOARD_CONFIG_REGION, &region, fwtable::TargetSet());
  else if (copies && GetActiveRegionNumberFromHBA(device, PEP_BOARD_CONFIG_REGION, &region) != 0)
    region = PEP_BOARD_CONFIG_REGION;
  uint32_t size = 0;
  if (GetOptionROMRegionSize(device, region, &size) != 0 || size == 0) return 8;
  hbacore::FlashBuffer table(size);
  if (!table.data) return 8;
  uint32_t got = 0;
  if (GetOptionROMRegionData(device, table.data, size, region, &got) != 0 || got != size) return 8;
  const uint32_t status = family->dualBank == kDualBankVarek ? GetAdapterPEPBrdCfgVersion(table.data, size, record)
                                                             : GetDovoAdapterPEPBrdCfgVersion(table.data, size, record);
  PADMLogMessage(CORE_MSG_DEBUG, "getPEPBrdCfgVersionFromAdapter: region 0x%X status %u", region, status);
  return static_cast<int>(status);
}

int RetrievePEPBrdCfgVersionFromAdapter(SDMDevice *device, char *text, int size) {
  if (!device) return 0;
  if (!text || size < 1) return 135;
  memset(text, 0, static_cast<size_t>(size));
  PEPBrdCfgVersion v;
  memset(&v, 0, sizeof v);
  const int status = getPEPBrdCfgVersionFromAdapter(device, &v);
  if (status == 0)
    snprintf(text, static_cast<size_t>(size), "%d.%d.%d.%d", v.AdapterVersion[0], v.AdapterVersion[1],
             v.AdapterVersion[2], v.AdapterVersion[3]);
  return status;
}

int DisplayPEPBrdCfgVersionFromAdapter(SDMDevice *device) {
  if (!device || !CoreDeviceFamilyHas(device, kTraitPepBoardConfig)) return 0;
  char version[64];
  const int status = RetrievePEPBrdCfgVersionFromAdapter(device, version, sizeof version);
  const std::string model = fwtable::Model(device);
  if (status == 0) {
    if (bXmlOutPut) return XML_EmitDisplayHbaCRBInitVersion(device, version, 1, 1);
    pafxPrint(hbacore::FormatText("HBA %u (%s): PEP board cfg version=%s\n", device->Instance, model.c_str(),
                                  version)
                  .c_str());
    return 0;
  }
  if (bXmlOutPut) XML_EmitDisplayHbaMultibootVersion(device, "", 1, 1);
  else
    pafxPrint(hbacore::FormatText("Unable to read PEP board cfg version of HBA instance %u (%s)\n", device->Instance,
                                  model.c_str())
                  .c_str());
  return status;
}

int ComparePEPBoardConfigVersionEx(SDMDevice *device, const char *file, uint32_t *readStatus) {
  if (readStatus) *readStatus = 0;
  PEPBrdCfgVersion v;
  memset(&v, 0, sizeof v);
  uint32_t status = static_cast<uint32_t>(getPEPBrdCfgVersionFromAdapter(device, &v));
  if (status == 0) status = ReadPEPBoardConfigBufferFromFile(device, file, &v);
  if (status) {
    PADMLogMessage(CORE_MSG_DEBUG, "ComparePEPBoardConfigVersion: a version cannot be read (%u)", status);
    if (readStatus) *readStatus = status;
    return PEP_VERSION_ADAPTER_NEWER;
  }
  for (int i = 0; i < 4; ++i) {
    if (v.FileVersion[i] > v.AdapterVersion[i]) return PEP_VERSION_FILE_NEWER;
    if (v.FileVersion[i] < v.AdapterVersion[i]) return PEP_VERSION_ADAPTER_NEWER;
  }
  return PEP_VERSION_EQUAL;
}

int ComparePEPBoardConfigVersion(SDMDevice *device, const char *file) {
  return ComparePEPBoardConfigVersionEx(device, file, nullptr);
}

}  // extern "C"
