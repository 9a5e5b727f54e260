// Virtual port creation and deletion against a scripted adapter: the
// messages, the adapter-list upkeep, a port not found again removed from the
// adapter, and one query per index while all ports are looked up.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/CoreConsole.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/VPortCreate.h"
#include "targets/VPortRequest.h"
#include "targets/VirtualPorts.h"
#include "tests/targets/vport_fixture.h"

namespace {

// Another process's change of the adapter is waited for one second.
const bool kShortWait = setenv("HBACORE_CHANGE_LOCK_SECONDS", "1", 1) == 0;

// The adapter's virtual ports of the physical port, by index, and what the
// library asked of it.
struct Adapter {
  // The position in this vector is the index SDVportGetinfo answers, so removing a port moves the
  // later ones to lower indexes.
  std::vector<SdVportInfo> ports;
  uint32_t createdId = 0;  // the id a creation reports
  // When false, a creation still succeeds and reports its id but adds nothing to ports, so a later
  // lookup by index cannot find the new port.
  bool createdIsFound = true;
  uint32_t queries = 0;
  std::vector<uint32_t> deleted;
  std::vector<std::string> lines;
} g_adapter;

}  // namespace

// These definitions take the place of the adapter library's in this program.
extern "C" uint32_t SDVportGetinfo(uint32_t, uint32_t index, SdVportInfo *info) {
  // Counted before the range check, so the query that meets the end of the list counts as well.
  g_adapter.queries++;
  // An index equal to the size ends the walk, so listing n ports takes n + 1 queries.
  if (index >= g_adapter.ports.size()) return SD_STATUS_NO_MORE_DEVICES;
  *info = g_adapter.ports[index];
  return SD_STATUS_OK;
}

extern "C" uint32_t SDCreateVport(uint32_t, const uint8_t *, const uint8_t *wwpn, uint32_t, uint32_t *vpId) {
  *vpId = g_adapter.createdId;
  // Both outcomes return SD_STATUS_OK; only the presence of the port in the list tells them apart.
  if (g_adapter.createdIsFound) {
    SdVportInfo v = {};
    v.VpId = g_adapter.createdId;
    memcpy(v.PortWWN, wwpn, 8);
    g_adapter.ports.push_back(v);
  }
  return SD_STATUS_OK;
}

extern "C" uint32_t SDDeleteVport(uint32_t, uint32_t vpId) {
  g_adapter.deleted.push_back(vpId);
  auto &p = g_adapter.ports;
  // An id that is not in the list removes nothing and still succeeds; the deleted list keeps every
  // id asked for.
  p.erase(std::remove_if(p.begin(), p.end(), [&](const SdVportInfo &v) { return v.VpId == vpId; }), p.end());
  return SD_STATUS_OK;
}

namespace {

// Each test starts with an adapter without virtual ports and a host holding just the physical
// port. Output lines land in g_adapter.lines, which is global so that the sink needs no capture.
class VportCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    g_adapter = Adapter();
    CoreSetPrintSink([](const char *line) { g_adapter.lines.emplace_back(line); });
    // The free-place counts in these tests start from this maximum: two ports leave 63 - 2 = 61.
    SetMaxSupportedNoVports(63);
  }
  void TearDown() override {
    // The request is a global too, so it is released here to keep one test's request out of the
    // next.
    CoreSetPrintSink(nullptr);
    FreeUserVportOptions();
  }
  // A virtual port on the adapter and in the adapter list.
  AdapterNode *Add(uint16_t id, uint8_t second) {
    // The initialiser follows the order of Vport: id, type 0, value 1, lock 0, enable 0, second
    // byte. The slot keeps its default, so the name goes into the slot numbered by the id.
    AdapterNode *e = host_.Add({id, 0, 1, 0, 0, second});
    SdVportInfo v = {};
    v.VpId = id;
    memcpy(v.PortWWN, e->WWPN, 8);
    g_adapter.ports.push_back(v);
    // Its own device record, so that it counts as discovered.
    SDMDevice *d = hbacore::CopyDeviceRecord(host_.physical);
    memcpy(d->DevicePortProperty, e->WWPN, 8);
    memcpy(d->DeviceNodeProperty, e->WWNN, 8);
    SDMDeviceList *l = GetMyDeviceList();
    d->prev = l->tail;
    // The tail is not null here because the Host constructor has already put the physical port's
    // record in the list.
    l->tail->next = d;
    l->tail = d;
    l->count++;
    return e;
  }
  vporttest::Host host_;
};

TEST_F(VportCreate, DeleteAllDeletesTheSelectedPortsAskingEachIndexOnce) {
  // ConfigState 1 is what selects a port for "all"; port 2 keeps the state copied from the
  // physical entry and must survive.
  Add(1, 0x10)->ConfigState = 1;
  Add(2, 0x11);
  Add(3, 0x12)->ConfigState = 1;
  // A port the adapter holds that discovery did not list (no entry, no
  // device record): nothing could leave it out of "all".
  SdVportInfo unlisted = {};
  unlisted.VpId = 4;
  host_.Wwpn(0x13, unlisted.PortWWN);
  g_adapter.ports.push_back(unlisted);
  ASSERT_EQ(ParseVportParameters(2, "all"), 0);
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 0);
  EXPECT_EQ(g_adapter.deleted, (std::vector<uint32_t>{1, 3, 4}));
  // Four ports take indexes 0 to 3, and index 4 meets the end: five queries, although three ports
  // are deleted in the same call.
  EXPECT_EQ(g_adapter.queries, 5u) << "each index asked once, to the end of the list";
  EXPECT_EQ(g_adapter.lines,
            (std::vector<std::string>{"Configuration changed, 3 vPort(s) of HBA 0 - HX1622 have been deleted."}));
  uint8_t w[8];
  host_.Wwpn(0x11, w);
  EXPECT_NE(FindAdapterInAdapterListByWWN(w), nullptr) << "not selected: kept";
  host_.Wwpn(0x10, w);
  EXPECT_EQ(FindAdapterInAdapterListByWWN(w), nullptr);

  g_adapter.lines.clear();
  g_adapter.deleted.clear();
  // The request for "all" is still in force; with every entry unselected, the call must fail
  // without touching port 2, which is still on the adapter.
  for (AdapterNode *e = GetAdapterList()->head; e; e = e->next) e->ConfigState = 0;
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 8);
  EXPECT_TRUE(g_adapter.deleted.empty());
  EXPECT_EQ(g_adapter.lines, (std::vector<std::string>{"No virtual port(s) of HBA 0 - HX1622 were selected!"}));
}

TEST_F(VportCreate, DeleteOneClearsItsSlot) {
  Add(1, 0x10);
  Add(2, 0x11);
  EXPECT_EQ(GetNumberOfAvailableVports(host_.physical), 61);
  // Second byte 0x11 belongs to the port added with id 2, so id 2 is expected in the deleted list
  // and slot 2 is expected to be cleared.
  ASSERT_EQ(ParseVportParameters(2, "21:11:00:1d:7a:00:00:01"), 0);
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 0);
  EXPECT_EQ(g_adapter.deleted, (std::vector<uint32_t>{2}));
  EXPECT_EQ(memcmp(host_.entry->WindowsVPortArray[2], "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(GetNumberOfAvailableVports(host_.physical), 62);
  EXPECT_EQ(g_adapter.lines.back(), "Configuration changed, vPort 21:11:00:1d:7a:00:00:01 of HBA 0 has been deleted.");
  // The same request is run again. The port is gone from the adapter and the list, so it now ends
  // in the not-found status.
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 283);
  EXPECT_EQ(g_adapter.lines.back(), "Specified vPort 21:11:00:1d:7a:00:00:01 does not exist (HBA 0)!");
  EXPECT_EQ(DeleteVirtualPortHBA(nullptr), 8);
}

// The cases run in order on one adapter and one host, so what an earlier case created is still
// there for the later ones. The byte text is hexadecimal: "20" becomes the second byte of
// 21:20:00:1d:7a:00:00:01.
TEST_F(VportCreate, CreationOutcomes) {
  struct Case {
    const char *what;
    const char *byte;
    uint32_t createdId;
    bool found;
    int status;
    // Ids the library must take back from the adapter. Id 6 was reported but not found again, and
    // id 130 has no slot; both must be deleted so that no port stays behind unrecorded.
    std::vector<uint32_t> deleted;
    const char *line;
  };
  const Case cases[] = {
      {"created", "20", 5, true, 0, {}, "New vPort 21:20:00:1d:7a:00:00:01 of HBA 0 was created successfully"},
      {"not found again", "21", 6, false, 280, {6}, "Unable to create vPort 21:21:00:1d:7a:00:00:01 of HBA 0 (HX1622)!"},
      {"no slot for the id", "22", 130, true, 280, {130}, "Unable to create vPort 21:22:00:1d:7a:00:00:01 of HBA 0 (HX1622)!"},
      {"the host has the name", "10", 7, true, 293, {}, "Duplicate vPort 21:10:00:1d:7a:00:00:01 (HBA 0 - HX1622!"},
  };
  // Takes second byte 0x10, which makes the last case a duplicate.
  Add(1, 0x10);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_adapter.createdId = c.createdId;
    g_adapter.createdIsFound = c.found;
    // Only the deletions are cleared per case; the lines pile up, which is why the last one is
    // compared.
    g_adapter.deleted.clear();
    ASSERT_EQ(ParseVportParameters(1, c.byte), 0);
    EXPECT_EQ(CreateVirtualPortHBA(host_.physical), c.status);
    EXPECT_EQ(g_adapter.deleted, c.deleted);
    EXPECT_EQ(g_adapter.lines.back(), c.line);
    EXPECT_EQ(GetUpdateQoSListStatus(), 1);
  }
  uint8_t w[8];
  host_.Wwpn(0x20, w);
  AdapterNode *made = FindAdapterInAdapterListByWWN(w);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->vPortId, 5);
  EXPECT_EQ(made->InterfaceType, 3);
  EXPECT_EQ(made->BoundVSANId, -1);
  EXPECT_EQ(made->QoSType, QOS_BY_PRIORITY);
  EXPECT_EQ(made->QoSVal, 1);
  // The new name must sit in the slot numbered by its id, 5.
  EXPECT_EQ(memcmp(host_.entry->WindowsVPortArray[5], w, 8), 0);
  host_.Wwpn(0x21, w);
  EXPECT_EQ(FindAdapterInAdapterListByWWN(w), nullptr);
}

// While another process changes the adapter, neither a creation nor a
// deletion reaches it: each answers its failure with the busy text.
TEST_F(VportCreate, AnotherChangeOfTheAdapterRefusesCreationAndDeletion) {
  ASSERT_TRUE(kShortWait);
  Add(1, 0x10);
  char serial[32] = {0};
  GetAdapterSerialNo(host_.physical, serial);
  // The holder reports through ready; closing done tells it to finish.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    // The child must drop its own copy of the write end, or its read of done would never see the
    // end of the pipe.
    close(done[1]);
    hbacore::AdapterChangeLock lock(serial);
    char c = lock.held() ? 1 : 0;
    // The read blocks until the parent closes done and then returns 0, which is not an error.
    // _exit runs no destructors, so the lock goes when the process ends.
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  // With this copy closed, a child that dies early makes the read below return 0 instead of
  // blocking for ever.
  close(ready[1]);
  close(done[0]);
  char held = 0;
  // Waits for the holder's report, so the lock is already taken when the creation is tried.
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1);
  ASSERT_EQ(ParseVportParameters(1, "20"), 0);
  EXPECT_EQ(CreateVirtualPortHBA(host_.physical), 280);
  EXPECT_EQ(g_adapter.lines.back(), "Another change of this adapter is in progress");
  ASSERT_EQ(ParseVportParameters(2, "21:10:00:1d:7a:00:00:01"), 0);
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 281);
  EXPECT_EQ(g_adapter.lines.back(), "Another change of this adapter is in progress");
  EXPECT_EQ(g_adapter.ports.size(), 1u);
  EXPECT_TRUE(g_adapter.deleted.empty());
  close(done[1]);
  close(ready[0]);
  // The holder must have ended before the next deletion, which reuses the request parsed above.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(DeleteVirtualPortHBA(host_.physical), 0) << "the adapter is free again";
}

}  // namespace

namespace {

TEST_F(VportCreate, ListingOfTheSelectedPortsInXml) {
  AdapterNode *v = Add(4, 0x10);
  v->ConfigState = 1;
  // The angle brackets show that attribute values are escaped in the XML output.
  snprintf(v->Description, sizeof v->Description, "%s", "Dual <16G>");
  Add(5, 0x11);
  bXmlOutPut = 1;
  EXPECT_EQ(ListVirtualPortsHBA(host_.physical), 0);
  // The output mode is global; it is put back so that the text listing below and later tests are
  // not written as XML.
  bXmlOutPut = 0;
  // After the document's header, before the status block.
  const std::vector<std::string> want = {
      "\t<HBA>",
      "\t\t<GeneralInfo Port=\"0\"",
      "\t\tModel=\"HX1622\"",
      "\t\tDescription=\"Dual &lt;16G&gt;\"",
      "\t\tVirtualPort=\"4\"",
      "\t\tWWNN=\"21:10:00:1d:7a:00:00:01\"",
      "\t\tWWPN=\"21:10:00:1d:7a:00:00:01\"",
      "\t\tPortID=\"01:02:03\"",
      "\t\tSerialNumber=\"VPS1\"",
      "\t\tBoundVF=\"-1\"/>",
      "\t</HBA>",
  };
  auto at = std::find(g_adapter.lines.begin(), g_adapter.lines.end(), "\t<HBA>");
  // If no block was found, at is the end and the distance is 0, so the test stops before the range
  // is read.
  ASSERT_GE(g_adapter.lines.end() - at, static_cast<long>(want.size()));
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(want.size())), want);
  // The status follows the first block directly, which shows that the unselected port 5 was not
  // listed.
  EXPECT_EQ(at[static_cast<long>(want.size())], "    <Status> 0 </Status>");
  g_adapter.lines.clear();
  // Port 5 was never selected by the test, yet two ports are expected in the listing.
  EXPECT_EQ(CmdLineListVirtualPortsHBA(host_.physical), 0) << "marks every virtual port";
  size_t shown = 0;
  // rfind with position 0 matches only at the start of the line, and the comparison adds 0 or 1.
  for (const std::string &l : g_adapter.lines) shown += l.rfind("Virtual Port ", 0) == 0;
  EXPECT_EQ(shown, 2u);
}

}  // namespace
