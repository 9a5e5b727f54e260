// The topology chains kept per HBA API adapter: release, look-ups and the
// management address text.
#include <gtest/gtest.h>

#include <string.h>

#include "core/CoreLog.h"
#include "core/FabricConfigQueries.h"
#include "core/TopologyScan.h"

namespace {

// Builds topology chains by hand in g_topoArray and checks release, look-up and beacon updates on
// them, with no adapter scan involved. FillSlot hangs a switch with addresses, ports and attached
// devices in a slot; the tests then query or change it by its 8-byte name. The array is shared by
// the whole program, so the fixture empties it after each test and checks that no slot is left.
// The last two tests need no chain: they pass raw address bytes and an unsupported API version.
const uint8_t kSwitchA[8] = {0x10, 0, 0, 0x1d, 0x7a, 0xf0, 0, 1};
const uint8_t kSwitchB[8] = {0x10, 0, 0, 0x1d, 0x7a, 0xf0, 0, 2};
const uint8_t kDisk[8] = {0x50, 0x0a, 0x1d, 0, 0, 0, 1, 1};

template <typename T>
T *Zalloc() {
  // FillSlot leaves the last next link of a chain unset, so the memory has to come zeroed for the
  // lists to end.
  return static_cast<T *>(CoreZMalloc(sizeof(T)));
}

TopoManagementAddress *Address(const char *text) {
  auto *ma = Zalloc<TopoManagementAddress>();
  ma->length = static_cast<uint8_t>(strlen(text));
  memcpy(ma->address, text, ma->length);
  return ma;
}

// A slot with one switch holding two addresses and a port with two
// attached devices.
void FillSlot(int slot, const uint8_t *name, const char *address) {
  auto *head = Zalloc<TopoHead>();
  auto *ie = Zalloc<InterConnectElement>();
  memcpy(ie->name, name, 8);
  ie->beaconState = kTopoBeaconUnknown;
  ie->addresses = Address(address);
  ie->addresses->next = Address("ip/192.168.0.9");
  ie->ports = Zalloc<TopoPort>();
  ie->ports->attached = Zalloc<TopoAttachedDevice>();
  memcpy(ie->ports->attached->portName, kDisk, 8);
  ie->ports->attached->next = Zalloc<TopoAttachedDevice>();
  ie->ports->next = Zalloc<TopoPort>();
  head->first = ie;
  g_topoArray[slot] = head;
}

class TopologyChains : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(OSSCleanupTopo(), 0);
    for (void *slot : g_topoArray) EXPECT_EQ(slot, nullptr);
  }
};

TEST_F(TopologyChains, CleanupReleasesEveryChainAndSlot) {
  FillSlot(0, kSwitchA, "ip/10.1.2.3");
  FillSlot(7, kSwitchB, "ip/10.1.2.4");
  EXPECT_EQ(OSSCleanupTopo(), 0);
  for (void *slot : g_topoArray) EXPECT_EQ(slot, nullptr);
  // Nothing left to release twice.
  EXPECT_EQ(OSSCleanupTopo(), 0);
}

TEST_F(TopologyChains, SwitchAddressLookupStopsAtFirstEmptySlot) {
  FillSlot(0, kSwitchA, "ip/10.1.2.3");
  // Slot 1 stays empty, so the look-up of kSwitchB ends there and returns 1 although slot 2 holds
  // that switch.
  FillSlot(2, kSwitchB, "ip/10.1.2.4");
  char text[256] = "untouched";
  EXPECT_EQ(FindZSWAPISwitchIPByWWN(kSwitchA, text), 0);
  EXPECT_STREQ(text, "10.1.2.3");
  EXPECT_EQ(FindZSWAPISwitchIPByWWN(kSwitchB, text), 1);
  EXPECT_EQ(FindZSWAPISwitchIPByWWN(kSwitchA, nullptr), 1);
}

TEST_F(TopologyChains, BeaconStateReachesElementsAndAttachedDevicesByName) {
  // Slots 0 to 2 are empty here: unlike the address look-up, the beacon update has to go on past
  // them.
  FillSlot(3, kSwitchA, "ip/10.1.2.3");
  auto *ie = static_cast<TopoHead *>(g_topoArray[3])->first;
  EXPECT_EQ(OSSUpdateBeaconTopo(kDisk, kTopoBeaconOn), 0);
  EXPECT_EQ(ie->ports->attached->beaconState, kTopoBeaconOn);
  // The second device has an all-zero name, so the update for kDisk must pass it by.
  EXPECT_EQ(ie->ports->attached->next->beaconState, 0u);
  EXPECT_EQ(ie->beaconState, kTopoBeaconUnknown);
  EXPECT_EQ(OSSUpdateBeaconTopo(kSwitchA, kTopoBeaconOff), 0);
  EXPECT_EQ(ie->beaconState, kTopoBeaconOff);
}

TEST(TopologySwitchAddress, TextAfterTheFirstSlash) {
  struct Case {
    const char *stored;
    unsigned length;
    const char *expected;
  } cases[] = {
      {"ip/10.1.2.3", 11, "10.1.2.3"},
      {"ip/10.1.2.3", 6, "10."},            // only up to the stored length
      {"url/http://sw/a", 15, "http://sw/a"},  // later slashes are kept
      {"noslash", 7, ""},
      {"", 0, ""},
  };
  for (const Case &c : cases) {
    unsigned char ma[256] = {};
    // The raw form is a count byte followed by the text. With a count of 6 only "ip/10." belongs
    // to the address, so "10." is expected although all eleven characters are in the buffer.
    ma[0] = static_cast<unsigned char>(c.length);
    memcpy(ma + 1, c.stored, strlen(c.stored));
    char text[256] = "x";
    EXPECT_EQ(GetSwitchIPFromMA(ma, text), 0) << c.stored;
    EXPECT_STREQ(text, c.expected) << c.stored;
  }
  // The longest stored text stays within the 255 address bytes.
  unsigned char ma[256];
  memset(ma, 'a', sizeof ma);
  ma[0] = 255;
  ma[1] = '/';
  char text[256];
  EXPECT_EQ(GetSwitchIPFromMA(ma, text), 0);
  // Of 255 stored bytes the first is the slash, which leaves 254 characters; with the terminator
  // they take 255 of the 256 bytes in text.
  EXPECT_EQ(strlen(text), 254u);
  EXPECT_EQ(GetSwitchIPFromMA(nullptr, text), 1);
}

TEST(FabricConfigQueries, UnsupportedApiVersionSendsNothing) {
  const uint8_t name[8] = {};
  gHbaApiVersion = 3;
  // Handle 0 is never opened: a query that sent would fail in the HBA API,
  // but these return before sending.
  EXPECT_EQ(GetInterconnectElementList(0, nullptr), nullptr);
  EXPECT_EQ(GetInterconnectElementDomainID(0, name), nullptr);
  EXPECT_EQ(GetInterconnectElementAttachedPorts(0, name), nullptr);
  // The version is a global, so it is set to 2 for the tests that run after this one.
  gHbaApiVersion = 2;
}

}  // namespace
