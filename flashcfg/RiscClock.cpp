// The RISC clock display.
#include "flashcfg/RiscClock.h"

#include <cstring>
#include <strings.h>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "flash/FwPreloadVersion.h"
#include "flashcfg/FwPreloadTable.h"
#include "flashcfg/RegionCopy.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"

extern "C" {

uint32_t GetAdapterCoreSpeedInfo(SDMDevice *adapter) {
  if (!adapter) {
    pafxPrint("No compatible HBA(s) found in current system !\n");
    return 8;
  }
  const int32_t vcx = CoreGetVCXType(adapter);
  if (!CoreFamilyHas(vcx, kTraitFwAreaTables)) return 121;
  // The table is read into a buffer of its own and shown from there; no
  // copy of it is left in any file.
  fwarea::RegionCopy table;
  uint32_t status = table.Read(adapter, FwPreloadRegionOf(adapter));
  if (status) return status;
  PrintHBAHeader(adapter);
  status = RetrieveFwPreloadSignature(adapter, table.data, 0);
  if (status) {
    pafxPrint("RISC Clock (Mhz): Unknown\n");
    return status;
  }
  if (table.size < FwPreloadTableMinimumSize(vcx) || table.size < FWPRELOAD_RISC_CLOCK_OFFSET + 4) return 36;
  status = RetrieveFwPreloadVersion(adapter, table.data, 0);
  if (status) return status;
  if (!GetFwPreloadVersion()) return 352;
  const uint8_t *c = table.data + FWPRELOAD_RISC_CLOCK_OFFSET;
  const uint32_t clock = c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<uint32_t>(c[3]) << 24);
  if (clock == 0) pafxPrint("RISC Clock (Mhz): *\n");
  else pafxPrint(hbacore::FormatText("RISC Clock (Mhz): %u\n", clock).c_str());
  return 0;
}

uint32_t DisplayAllAdaptersCoreSpeedInfo(void) {
  if (bXmlOutPut) return 136;
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    pafxPrint("No compatible HBA(s) found in current system !\n");
    return 8;
  }
  uint32_t result = 0;
  char previous[32] = "";
  for (SDMDevice *port = list->head; port; port = port->next) {
    if (isVirtualPortHBA(port)) continue;
    char serial[32];
    GetAdapterSerialNo(port, serial);
    serial[sizeof serial - 1] = 0;
    if (previous[0] && strcasecmp(serial, previous) == 0) continue;
    memcpy(previous, serial, sizeof previous);
    const uint32_t status = GetAdapterCoreSpeedInfo(port);
    if (status) result = status;
  }
  return result;
}

}  // extern "C"
