// Fabric topology held per HBA API adapter index: built from the fabric
// configuration server (or, without a fabric, from the adapter's discovered
// ports) and read by the topology display.
#include "core/TopologyScan.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/FabricConfigQueries.h"
#include "core/SdmDevice.h"

namespace {

constexpr uint32_t kBeaconOnWord = 0x1ED0017;
constexpr uint32_t kBeaconOffWord = 0x1ED00FF;
constexpr size_t kInquirySize = 96;
constexpr size_t kSenseSize = 32;

using hbacore::Be32;

uint32_t BeaconFromRecord(const SDMDevice *rec) {
  if (!rec) return kTopoBeaconUnknown;
  if (rec->BeaconStatus == kBeaconOnWord) return kTopoBeaconOn;
  if (rec->BeaconStatus == kBeaconOffWord) return kTopoBeaconOff;
  return kTopoBeaconUnknown;
}

// Entry count of a list response, bounded by what its buffer can hold.
uint32_t BoundedCount(const uint8_t *response, size_t responseSize, size_t entrySize) {
  uint32_t n = Be32(response + 16);
  size_t room = (responseSize - 20) / entrySize;
  return n > room ? static_cast<uint32_t>(room) : n;
}

struct ScanBuffers {
  uint8_t *inquiry;
  uint8_t *sense;
};

// Identifies an attached device: INQUIRY through the HBA API when it knows
// the port, else the device database's targets of this adapter, then this
// host's own adapter ports.
void IdentifyAttached(HBA_HANDLE handle, const SDMDevice *rec, TopoAttachedDevice *node, uint8_t portType,
                      const ScanBuffers &buf) {
  HBA_WWN wwn;
  memcpy(wwn.wwn, node->portName, 8);
  HBA_PORTATTRIBUTES attrs;
  memset(&attrs, 0, sizeof attrs);
  if (HBA_GetPortAttributesByWWN(handle, wwn, &attrs) == HBA_STATUS_OK) {
    memset(buf.inquiry, 0, kInquirySize);
    memset(buf.sense, 0, kSenseSize);
    HBA_STATUS st = HBA_SendScsiInquiry(handle, wwn, 0, 0, 0, buf.inquiry, kInquirySize, buf.sense, kSenseSize);
    uint8_t senseKey = buf.sense[2] & 0x0F;
    if (st == HBA_STATUS_OK && senseKey == 0) {
      node->deviceType = buf.inquiry[0] & 0x1F;
      node->qualifier = buf.inquiry[0] >> 5;
      node->modifier = buf.inquiry[1] & 0x7F;
      memcpy(node->vendor, buf.inquiry + 8, sizeof node->vendor);
      memcpy(node->product, buf.inquiry + 16, sizeof node->product);
      memcpy(node->revision, buf.inquiry + 32, sizeof node->revision);
      CoreLogMessage(CORE_MSG_DEBUG, "************************************************************");
      CoreLogMessage(CORE_MSG_DEBUG, "\tDevice type: %x, qualifier: %x, modifier: %x", node->deviceType,
                     node->qualifier, node->modifier);
      CoreLogMessage(CORE_MSG_DEBUG, "\tVendor: %.8s, product: %.16s, revision: %.4s", node->vendor,
                     node->product, node->revision);
      CoreLogMessage(CORE_MSG_DEBUG, "************************************************************");
    } else {
      if (st != HBA_STATUS_OK) {
        CoreLogMessage(CORE_MSG_DEBUG, "\tHBA_SendScsiInquiry: Status Error %x.", st);
      } else {
        CoreLogMessage(CORE_MSG_DEBUG, "\t SenseKey value from SenseBuffer returned : %x \r ", senseKey);
      }
      if (rec) {
        for (const SDMTarget *t = rec->TargetList.head; t; t = t->next) {
          if (memcmp(sdm::PortWwn(t), node->portName, 8) == 0) {
            node->deviceType = 0;
            memcpy(node->nodeName, sdm::NodeWwn(t), 8);
            break;
          }
        }
      }
    }
  }
  if (node->deviceType != 'c' || portType == 0x84) return;

  // Still unknown: it may be one of this host's own adapter ports.
  HBA_UINT32 count = HBA_GetNumberOfAdapters();
  for (HBA_UINT32 a = 0; a < count; a++) {
    char name[256];
    if (HBA_GetAdapterName(a, name) != HBA_STATUS_OK) continue;
    HBA_HANDLE h = HBA_OpenAdapter(name);
    if (h == 0) continue;
    HBA_ADAPTERATTRIBUTES aa;
    memset(&aa, 0, sizeof aa);
    const bool matched = hbacore::HbaApiPortByName(h, node->portName, &aa) >= 0;
    if (matched) {
      memcpy(node->identity, aa.SerialNumber, sizeof node->identity);
      node->identity[sizeof node->identity - 1] = '\0';
      node->beaconState = BeaconFromRecord(FindSDMAPIAdapterByWWPN(node->portName));
      CoreLogMessage(CORE_MSG_DEBUG, "Got adapter serial number:  %s, number:  %d.", node->identity, a);
      const uint8_t *w = node->portName;
      CoreLogMessage(CORE_MSG_DEBUG, "For attached WWPN 0x%02x%02x%02x%02x%02x%02x%02x%02x\n", w[0], w[1], w[2],
                     w[3], w[4], w[5], w[6], w[7]);
    }
    HBA_CloseAdapter(h);
    if (matched) break;
  }
}

TopoAttachedDevice *NewAttached(const uint8_t *portName) {
  auto *node = static_cast<TopoAttachedDevice *>(CoreZMalloc(sizeof(TopoAttachedDevice)));
  if (!node) return nullptr;
  memcpy(node->portName, portName, 8);
  node->deviceType = 'c';
  node->beaconState = kTopoBeaconUnknown;
  return node;
}

// One element of the fabric with its addresses, ports and attached devices;
// false when memory runs out (what was built stays linked).
bool BuildElement(HBA_HANDLE handle, const SDMDevice *rec, InterConnectElement *ie, const ScanBuffers &buf) {
  if (uint8_t *r = GetInterconnectElementType(handle, ie->name)) {
    ie->type = r[19];
    free(r);
  }
  if (uint8_t *r = GetInterconnectElementDomainID(handle, ie->name)) {
    ie->domainId = r[17];
    free(r);
  }
  if (uint8_t *r = GetInterconnectElementManagementAddressList(handle, ie->name)) {
    uint32_t n = BoundedCount(r, kGmalResponseSize, 256);
    TopoManagementAddress **tail = &ie->addresses;
    for (uint32_t i = 0; i < n; i++) {
      const uint8_t *entry = r + 20 + 256 * i;
      auto *ma = static_cast<TopoManagementAddress *>(CoreZMalloc(sizeof(TopoManagementAddress)));
      if (!ma) {
        free(r);
        return false;
      }
      uint8_t len = entry[0];
      if (len > sizeof ma->address - 1) len = sizeof ma->address - 1;
      ma->length = len;
      memcpy(ma->address, entry + 1, len);
      char ip[256];
      GetSwitchIPFromMA(reinterpret_cast<const unsigned char *>(ma), ip);
      CoreLogMessage(CORE_MSG_DEBUG, "Switch management address: %s", ip);
      *tail = ma;
      tail = &ma->next;
    }
    free(r);
  }
  uint8_t *ports = GetInterconnectElementPortType(handle, ie->name);
  if (!ports) return true;
  uint32_t n = BoundedCount(ports, kGplResponseSize, 12);
  ie->portCount = n;
  TopoPort **tail = &ie->ports;
  bool ok = true;
  for (uint32_t i = 0; i < n && ok; i++) {
    const uint8_t *entry = ports + 20 + 12 * i;
    auto *port = static_cast<TopoPort *>(CoreZMalloc(sizeof(TopoPort)));
    if (!port) {
      ok = false;
      break;
    }
    memcpy(port->portName, entry, 8);
    port->entry[0] = entry[11];
    *tail = port;
    tail = &port->next;
    if (uint8_t *r = GetInterconnectElementPhyscalPortNumber(handle, port->portName)) {
      port->physicalPortNumber = Be32(r + 16);
      free(r);
    }
    if (uint8_t *r = GetInterconnectElementPortState(handle, port->portName)) {
      port->entry[1] = r[19];
      port->entry[2] = r[23];
      free(r);
    }
    uint8_t *att = GetInterconnectElementAttachedPorts(handle, port->portName);
    if (!att) continue;
    uint32_t m = BoundedCount(att, kGapnlResponseSize, 12);
    TopoAttachedDevice **atail = &port->attached;
    for (uint32_t j = 0; j < m; j++) {
      const uint8_t *a = att + 20 + 12 * j;
      TopoAttachedDevice *node = NewAttached(a);
      if (!node) {
        ok = false;
        break;
      }
      *atail = node;
      atail = &node->next;
      IdentifyAttached(handle, rec, node, a[11], buf);
    }
    free(att);
  }
  free(ports);
  return ok;
}

// Without a fabric: the adapter's own port and the ports it discovered.
bool BuildDirect(HBA_HANDLE handle, const SDMDevice *rec, const HBA_ADAPTERATTRIBUTES &aa,
                 const HBA_PORTATTRIBUTES &pa, InterConnectElement *ie, const ScanBuffers &buf) {
  ie->type = 'c';
  ie->portCount = 1;
  memcpy(ie->identity, aa.SerialNumber, sizeof ie->identity);
  ie->identity[sizeof ie->identity - 1] = '\0';
  ie->beaconState = BeaconFromRecord(rec);
  memcpy(ie->name, pa.NodeWWN.wwn, 8);
  auto *port = static_cast<TopoPort *>(CoreZMalloc(sizeof(TopoPort)));
  if (!port) return false;
  memcpy(port->portName, pa.PortWWN.wwn, 8);
  port->entry[0] = static_cast<uint8_t>(pa.PortType);
  port->entry[2] = static_cast<uint8_t>(pa.PortState);
  ie->ports = port;
  TopoAttachedDevice **tail = &port->attached;
  for (HBA_UINT32 d = 0; d < pa.NumberofDiscoveredPorts; d++) {
    HBA_PORTATTRIBUTES dp;
    memset(&dp, 0, sizeof dp);
    if (HBA_GetDiscoveredPortAttributes(handle, 0, d, &dp) != HBA_STATUS_OK) continue;
    TopoAttachedDevice *node = NewAttached(dp.PortWWN.wwn);
    if (!node) return false;
    memcpy(node->nodeName, dp.NodeWWN.wwn, 8);
    *tail = node;
    tail = &node->next;
    IdentifyAttached(handle, rec, node, static_cast<uint8_t>(dp.PortType), buf);
  }
  return true;
}

void FreeElements(InterConnectElement *ie) {
  while (ie) {
    for (TopoManagementAddress *ma = ie->addresses; ma;) {
      TopoManagementAddress *next = ma->next;
      CoreFree(ma);
      ma = next;
    }
    for (TopoPort *p = ie->ports; p;) {
      for (TopoAttachedDevice *a = p->attached; a;) {
        TopoAttachedDevice *next = a->next;
        CoreFree(a);
        a = next;
      }
      TopoPort *next = p->next;
      CoreFree(p);
      p = next;
    }
    InterConnectElement *next = ie->next;
    CoreFree(ie);
    ie = next;
  }
}

// Scans one adapter into its slot; false when memory runs out.
bool ScanAdapter(HBA_UINT32 index, const ScanBuffers &buf) {
  char name[256];
  memset(name, 0, sizeof name);
  if (HBA_GetAdapterName(index, name) != HBA_STATUS_OK) {
    CoreLogMessage(CORE_MSG_ERROR, "Unable to get the adapter name from the specified adapter number:  %d.", index);
    return true;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "Processing %s\r", name);
  HBA_HANDLE handle = HBA_OpenAdapter(name);
  if (handle == 0) {
    CoreLogMessage(CORE_MSG_ERROR, "Unable to open the specified adapter:  %s, number:  %d.", name, index);
    return true;
  }
  HBA_ADAPTERATTRIBUTES aa;
  HBA_PORTATTRIBUTES pa;
  memset(&aa, 0, sizeof aa);
  memset(&pa, 0, sizeof pa);
  if (HBA_GetAdapterAttributes(handle, &aa) != HBA_STATUS_OK ||
      HBA_GetAdapterPortAttributes(handle, 0, &pa) != HBA_STATUS_OK) {
    CoreLogMessage(CORE_MSG_DEBUG, "Unable to read the attributes of adapter %s.", name);
    HBA_CloseAdapter(handle);
    return true;
  }
  const SDMDevice *rec = FindSDMAPIAdapterByWWPN(pa.PortWWN.wwn);
  if (rec && isVirtualPortHBA(rec)) {
    HBA_CloseAdapter(handle);
    return true;
  }
  auto *head = static_cast<TopoHead *>(CoreZMalloc(sizeof(TopoHead)));
  if (!head) {
    HBA_CloseAdapter(handle);
    return false;
  }
  g_topoArray[index] = head;

  bool ok = true;
  if (uint8_t *list = GetInterconnectElementList(handle, nullptr)) {
    uint32_t n = BoundedCount(list, kGielResponseSize, 12);
    InterConnectElement **tail = &head->first;
    for (uint32_t i = 0; i < n && ok; i++) {
      auto *ie = static_cast<InterConnectElement *>(CoreZMalloc(sizeof(InterConnectElement)));
      if (!ie) {
        ok = false;
        break;
      }
      memcpy(ie->name, list + 20 + 12 * i, 8);
      ie->beaconState = kTopoBeaconUnknown;
      *tail = ie;
      tail = &ie->next;
      ok = BuildElement(handle, rec, ie, buf);
    }
    free(list);
  } else {
    auto *ie = static_cast<InterConnectElement *>(CoreZMalloc(sizeof(InterConnectElement)));
    if (!ie) {
      ok = false;
    } else {
      head->first = ie;
      ok = BuildDirect(handle, rec, aa, pa, ie, buf);
    }
  }
  HBA_CloseAdapter(handle);
  return ok;
}

}  // namespace

extern "C" {

void *g_topoArray[256];

int OSSCleanupTopo(void) {
  for (void *&slot : g_topoArray) {
    if (!slot) continue;
    FreeElements(static_cast<TopoHead *>(slot)->first);
    CoreFree(slot);
    slot = nullptr;
  }
  return 0;
}

int OSSUpdateCoreFabricDevices(void) {
  CoreLogMessage(CORE_MSG_DEBUG, "***Rebuilding Device List.");
  HBA_UINT32 count = HBA_GetNumberOfAdapters();
  if (count == 0) {
    CoreLogMessage(CORE_MSG_ERROR, "No Fibre Channel Adapters found ");
    return 1;
  }
  ScanBuffers buf;
  buf.inquiry = static_cast<uint8_t *>(CoreZMalloc(kInquirySize));
  buf.sense = static_cast<uint8_t *>(CoreZMalloc(kSenseSize));
  int rc = 0;
  if (!buf.inquiry || !buf.sense) rc = 1;
  // The slots hold one adapter index each; adapters past the last slot are
  // not kept.
  for (HBA_UINT32 i = 0; rc == 0 && i < count && i < 256; i++) {
    if (!ScanAdapter(i, buf)) rc = 1;
  }
  if (buf.inquiry) CoreFree(buf.inquiry);
  if (buf.sense) CoreFree(buf.sense);
  return rc;
}

int OSSUpdateBeaconTopo(const uint8_t *name, uint32_t state) {
  if (!name) return 1;
  for (void *slot : g_topoArray) {
    if (!slot) continue;
    for (InterConnectElement *ie = static_cast<TopoHead *>(slot)->first; ie; ie = ie->next) {
      if (memcmp(ie->name, name, 8) == 0) ie->beaconState = state;
      for (TopoPort *p = ie->ports; p; p = p->next) {
        for (TopoAttachedDevice *a = p->attached; a; a = a->next) {
          if (memcmp(a->portName, name, 8) == 0) a->beaconState = state;
        }
      }
    }
  }
  return 0;
}

int FindZSWAPISwitchIPByWWN(const uint8_t *name, char *text) {
  if (!name || !text) return 1;
  for (void *slot : g_topoArray) {
    if (!slot) break;
    InterConnectElement *ie = static_cast<TopoHead *>(slot)->first;
    if (ie && memcmp(ie->name, name, 8) == 0) {
      if (!ie->addresses) {
        text[0] = '\0';
      } else {
        GetSwitchIPFromMA(reinterpret_cast<const unsigned char *>(ie->addresses), text);
      }
      return 0;
    }
  }
  return 1;
}

int SDGetHBAAPIIndexUsingSDMIndex(int, int *index, const uint8_t *wwpn) {
  if (!index || !wwpn) return -1;
  HBA_UINT32 count = HBA_GetNumberOfAdapters();
  for (HBA_UINT32 a = 0; a < count; a++) {
    char name[256];
    if (HBA_GetAdapterName(a, name) != HBA_STATUS_OK) continue;
    HBA_HANDLE h = HBA_OpenAdapter(name);
    if (h == 0) continue;
    // Any port of the adapter: CT commands go out of a port other than the
    // first one as well.
    const bool same = hbacore::HbaApiPortByName(h, wwpn) >= 0;
    HBA_CloseAdapter(h);
    CoreLogMessage(CORE_MSG_DEBUG, "SDGetHBAAPIIndexUsingSDMIndex: adapter %u %s.", a,
                   same ? "matches" : "does not match");
    if (same) {
      *index = static_cast<int>(a);
      return 0;
    }
  }
  CoreLogMessage(CORE_MSG_ERROR, "SDGetHBAAPIIndexUsingSDMIndex: Could not find a match using the wwpn passed.");
  return -1;
}

}  // extern "C"

namespace hbacore {

int HbaApiPortByName(HBA_HANDLE handle, const uint8_t *wwpn, HBA_ADAPTERATTRIBUTES *attributes) {
  HBA_ADAPTERATTRIBUTES aa;
  memset(&aa, 0, sizeof aa);
  if (!wwpn || HBA_GetAdapterAttributes(handle, &aa) != HBA_STATUS_OK) return -1;
  if (attributes) *attributes = aa;
  for (HBA_UINT32 p = 0; p < aa.NumberOfPorts; p++) {
    HBA_PORTATTRIBUTES pa;
    memset(&pa, 0, sizeof pa);
    if (HBA_GetAdapterPortAttributes(handle, p, &pa) != HBA_STATUS_OK) continue;
    if (memcmp(pa.PortWWN.wwn, wwpn, 8) == 0) return static_cast<int>(p);
  }
  return -1;
}

}  // namespace hbacore

extern "C" {

int GetSwitchIPFromMA(const unsigned char *address, char *text) {
  if (!address || !text) return 1;
  unsigned len = address[0];
  const char *s = reinterpret_cast<const char *>(address + 1);
  unsigned n = 0;
  while (n < len && n < 255 && s[n] != '/') n++;
  unsigned out = 0;
  if (n < len) {
    for (unsigned i = n + 1; i < len && i < 255; i++) text[out++] = s[i];
  }
  text[out] = '\0';
  return 0;
}

int IsZendarOUI(const unsigned char *name, int *result) {
  if (!name || !result) return 0;
  static const unsigned char kOui[] = {0xC0, 0xE0, 0x0E, 0x14, 0x1B, 0x24, 0xF4};
  *result = memchr(kOui, name[3], sizeof(kOui)) != nullptr ? 1 : 0;
  return 0;
}

}  // extern "C"
