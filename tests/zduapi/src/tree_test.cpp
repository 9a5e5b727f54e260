// The adapter list tree built from a local device list of the test's own:
// adapters by serial number, ports by PCI place and port number, functions
// by names, deep copies of targets and LUNs, the chip maps and the VPD walk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/LocalDeviceList.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/zduapi.h"

namespace {

// Makes device records in memory, publishes them through the global g_myDeviceList, and lets
// BuildAdapterInfoForFC turn that list into adapters, their ports and the protocol entries of each
// port. The tests then walk the result and compare it with the records. Records have to be added
// first and published afterwards, and they must outlive every lookup that returns a pointer to
// them. Copying, serial lookup, the chip maps and the VPD walk are tested directly, without a
// published list. The three accessors here view a record's raw property areas as typed structures,
// so writes through them change the record itself.
HbaDeviceChipProperty *Chip(SDMDevice *d) { return reinterpret_cast<HbaDeviceChipProperty *>(d->DeviceChipProperty); }
HbaDeviceNodeProperty *Node(SDMDevice *d) { return reinterpret_cast<HbaDeviceNodeProperty *>(d->DeviceNodeProperty); }
HbaDevicePortProperty *Port(SDMDevice *d) { return reinterpret_cast<HbaDevicePortProperty *>(d->DevicePortProperty); }

// Owns the records and whatever targets and LUNs are hung on them, and releases them all on
// destruction. The list the library builds is not owned here; each test frees that itself.
struct Fleet {
  std::vector<SDMDevice *> devices;
  // The record starts zeroed and stays invisible to the library until Publish links it. The id
  // goes into byte 6 of both names, which keeps records apart and lets a test recognise one by
  // WWPN[6].
  SDMDevice *Add(uint16_t deviceId, const char *serial, uint8_t bus, uint8_t devNumber, uint8_t port, uint8_t id,
                 uint16_t interfaceType = SD_INTERFACE_FC) {
    SDMDevice *d = static_cast<SDMDevice *>(calloc(1, sizeof(SDMDevice)));
    Chip(d)->DeviceId = deviceId;
    Chip(d)->PciBusNumber = bus;
    // The device number sits above the three function bits, and the function is the port number
    // less one, so ports count from 1. Device 0 port 2 gives 1; device 1 port 1 gives 8.
    Chip(d)->PciDevFunc = static_cast<uint16_t>((devNumber << 3) | (port - 1));
    Chip(d)->PhysPortNumber = port;
    strcpy(Node(d)->SerialNumber, serial);
    strcpy(Node(d)->Model, "HX3222");
    // The leading blanks are deliberate input: the tree is expected to show "9.12.01" without
    // them.
    strcpy(Node(d)->FirmwareVersion, "  9.12.01");
    Node(d)->InterfaceType = interfaceType;
    uint8_t wwnn[8] = {0x20, 0, 0, 0, 0, 0, id, 0};
    uint8_t wwpn[8] = {0x21, 0, 0, 0, 0, 0, id, 0};
    memcpy(Node(d)->WWNN, wwnn, 8);
    memcpy(Port(d)->WWPN, wwpn, 8);
    devices.push_back(d);
    return d;
  }
  // Publishes the records as the local device list.
  void Publish() {
    g_myDeviceList.count = static_cast<uint32_t>(devices.size());
    g_myDeviceList.head = devices.empty() ? nullptr : devices.front();
    g_myDeviceList.tail = devices.empty() ? nullptr : devices.back();
    // Links are rewritten from the vector in the order of the Add calls, so a record added later
    // needs another Publish before it can be seen.
    for (size_t i = 0; i < devices.size(); ++i) {
      devices[i]->prev = i ? devices[i - 1] : nullptr;
      devices[i]->next = i + 1 < devices.size() ? devices[i + 1] : nullptr;
    }
  }
  ~Fleet() {
    // The global list is emptied before any record is freed, so it never points at released memory
    // and the next test starts with no devices.
    g_myDeviceList.count = 0;
    g_myDeviceList.head = g_myDeviceList.tail = nullptr;
    for (SDMDevice *d : devices) {
      for (SDMTarget *t = d->TargetList.head; t;) {
        // The next pointer is read before the free, because the node is gone afterwards; the LUN
        // loop does the same.
        SDMTarget *next = t->next;
        for (SDMLun *l = t->LunList.head; l;) {
          SDMLun *n = l->next;
          free(l);
          l = n;
        }
        free(t);
        t = next;
      }
      free(d);
    }
  }
};

// Appends a target with its LUNs to the device, which then owns them. Everything comes from calloc
// because the Fleet destructor releases it with free.
void AddTarget(SDMDevice *d, uint8_t id, std::vector<uint16_t> luns) {
  SDMTarget *t = static_cast<SDMTarget *>(calloc(1, sizeof(SDMTarget)));
  sdm::PortWwn(t)[0] = 0x50;
  sdm::PortWwn(t)[7] = id;
  for (uint16_t n : luns) {
    SDMLun *l = static_cast<SDMLun *>(calloc(1, sizeof(SDMLun)));
    l->LunID = n;
    // Tying the value to the LUN number lets the copy test check that each LUN kept its own data:
    // LUN 5 gets 1005.
    l->LastLBA = 1000u + n;
    l->prev = t->LunList.tail;
    if (t->LunList.tail)
      t->LunList.tail->next = l;
    else
      t->LunList.head = l;
    t->LunList.tail = l;
    ++t->LunList.count;
  }
  t->prev = d->TargetList.tail;
  if (d->TargetList.tail)
    d->TargetList.tail->next = t;
  else
    d->TargetList.head = t;
  d->TargetList.tail = t;
  ++d->TargetList.count;
}

// An adapter without a port list yields an empty vector.
std::vector<CorePhyPortEntry *> Ports(CoreAdapterEntry *a) {
  std::vector<CorePhyPortEntry *> v;
  for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext) v.push_back(p);
  return v;
}

// Five records must fold into two adapters. The first three share a serial number, and the third
// also shares bus, function and port with the first, so it becomes a second protocol entry and not
// a third port. The last two differ only in the case of the serial and both have port number 1,
// but their PCI places differ, so they count as two ports.
TEST(AdapterTree, DualPortAdapterVirtualPortAndSerialCase) {
  Fleet f;
  f.Add(0x2261, "ZSA001", 7, 0, 1, 1);
  f.Add(0x2261, "ZSA001", 7, 0, 2, 2);
  // A virtual port on the first physical port.
  f.Add(0x2261, "ZSA001", 7, 0, 1, 3, SD_INTERFACE_NPIV);
  f.Add(0x2532, "zsb002", 9, 1, 1, 4);
  f.Add(0x2532, "ZSB002", 11, 0, 1, 5);  // same serial in another case, elsewhere on the bus
  f.Publish();

  CoreAdapterEntryList *list = core_CreateAdapterEntryList();
  ASSERT_EQ(BuildAdapterInfoForFC(list), 0);
  ASSERT_EQ(list->count, 2u);
  CoreAdapterEntry *a = list->pHead;
  CoreAdapterEntry *b = a->pNext;
  EXPECT_STREQ(a->SerialNumber, "ZSA001");
  EXPECT_STREQ(a->FirmwareVersion, "9.12.01");
  EXPECT_EQ(a->AdapterType, 2u);
  // The adapter keeps the spelling of the record that came first.
  EXPECT_STREQ(b->SerialNumber, "zsb002");
  EXPECT_EQ(list->pTail, b);

  auto aPorts = Ports(a);
  ASSERT_EQ(aPorts.size(), 2u);
  EXPECT_EQ(aPorts[0]->PortNumber, 1);
  EXPECT_EQ(aPorts[1]->PortNumber, 2);
  ASSERT_EQ(aPorts[0]->pProtocolList->count, 2u);
  CoreProtocolEntry *physical = aPorts[0]->pProtocolList->pHead;
  CoreProtocolEntry *virt = physical->pNext;
  EXPECT_EQ(physical->WWPN[6], 1);
  EXPECT_EQ(virt->WWPN[6], 3);
  EXPECT_EQ(physical->ProtocolType, 0u);
  EXPECT_EQ(aPorts[1]->pProtocolList->count, 1u);
  EXPECT_EQ(Ports(b).size(), 2u);
  EXPECT_EQ(ZDUAPI_GetAdapterList(), gpAdapterList);

  // A handle finds its live record by its two names.
  EXPECT_EQ(GetSDMDevice(&virt->Device), f.devices[2]);
  ZDUAPISDMDevice stranger;
  // With all-zero names the handle matches no record, since Add starts every name with 0x20 or
  // 0x21.
  memset(&stranger, 0, sizeof stranger);
  EXPECT_EQ(GetSDMDevice(&stranger), nullptr);
  EXPECT_EQ(GetSDMDevice(nullptr), nullptr);
  EXPECT_EQ(core_FreeAdapterList(list), 0);
}

TEST(AdapterTree, DeepCopyOfTargetsAndLuns) {
  Fleet f;
  SDMDevice *d = f.Add(0x2261, "ZSC003", 3, 0, 1, 7);
  AddTarget(d, 1, {0, 5, 12});
  // A target without LUNs covers the empty inner list.
  AddTarget(d, 2, {});
  ZDUAPISDMDevice copy;
  // The record must start zeroed because a copy replaces the lists it finds there, and stray
  // pointers would be taken for such lists.
  memset(&copy, 0, sizeof copy);
  ASSERT_EQ(CopyToZDUAPISDMDevice(d, &copy), 0);
  ASSERT_EQ(copy.TargetList.count, 2u);
  SDMTarget *t = copy.TargetList.head;
  // A different address shows that the target was duplicated and not shared with the source.
  ASSERT_NE(t, d->TargetList.head);
  EXPECT_EQ(sdm::PortWwn(t)[7], 1);
  EXPECT_EQ(copy.TargetList.tail, t->next);
  ASSERT_EQ(t->LunList.count, 3u);
  std::vector<uint16_t> ids;
  ZDUAPILun *last = nullptr;
  for (ZDUAPILun *l = reinterpret_cast<ZDUAPILun *>(t->LunList.head); l; l = l->pNext) {
    ids.push_back(l->LunID);
    EXPECT_EQ(l->LastLBA, 1000u + l->LunID);
    // Comparing each back link with the node just visited checks the chain in both directions; the
    // tail is compared after the loop.
    EXPECT_EQ(l->pPrev, last);
    last = l;
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{0, 5, 12}));
  EXPECT_EQ(reinterpret_cast<ZDUAPILun *>(t->LunList.tail), last);
  EXPECT_EQ(memcmp(copy.DeviceNodeProperty, d->DeviceNodeProperty, sizeof copy.DeviceNodeProperty), 0);
  EXPECT_EQ(copy.MpiConfigCached, 0);
  // A second copy into the same record replaces the first one's lists.
  ASSERT_EQ(CopyToZDUAPISDMDevice(d, &copy), 0);
  EXPECT_EQ(copy.TargetList.count, 2u);
  // Freeing empties the header as well, so the record holds no dangling pointer. The calls below
  // show that null is accepted by each release function.
  FreeTargetList(&copy.TargetList);
  EXPECT_EQ(copy.TargetList.head, nullptr);
  EXPECT_EQ(copy.TargetList.count, 0u);
  FreeTargetList(nullptr);
  FreeLunList(nullptr);
  EXPECT_EQ(core_FreeAdapterList(nullptr), 0);
  EXPECT_EQ(core_FreePhyPortList(nullptr), 0);
  EXPECT_EQ(core_FreeProtocolList(nullptr), 0);
}

TEST(AdapterTree, SerialLookupIgnoresCase) {
  // The list is linked by hand, so head, tail and count all have to be set here.
  CoreAdapterEntryList *list = core_CreateAdapterEntryList();
  CoreAdapterEntry *e = core_CreateAdapterEntry();
  strcpy(e->SerialNumber, "ZsA001");
  list->pHead = list->pTail = e;
  list->count = 1;
  EXPECT_EQ(FindAdapterEntryUsingSerialNo(list, "zsa001"), e);
  EXPECT_EQ(FindAdapterEntryUsingSerialNo(list, "ZSA002"), nullptr);
  EXPECT_EQ(FindAdapterEntryUsingSerialNo(nullptr, "x"), nullptr);
  core_FreeAdapterList(list);
}

// The tree's build reads each adapter's multiboot version unless the caller
// said it does not show it. (The devices here answer no read: what shows a
// read is the process-wide text, cleared as each read begins.)
TEST(AdapterTree, MultibootVersionReadAtBuildUnlessLeftOut) {
  Fleet f;
  f.Add(0x2261, "ZSA001", 7, 0, 1, 1);
  f.Publish();
  for (uint32_t read : {0u, 1u}) {
    SCOPED_TRACE(read);
    core_SetReadMultibootVersion(read);
    // A marker no read would produce: it survives the build if the read was skipped and is cleared
    // if one began.
    strcpy(g_multibootVersion, "before");
    CoreAdapterEntryList *list = core_CreateAdapterEntryList();
    ASSERT_EQ(BuildAdapterInfoForFC(list), 0);
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(std::string(g_multibootVersion), read ? "" : "before");
    // The entry's own text stays empty in both passes, so the marker must not leak into the
    // adapter when the read is left out.
    EXPECT_STREQ(list->pHead->FlashMultiBootVersion, "");
    core_FreeAdapterList(list);
  }
}

// One zeroed record serves all rows, with only its device id changed between them. Each row pairs
// an id with the results of two separate maps: 0x2532 gives 12 from the first and 2 from the
// second. The 0xFFFF row expects 12 and 6, while a null record gives 0.
TEST(AdapterTree, ChipMaps) {
  SDMDevice d;
  memset(&d, 0, sizeof d);
  struct Case {
    uint16_t id;
    int family;
    uint32_t type;
  } cases[] = {{0x2100, 0, 2}, {0x2532, 12, 2}, {0x2881, 12, 6}, {0x8031, 21, 6}, {0x8831, 21, 6},
               {0x2261, 25, 2}, {0x2281, 27, 2}, {0x8044, 26, 6}, {0x8432, 13, 4}, {0x8022, 18, 7},
               {0x3022, 12, 1}, {0x4032, 12, 3}, {0x8023, 19, 8}, {0x8040, 12, 5}, {0xFFFF, 12, 6}};
  for (const Case &c : cases) {
    Chip(&d)->DeviceId = c.id;
    EXPECT_EQ(GetVCXType(&d), c.family) << std::hex << c.id;
    EXPECT_EQ(GetAdapterFunctionType(c.id), c.type) << std::hex << c.id;
  }
  EXPECT_EQ(GetVCXType(nullptr), 0);
  Chip(&d)->DeviceId = 0x5432;
  EXPECT_EQ(GetVCX4GbType(&d), 2);
  Chip(&d)->DeviceId = 0x2532;
  EXPECT_EQ(GetVCX8GbType(&d), 1);
  EXPECT_EQ(GetVCX4GbOrNewerType(&d), 1);
  Chip(&d)->DeviceId = 0x6322;
  EXPECT_EQ(GetVCX4GbOrNewerType(&d), 0);
}

// Builds one field: two letters, a length byte, then the text. "PN" with "HX" becomes P, N, 2, H,
// X. The length has a single byte, so the text may not exceed 255 characters.
std::vector<uint8_t> Keyword(const char *k, const std::string &v) {
  std::vector<uint8_t> b;
  b.push_back(static_cast<uint8_t>(k[0]));
  b.push_back(static_cast<uint8_t>(k[1]));
  b.push_back(static_cast<uint8_t>(v.size()));
  for (char c : v) b.push_back(static_cast<uint8_t>(c));
  return b;
}

TEST(AdapterTree, VpdWalkKeepsTheLastVersionKeyword) {
  std::vector<uint8_t> vpd = {0x82, 4, 0, 'N', 'a', 'm', 'e', 0x90, 0, 0};
  // VV comes after V9, so its text is the one that must remain, with its leading blank kept,
  // unlike RM below.
  for (auto &k : {Keyword("PN", "HX"), Keyword("V9", "  3.70"), Keyword("VV", " 4.01")}) vpd.insert(vpd.end(), k.begin(), k.end());
  vpd.push_back(0x78);
  PrintVPD(vpd.data(), static_cast<uint32_t>(vpd.size()));
  EXPECT_STREQ(g_multibootVersion, " 4.01");
  // RM after VV: leading blanks removed.
  auto rm = Keyword("RM", "  5.02");
  std::vector<uint8_t> more = vpd;
  // The closing 0x78 is taken off so that RM follows the other fields directly. It is not put
  // back, so here the walk has to end at the given size.
  more.pop_back();
  more.insert(more.end(), rm.begin(), rm.end());
  PrintVPD(more.data(), static_cast<uint32_t>(more.size()));
  EXPECT_STREQ(g_multibootVersion, "5.02");
  // A field that claims more bytes than were read is not taken.
  std::vector<uint8_t> cut = {'V', 'V', 40, '9', '9'};
  PrintVPD(cut.data(), static_cast<uint32_t>(cut.size()));
  EXPECT_STREQ(g_multibootVersion, "5.02");
}

}  // namespace
