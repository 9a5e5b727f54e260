/*
 * Runs the full enumeration over a scripted device database and checks the local list and the
 * adapter list that come out of it. A test fills the database with records, may adjust them or add
 * a supported-adapter file or scripted virtual port answers, and then calls BuildPADMDevices,
 * which reads all of these. The local list holds copies, so results are read from GetMyDeviceList
 * and not from the pointers that AddToDatabase returned. Both lists, the script and its call
 * counter are global, and the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterList.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/VirtualPorts.h"
#include "tests/core/enum/enum_fixture.h"

namespace {

using enumtest::AddToDatabase;
using enumtest::Port;

// A scripted adapter answer for the per-index virtual port query.
struct VportScript {
  // This has to equal the DeviceHandle that FillRecord gave the physical port, or the query finds
  // no entry.
  uint32_t handle;
  uint32_t index;
  uint32_t vpId;
  uint8_t wwpnLast;
};
std::vector<VportScript> g_vports;
uint32_t g_vportCalls = 0;

}  // namespace

// The adapter library's per-index virtual port query, answered from the
// script for the records these tests make (their handles are no adapter's);
// this definition takes the place of the adapter library's in this program.
extern "C" uint32_t SDVportGetinfo(uint32_t handle, uint32_t index, SdVportInfo *info) {
  // Each call counts, also one that finds nothing, so the total shows how many indexes were asked.
  g_vportCalls++;
  for (const VportScript &s : g_vports)
    if (s.handle == handle && s.index == index) {
      info->VpId = s.vpId;
      const uint8_t w[8] = {0x21, 0, 0, 0x1d, 0x7a, 0, 0, s.wwpnLast};
      memcpy(info->PortWWN, w, 8);
      return 0;
    }
  // An index without a script entry is answered this way, and entries may lie behind such a gap:
  // one test fills indexes 1 and 2 and leaves 0 empty.
  return SD_STATUS_NO_MORE_DEVICES;
}

namespace {

class EnumerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enumtest::UsePrivateAdapterState();
    char tmpl[] = "/tmp/enuminst-XXXXXX";
    install_ = mkdtemp(tmpl);
    // WriteList opens its file in this directory and does not create it.
    mkdir((install_ + "/data").c_str(), 0700);
    // The length passed counts the terminator as well.
    PADMSetInstallationDir(install_.c_str(), static_cast<int>(install_.size() + 1));
    InitDeviceList();
    FreeMyDeviceList(1);
    g_vports.clear();
    g_vportCalls = 0;
  }
  void TearDown() override {
    // The local copies share their targets with the database records, so the copies go first and
    // the database after them.
    FreeMyDeviceList(1);
    RemoveAllDevicesFromDeviceList();
    std::string cmd = "rm -rf '" + install_ + "'";
    (void)!system(cmd.c_str());
  }
  void WriteList(const std::string &text) {
    FILE *f = fopen((install_ + "/data/adapters_adapter_provider.properties").c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
  }
  static std::vector<uint8_t> Order() {
    std::vector<uint8_t> out;
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) out.push_back(sdm::Wwpn(d)[7]);
    return out;
  }
  // One forward walk proves the back links, the count and the tail together. For an empty list it
  // expects a count of 0 and a null tail.
  static void CheckLinks() {
    SDMDeviceList *l = GetMyDeviceList();
    uint32_t n = 0;
    SDMDevice *prev = nullptr;
    for (SDMDevice *d = l->head; d; d = d->next, n++) {
      EXPECT_EQ(d->prev, prev);
      prev = d;
    }
    EXPECT_EQ(n, l->count);
    EXPECT_EQ(l->tail, prev);
  }
  std::string install_;
};

TEST_F(EnumerationTest, EmptyHostGivesEmptyLists) {
  // With no records the build returns null and leaves both lists empty.
  EXPECT_EQ(BuildPADMDevices(), nullptr);
  EXPECT_EQ(GetMyDeviceList()->count, 0u);
  EXPECT_EQ(GetMyDeviceList()->head, nullptr);
  EXPECT_EQ(GetCountOfEntryInAdapterList(), 0u);
}

TEST_F(EnumerationTest, AdaptersBySerialPortsByNameVirtualPortsByIndex) {
  // Scrambled database order: adapter B100 first, its ports reversed.
  Port p;
  p.serial = "B100";
  // Port 2 enters the database before port 1, and B100 before A200, so that neither order can come
  // out right by chance.
  p.instance = 0, p.wwpnLast = 0x12, p.physPort = 2, p.portId[2] = 0x12;
  AddToDatabase(p);
  p.instance = 1, p.wwpnLast = 0x11, p.physPort = 1, p.portId[2] = 0x11;
  AddToDatabase(p);
  p.serial = "A200";
  p.instance = 2, p.wwpnLast = 0x22, p.physPort = 2, p.portId[2] = 0x22;
  AddToDatabase(p);
  p.instance = 3, p.wwpnLast = 0x21, p.physPort = 1, p.portId[2] = 0x21;
  AddToDatabase(p);
  // Virtual ports of A200's first port at indexes 5 and 2 (VMware driver road).
  Port v = p;
  // Copied from p after its last change, v shares the serial, the physical port number and the
  // port id of port 0x21, which ties it to that port.
  v.interfaceType = 3, v.physPort = 1, v.portId[2] = 0x21;
  // The default driver text is the VMware one, so the index comes from vportId in the record and
  // the scripted query is not needed. Index 5 is added before 2 to make the sort do some work.
  v.instance = 4, v.wwpnLast = 0x35, v.vportId = 5;
  AddToDatabase(v);
  v.instance = 5, v.wwpnLast = 0x32, v.vportId = 2;
  AddToDatabase(v);
  // A port the adapter library left without names.
  Port z;
  z.instance = 6, z.wwpnLast = 0, z.wwpnHigh = 0;
  SDMDevice *zd = AddToDatabase(z);
  // FillRecord writes fixed bytes into both names even when wwpnHigh and wwpnLast are 0, so they
  // have to be cleared by hand to leave the port nameless.
  memset(zd->DeviceNodeProperty, 0, 8);
  memset(zd->DevicePortProperty, 0, 8);

  BuildPADMDevices();
  // A200 sorts before B100. Within A200 come port 0x21, its virtual ports at index 2 (0x32) and
  // index 5 (0x35), then port 0x22; B100 follows with 0x11 and 0x12. The nameless port is dropped.
  EXPECT_EQ(Order(), (std::vector<uint8_t>{0x21, 0x32, 0x35, 0x22, 0x11, 0x12}));
  CheckLinks();
  // One adapter entry per listed port, none for the nameless one.
  EXPECT_EQ(GetCountOfEntryInAdapterList(), 6u);
  // The head is port 0x21, the owner of both virtual ports. Its slots are indexed by virtual port
  // index, and byte 7 of a slot is the last byte of that port's name.
  AdapterNode *phys = FindAdapterInAdapterListBySDMDevice(GetMyDeviceList()->head);
  ASSERT_NE(phys, nullptr);
  EXPECT_EQ(phys->WindowsVPortArray[2][7], 0x32);
  EXPECT_EQ(phys->WindowsVPortArray[5][7], 0x35);
  EXPECT_EQ(phys->WindowsVPortArray[3][7], 0x00);
  // The list is made twice per build: no slot of the final entries keeps a
  // name from the first making.
  auto slotsHoldOnlyTheirPorts = [] {
    const uint8_t zero[8] = {};
    for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) {
      for (uint32_t i = 0; i < kVirtualPortSlots; i++) {
        const uint8_t *slot = e->WindowsVPortArray[i];
        // An entry may have no buffer in a slot, which counts as unnamed too.
        if (!slot) continue;
        bool named = e->WWPN[7] == 0x21 && (i == 2 || i == 5);
        if (named) EXPECT_EQ(slot[7], i == 2 ? 0x32 : 0x35) << "slot " << i;
        else EXPECT_EQ(memcmp(slot, zero, 8), 0) << "entry " << e->WWPNText << " slot " << i;
      }
    }
  };
  slotsHoldOnlyTheirPorts();

  // A second rebuild leaves exactly one copy of every port.
  FreeMyDeviceList(1);
  BuildPADMDevices();
  EXPECT_EQ(GetMyDeviceList()->count, 6u);
  EXPECT_EQ(GetCountOfEntryInAdapterList(), 6u);
  slotsHoldOnlyTheirPorts();
}

TEST_F(EnumerationTest, TargetModeBoardsNeedTheirPreference) {
  Port p;
  // The test sets no preference, so this board is left out and only the second port, 2, remains.
  p.deviceId = 0x2281, p.ssdid = 0x02F9;  // family 27 target-mode board
  AddToDatabase(p);
  Port q;
  q.instance = 1, q.wwpnLast = 2, q.serial = "SER2";
  AddToDatabase(q);
  BuildPADMDevices();
  EXPECT_EQ(Order(), std::vector<uint8_t>{2});
}

TEST_F(EnumerationTest, SupportedVerdictAndDescriptionComeFromTheList) {
  // The two rows differ in the case of the last field. Lower-case "true" does not make a board
  // supported, though its description is still found.
  WriteList("0x0416,0x1D7A,VCX2031,Dual-port adapter,TRUE\n0x0417,0x1D7A,VCX2031,Lower case,true\n");
  Port a;
  AddToDatabase(a);
  Port b;
  b.instance = 1, b.wwpnLast = 2, b.ssdid = 0x0417, b.serial = "SER2";
  AddToDatabase(b);
  // Board 0x0418 has no row in the file, so its verdict is 0 as well.
  Port c;
  c.instance = 2, c.wwpnLast = 3, c.ssdid = 0x0418, c.serial = "SER3";
  AddToDatabase(c);
  BuildPADMDevices();
  SDMDevice *d = GetMyDeviceList()->head;
  ASSERT_EQ(GetMyDeviceList()->count, 3u);
  uint16_t rev = 0xFFFF;
  char desc[300];
  EXPECT_EQ(isAdapterSupported(d, &rev), 1);
  GetAdapterDescription(d, desc, sizeof desc);
  EXPECT_STREQ(desc, "Dual-port adapter");
  EXPECT_EQ(isAdapterSupported(d->next, &rev), 0);
  GetAdapterDescription(d->next, desc, sizeof desc);
  EXPECT_STREQ(desc, "Lower case");
  EXPECT_EQ(isAdapterSupported(d->next->next, &rev), 0);
  // One supported board among the three is enough for a 1.
  EXPECT_EQ(DetectSupportedAdapter(), 1);
}

TEST_F(EnumerationTest, NoListMeansNothingSupported) {
  Port a;
  AddToDatabase(a);
  BuildPADMDevices();
  // SetUp makes the data directory but no list file, so the verdict falls back to 0 for the same
  // board that was supported above.
  uint16_t rev = 0;
  EXPECT_EQ(isAdapterSupported(GetMyDeviceList()->head, &rev), 0);
  EXPECT_EQ(DetectSupportedAdapter(), 0);
}

TEST_F(EnumerationTest, VirtualPortWalkAsksEachIndexOncePerPhysicalPort) {
  Port p;
  p.driver = "10.02.00.1";  // not the VMware driver: the adapter library is asked
  p.deviceId = 0x2281;
  SDMDevice *phys = AddToDatabase(p);
  Port q = p;
  q.instance = 1, q.wwpnLast = 9, q.physPort = 2;
  AddToDatabase(q);
  Port v = p;
  v.interfaceType = 3;
  v.instance = 2, v.wwpnLast = 0x41, v.vportId = 7;
  SDMDevice *v1 = AddToDatabase(v);
  // The value 7 lies above the highest priority, and the check at the end expects it to arrive as
  // 5.
  v1->QoSType = 0, v1->QoSVal = 7;
  v.instance = 3, v.wwpnLast = 0x42, v.vportId = 3;
  SDMDevice *v2 = AddToDatabase(v);
  v2->QoSType = 0, v2->QoSVal = 2;
  // The query index and the virtual port index differ on purpose: index 0 answers with port 7 and
  // index 1 with port 3. The name in the answer ties it to the record.
  g_vports = {{phys->DeviceHandle, 0, 7, 0x41}, {phys->DeviceHandle, 1, 3, 0x42}};

  BuildPADMDevices();
  // Port 0x42 has index 3 and port 0x41 index 7, so 0x42 comes first although it was added later.
  // The second physical port follows them.
  EXPECT_EQ(Order(), (std::vector<uint8_t>{0x01, 0x42, 0x41, 0x09}));
  // Two physical ports, 126 indexes each, whatever the number of lookups.
  EXPECT_EQ(g_vportCalls, 2u * 126u);
  // Third in the list is the copy of v1, behind the physical port and 0x42.
  SDMDevice *vp = GetMyDeviceList()->head->next->next;
  EXPECT_EQ(vp->QoSType, 0u);
  EXPECT_EQ(vp->QoSVal, 5u) << "a priority above 5 is capped";
}

TEST_F(EnumerationTest, DisagreeingQoSTypesBecomeBandwidth) {
  Port p;
  p.driver = "10.02.00.1";
  p.deviceId = 0x2261;
  SDMDevice *phys = AddToDatabase(p);
  Port v = p;
  v.interfaceType = 3;
  v.instance = 1, v.wwpnLast = 0x51, v.vportId = 1;
  SDMDevice *a = AddToDatabase(v);
  // One port uses type 0 and the other type 2. As the types under one physical port disagree, both
  // must become type 1.
  a->QoSType = 0, a->QoSVal = 3;
  v.instance = 2, v.wwpnLast = 0x52, v.vportId = 2;
  SDMDevice *b = AddToDatabase(v);
  b->QoSType = 2, b->QoSVal = 130;
  g_vports = {{phys->DeviceHandle, 1, 1, 0x51}, {phys->DeviceHandle, 2, 2, 0x52}};
  BuildPADMDevices();
  ASSERT_EQ(GetMyDeviceList()->count, 3u);
  // The walk starts behind the head, because the physical port's own type is not part of the
  // check.
  for (SDMDevice *d = GetMyDeviceList()->head->next; d; d = d->next) EXPECT_EQ(d->QoSType, 1u);
  // The tail is port 0x52 with index 2, whose value of 130 is limited to 100.
  EXPECT_EQ(GetMyDeviceList()->tail->QoSVal, 100u);
}

TEST_F(EnumerationTest, ArrayQuirkSetsTargetTypeAndLunPeripheralByte) {
  Port p;
  SDMDevice *d = AddToDatabase(p);
  SDMTarget *t = CreateNewTarget();
  // The text fills exactly 16 bytes, padded with blanks, and no terminator is copied.
  memcpy(t->InquiryData + 16, "RVT4-ARRAY      ", 16);
  AddTargetToTargetList(d, t);
  SDMLun *l = CreateNewLun();
  // The build must turn this into 0 for a LUN of such an array.
  l->InquiryData[0] = 0x1F;
  AddLunToLunList(t, l);
  BuildPADMDevices();
  // Both changes are visible through the database's own pointers, because the local copy refers to
  // the same target and LUN.
  EXPECT_EQ(t->TargetType, 12u);
  EXPECT_EQ(l->InquiryData[0], 0);
  // The copy shares the database's target.
  EXPECT_EQ(GetMyDeviceList()->head->TargetList.head, t);
}

TEST_F(EnumerationTest, LocalListLookupsAndRemoval) {
  EXPECT_EQ(GetMyDeviceList()->count, 0u);
  Port p;
  AddToDatabase(p);
  Port q;
  q.instance = 1, q.wwpnLast = 2, q.physPort = 2;
  AddToDatabase(q);
  BuildPADMDevices();
  SDMDevice probe;
  // The probe is in no list, so a hit can come only from comparing its contents with the listed
  // records.
  enumtest::FillRecord(&probe, q);
  EXPECT_NE(FindDeviceInPADMDeviceList(&probe), nullptr);
  // Byte 10 is the last of the three port id bytes, so 3 becomes 2 while both names stay equal.
  // The names alone are therefore not enough for a match.
  probe.DevicePortProperty[10] ^= 1;  // same names, other port id
  EXPECT_EQ(FindDeviceInPADMDeviceList(&probe), nullptr);
  // Both records carry the default serial, so the search from the first physical port yields the
  // second. It works on database records here, not on the local copies.
  EXPECT_EQ(FindAdapterPortMultiPortHBA(GetDeviceList()->head), GetDeviceList()->head->next);

  // The tail goes first and then the last remaining record, which covers moving the tail back as
  // well as emptying the list.
  EXPECT_EQ(DeleteSDMDeviceFromSDMDeviceList(GetMyDeviceList()->tail), 0);
  EXPECT_EQ(GetMyDeviceList()->count, 1u);
  EXPECT_EQ(GetMyDeviceList()->head, GetMyDeviceList()->tail);
  EXPECT_EQ(GetMyDeviceList()->tail->next, nullptr);
  EXPECT_EQ(DeleteSDMDeviceFromSDMDeviceList(GetMyDeviceList()->head), 0);
  EXPECT_EQ(GetMyDeviceList()->head, nullptr);
  EXPECT_EQ(GetMyDeviceList()->tail, nullptr);
  // A record that is not linked is refused with -1.
  EXPECT_EQ(DeleteSDMDeviceFromSDMDeviceList(&probe), -1);
  EXPECT_EQ(GetDeviceList()->count, 2u) << "the database keeps its records";
  // Freeing an already empty list, even twice, must leave it usable.
  FreeMyDeviceList(0);
  FreeMyDeviceList(0);
  EXPECT_EQ(GetMyDeviceList()->count, 0u);
}

}  // namespace
