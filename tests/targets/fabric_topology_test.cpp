// Fabric topology views over chains the test builds: merging the adapters'
// chains, host adapter elements, the slot limit, switch IP addresses, the
// local element list and the connected-switch listing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreLog.h"
#include "targets/FabricTopology.h"
#include "tests/cli/cli_fixture.h"

namespace {

// A hand-made scan result: a zeroed head with elements linked behind it. Everything comes from
// CoreZMalloc, so a field left unset reads as zero. There is no destructor, so a test must either
// store the head in g_topoArray, which TearDown empties, or pass it to CleanupTopologyList itself.
struct Chain {
  TopoHead *head = static_cast<TopoHead *>(CoreZMalloc(sizeof(TopoHead)));
  // Names differ only in their last byte, so two elements added with the same `last` count as the
  // same switch, even in different chains.
  InterConnectElement *Add(uint8_t last, uint8_t type, const char *address = nullptr) {
    auto *e = static_cast<InterConnectElement *>(CoreZMalloc(sizeof(InterConnectElement)));
    const uint8_t name[8] = {0x10, 0, 0x00, 0x05, 0x1e, 0, 0, last};
    memcpy(e->name, name, 8);
    e->type = type;
    e->domainId = last;
    if (address) {
      auto *m = static_cast<TopoManagementAddress *>(CoreZMalloc(sizeof(TopoManagementAddress)));
      m->length = static_cast<uint8_t>(strlen(address));
      memcpy(m->address, address, m->length);
      e->addresses = m;
    }
    // Following the address of each link lets an empty chain and a filled one be extended by the
    // same code, and keeps elements in the order they were added.
    InterConnectElement **tail = &head->first;
    while (*tail) tail = &(*tail)->next;
    *tail = e;
    return e;
  }
  // Exactly eight bytes are read from `name`, so callers must pass at least that many.
  static void Port(InterConnectElement *e, std::vector<uint8_t> name) {
    auto *p = static_cast<TopoPort *>(CoreZMalloc(sizeof(TopoPort)));
    memcpy(p->portName, name.data(), 8);
    TopoPort **tail = &e->ports;
    while (*tail) tail = &(*tail)->next;
    *tail = p;
  }
};

struct FabricTopology : clitest::SinkTest {
  // These lists are global and would leak into the next test. Slots are nulled after their chains
  // are released, so no later test finds a freed chain.
  void TearDown() override {
    FreeInterConnectElementList();
    FreeInterConnectElementSwitchList();
    FreeInterConnectElementLocalList();
    for (void *&slot : g_topoArray) {
      CleanupTopologyList(static_cast<TopoHead *>(slot));
      slot = nullptr;
    }
    SinkTest::TearDown();
  }
  // Gives "type:last name byte" for each element, in decimal: type 99 with a name ending in 0x32
  // reads "99:50".
  static std::string Listed() {
    std::string s;
    for (const InterConnectElement *e = g_ptrIEHostTopologyList; e; e = e->next)
      s += std::to_string(e->type) + ":" + std::to_string(e->name[7]) + " ";
    return s;
  }
};

TEST_F(FabricTopology, ChainsMergeOncePerSwitchAndHostAdaptersPerChain) {
  Chain a, b, beyond;
  a.Add(1, 1, "ip/10.1.2.3");
  InterConnectElement *hostA = a.Add(0x20, 4);
  Chain::Port(hostA, {0x21, 0, 0x00, 0xE0, 0x8b, 0, 0, 0x31});
  Chain::Port(hostA, {0x21, 0, 0x00, 0xE0, 0x8b, 0, 0, 0x32});  // named after its last port
  b.Add(1, 1);                                                   // the same switch again
  b.Add(2, 2);
  InterConnectElement *other = b.Add(0x21, 4);
  Chain::Port(other, {0x21, 0, 0x11, 0x22, 0, 0, 0, 0x41});  // not a host port name: stays type 4
  beyond.Add(9, 1);
  g_topoArray[0] = a.head;
  g_topoArray[5] = b.head;
  g_topoArray[32] = beyond.head;  // beyond the adapters shown
  CopyHostTopology();
  // Switch 1 appears once although both chains hold it. The adapter of the first chain turns from
  // type 4 into 99 and ends in 0x32, which is 50; the other keeps type 4 and its 0x41 reads 65.
  // The element in slot 32 is absent.
  EXPECT_EQ(Listed(), "1:1 99:50 2:2 4:65 ");
  // The copies share the scan's sub-lists; the list frees only the copies.
  EXPECT_EQ(g_ptrIEHostTopologyList->addresses, a.head->first->addresses);
  FreeInterConnectElementList();
  EXPECT_EQ(g_ptrIEHostTopologyList, nullptr);
  EXPECT_EQ(a.head->first->addresses->length, 11);

  for (const InterConnectElement *e = b.head->first; e; e = e->next) AddSwitchElementToInterConnectSwitchList(e);
  AddSwitchElementToInterConnectSwitchList(a.head->first);
  EXPECT_EQ(GetNumberOfConnectSwitch(), 2u);

  PrintElement(a.head->first);
  std::vector<std::string> lines = Take();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[1], "= InterConnect Element          =");
  EXPECT_EQ(lines[3], "Type                     : Switch");
  EXPECT_EQ(lines[5], "Domain ID                : 1 (0x1)");
  EXPECT_EQ(lines[7], "IP Address               : 10.1.2.3");
}

TEST_F(FabricTopology, SwitchAddressesLocalListAndConnectedSwitches) {
  Chain c;
  struct Case { const char *address; int status; const char *ip; };
  const Case cases[] = {{"ip/10.1.2.3", 0, "10.1.2.3"}, {"http://10.9.8.7/", 0, "10.9.8.7"},
                        {"10.1.1.1", 0, ""}, {nullptr, 1, ""}};
  for (const Case &k : cases) {
    InterConnectElement *e = c.Add(7, 1, k.address);
    char ip[256] = "unchanged";
    EXPECT_EQ(GetSwitchIP(e, ip), k.status) << (k.address ? k.address : "none");
    if (k.status == 0) {
      EXPECT_STREQ(ip, k.ip);
    }
  }
  EXPECT_EQ(GetSwitchIP(nullptr, nullptr), 1);

  const uint8_t n1[8] = {1}, n2[8] = {2};
  EXPECT_EQ(DeleteEntryFromInterConnectElementLocalList(n1, n1), -1);
  Chain s;
  InterConnectElement *host = s.Add(0x30, 99);
  InterConnectElement *sw1 = s.Add(3, 1);
  s.Add(4, 3);
  (void)host;
  // The second name is the one the search below matches against the element's own name, and the
  // number comes back as Value.
  EXPECT_EQ(InsertInterConnectElementToLocalList(n1, sw1->name, 5), 0);
  EXPECT_EQ(InsertInterConnectElementToLocalList(n2, n2, 6), 0);
  EXPECT_EQ(FindEntryFromInterConnectElementLocalList(sw1)->Value, 5);
  Take();
  // Switch 3 is in the local list, so it uses up number 1 without being printed, and the type 3
  // element after it is listed as number 2.
  GetConnectedSwitch(s.head);  // the known switch is numbered, not shown
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "=================================", "= Connected Switch(es)          =",
                        "=================================", "2 - Bridge",
                        "    World Wide Name          : 10:00:00:05:1e:00:00:04",
                        "    Domain ID                : 4 (0x4)", "    Management ID            : 0"}));
  EXPECT_EQ(DeleteEntryFromInterConnectElementLocalList(n2, n2), 1);
  EXPECT_EQ(DeleteEntryFromInterConnectElementLocalList(n2, n2), -1);
  // These chains were never stored in g_topoArray, so TearDown does not reach them.
  CleanupTopologyList(c.head);
  CleanupTopologyList(s.head);
}

TEST_F(FabricTopology, ViewRefusedWhileFabricScanningIsOff) {
  // The refusal shows only in the printed line, as the status is still 0.
  EXPECT_EQ(ShowHostTopology(nullptr), 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"Topology support is currently disabled!"});
}

}  // namespace
