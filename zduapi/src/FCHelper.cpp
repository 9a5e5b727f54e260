// The adapter list tree: adapters (by serial number), their physical ports
// (by PCI bus, device and port number) and the Fibre Channel functions of
// each port (by WWNN and WWPN) with the API's own deep copy of the port's
// device record. Built from the local device list at every initialisation.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cnaflash/CnaImageVersions.h"
#include "core/AdapterFamilies.h"
#include "core/ChipFamily.h"
#include "core/AdapterPredicates.h"
#include "core/DeviceEnumeration.h"
#include "core/FabricNames.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/RecordPool.h"
#include "core/TextCopy.h"
#include "core/VersionPredicates.h"
#include "flash/MultibootVersion.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"
#include "zduapi/src/zduapi.h"

namespace {

// The adapter tree's target and LUN copies, one per record of the device
// database.
RecordPool gTargetCopies(sizeof(SDMTarget));
RecordPool gLunCopies(sizeof(ZDUAPILun));

constexpr size_t kMultibootBytes = 2048;

// Whether a tree's build reads each adapter's multiboot version
// (core_SetReadMultibootVersion).
bool gReadMultiboot = true;

void FormatWwn(const uint8_t *w, char *out, size_t size) { hbacore::HexText(out, size, w, 8, true, '-'); }

// A text member of a property record, bounded by its field.
void CopyField(char *dst, size_t dstSize, const uint8_t *src, size_t srcSize) {
  size_t n = 0;
  while (n < srcSize && n + 1 < dstSize && src[n]) ++n;
  memcpy(dst, src, n);
  dst[n] = '\0';
}

const HbaDeviceNodeProperty *Node(const SDMDevice *d) {
  return reinterpret_cast<const HbaDeviceNodeProperty *>(d->DeviceNodeProperty);
}
HbaDevicePortProperty *Port(SDMDevice *d) { return reinterpret_cast<HbaDevicePortProperty *>(d->DevicePortProperty); }
const HbaDeviceChipProperty *Chip(const SDMDevice *d) {
  return reinterpret_cast<const HbaDeviceChipProperty *>(d->DeviceChipProperty);
}

template <typename T>
T *ZeroNew() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

// The serial number the tree keys an adapter's entry by: its first 31
// characters, as the entry holds them.
void ReadEntrySerial(SDMDevice *device, char (&serial)[64]) {
  memset(serial, 0, sizeof serial);
  GetAdapterSerialNo(device, serial);
  serial[31] = '\0';
}

// The option-ROM and firmware texts of the node property: the option-ROM
// versions but the multiboot version.
void ReadOptionRomTexts(CoreAdapterEntry *entry, SDMDevice *device) {
  const HbaDeviceNodeProperty *node = Node(device);
  int family = GetVCXType(device);
  entry->FlashBIOSVersion[0] = entry->FCodeVersion[0] = entry->EFIVersion[0] = entry->FlashFirmwareVersion[0] = '\0';
  if (CoreFamilyHas(family, kTraitOptionRomTexts)) {
    char rom[sizeof node->OptionRomVersion + 1];
    CopyField(rom, sizeof rom, reinterpret_cast<const uint8_t *>(node->OptionRomVersion), sizeof node->OptionRomVersion);
    char clean[sizeof rom + 1];
    memset(clean, 0, sizeof clean);
    CleanStr(rom, clean);
    snprintf(entry->FlashBIOSVersion, sizeof entry->FlashBIOSVersion, "%.31s", clean);
    uint16_t flags = node->OptionRomFlags;
    if (flags & 0x4) {
      if (CoreFamilyHas(family, kTrait4GbOrNewer))
        snprintf(entry->FCodeVersion, sizeof entry->FCodeVersion, "%d.%02d", node->FCodeVersion[0],
                 node->FCodeVersion[1]);
      else
        snprintf(entry->FCodeVersion, sizeof entry->FCodeVersion, "%d.%02d.%02d", node->FCodeVersion[0],
                 node->FCodeVersion[1], node->FCodeVersion[2]);
    }
    if (flags & 0x2)
      snprintf(entry->EFIVersion, sizeof entry->EFIVersion, "%d.%02d", node->EfiVersion[0], node->EfiVersion[1]);
    if (flags & 0x1)
      snprintf(entry->FlashFirmwareVersion, sizeof entry->FlashFirmwareVersion, "%d.%02d.%02d",
               node->FlashFwVersion[0], node->FlashFwVersion[1], node->FlashFwVersion[2]);
  }
  ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() FlashBIOSVersion = %s", entry->FlashBIOSVersion);
  ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() FCodeVersion = %s", entry->FCodeVersion);
  ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() EFIVersion = %s", entry->EFIVersion);
  ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() FlashFirmwareVersion = %s", entry->FlashFirmwareVersion);

  CopyField(entry->FirmwareVersion, sizeof entry->FirmwareVersion,
            reinterpret_cast<const uint8_t *>(node->FirmwareVersion), sizeof node->FirmwareVersion);
  Trim(entry->FirmwareVersion);
  ZDU_LOG_DEBUG("FC PopulateAdapterEntryInfo() FirmwareVersion = %s", entry->FirmwareVersion);
}

// The multiboot version: from the firmware region of a 4 Gb or 8 Gb chip,
// else from the image versions on the adapter or, when those cannot be read,
// from its VPD.
void ReadMultibootText(CoreAdapterEntry *entry, SDMDevice *device) {
  // Each adapter's own multiboot version: nothing is carried over from the
  // adapter before it.
  memset(g_multibootVersion, 0, sizeof g_multibootVersion);
  if (GetVCX4GbType(device) || GetVCX8GbType(device)) {
    RetrieveFirmwareMBImageVersionFromAdapter(device, g_multibootVersion, sizeof g_multibootVersion);
    g_multibootVersion[sizeof g_multibootVersion - 1] = '\0';
  } else {
    SFlashImageVersion versions{};
    if (GetExistingCNAFlashImageVersions(device, &versions) == 0) {
      ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() MBVersions.ExistingMultibootVersionMajor = %d",
                    versions.MultibootExisting[0]);
      ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() MBVersions.ExistingMultibootVersionMinor = %d",
                    versions.MultibootExisting[1]);
      ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() MBVersions.ExistingMultibootVersionSubMinor = %d",
                    versions.MultibootExisting[2]);
      snprintf(g_multibootVersion, sizeof g_multibootVersion, "%d.%02d.%02d", versions.MultibootExisting[0],
               versions.MultibootExisting[1], versions.MultibootExisting[2]);
    } else {
      // The VPD walk keeps the RM, V9 or VV text it meets.
      GetHBAVPDData2(device);
    }
  }
  if (g_multibootVersion[0]) {
    snprintf(entry->FlashMultiBootVersion, sizeof entry->FlashMultiBootVersion, "%.31s", g_multibootVersion);
    ZDU_LOG_DEBUG("FC GetHBAOptionROMVersions() FlashMultiBootVersion = %s, pAdapterEntry = %u",
                  entry->FlashMultiBootVersion, static_cast<unsigned>(reinterpret_cast<uintptr_t>(entry)));
  }
}

void PopulateAdapterEntryInfo(CoreAdapterEntry *entry, SDMDevice *device) {
  ZduProfilerFrame frame("PopulateAdapterEntryInfo");
  const HbaDeviceChipProperty *chip = Chip(device);
  const HbaDeviceNodeProperty *node = Node(device);
  entry->AdapterType = GetAdapterFunctionType(chip->DeviceId);
  CopyField(entry->Manufacturer, sizeof entry->Manufacturer, reinterpret_cast<const uint8_t *>(node->Manufacturer),
            sizeof node->Manufacturer);
  entry->ChipRevision = chip->ChipRevision;
  entry->VendorID = chip->VendorId;
  entry->SubVendorID = chip->SubVendorId;
  entry->SubSystemID = chip->SubSystemId;
  entry->PciBusNumber = chip->PciBusNumber;
  CopyField(entry->AdapterModel, sizeof entry->AdapterModel, reinterpret_cast<const uint8_t *>(node->Model),
            sizeof node->Model);
  // FirmwareVersion (trimmed) comes with the option-ROM versions; the
  // multiboot version reads the adapter's flash or its VPD, unless the
  // caller said it does not show it.
  if (gReadMultiboot)
    GetHBAOptionROMVersions(entry, device);
  else
    ReadOptionRomTexts(entry, device);
}

template <typename List, typename Entry>
void Append(List *list, Entry *entry) {
  if (!list->pHead)
    list->pHead = entry;
  else
    list->pTail->pNext = entry;
  list->pTail = entry;
  ++list->count;
}

// One device record into the tree; false when memory ran out.
bool AddDevice(CoreAdapterEntryList *list, SDMDevice *device) {
  char serial[64];
  ReadEntrySerial(device, serial);
  char wwnn[32], wwpn[32];
  FormatWwn(sdm::Wwnn(device), wwnn, sizeof wwnn);
  FormatWwn(sdm::Wwpn(device), wwpn, sizeof wwpn);
  ZDU_LOG_DEBUG("BuildAdapterInfoForFC() - Found FC device with Serial Number = %s", serial);
  ZDU_LOG_DEBUG("BuildAdapterInfoForFC() - WWNN = %s, WWPN = %s", wwnn, wwpn);

  // Fabric names as the device database holds them (the last match wins).
  SDMDeviceList *database = GetDeviceList();
  for (SDMDevice *d = database ? database->head : nullptr; d; d = d->next) {
    if (memcmp(sdm::Wwpn(d), sdm::Wwpn(device), 8) != 0 || memcmp(sdm::Wwnn(d), sdm::Wwnn(device), 8) != 0) continue;
    HbaDevicePortProperty *to = Port(device);
    const HbaDevicePortProperty *from = Port(d);
    memmove(to->PrincipalFabricWWPN, from->PrincipalFabricWWPN, 8);
    memmove(to->AdjacentFabricWWN, from->AdjacentFabricWWN, 8);
  }

  int family = CoreGetVCXType(device);
  if (CoreFamilyHas(family, kTraitSupportedSpeedMask) && !isEsxDriverWithSupportedSpeed(Node(device)->DriverVersion)) {
    ZDU_LOG_DEBUG(
        "BuildAdapterInfoForFC() isDriverWithSupportedSpeed fails as current driver doesn't support speed "
        "information, so use the default values");
    uint8_t speed = 0x38;
    if (isMezz16GHBA(device))
      speed = 0x20;
    else if (isMezz32GHBA(device))
      speed = 0x40;
    else if (isVarek32GHBA(device) || isSarnick32GHBA(device))
      speed = 0x70;
    Port(device)->SupportedSpeed = speed;
  }

  CoreAdapterEntry *adapter = FindAdapterEntryUsingSerialNo(list, serial);
  if (!adapter) {
    ZduProfilerFrame frame("CreateAdapterEntry");
    adapter = core_CreateAdapterEntry();
    if (!adapter) return false;
    snprintf(adapter->SerialNumber, sizeof adapter->SerialNumber, "%.31s", serial);
    ZDU_LOG_DEBUG("CreateAdapterEntry() created an adapter with serial number = %s", serial);
    Append(list, adapter);
    PopulateAdapterEntryInfo(adapter, device);
  }

  const HbaDeviceChipProperty *chip = Chip(device);
  uint8_t bus = static_cast<uint8_t>(chip->PciBusNumber & 0xFF);
  uint8_t devNumber = static_cast<uint8_t>((chip->PciDevFunc >> 3) & 0x1F);
  uint8_t function = static_cast<uint8_t>(chip->PciDevFunc & 0x7);
  uint8_t portNumber = GetPhyPortNumber(device);

  CorePhyPortEntry *port = nullptr;
  {
    ZduProfilerFrame frame("FindPhyPortEntry");
    for (CorePhyPortEntry *p = adapter->pPhyPortList ? adapter->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      if (p->BusNumber == bus && p->DeviceNumber == devNumber && p->PortNumber == portNumber) {
        port = p;
        break;
      }
  }
  if (!port) {
    ZduProfilerFrame frame("CreatePhyPortEntry");
    if (!adapter->pPhyPortList && !(adapter->pPhyPortList = core_CreatePhyPortList())) return false;
    port = core_CreatePhyPortEntry();
    if (!port) return false;
    port->PortNumber = portNumber;
    port->BusNumber = bus;
    port->DeviceNumber = devNumber;
    Append(adapter->pPhyPortList, port);
    ZDU_LOG_DEBUG("CreatePhyPortEntry() Physical Port number = %u", portNumber);
    ZDU_LOG_DEBUG("CreatePhyPortEntry() Bus number = %u", bus);
    ZDU_LOG_DEBUG("CreatePhyPortEntry() Device number = %u", devNumber);
  }

  CoreProtocolEntry *protocol = nullptr;
  {
    ZduProfilerFrame frame("FindProtocolEntry");
    for (CoreProtocolEntry *e = port->pProtocolList ? port->pProtocolList->pHead : nullptr; e; e = e->pNext)
      if (memcmp(e->WWNN, sdm::Wwnn(device), 8) == 0 && memcmp(e->WWPN, sdm::Wwpn(device), 8) == 0) {
        protocol = e;
        break;
      }
  }
  if (!protocol) {
    ZduProfilerFrame frame("CreateProtocolEntry");
    if (!port->pProtocolList && !(port->pProtocolList = core_CreateProtocolList())) return false;
    protocol = core_CreateProtocolEntry();
    if (!protocol) return false;
    memcpy(protocol->WWNN, sdm::Wwnn(device), 8);
    memcpy(protocol->WWPN, sdm::Wwpn(device), 8);
    ZDU_LOG_DEBUG("CreateProtocolEntry() WWNN = %s", wwnn);
    ZDU_LOG_DEBUG("CreateProtocolEntry() WWPN = %s", wwpn);
    Append(port->pProtocolList, protocol);
  }

  ZduProfilerFrame frame("PopulateProtocolEntryInfo");
  int copied = CopyToZDUAPISDMDevice(device, &protocol->Device);
  protocol->BusNumber = bus;
  protocol->DeviceNumber = devNumber;
  protocol->FunctionNumber = function;
  protocol->ProtocolType = CoreFamilyHas(GetVCXType(device), kTraitFcoe) ? ZDUAPI_PROTOCOL_FCOE : ZDUAPI_PROTOCOL_FC;
  ZDU_LOG_DEBUG("PopulateProtocolEntryInfo() BusNumber = %u", bus);
  ZDU_LOG_DEBUG("PopulateProtocolEntryInfo() DeviceNumber = %u", devNumber);
  ZDU_LOG_DEBUG("PopulateProtocolEntryInfo() FunctionNumber = %u", function);
  return copied == 0;
}

}  // namespace

extern "C" {

char g_multibootVersion[2048] = "";

CoreAdapterEntryList *core_CreateAdapterEntryList(void) {
  ZduProfilerFrame frame("core_CreateAdapterEntryList");
  return ZeroNew<CoreAdapterEntryList>();
}
CorePhyPortList *core_CreatePhyPortList(void) {
  ZduProfilerFrame frame("core_CreatePhyPortList");
  return ZeroNew<CorePhyPortList>();
}
CoreProtocolList *core_CreateProtocolList(void) {
  ZduProfilerFrame frame("core_CreateProtocolList");
  return ZeroNew<CoreProtocolList>();
}
CoreAdapterEntry *core_CreateAdapterEntry(void) {
  ZduProfilerFrame frame("core_CreateAdapterEntry");
  return ZeroNew<CoreAdapterEntry>();
}
CorePhyPortEntry *core_CreatePhyPortEntry(void) {
  ZduProfilerFrame frame("core_CreatePhyPortEntry");
  return ZeroNew<CorePhyPortEntry>();
}
CoreProtocolEntry *core_CreateProtocol(void) {
  ZduProfilerFrame frame("core_CreateProtocol");
  return ZeroNew<CoreProtocolEntry>();
}
CoreProtocolEntry *core_CreateProtocolEntry(void) {
  ZduProfilerFrame frame("core_CreateProtocolEntry");
  return ZeroNew<CoreProtocolEntry>();
}

#define ZERO_FN(fn, type)          \
  void fn(type *p) {               \
    ZduProfilerFrame frame(#fn);   \
    if (p) memset(p, 0, sizeof *p); \
  }
ZERO_FN(core_ZeroAdapterEntryMem, CoreAdapterEntry)
ZERO_FN(core_ZeroAdapterEntryListMem, CoreAdapterEntryList)
ZERO_FN(core_ZeroPhyPortMem, CorePhyPortEntry)
ZERO_FN(core_ZeroPhyPortListMem, CorePhyPortList)
ZERO_FN(core_ZeroProtocolMem, CoreProtocolEntry)
ZERO_FN(core_ZeroProtocolListMem, CoreProtocolList)
#undef ZERO_FN

void FreeLunList(SDMLunList *list) {
  if (!list) return;
  // The LUN records of a copied target are ZDUAPILun records.
  ZDUAPILun *lun = reinterpret_cast<ZDUAPILun *>(list->head);
  while (lun) {
    ZDUAPILun *next = lun->pNext;
    gLunCopies.Give(lun);
    lun = next;
  }
  list->head = list->tail = nullptr;
  list->count = 0;
}

void FreeTargetList(SDMTargetList *list) {
  if (!list) return;
  SDMTarget *t = list->head;
  while (t) {
    SDMTarget *next = t->next;
    FreeLunList(&t->LunList);
    gTargetCopies.Give(t);
    t = next;
  }
  list->head = list->tail = nullptr;
  list->count = 0;
}

int core_FreeProtocolList(CoreProtocolList *list) {
  if (!list) return 0;
  CoreProtocolEntry *e = list->pHead;
  while (e) {
    CoreProtocolEntry *next = e->pNext;
    FreeTargetList(&e->Device.TargetList);
    free(e);
    e = next;
  }
  free(list);
  return 0;
}

int core_FreePhyPortList(CorePhyPortList *list) {
  if (!list) return 0;
  CorePhyPortEntry *p = list->pHead;
  while (p) {
    CorePhyPortEntry *next = p->pNext;
    core_FreeProtocolList(p->pProtocolList);
    free(p);
    p = next;
  }
  free(list);
  return 0;
}

int core_FreeAdapterList(CoreAdapterEntryList *list) {
  ZduProfilerFrame frame("core_FreeAdapterList");
  if (!list) return 0;
  CoreAdapterEntry *a = list->pHead;
  while (a) {
    CoreAdapterEntry *next = a->pNext;
    core_FreePhyPortList(a->pPhyPortList);
    free(a);
    a = next;
  }
  free(list);
  return 0;
}

void core_SetReadMultibootVersion(uint32_t read) { gReadMultiboot = read != 0; }

CoreAdapterEntry *FindAdapterEntryUsingSerialNo(CoreAdapterEntryList *list, const char *serial) {
  ZduProfilerFrame frame("FindAdapterEntryUsingSerialNo");
  if (!serial) serial = "";
  ZDU_LOG_DEBUG("FindAdapterEntryUsingSerialNo() entered with serial number = %s", serial);
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    if (strcasecmp(a->SerialNumber, serial) == 0) {
      ZDU_LOG_DEBUG("FindAdapterEntryUsingSerialNo() found a matching adapter = %s", serial);
      return a;
    }
  ZDU_LOG_DEBUG("FindAdapterEntryUsingSerialNo() did not find an adapter with matching serial number = %s", serial);
  return nullptr;
}

int CopyToZDUAPISDMDevice(const SDMDevice *from, ZDUAPISDMDevice *to) {
  ZduProfilerFrame frame("CopyToZDUAPISDMDevice");
  if (!from || !to) return ZDUAPI_ERROR_INVALID_PARAMETER;
  FreeTargetList(&to->TargetList);
  memset(to, 0, sizeof *to);
  to->NotificationStatus = from->NotificationStatus;
  to->DeviceHandle = from->DeviceHandle;
  to->Instance = from->Instance;
  memcpy(to->DeviceChipProperty, from->DeviceChipProperty, sizeof to->DeviceChipProperty);
  memcpy(to->DeviceDriverProperty, from->DeviceDriverProperty, sizeof to->DeviceDriverProperty);
  memcpy(to->DeviceNodeProperty, from->DeviceNodeProperty, sizeof to->DeviceNodeProperty);
  memcpy(to->DevicePortProperty, from->DevicePortProperty, sizeof to->DevicePortProperty);
  memcpy(to->DeviceStatistics, from->DeviceStatistics, sizeof to->DeviceStatistics);
  to->DeviceFlashSequenceNumber = from->DeviceFlashSequenceNumber;
  to->Reserved1 = from->Reserved1;
  memcpy(to->DeviceInitialNVRAM, from->DeviceInitialNVRAM, sizeof to->DeviceInitialNVRAM);
  memcpy(to->DeviceCurrentNVRAM, from->DeviceCurrentNVRAM, sizeof to->DeviceCurrentNVRAM);
  to->DeviceFlags = from->DeviceFlags;
  to->BeaconStatus = from->BeaconStatus;
  to->QoSVal = from->QoSVal;
  to->QoSType = from->QoSType;
  memcpy(to->NvmeHostInfo, from->NvmeHostInfo, sizeof to->NvmeHostInfo);

  ZDU_LOG_DEBUG("CopyToZDUAPISDMDevice() Before CopyTargetList copy");
  int status = 0;
  for (const SDMTarget *src = from->TargetList.head; src && status == 0; src = src->next) {
    // Every byte is copied, so the record is not cleared first.
    SDMTarget *t = static_cast<SDMTarget *>(gTargetCopies.Take());
    if (!t) {
      status = ZDUAPI_ERROR_NO_MEMORY;
      break;
    }
    memcpy(t, src, sizeof *t);
    t->next = t->prev = nullptr;
    t->LunList.head = t->LunList.tail = nullptr;
    t->LunList.count = 0;
    t->prev = to->TargetList.tail;
    if (to->TargetList.tail)
      to->TargetList.tail->next = t;
    else
      to->TargetList.head = t;
    to->TargetList.tail = t;
    ++to->TargetList.count;
    ZDUAPILun *last = nullptr;
    for (const SDMLun *l = src->LunList.head; l; l = l->next) {
      // The bytes up to the links are copied and the links set, so the
      // record is not cleared first.
      static_assert(offsetof(ZDUAPILun, pPrev) + sizeof(ZDUAPILun *) == sizeof(ZDUAPILun),
                    "the links end the LUN copy");
      ZDUAPILun *copy = static_cast<ZDUAPILun *>(gLunCopies.Take());
      if (!copy) {
        status = ZDUAPI_ERROR_NO_MEMORY;
        break;
      }
      memcpy(copy, l, offsetof(ZDUAPILun, pNext));
      copy->pNext = nullptr;
      copy->pPrev = last;
      if (last)
        last->pNext = copy;
      else
        t->LunList.head = reinterpret_cast<SDMLun *>(copy);
      last = copy;
      t->LunList.tail = reinterpret_cast<SDMLun *>(copy);
      ++t->LunList.count;
    }
  }
  ZDU_LOG_DEBUG("CopyToZDUAPISDMDevice() After CopyTargetList copy");
  return status;
}

uint8_t GetPhyPortNumber(SDMDevice *device) {
  if (!device) return 0;
  if (isVirtualPortHBA(device)) return Chip(device)->PhysPortNumber;
  return static_cast<uint8_t>(GetPortIndex(device));
}

void GetHBAOptionROMVersions(CoreAdapterEntry *entry, SDMDevice *device) {
  ZduProfilerFrame frame("GetHBAOptionROMVersions");
  if (!entry || !device) return;
  ReadOptionRomTexts(entry, device);
  ReadMultibootText(entry, device);
}

void PrintVPDField(const uint8_t *field, const uint8_t *value, uint32_t length) {
  if (!field || !value) return;
  size_t n = length < kMultibootBytes - 1 ? length : kMultibootBytes - 1;
  if ((field[0] == 'R' && field[1] == 'M') || (field[0] == 'V' && field[1] == '9')) {
    char text[kMultibootBytes];
    memcpy(text, value, n);
    text[n] = '\0';
    const char *p = text;
    while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
    snprintf(g_multibootVersion, sizeof g_multibootVersion, "%s", p);
  } else if (field[0] == 'V' && field[1] == 'V') {
    memset(g_multibootVersion, 0, sizeof g_multibootVersion);
    memcpy(g_multibootVersion, value, n);
  }
}

void PrintVPD(const uint8_t *buffer, uint32_t length) {
  ZDU_LOG_DEBUG("Zendar_FC_Port:GetHBAVPDData2: Inside PrintVPD...");
  uint32_t pos = 0;
  while (buffer && pos < length) {
    uint8_t tag = buffer[pos];
    if (tag == 0x78) {
      break;
    } else if (tag == 0x90 || tag == 0x91 || tag == 0) {
      pos += 3;
      continue;
    }
    uint32_t fieldLength;
    if (tag == 0x82) {
      if (pos + 3 > length) break;
      fieldLength = static_cast<uint32_t>(buffer[pos + 1]) | (static_cast<uint32_t>(buffer[pos + 2]) << 8);
    } else {
      if (pos + 3 > length) break;
      fieldLength = buffer[pos + 2];
    }
    // A field may not reach past the end of what was read.
    if (fieldLength > length - pos - 3) break;
    if (tag != 0x82) PrintVPDField(buffer + pos, buffer + pos + 3, fieldLength);
    pos += fieldLength + 3;
  }
  ZDU_LOG_DEBUG("Zendar_FC_Port:GetHBAVPDData2: Exiting PrintVPD...");
}

uint32_t GetAdapterFunctionType(uint16_t id) { return CoreAdapterFamilyRow(id)->functionType; }

int GetVCX4GbType(const SDMDevice *device) {
  return device ? CoreAdapterFamilyRow(Chip(device)->DeviceId)->speed4Gb : 0;
}

int GetVCX8GbType(const SDMDevice *device) {
  return device && CoreAdapterFamilyHas(Chip(device)->DeviceId, kFactApi8Gb) ? 1 : 0;
}

int GetVCX4GbOrNewerType(const SDMDevice *device) {
  return device && CoreFamilyHas(GetVCXType(device), kTrait4GbOrNewer) ? 1 : 0;
}

int BuildAdapterInfoForFC(CoreAdapterEntryList *list) {
  ZduProfilerFrame frame("BuildAdapterInfoForFC");
  fcZDFUInit();
  SDMDeviceList *devices = GetMyDeviceList();
  if (!list || !devices || !devices->head) return 0;
  CoreUpdateFabricWWN();
  // The target and LUN copies of the whole list, each kind from one block
  // sized for them.
  size_t targets = 0, luns = 0;
  for (SDMDevice *d = devices->head; d; d = d->next)
    for (const SDMTarget *t = d->TargetList.head; t; t = t->next) {
      ++targets;
      luns += t->LunList.count;
    }
  gTargetCopies.Reserve(targets);
  gLunCopies.Reserve(luns);
  for (SDMDevice *d = devices->head; d; d = d->next)
    if (!AddDevice(list, d)) {
      ZDU_LOG_ERROR("BuildAdapterInfoForFC() out of memory");
      return ZDUAPI_ERROR_NO_MEMORY;
    }
  return 0;
}

SDMDevice *GetSDMDevice(const ZDUAPISDMDevice *handle) {
  ZduProfilerFrame frame("GetSDMDevice");
  if (!handle) return nullptr;
  SDMDeviceList *devices = GetMyDeviceList();
  for (SDMDevice *d = devices ? devices->head : nullptr; d; d = d->next)
    if (memcmp(sdm::Wwnn(d), handle->DeviceNodeProperty, 8) == 0 &&
        memcmp(sdm::Wwpn(d), handle->DevicePortProperty, 8) == 0)
      return d;
  return nullptr;
}

}  // extern "C"
