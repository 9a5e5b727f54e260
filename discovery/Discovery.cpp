// Device discovery: opens every adapter port into the device database.
#include "core/Discovery.h"

#include <string.h>

#include "core/CoreHooks.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/DriverCaps.h"
#include "core/OsLayer.h"
#include "core/RunBuffer.h"
#include "core/SdmDevice.h"
#include "core/ZdCalls.h"
#include "targets/BindMode.h"
#include "targets/Failover.h"
#include "targets/StoreFiles.h"

namespace {

constexpr int kLogInfo = 1;
constexpr int kLogWarning = 2;
constexpr int kLogError = 3;
constexpr int kLogDebug = 100;

constexpr uint32_t kMaxInstance = 30;
constexpr uint32_t kNoMoreAdapters = 0x2000006D;
constexpr uint32_t kAdapterNotUsable = 0x20000071;
constexpr uint32_t kOpenRetryBudget = 5;  // at most 6 waits between two good opens
constexpr uint32_t kOpenRetrySeconds = 5;

// Ports of the last discovery that could not be read (CoreUnreadablePortCount).
uint32_t gUnreadablePorts = 0;

bool ModelIs47xx(const SDMDevice *d) {
  char model[33];
  memcpy(model, sdm::Model(d), 32);
  model[32] = '\0';
  return strstr(model, "47") != nullptr;
}

// Whether the discovery scope lets the port find targets (by its WWPN).
bool ScopeCoversPort(const SDMDevice *d) {
  static const uint8_t kAny[8] = {0};
  const uint8_t *port = CoreGetTargetDiscoveryScope()->PortName;
  return memcmp(port, kAny, 8) == 0 || memcmp(port, sdm::Wwpn(d), 8) == 0;
}

void InsertOrDrop(SDMDevice *dev, bool operational) {
  if (AddDeviceToDeviceList(dev) != 0) {
    CoreLogMessage(kLogWarning, "Duplicate device found: Instance = (%d)", dev->Instance);
    DeleteDevice(dev);
    return;
  }
  if (!operational) return;
  uint32_t rc = ZdCall(SDEnableAen, dev->DeviceHandle);
  if (rc == 0) {
    dev->DeviceFlags |= kSdmDevAenEnabled;
  } else {
    CoreLogMessage(kLogInfo, "SDEnableAen failed (0x%x) (%s)", rc, ZdErrorText(rc));
    dev->DeviceFlags &= ~kSdmDevAenEnabled;
  }
}

}  // namespace

extern "C" {

void CreateNewSDMDevice(uint32_t handle, uint32_t instance) {
  SDMDevice *dev = CreateNewDevice();
  if (!dev) return;
  dev->Instance = instance;
  dev->DeviceHandle = handle;
  dev->DeviceFlags &= ~(kSdmDevTargetFailover | kSdmDevLunFailover);
  dev->Reserved2 = 'U';

  uint32_t cap = 0;
  const char *word = "**Unknown**";
  uint32_t rc = FVXFoGetFoCapability(handle, &cap);
  if (rc != 0) {
    CoreLogMessage(kLogInfo, "FVXFoGetFoCapability failed (0x%x) (%s)", rc, ZdErrorText(rc));
  } else if (cap == 0x30000003) {
    dev->DeviceFlags |= kSdmDevTargetFailover;
    word = "Target-Level";
  } else if (cap == 0x30000004) {
    dev->DeviceFlags |= kSdmDevLunFailover;
    word = "Lun-Level";
  } else if (cap == 0x30000002) {
    word = "**No**";
  }
  CoreLogMessage(kLogDebug, "HBA has %s failover capabilities...", word);

  bool operational = true;
  rc = ZdCall(SDGetHbaDeviceDriverProperty, handle, 0u, reinterpret_cast<HbaDeviceDriverProperty *>(dev->DeviceDriverProperty));
  if (rc != 0) CoreLogMessage(kLogDebug, "SDGetHbaDeviceDriverProperty failed (0x%x) (%s)", rc, ZdErrorText(rc));
  uint32_t ext = sdm::DriverExtAttributes(dev);
  CoreLogMessage(kLogDebug, "Driver ExtAttributes=0x%x", ext);
  if (ext & 0x4) {
    CoreLogMessage(kLogDebug, "Driver Status Flags=0x%x", sdm::DriverStatusFlags(dev));
    if (sdm::DriverStatusFlags(dev) != 0) operational = false;
  }

  rc = ZdCall(SDGetHbaDeviceChipProperty, handle, 0u, reinterpret_cast<HbaDeviceChipProperty *>(dev->DeviceChipProperty));
  if (rc != 0) CoreLogMessage(kLogInfo, "SDGetHbaDeviceChipProperty failed (0x%x) (%s)", rc, ZdErrorText(rc));
  rc = ZdCall(SDGetHbaDeviceNodeProperty, handle, 0u, reinterpret_cast<HbaDeviceNodeProperty *>(dev->DeviceNodeProperty));
  if (rc != 0) {
    CoreLogMessage(kLogInfo, "SDGetHbaDeviceNodeProperty failed (0x%x) (%s)", rc, ZdErrorText(rc));
    ++gUnreadablePorts;
  }
  rc = ZdCall(SDGetHbaDevicePortProperty, handle, 0u, reinterpret_cast<HbaDevicePortProperty *>(dev->DevicePortProperty));
  if (rc != 0) CoreLogMessage(kLogInfo, "SDGetHbaDevicePortProperty failed (0x%x) (%s)", rc, ZdErrorText(rc));
  const uint8_t *w = sdm::Wwpn(dev);
  const uint8_t *p = sdm::PortId(dev);
  CoreLogMessage(kLogDebug,
                 "CreateNewSDMDevice WWPN: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x PortID: %02x:%02x:%02x", w[0],
                 w[1], w[2], w[3], w[4], w[5], w[6], w[7], p[0], p[1], p[2]);

  if (operational) {
    rc = ZdCall(SDGetBeaconControl, handle, &dev->BeaconStatus);
    if (rc != 0 && ModelIs47xx(dev))
      CoreLogMessage(kLogInfo, "SDGetBeaconControl failed (0x%x) (%s)", rc, ZdErrorText(rc));
    rc = ZdCall(SDGetStatistics, handle, 0u, reinterpret_cast<HbaDeviceStatistics *>(dev->DeviceStatistics));
    if (rc != 0) CoreLogMessage(kLogInfo, "SDGetStatistics failed (0x%x) (%s)", rc, ZdErrorText(rc));
    uint8_t host[512];
    memset(host, 0, sizeof(host));
    rc = ZdCall(SDGetNVMeHostInfo, handle, 0u, host, 0u);
    if (rc == 0)
      memcpy(dev->NvmeHostInfo, host, sizeof(host));
    else
      CoreLogMessage(kLogInfo, "SDGetNVMeHostInfo failed (0x%x) (%s)", rc, ZdErrorText(rc));
  }

  dev->DeviceFlashSequenceNumber = 0;
  dev->Reserved1 = 0;
  rc = ZdCall(SDGetNVRam, handle, 0u, 2u, dev->DeviceInitialNVRAM, static_cast<uint32_t>(kSdmNvramSize));
  if (rc != 0) CoreLogMessage(kLogInfo, "SDGetNVRam failed (0x%x) (%s)", rc, ZdErrorText(rc));
  rc = ZdCall(SDGetNVRam, handle, 0u, 1u, dev->DeviceCurrentNVRAM, static_cast<uint32_t>(kSdmNvramSize));
  if (rc != 0) CoreLogMessage(kLogInfo, "SDGetNVRam failed (0x%x) (%s)", rc, ZdErrorText(rc));

  if (!operational) {
    InsertOrDrop(dev, false);
    return;
  }
  if (CoreGetTargestLUNDiscoveryOption() && ScopeCoversPort(dev)) {
    BindModeScope bindMode(dev);
    RetrieveTargetSummaryForDevice(dev);
    RetrievePortSummaryForDevice(dev);
    uint32_t mode = 1;
    if (isBindByPortName(dev, &mode) != 0) mode = 1;
    if (mode == 0) RetrieveTargetPersistForDevice(dev);
    RetrieveLunDataForTargets(dev);
    RetrieveTargetDataForTargets(dev);
    if (dev->DeviceFlags & kSdmDevLunFailover) RetrievePathInfoForTargets(dev);
  }
  InsertOrDrop(dev, true);
}

uint32_t CoreInitializeDevices(void) {
  // Every port reads the driver's options from the same modules files.
  fo_files::ReadMemo modulesFiles;
  DiscoveryRun run;
  gUnreadablePorts = 0;
  uint32_t budget = 0;
  uint32_t instance = 0;
  while (instance <= kMaxInstance) {
    uint32_t handle = 0;
    uint32_t rc = ZdCall(SDOpenDevice, instance, &handle);
    if (rc == 0) {
      CoreLogMessage(kLogDebug, "Found Zendar HBA - instance (%d)", instance);
      CreateNewSDMDevice(handle, instance);
      budget = 0;
      instance++;
    } else if (rc == kNoMoreAdapters) {
      break;
    } else if (rc == kAdapterNotUsable) {
      if (budget <= kOpenRetryBudget) {
        CoreLogMessage(kLogDebug, "SDOpenDevice: instance (%d) failed (0x%x) (%s) - retrying after %d seconds",
                       instance, rc, ZdErrorText(rc), kOpenRetrySeconds);
        budget++;
        OSSSleep(kOpenRetrySeconds);
      } else {
        CoreLogMessage(kLogInfo,
                       "Found *UNSUPPORTED* Zendar HBA - instance (%d) -- Please check the README file for "
                       "supported adapters and driver versions.",
                       instance);
        ++gUnreadablePorts;
        instance++;
      }
    } else {
      CoreLogMessage(kLogError, "SDOpenDevice: instance (%d) failed (0x%x) (%s) - skipping instance", instance, rc,
                     ZdErrorText(rc));
      ++gUnreadablePorts;
      instance++;
    }
  }
  for (SDMDevice *d = GetDeviceList()->head; d; d = d->next) {
    if (CoreIsDriverWithRemotePortInfoSupport(d))
      RetrieveRemotePortInfoForTargets(d);
    else
      RetrieveSecureInfoForTargets(d);
  }
  // Every LUN of the list was made and named above: the targets' properties
  // are read again, the names are not asked a second time.
  if (CoreGetTargestLUNDiscoveryOption()) CoreRefreshDiscoveredTargets();
  ReleaseDiscoveryRunBuffers();
  TrimDeviceRecords();
  return 0;
}

uint32_t CoreUnreadablePortCount(void) { return gUnreadablePorts; }

uint32_t CoreReinitializeDevices(uint32_t reason) {
  SDMDevice *old = CloneCopySDMDeviceList(GetDeviceList());
  RemoveAllDevicesFromDeviceList();
  CoreInitializeDevices();
  OSSUpdateCoreDevices();
  for (SDMDevice *o = old; o; o = o->next) {
    SDMDevice *n = FindDeviceInDeviceList(o);
    if (n)
      n->NotificationStatus = o->NotificationStatus & 0x1001;
    else
      CoreLogMessage(kLogDebug, "DeviceStatePersist: Cannot find HBA - instance (%d) to maintain", o->Instance);
  }
  CloneFreeSDMDeviceList(old);
  SDMDevice *first = GetDeviceList()->head;
  if (first) CoreGenerateHostNotificationAlarm(first->Instance, reason, 0, nullptr);
  return 0;
}

}  // extern "C"
