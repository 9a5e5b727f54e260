// Boot-from-SAN settings of a Fibre Channel port: decode and encode of the
// boot members of the HBA parameters record, the boot configuration mode
// and the user boot device list.
#include "nvram/BootSettings.h"

#include <cstdlib>
#include <cstring>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/TargetLookup.h"

namespace {

uint8_t gBfsConfigMode = 1;

using nvramvar::ConstEntry;
using nvramvar::ReadName;

uint32_t get(const SDMDevice *d, const uint8_t *image, uint32_t id) { return nvramvar::Get(d, image, id); }

bool fabricBootLunExcluded(const SDMDevice *d) { return isMezzHBA(d) || isBrocadeFeatureUnSupportedAdapters(d); }

// The node name of the discovered target with the primary boot port name,
// all zero when none has it.
void bootNodeName(SDMDevice *d, HBAParamsInfo *r) {
  SDMTarget *t = FindTargetInTargetListByWWPN(d, r->BootPortName);
  if (t) memcpy(r->BootNodeName, t->DiscTargetProperty, 8);
  else memset(r->BootNodeName, 0, 8);
}

const char *onOff(uint32_t v) { return v ? "Enabled" : "Disabled"; }

void logName(const char *label, const uint8_t *n) {
  PADMLogMessage(CORE_MSG_DEBUG, "%s=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", label, n[0], n[1], n[2], n[3], n[4],
                 n[5], n[6], n[7]);
}

// The boot members of a record, in the order the commit writes them.
void PutBootSettings(const SDMDevice *device, uint32_t size, const HBAParamsInfo &r, nvramvar::ImageWrites &put) {
  if (g_bIsIA64Host) {
    if (!CoreDeviceFamilyHas(device, kTrait4GbOrNewer)) {
      put.name(NVRAMVarBootPortName0, r.BootNodeName);
      put.name(NVRAMVarEfiBootPortName0, r.BootPortName);
    } else {
      put.name(NVRAMVarBootPortName0, r.BootPortName);
      put(NVRAMVarForceWorldLogin, r.ForceWorldLogin);
    }
    put(NVRAMVarBootLunNumber, r.BootLunNumber);
    put(NVRAMVarEnableSelectiveLogin, r.EnableSelectiveLogin);
    put(NVRAMVarEnableSelectiveLUN, r.EnableSelectiveLUN);
    put(NVRAMVarEnableAltBootDevice, r.EnableAltBootDevice);
    put(NVRAMVarEnableBootOrderList, r.EnableBootOrderList);
  } else {
    put(NVRAMVarNVMeEnable, r.NVMeEnable);
    put(NVRAMVarBootLunNumber, r.BootLunNumber);
    put(NVRAMVarDisableBIOS, r.DisableBIOS);
    put(NVRAMVarEnableSelectiveLogin, r.EnableSelectiveLogin);
    put(NVRAMVarEnableSelectiveLUN, r.EnableSelectiveLUN);
    put(NVRAMVarEnableAltBootDevice, r.EnableAltBootDevice);
    put(NVRAMVarEnableBootOrderList, r.EnableBootOrderList);
    if (size == 512) put(NVRAMVarForceWorldLogin, r.ForceWorldLogin);
    put(NVRAMVarEnableSelectableBoot, r.EnableSelectableBoot);
    if (!fabricBootLunExcluded(device)) put(NVRAMVarEnableFabricAssignBootLun, r.EnableFabricAssignBootLun);
    ConstEntry e[8];
    nvramvar::BootEntries(r, e);
    for (const ConstEntry &x : e) {
      put.name(x.firstId, x.name);
      put(x.firstId + 8, *x.lun);
    }
  }
}

}  // namespace

extern "C" {

int32_t GetBootDeviceInfo(SDMDevice *device, HBAParamsInfo *record, uint32_t mode) {
  if (!device || !record || mode > 1) return HBA_PARAM_NO_DEVICE;
  const bool excluded = fabricBootLunExcluded(device);
  // Both modes show the image the adapter holds, the one a set builds on and
  // compares with: on two copies whose status names the copy the driver has
  // not loaded yet (a commit whose reload did not come, or that was killed
  // before it), that copy; never the image the firmware started with, which
  // a set does not change. Mode 0 decodes it without replacing the image
  // the port started with.
  uint8_t held[kSdmNvramSize];
  uint8_t *image = mode == 0 ? held : device->DeviceCurrentNVRAM;
  uint32_t st = SDGetNVRam(device->DeviceHandle, 0, hbacore::HeldNvramKind(device), image, kSdmNvramSize);
  // A failed read leaves the buffer as it was: nothing of it is decoded.
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetBootDeviceInfo: SDGetNVRam failed (0x%x - %s)", st, SDGetErrorString(st));
    return static_cast<int32_t>(st);
  }
  hbacore::RememberDecodedNvram(device, image, HbaNvramSize(device));
  HBAParamsInfo &r = *record;
  if (g_bIsIA64Host) {
    r.EnableSelectiveLogin = get(device, image, NVRAMVarEnableSelectiveLogin);
    r.EnableAltBootDevice = get(device, image, NVRAMVarEnableAltBootDevice);
    r.EnableBootOrderList = get(device, image, NVRAMVarEnableBootOrderList);
    r.EnableSelectiveLUN = get(device, image, NVRAMVarEnableSelectiveLUN);
    r.ForceWorldLogin = get(device, image, NVRAMVarForceWorldLogin);
    if (!CoreDeviceFamilyHas(device, kTrait4GbOrNewer)) {
      ReadName(device, image, NVRAMVarEfiBootPortName0, r.BootPortName);
      ReadName(device, image, NVRAMVarBootPortName0, r.BootNodeName);
    } else {
      ReadName(device, image, NVRAMVarBootPortName0, r.BootPortName);
      bootNodeName(device, &r);
    }
    r.BootLunNumber = static_cast<uint16_t>(get(device, image, NVRAMVarBootLunNumber));
    PrintStructBootParamsInfo(device, record);
    return 0;
  }
  r.NVMeEnable = static_cast<uint8_t>(get(device, image, NVRAMVarNVMeEnable));
  r.EnableSelectiveLogin = get(device, image, NVRAMVarEnableSelectiveLogin);
  r.EnableAltBootDevice = get(device, image, NVRAMVarEnableAltBootDevice);
  r.EnableBootOrderList = get(device, image, NVRAMVarEnableBootOrderList);
  r.EnableSelectiveLUN = get(device, image, NVRAMVarEnableSelectiveLUN);
  r.ForceWorldLogin = get(device, image, NVRAMVarForceWorldLogin);
  r.DisableBIOS = get(device, image, NVRAMVarDisableBIOS);
  r.EnableSelectableBoot = get(device, image, NVRAMVarEnableSelectableBoot);
  if (!excluded) r.EnableFabricAssignBootLun = get(device, image, NVRAMVarEnableFabricAssignBootLun);
  ReadName(device, image, NVRAMVarBootPortName0, r.BootPortName);
  r.BootLunNumber = static_cast<uint16_t>(get(device, image, NVRAMVarBootLunNumber));
  bootNodeName(device, &r);
  DecodeBootEntries(device, image, record, 1);
  PrintStructBootParamsInfo(device, record);
  return 0;
}

int32_t SetBootDeviceInfo(SDMDevice *device, const HBAParamsInfo *record) {
  if (!device || !record) return HBA_PARAM_NO_DEVICE;
  const uint32_t size = HbaNvramSize(device);
  // From the read of the image the settings change to the commit, no other
  // process changes the adapter.
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetBootDeviceInfo: %s", hbacore::AdapterChangeLock::RefusalText());
    return HBA_PARAM_WRITE_FAILED;
  }
  // The edit starts from what the adapter holds now, never from a stale copy.
  if (!hbacore::ReadNvramForChange(device, true)) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetBootDeviceInfo: Unable to read adapter NVRAM");
    return HBA_PARAM_READBACK_FAILED;
  }
  uint8_t image[kSdmNvramSize];
  memcpy(image, device->DeviceCurrentNVRAM, sizeof image);
  uint8_t base[kSdmNvramSize];
  const bool based = hbacore::DecodedNvram(device, base, size);
  const HBAParamsInfo &r = *record;
  // A value that does not fit its variable fails the commit before anything
  // is written. A value the record was read with is no change of the
  // caller's: the adapter's own stays.
  nvramvar::ImageWrites put(device, image, based ? base : nullptr);
  put.always(NVRAMVarSetOnWrite, 1);
  PutBootSettings(device, size, r, put);
  if (!put.fits()) {
    PADMLogMessage(CORE_MSG_DEBUG, "SetBootDeviceInfo: a value does not fit its NVRAM variable!");
    return HBA_PARAM_WRITE_FAILED;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "SetBootDeviceInfo: uActivateUpdate = %d", 1);
  int32_t rc = updateNVRam(device, image, size, 1, 1);
  PADMLogMessage(CORE_MSG_DEBUG, "SetBootDeviceInfo:  updateNVRam() returns %d", rc);
  // What the record was read with now holds its changes: a later commit of
  // it changes the members changed since.
  if (rc == 0 && based) {
    nvramvar::ImageWrites mine(device, base);
    PutBootSettings(device, size, r, mine);
    hbacore::RememberDecodedNvram(device, base, size);
  }
  return rc;
}

void PrintStructBootParamsInfo(SDMDevice *device, const HBAParamsInfo *record) {
  if (!device || !record) return;
  const HBAParamsInfo &r = *record;
  PADMLogMessage(CORE_MSG_DEBUG, "PrintStructBootParamsInfo: Boot Device Settings of HBA %d - %s",
                 static_cast<int>(device->Instance), sdm::Model(device));
  if (!g_bIsIA64Host) {
    PADMLogMessage(CORE_MSG_DEBUG, "%s", r.DisableBIOS ? "Enable BIOS= Disabled" : "Legacy BIOS Boot: Enabled");
  }
  PADMLogMessage(CORE_MSG_DEBUG, "Selective Login: %s", onOff(r.EnableSelectiveLogin));
  PADMLogMessage(CORE_MSG_DEBUG, "Selective LUN Login: %s", onOff(r.EnableSelectiveLUN));
  if (!g_bIsIA64Host) {
    PADMLogMessage(CORE_MSG_DEBUG, "Legacy BIOS Selectable Boot: %s", onOff(r.EnableSelectableBoot));
    PADMLogMessage(CORE_MSG_DEBUG, "World Login: %s", onOff(r.ForceWorldLogin));
    PADMLogMessage(CORE_MSG_DEBUG, "PrintStructBootParamsInfo: Fabric Assign Boot LUN: %s",
                   r.EnableFabricAssignBootLun == 1 ? "Enabled" : "Disabled");
  }
  ConstEntry e[8];
  nvramvar::BootEntries(r, e);
  logName("Prim Boot Port Name", e[0].name);
  PADMLogMessage(CORE_MSG_DEBUG, "Prim LUN ID=%d", *e[0].lun);
  for (int i = 1; i < 8; ++i) {
    char label[32];
    snprintf(label, sizeof label, "Alt%d Boot Port Name", i);
    logName(label, e[i].name);
    PADMLogMessage(CORE_MSG_DEBUG, "Alt%d Boot LUN ID=%d", i, *e[i].lun);
  }
}

uint8_t GetBfsConfigMode(void) { return gBfsConfigMode; }

uint8_t SetBfsConfigMode(uint8_t value) {
  if (value == 1) {
    gBfsConfigMode = 1;
  } else if (value == 2 || value == 4) {
    if (gBfsConfigMode == 1) {
      gBfsConfigMode = value;
    } else {
      gBfsConfigMode = static_cast<uint8_t>(gBfsConfigMode | value);
      return gBfsConfigMode;
    }
  }
  return value;
}

int32_t AddBootDeviceToDeviceList(const uint8_t *nodeName, const uint8_t *portName, uint32_t targetId, uint32_t lun,
                                  uint32_t entry, uint32_t opMode) {
  SDMBootDevice *e = static_cast<SDMBootDevice *>(calloc(1, sizeof(SDMBootDevice)));
  if (!e) return 115;
  if (nodeName) memcpy(e->TargetNodeName, nodeName, 8);
  if (portName) memcpy(e->TargetPortName, portName, 8);
  e->TargetID = targetId;
  e->LunID = lun;
  e->Entry = entry;
  e->OpMode = opMode;
  SDMBootDevice **tail = &g_SDMBootDeviceList;
  while (*tail) tail = &(*tail)->Next;
  *tail = e;
  return 0;
}

void PrintBootDeviceList(const SDMBootDevice *list) {
  for (const SDMBootDevice *e = list; e; e = e->Next) {
    char line[160];
    const uint8_t *n = e->TargetNodeName, *p = e->TargetPortName;
    snprintf(line, sizeof line,
             "Boot Cfg Type %u: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x "
             "TargetId %u LunId %u",
             e->Entry, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
             e->TargetID, e->LunID);
    pafxPrint(line);
  }
}

uint32_t CountBootDeviceEntry(const SDMBootDevice *list) {
  uint32_t n = 0;
  for (const SDMBootDevice *e = list; e; e = e->Next) ++n;
  return n;
}

void FreeSDMBootDeviceList(void) {
  SDMBootDevice *e = g_SDMBootDeviceList;
  while (e) {
    SDMBootDevice *next = e->Next;
    PADMLogMessage(CORE_MSG_DEBUG, "FreeSDMBootDeviceList: Deleting entry %d...", static_cast<int>(e->Entry));
    free(e);
    e = next;
  }
  g_SDMBootDeviceList = nullptr;
}

}  // extern "C"
