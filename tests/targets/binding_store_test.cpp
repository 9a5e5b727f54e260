// Persistent bindings and selective LUNs saved through the driver's store
// and read back through its persistent target and LUN data. Each test runs
// this program again inside the sandbox (private /etc and /lib/modules).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "nvram/HbaParams.h"
#include "output/EngineServices.h"
#include "targets/BindingDisplay.h"
#include "targets/BindingList.h"
#include "targets/BindingSave.h"
#include "targets/ConfModule.h"
#include "targets/Failover.h"
#include "targets/FoRecords.h"
#include "targets/OptionText.h"
#include "targets/SelectiveLun.h"
#include "targets/StoreFiles.h"
#include "targets/XmlBinding.h"
#include "tests/fixtures/conf_module.h"
#include "tests/support/sandbox.h"

namespace {

// Tells the two roles of this program apart. RunInside puts the variable into the sandbox's
// environment, so just its presence matters, not its value.
bool Inside() { return getenv("HBA_BINDSTORE_INSIDE") != nullptr; }

// The driver's configuration module with an options table of `tableSize` bytes.
void PutModule(const hbatest::Sandbox &sb, int32_t tableSize) {
  // The path carries the running kernel's release, and the directories are made first because an
  // ofstream creates none.
  std::string dir = sb.workDir() + "/modules/" + hbatest::kernelRelease() + "/kernel/drivers/scsi/zda2xxx";
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  std::vector<uint8_t> image =
      fixtures::ConfModuleBuilder().id("zda2xxx_conf").entry("OPTIONS", "", tableSize).build();
  // The stream is a temporary that closes at the end of this statement, so the whole module is on
  // disk before the sandboxed run starts.
  std::ofstream(dir + "/zda2xxx_conf.ko", std::ios::binary)
      .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
}

// The outer half of a test: it prepares the sandbox, then starts this same program in it with a
// filter for one test. The inner run's exit status carries the result, and its output is shown on
// failure. gtest also exits with 0 when a filter matches nothing, so the suite name here must stay
// the same as the one in SANDBOXED_TEST.
void RunInside(const std::string &name, const std::string &fleet, int32_t tableSize = 60000) {
  hbatest::Sandbox sb("bindstore_" + name);
  sb.writeFleet(fleet);
  sb.setEnv("HBA_BINDSTORE_INSIDE=1");
  PutModule(sb, tableSize);
  hbatest::RunResult r = sb.run({hbatest::selfPath(), "--gtest_filter=BindingStore." + name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Declares the body, defines a test that either runs it or starts the sandbox, and ends in the
// body's header, so the braces after the macro become the body. The fleet is used in the outer
// process alone. An optional third argument is the options table size; without it the ## drops the
// comma and RunInside takes 60000.
#define SANDBOXED_TEST(name, fleet, ...)   \
  void name##Body();                       \
  TEST(BindingStore, name) {               \
    if (Inside()) {                        \
      name##Body();                        \
    } else {                               \
      RunInside(#name, fleet, ##__VA_ARGS__); \
    }                                      \
  }                                        \
  void name##Body()

// A file that cannot be opened gives a marker text, so a comparison tells a lost store from an
// empty one.
std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Removing the old name first means a symbolic link at that path is replaced by a new file, not
// written through.
void Write(const std::string &path, const std::string &text) {
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << text;
}

// The lines printed since the last Take. The sink set in Start adds to them, Take empties them.
std::vector<std::string> &Lines() {
  static std::vector<std::string> lines;
  return lines;
}
// Returns the captured lines, each ended by a newline, and forgets them. A test has to call this
// after every step that prints, even when the text is of no interest, or that text turns up in the
// next comparison.
std::string Take() {
  std::string out;
  for (const std::string &l : Lines()) out += l + "\n";
  Lines().clear();
  return out;
}

// Five targets a..e on one port: node 500600000000x000, port 500600000000x100,
// port id 0100x0; target a has LUNs 0, 1, 2 and 5000 (beyond what the store
// holds), the others LUN 0.
std::string Fleet(const std::string &adapterExtra, const std::string &portExtra = "",
                  const std::string &failover = "failover = lun\n") {
  // The order of the parts decides which section a setting falls into: failover and adapterExtra
  // belong to the adapter, portExtra to the port, since the first target section follows it. Each
  // extra must be whole lines with their newlines. An empty failover leaves that setting out.
  std::string f = "[adapter A]\n" + failover + adapterExtra + "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n" +
                  portExtra;
  const char names[] = "abcde";
  for (int i = 0; i < 5; ++i) {
    char b[200];
    // The target's letter is used as a hex digit of its names. For i = 2 this gives node
    // 500600000000c000, port 500600000000c100, port id 0100c0 and the section lun A/0/2/0.
    snprintf(b, sizeof b,
             "[target A/0/%d]\nwwnn = 500600000000%c000\nwwpn = 500600000000%c100\nport_id = 0100%c0\n"
             "vendor = ZSIM\nproduct = ARRAY\n[lun A/0/%d/0]\n",
             i, names[i], names[i], names[i], i);
    f += b;
  }
  f += "[lun A/0/0/1]\n[lun A/0/0/2]\n[lun A/0/0/5000]\n";
  return f;
}
// Must stay above kTwoPorts, which is built from it: objects of one source file are initialised in
// the order of their definitions.
const std::string kFleet = Fleet("");

// A store line binding target x to an id.
std::string Bound(char x, int id) {
  // Bound('b', 2) gives three settings that start with scsi-zda0-tgt-2-di-0, with node
  // 500600000000b000 and port 500600000000b100. Each ends in an escaped semicolon, so results can
  // be joined with + and put behind the adapter-port setting. The letter must be a hex digit, as
  // it goes into the names as it is.
  char b[256];
  snprintf(b, sizeof b,
           "scsi-zda0-tgt-%d-di-0-node=500600000000%c000\\;scsi-zda0-tgt-%d-di-0-port=500600000000%c100\\;"
           "scsi-zda0-tgt-%d-di-0-control=00\\;",
           id, x, id, x, id);
  return b;
}

// Writes the store, loads it into the driver and discovers the host.
SDMDevice *Start(const std::string &bindings) {
  // Clears away the configuration files the sandbox may start with, so that of these four just the
  // modprobe.conf written next exists.
  for (const char *f : {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf", "/etc/modules.conf"})
    unlink(f);
  Write("/etc/modprobe.conf", "options zda2xxx\n");
  // Without bindings the store is a lone newline, without even the adapter-port setting;
  // BootTargetWithoutBindings compares with exactly that text. Otherwise the port's name comes
  // first, and it has to equal the wwpn that Fleet gives port A/0.
  Write("/etc/zda2xxx.conf",
        bindings.empty() ? std::string("\n") : "scsi-zda0-adapter-port=2100001d7a010000\\;" + bindings + "\n");
  EXPECT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  SetDisplayMode(1);
  InitDeviceList();
  FreeMyDeviceList(1);
  EXPECT_EQ(CoreInitializeDevices(), 0u);
  BuildPADMDevices();
  // The sink is set after discovery, so nothing printed while the host is discovered gets into a
  // test's first Take.
  Lines().clear();
  CoreSetPrintSink([](const char *line) { Lines().emplace_back(line); });
  // The first port, or null when none was found, which is why the tests assert on it.
  // AllPortsOneDocument reaches the second port through next.
  return GetMyDeviceList()->head;
}

SDMTarget *TargetOf(SDMDevice *d, char x) {
  // The letter sits in the high half of byte 6 of the node name. For 'c' the wanted value is 0x0a
  // + 2 = 0x0c, and the byte 0xc0 shifted right by 4 is 0x0c too. A letter without a discovered
  // target gives null.
  const uint8_t want = static_cast<uint8_t>(0x0a + (x - 'a'));
  for (SDMTarget *t = d->TargetList.head; t; t = t->next)
    if (sdm::NodeWwn(t)[6] >> 4 == want) return t;
  return nullptr;
}

// "x=id" for every stored binding, in the order of the targets a..e.
std::string StoredIds(SDMDevice *d) {
  // Asks the driver for the stored bindings instead of parsing the file, so the tests see what a
  // reader of the store would get. A failed call comes back as a status text, which then shows up
  // in the failed comparison.
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  FoPortSummaryList list{};
  uint32_t rc = FVXFoGetTargetData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(&list), 1);
  if (rc != 0) return "status " + std::to_string(rc);
  std::string out;
  for (char x = 'a'; x <= 'e'; ++x) {
    for (uint32_t n = 0; n < list.EntryCount; ++n) {
      // The outer loop goes by letter, so the order of the entries in the store does not show.
      // There is no break on a match: a target stored twice appears twice and fails the
      // comparison.
      if (list.Entry[n].NodeName[6] >> 4 == 0x0a + (x - 'a'))
        out += std::string(1, x) + "=" + std::to_string(list.Entry[n].TargetId) + " ";
    }
  }
  return out;
}

// "x:lun=byte" of the stored masks of the listed LUNs.
std::string StoredMasks(SDMDevice *d) {
  // As the tests below use the byte, 80 is the selected bit and 40 the preferred-path bit: c0 is
  // both, 00 neither, and 40 a LUN that is still masked although its path is preferred.
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  // An entry has a mask byte for each LUN number, which these tests read up to index 4095, so the
  // list is large and is kept off the stack.
  std::unique_ptr<FoLunDataList> list(new FoLunDataList());
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(list.get()), 1);
  if (rc != 0) return "status " + std::to_string(rc);
  std::string out;
  for (char x = 'a'; x <= 'e'; ++x) {
    for (uint32_t n = 0; n < list->EntryCount; ++n) {
      const FoLunDataEntry &e = list->Entry[n];
      if (e.NodeName[6] >> 4 != 0x0a + (x - 'a')) continue;
      // Target a shows LUNs 0 to 2. Its LUN 5000 is left out because the mask array must not be
      // indexed that far.
      const int luns = x == 'a' ? 3 : 1;
      for (int l = 0; l < luns; ++l) {
        char b[16];
        snprintf(b, sizeof b, "%c%d=%02x ", x, l, e.Lun[l]);
        out += b;
      }
    }
  }
  return out;
}

// The sink goes first, so that the clean-up prints nothing into Lines. Just bXmlOutPut is reset
// here; a test that sets bXmlOutPut2 has to clear it itself.
void Stop() {
  CoreSetPrintSink(nullptr);
  bXmlOutPut = 0;
  FreeMyDeviceList(1);
  RemoveAllDevicesFromDeviceList();
}

// What a successful save of the bindings of port A/0 prints, as Take joins it. The port name in it
// is the wwpn from Fleet.
const char kSaved[] =
    "Configuration saved on HBA 0 (WWPN 21:00:00:1d:7a:01:00:00). Changes have been saved to persistent "
    "storage.\nPlease reload the ZDA driver module/rebuild the RAM disk for the saved configuration to take effect.\n";

// Existing bindings keep their ids and the others fill the gaps from below: with b on 2 and d on
// 0, a gets 1, c gets 3 and e gets 4.
SANDBOXED_TEST(AutomaticBinding, kFleet) {
  SDMDevice *d = Start(Bound('b', 2) + Bound('d', 0));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(StoredIds(d), "b=2 d=0 ");
  EXPECT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  EXPECT_EQ(Take(), kSaved);
  EXPECT_EQ(StoredIds(d), "a=1 b=2 c=3 d=0 e=4 ");
  // All bound already: the same ids again.
  EXPECT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  EXPECT_EQ(StoredIds(d), "a=1 b=2 c=3 d=0 e=4 ");
  Stop();
}

// The stored mask byte of LUN `lun` of target x ("none" without an entry).
std::string StoredLunByte(SDMDevice *d, char x, uint32_t lun) {
  // The LUN number is used as an index without a check, so callers stay within the mask array; the
  // highest one asked for is 4095. Unlike StoredMasks this also reads numbers that the target does
  // not present.
  FoAdapterKey key;
  hbacore::PortStoreKey(d, key);
  std::unique_ptr<FoLunDataList> list(new FoLunDataList());
  uint32_t rc = FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(list.get()), 1);
  if (rc != 0) return "status " + std::to_string(rc);
  for (uint32_t n = 0; n < list->EntryCount; ++n) {
    const FoLunDataEntry &e = list->Entry[n];
    if (e.NodeName[6] >> 4 != 0x0a + (x - 'a')) continue;
    char b[8];
    snprintf(b, sizeof b, "%02x", e.Lun[lun]);
    return b;
  }
  return "none";
}

// Binds the five targets of a port whose LUNs nobody edited and returns the
// store written: no disabled masks, since the LUN numbers a target does not
// present (yet) stay enabled.
std::string BindFiveUnedited(SDMDevice *d) {
  // Needs a port started with an empty store: any earlier binding would give other ids than 0 to
  // 4. It also takes the printed text, so the caller goes on with nothing captured.
  EXPECT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  EXPECT_EQ(Take(), kSaved);
  EXPECT_EQ(StoredIds(d), "a=0 b=1 c=2 d=3 e=4 ");
  const std::string store = Read("/etc/zda2xxx.conf");
  EXPECT_EQ(store.find("disabled"), std::string::npos) << store;
  return store;
}

// Without LUN-level failover the store holds no masks at all, and a LUN the
// array presents later is not masked.
SANDBOXED_TEST(UneditedPortSavesNoMasks, Fleet("", "", "")) {
  // The fleet has no failover line, and then c0 is read back for every LUN checked although the
  // file holds neither kind of mask: the absence of a mask reads as selected.
  SDMDevice *d = Start("");
  ASSERT_NE(d, nullptr);
  const std::string store = BindFiveUnedited(d);
  EXPECT_EQ(store.find("preferred"), std::string::npos) << store;
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=c0 a2=c0 b0=c0 c0=c0 d0=c0 e0=c0 ");
  // LUN 3 is the first number that target a lacks, 255 and 256 lie on both sides of what one byte
  // can count, and 4095 is the highest number these tests read.
  for (uint32_t lun : {3u, 255u, 256u, 4095u}) {
    SCOPED_TRACE(lun);
    EXPECT_EQ(StoredLunByte(d, 'a', lun), "c0");
    EXPECT_EQ(StoredLunByte(d, 'b', lun), "c0");
  }
  Stop();
}

// Five targets with LUN-level failover fit an options table of 12,000
// bytes: the preferred-path masks only.
SANDBOXED_TEST(FiveTargetsFitTheOptionsTable, kFleet, 12000) {
  // The saved text checked in BindFiveUnedited shows that the store fitted the smaller table. LUN
  // 1 of c and LUN 4095 of e are not presented: with LUN failover they read 80, selected but
  // without the preferred-path bit that presented LUNs have.
  SDMDevice *d = Start("");
  ASSERT_NE(d, nullptr);
  BindFiveUnedited(d);
  EXPECT_EQ(StoredLunByte(d, 'c', 1), "80");
  EXPECT_EQ(StoredLunByte(d, 'e', 4095), "80");
  Stop();
}

SANDBOXED_TEST(SaveRefusalsWriteNothing, kFleet) {
  SDMDevice *d = Start(Bound('a', 0));
  ASSERT_NE(d, nullptr);
  const std::string store = Read("/etc/zda2xxx.conf");
  SDMTarget *a = TargetOf(d, 'a'), *b = TargetOf(d, 'b');
  ASSERT_TRUE(a && b);
  // Remembered because a refused save must leave the ids of the discovered targets alone as well
  // as the file.
  const uint16_t aId = sdm::TargetId(a), bId = sdm::TargetId(b);
  struct Case {
    const char *what;
    uint16_t aId, bId;
    int status;
    const char *text;
  } cases[] = {
      {"duplicate ids", 5, 5, 110,
       "Unable to save persistent binding configuration on HBA 0 (WWPN 21:00:00:1d:7a:01:00:00)!\n"},
      {"an id out of range", 255, 4, 111, "Configuration aborted. Invalid target id!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The item list is global and saveTargetData works from it, so each case starts with an empty
    // one and adds just its own two items. Ids 5 and 5 clash and give 110; 255 is one above the
    // highest valid id, 254, and gives 111.
    FreeTargetItemList();
    AddConfiguredTargetItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), sdm::TgtPortId(a), c.aId);
    AddConfiguredTargetItemToList(sdm::NodeWwn(b), sdm::PortWwn(b), sdm::TgtPortId(b), c.bId);
    EXPECT_EQ(saveTargetData(d, 0), c.status);
    EXPECT_EQ(Take(), c.text);
    EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
    EXPECT_EQ(sdm::TargetId(a), aId);
    EXPECT_EQ(sdm::TargetId(b), bId);
  }
  FreeTargetItemList();
  Stop();
}

// The fleet differs from kFleet in the driver version, which ends in -fo. Both the single-port and
// the all-ports call are refused with 126, and each prints the message once.
SANDBOXED_TEST(FailoverDriverRefused, Fleet("driver_version = 10.02.00.1-fo\n")) {
  SDMDevice *d = Start(Bound('a', 0));
  ASSERT_NE(d, nullptr);
  const std::string store = Read("/etc/zda2xxx.conf");
  EXPECT_EQ(AutoConfigureTargetPersistentBinding(d), 126);
  EXPECT_EQ(AutoConfigureTargetPersistentBindingAllHBAs(), 126);
  EXPECT_EQ(Take(), "Option is unsupported with failover driver!\nOption is unsupported with failover driver!\n");
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
  Stop();
}

SANDBOXED_TEST(MaintenanceModeRefused, Fleet("", "driver_status_flags = 1\n")) {
  SDMDevice *d = Start(Bound('a', 0));
  ASSERT_NE(d, nullptr);
  const std::string store = Read("/etc/zda2xxx.conf");
  // The list is loaded before the save, as saveTargetData takes its items from there, and it is
  // freed again before the test ends.
  GetTargetItemBindingListfromHBA(d, 1);
  EXPECT_EQ(saveTargetData(d, 0), 66);
  // Comparing the position with 0 checks how the message begins and leaves the rest of it open.
  EXPECT_EQ(Take().find("Command not supported when adapter port in maintenance mode (HBA 0 - "), 0u);
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
  FreeTargetItemList();
  Stop();
}

SANDBOXED_TEST(Unbinding, kFleet) {
  SDMDevice *d = Start(Bound('a', 0) + Bound('b', 1) + Bound('c', 2));
  ASSERT_NE(d, nullptr);
  const uint8_t unknown[8] = {0x50, 6, 0, 0, 0, 0, 0xf0, 0};
  const char changed[] =
      "Configuration changed on HBA 0 (WWPN 21:00:00:1d:7a:01:00:00). Changes have been saved to persistent "
      "storage.\nYou must reload the ZDA driver module/rebuild the RAM disk in order for the saved configuration to "
      "become effective.\n";
  // The cases run on one store and build on each other, so ids is what is left after all cases up
  // to that one. Target d is discovered but not bound, which gives 117 and a text with its port
  // name. The unknown node gives 116 from UnbindSingleTarget, but 117 from
  // unbindSpecificTargetPerHBA, and both texts repeat the name passed in.
  struct Case {
    const char *what;
    int (*op)(SDMDevice *, const uint8_t *);
    const uint8_t *node;
    int status;
    std::string text;
    const char *ids;
  } cases[] = {
      {"one target", UnbindSingleTarget, sdm::NodeWwn(TargetOf(d, 'a')), 0, changed, "b=1 c=2 "},
      {"a target not bound", UnbindSingleTarget, sdm::NodeWwn(TargetOf(d, 'd')), 117,
       "Configuration aborted. Target 50:06:00:00:00:00:d1:00 is not persistently bound!\n", "b=1 c=2 "},
      {"a node no target has", UnbindSingleTarget, unknown, 116,
       "Configuration aborted. Target 50:06:00:00:00:00:f0:00 is not found!\n", "b=1 c=2 "},
      {"a name the store does not hold", unbindSpecificTargetPerHBA, unknown, 117,
       "Configuration aborted. Target 50:06:00:00:00:00:f0:00 is not persistently bound!\n", "b=1 c=2 "},
      {"a configured target", removeTargetPersistentDataSpecificTarget3, sdm::NodeWwn(TargetOf(d, 'b')), 0, changed,
       "c=2 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.op(d, c.node), c.status);
    EXPECT_EQ(Take(), c.text);
    EXPECT_EQ(StoredIds(d), c.ids);
  }
  // The whole port, then nothing left to unbind.
  EXPECT_EQ(UnbindAllTargetsSpecificHBA(d, 0), 0);
  EXPECT_EQ(Take(), changed);
  // The adapter-port setting starts with the same prefix, so this also checks that it went with
  // the last binding.
  EXPECT_EQ(Read("/etc/zda2xxx.conf").find("scsi-zda0"), std::string::npos);
  EXPECT_EQ(UnbindAllTargetsSpecificHBA(d, 0), 116);
  EXPECT_EQ(Take(), "Configuration aborted with this HBA 0). No persistent binding data found!\n");
  Stop();
}

SANDBOXED_TEST(SelectiveLuns, kFleet) {
  SDMDevice *d = Start(Bound('a', 0) + Bound('b', 1));
  ASSERT_NE(d, nullptr);
  // Binds all five targets first, because LUN masks can be saved just for targets that the store
  // binds.
  ASSERT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  Take();
  // Saving the bindings keeps every LUN with its preferred-path bit.
  ASSERT_EQ(StoredMasks(d), "a0=c0 a1=c0 a2=c0 b0=c0 c0=c0 d0=c0 e0=c0 ");
  SDMTarget *a = TargetOf(d, 'a'), *b = TargetOf(d, 'b');
  const char saved[] =
      "Configuration saved on HBA 0 (WWPN 21:00:00:1d:7a:01:00:00). LUN persistent data saved successfully.\nPlease "
      "reload the ZDA driver module for the saved configuration to take effect.\n";
  // One LUN unselected, then a LUN the target lacks: refused, nothing stored.
  ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 1, 0, 0), 0);
  EXPECT_EQ(saveLunDataSpecificTargetSpecificLun(d), 0);
  EXPECT_EQ(Take(), saved);
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=00 a2=c0 b0=c0 c0=c0 d0=c0 e0=c0 ");
  const std::string store = Read("/etc/zda2xxx.conf");
  // LUN 7 would fit the store but target a does not have it; LUN 5000 is on the target but beyond
  // what the store holds. The valid LUN 2 added before each shows that one bad item refuses the
  // whole list and not just itself.
  for (uint32_t lun : {7u, 5000u}) {
    ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 2, 0, 0), 0);
    ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), lun, 0, 0), 0);
    EXPECT_EQ(saveLunDataSpecificTargetSpecificLun(d), 118);
    EXPECT_EQ(Take(), "Configuration aborted. Invalid LUN number!\n");
    EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
  }
  // One target's LUNs, then every target's.
  EXPECT_EQ(saveLunDataSpecificTarget(d, sdm::NodeWwn(b), sdm::PortWwn(b), 0), 0);
  EXPECT_EQ(Take(), saved);
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=00 a2=c0 b0=00 c0=c0 d0=c0 e0=c0 ");
  EXPECT_EQ(saveLunDataAll(d, 1), 0);
  Take();
  // Selecting everything turns 00 into 80 for a1 and b0: the selected bit comes back, the
  // preferred-path bit does not. LUNs that were still c0 stay c0.
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=80 a2=c0 b0=80 c0=c0 d0=c0 e0=c0 ");
  // A target that the store does not bind.
  const uint8_t node[8] = {0x50, 6, 0, 0, 0, 0, 0xf0, 0}, port[8] = {0x50, 6, 0, 0, 0, 0, 0xf1, 0};
  EXPECT_EQ(saveLunDataSpecificTarget(d, node, port, 1), 116);
  EXPECT_EQ(Take(), "Configuration aborted. Target 50:06:00:00:00:00:f0:00 is not persistently bound!\n");
  ASSERT_EQ(AddLunItemToList(node, port, 0, 1, 0), 0);
  EXPECT_EQ(saveLunDataSpecificTargetSpecificLun(d), 116);
  Take();
  Stop();
}

// With nothing bound, saving masks and unbinding are refused with 116, each with its own text,
// while the display counts as a success and says that there is no configuration.
SANDBOXED_TEST(EmptyStore, kFleet) {
  SDMDevice *d = Start("");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(saveLunDataAll(d, 1), 116);
  EXPECT_EQ(Take(), "Configuration aborted. Device(s) not currently bound!\n");
  EXPECT_EQ(UnbindAllTargetsSingleHBA(d), 116);
  EXPECT_EQ(Take(), "Configuration aborted with this HBA 0). No persistent binding data found!\n");
  EXPECT_EQ(retrieveTargetPersistentDataSpecificHBA(d), 0);
  EXPECT_EQ(Take(), "No target persistent binding configuration on HBA 0 (WWPN 21:00:00:1d:7a:01:00:00).\n");
  Stop();
}

// A save of the bindings keeps the LUN masks saved before it, which the
// driver does not run with yet.
SANDBOXED_TEST(BindingSavesKeepStoredMasks, kFleet) {
  SDMDevice *d = Start(Bound('a', 0) + Bound('b', 1));
  ASSERT_NE(d, nullptr);
  SDMTarget *a = TargetOf(d, 'a'), *b = TargetOf(d, 'b');
  ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 1, 0, 0), 0);
  ASSERT_EQ(saveLunDataSpecificTargetSpecificLun(d), 0);
  // Just a and b are bound at this point, so the other targets have no entry yet.
  ASSERT_EQ(StoredMasks(d), "a0=c0 a1=00 a2=c0 b0=c0 ");
  EXPECT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  EXPECT_EQ(StoredIds(d), "a=0 b=1 c=2 d=3 e=4 ");
  // Saving the bindings sets the preferred-path bit on a1 but must not set the selected bit, so 00
  // becomes 40 and not c0. The newly bound c, d and e start with c0.
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=40 a2=c0 b0=c0 c0=c0 d0=c0 e0=c0 ") << "LUN 1 of a stays masked";
  EXPECT_EQ(UnbindSingleTarget(d, sdm::NodeWwn(b)), 0);
  // Unbinding b removes its masks together with its binding and leaves those of the other targets
  // as they were.
  EXPECT_EQ(StoredMasks(d), "a0=c0 a1=40 a2=c0 c0=c0 d0=c0 e0=c0 ");
  Take();
  Stop();
}

// A child that holds a lock (made by `take`) until `release` is closed.
template <typename Take>
pid_t HoldInChild(Take take, int *release) {
  // One pipe tells the parent that the lock is held, the other tells the child when to end.
  // Returns the child's pid, or -1 when a pipe fails or the lock was not obtained; release is set
  // on success alone.
  int ready[2], done[2];
  if (pipe(ready) != 0 || pipe(done) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    // The child has to drop its own copy of the write end. Otherwise its read below would not see
    // the end of the pipe when the parent closes release, and the child would wait for ever.
    close(done[1]);
    // The lock is taken after the fork, so it belongs to another process than the one whose edits
    // are to be refused.
    auto lock = take();
    char c = lock->held() ? 1 : 0;
    // Once release is closed the read returns 0, which is the normal way on to the exit. _exit
    // skips the destructors and exit handlers copied from the parent, so the lock ends with the
    // process.
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  // Without this the read below would block if the child died before it reported, as the parent
  // itself would still keep the pipe open.
  close(ready[1]);
  close(done[0]);
  char held = 0;
  if (read(ready[0], &held, 1) != 1 || held != 1) return -1;
  close(ready[0]);
  *release = done[1];
  return pid;
}

// While another process changes the adapter, every edit of the port's
// bindings and masks fails with its status and the busy text, and the store
// stays as it was; so does an edit while another adapter's edit holds the
// store.
SANDBOXED_TEST(AnotherChangeOfTheAdapterRefusesEdits, kFleet) {
  // Set before the first edit, so that each refused edit waits briefly for the lock and does not
  // hold up the test.
  setenv("HBACORE_CHANGE_LOCK_SECONDS", "1", 1);
  SDMDevice *d = Start(Bound('a', 0) + Bound('b', 1));
  ASSERT_NE(d, nullptr);
  const std::string store = Read("/etc/zda2xxx.conf");
  const char busy[] = "Another change of this adapter is in progress\n";
  int release = -1;
  pid_t holder = HoldInChild([] { return std::make_unique<fo_files::StoreLock>(); }, &release);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(saveLunDataAll(d, 0), 200);
  EXPECT_EQ(Take(), busy);
  close(release);
  // The lock is gone when the child has exited, not when release is closed, so the exit is waited
  // for before the next step.
  waitpid(holder, nullptr, 0);

  // The change lock goes by the adapter's serial number, so the child must use the one read from
  // this device to get in the way of its edits.
  char serial[32] = {0};
  GetAdapterSerialNo(d, serial);
  holder = HoldInChild([&] { return std::make_unique<hbacore::AdapterChangeLock>(serial); }, &release);
  ASSERT_GT(holder, 0);
  SDMTarget *a = TargetOf(d, 'a');
  // The text is the same for all four edits but the status is that of the function called: -1, 117
  // or 200. The one-LUN case has to add its item first, since the save works from that list.
  struct Case {
    const char *what;
    std::function<int()> op;
    int status;
  } cases[] = {
      {"automatic binding", [&] { return AutoConfigureTargetPersistentBinding(d); }, -1},
      {"unbinding", [&] { return UnbindSingleTarget(d, sdm::NodeWwn(a)); }, 117},
      {"one LUN",
       [&] {
         AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 1, 0, 0);
         return saveLunDataSpecificTargetSpecificLun(d);
       },
       -1},
      {"all LUNs", [&] { return saveLunDataAll(d, 0); }, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.op(), c.status);
    EXPECT_EQ(Take(), busy);
    EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
  }
  close(release);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(saveLunDataAll(d, 0), 0) << "the adapter is free again";
  Take();
  Stop();
}

// Parts of the expected displays, which the tests put together as head, port, contents and tail.
// The fleet names no model, so HX1600 is what the simulated host uses by itself.
const char kPortHeader[] =
    "--------------------------------------------------------------------------------\n"
    "HBA Instance 0: HX1600 Port 1 WWPN 21:00:00:1d:7a:01:00:00 PortID 01:01:00\n"
    "Link: Online\n"
    "--------------------------------------------------------------------------------\n";
const char kXmlHead[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Zendar>\n    <AppName>Vistamon FCAPI</AppName>\n"
    "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n";
const char kXmlTail[] = "    <Status> 0 </Status>\n    <Reboot> 0 </Reboot>\n</Zendar>\n";
// Opens the outer HBA element and leaves it open; a test adds the closing line itself. The inner
// HBA element closes itself.
const char kXmlPort[] =
    "     <HBA> \n        <HBA Port=\"0\" WWNN=\"20:00:00:1d:7a:01:00:00\"         WWPN=\"21:00:00:1d:7a:01:00:00\" />\n";
const char kXmlTargetA[] =
    "\t<Target>\n\t\t<WWNN>50:06:00:00:00:00:a0:00</WWNN>\n\t\t<WWPN>50:06:00:00:00:00:a1:00</WWPN>\n";

// A second port with one target f.
const std::string kTwoPorts = kFleet +
                              "[port A/1]\nwwpn = 21:00:00:1d:7a:01:00:01\n"
                              "[target A/1/0]\nwwnn = 500600000000f000\nwwpn = 500600000000f100\n[lun A/1/0/0]\n";

// Both ports are saved, so there are three status groups: one for each port and one for the run.
SANDBOXED_TEST(AllPortsOneDocument, kTwoPorts) {
  SDMDevice *d = Start(Bound('b', 0));
  ASSERT_TRUE(d && d->next);
  bXmlOutPut = 1;
  EXPECT_EQ(AutoConfigureTargetPersistentBindingAllHBAs(), 0);
  // One status per saved port, then the run's own, in one document.
  const std::string saved = "    <Status> 0 </Status>\n    <Reboot> 1 </Reboot>\n";
  std::string doc = Take();
  EXPECT_EQ(doc, std::string(kXmlHead) + saved + saved + saved + "</Zendar>\n");
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  // Id 0 is already taken by b, so a gets 1 and the rest go on from 2. This reads the first port
  // alone.
  EXPECT_EQ(StoredIds(d), "a=1 b=0 c=2 d=3 e=4 ");
  EXPECT_EQ(UnbindAllTargetsAllHBAs(), 0);
  doc = Take();
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  // The prefix has no port number here, so the check covers the settings of both ports.
  EXPECT_EQ(Read("/etc/zda2xxx.conf").find("scsi-zda"), std::string::npos) << Read("/etc/zda2xxx.conf");
  Stop();
}

// One line per target a..e of a port where a is bound to 3 and c to 1; id
// is " " for an unbound target.
std::string EachTarget(const std::function<std::string(char, const char *)> &line) {
  // The ids 3 and 1 repeat what Displays and Format2Displays pass to Start. They have to be
  // changed together.
  std::string out;
  for (char x = 'a'; x <= 'e'; ++x) out += line(x, x == 'a' ? "3" : x == 'c' ? "1" : " ");
  return out;
}

SANDBOXED_TEST(Displays, kFleet) {
  SDMDevice *d = Start(Bound('a', 3) + Bound('c', 1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(retrieveTargetPersistentDataSpecificHBA(d), 0);
  EXPECT_EQ(Take(), std::string(kPortHeader) +
                        "Bind Type       Target Info               Port Name               Port ID  Target ID\n"
                        "---- ---------- ------------------------- ----------------------- -------- ---------\n"
                        " Yes   FCP Disk ZSIM     ARRAY            50:06:00:00:00:00:a1:00 01:00:a0 3\n"
                        "  No   FCP Disk ZSIM     ARRAY            50:06:00:00:00:00:b1:00 01:00:b0\n"
                        " Yes   FCP Disk ZSIM     ARRAY            50:06:00:00:00:00:c1:00 01:00:c0 1\n"
                        "  No   FCP Disk ZSIM     ARRAY            50:06:00:00:00:00:d1:00 01:00:d0\n"
                        "  No   FCP Disk ZSIM     ARRAY            50:06:00:00:00:00:e1:00 01:00:e0\n");
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayTargetPersistBinding(d), 0);
  const std::string bindings = EachTarget([](char x, const char *id) {
    char b[256];
    snprintf(b, sizeof b,
             "<TargetBinding TargetWWNN=\"50:06:00:00:00:00:%c0:00\" TargetWWPN=\"50:06:00:00:00:00:%c1:00\" "
             "TargetPortID=\"01:00:%c0\" TargetID=\"%s\" />\n",
             x, x, x, id);
    return std::string(b);
  });
  EXPECT_EQ(Take(), std::string(kXmlHead) + kXmlPort + bindings + "     </HBA> \n" + kXmlTail);
  bXmlOutPut = 0;
  // The saves run with XML off, and the Take after them drops their text, so that it does not mix
  // with the LUN list checked next.
  ASSERT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  SDMTarget *a = TargetOf(d, 'a');
  ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 1, 0, 0), 0);
  ASSERT_EQ(saveLunDataSpecificTargetSpecificLun(d), 0);
  Take();
  EXPECT_EQ(retrieveLunDataAll(d), 0);
  // The rows do not go by letter: c, bound from the start, comes before b, which the automatic
  // binding added later.
  EXPECT_EQ(Take(), std::string(kPortHeader) +
                        "Enable Type        Target/LUN Info         Port Name               LUN ID\n"
                        "------ ----------- ----------------------- ----------------------- ------\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:a1:00 0\n"
                        "    No   FCP Disk         ARRAY            50:06:00:00:00:00:a1:00 1\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:a1:00 2\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:c1:00 0\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:b1:00 0\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:d1:00 0\n"
                        "   Yes   FCP Disk         ARRAY            50:06:00:00:00:00:e1:00 0\n");
  bXmlOutPut = 1;
  const std::string enabled =
      "  LUNWWNN=\"50:06:00:00:00:00:a0:00\"                 LUNWWPN=\"50:06:00:00:00:00:a1:00\" />\n\n";
  // In this format an unselected LUN is left out, so target a shows LUNs 0 and 2, while the plain
  // list above shows LUN 1 with No.
  EXPECT_EQ(retrieveLunDataSpecificTarget(d, sdm::NodeWwn(a), sdm::PortWwn(a)), 0);
  EXPECT_EQ(Take(), std::string(kXmlHead) + kXmlPort + kXmlTargetA + "                <EnabledLUN ID=\"0\"" + enabled +
                        "                <EnabledLUN ID=\"2\"" + enabled + "\t</Target>\n     </HBA> \n" + kXmlTail);
  EXPECT_EQ(retrieveLunDataSpecificTargetSpecificLun(d, sdm::NodeWwn(a), sdm::PortWwn(a), 2), 0);
  EXPECT_EQ(Take(), std::string(kXmlHead) +
                        "\t<HBA>\n\t<HBA Instance=\"0\" HBAModel=\"HX1600\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
                        "WWPN=\"21:00:00:1d:7a:01:00:00\" />\n" +
                        kXmlTargetA +
                        "<EnabledLUN ID=\"2\"  LUNWWNN=\"50:06:00:00:00:00:a0:00\" LUNWWPN=\"50:06:00:00:00:00:a1:00\" />\n\n"
                        "\t</Target>\n\t</HBA>\n" +
                        kXmlTail);
  // An unselected LUN: the port element and the status only.
  EXPECT_EQ(retrieveLunDataSpecificTargetSpecificLun(d, sdm::NodeWwn(a), sdm::PortWwn(a), 1), 0);
  EXPECT_EQ(Take(), std::string(kXmlHead) +
                        "\t<HBA>\n\t<HBA Instance=\"0\" HBAModel=\"HX1600\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
                        "WWPN=\"21:00:00:1d:7a:01:00:00\" />\n\t</HBA>\n" +
                        kXmlTail);
  Stop();
}


// Boot settings naming the target x (port name 500600000000x100) with an id.
HBAParamsInfo Boot(uint32_t enabled, char x, uint16_t id) {
  // Everything starts at zero, and x = 0 keeps the port name all zero for the case without one.
  // For 'c' byte 6 becomes 0x0c shifted left by 4, plus 1, which is 0xc1, as in the port names
  // from Fleet.
  HBAParamsInfo b{};
  b.EnableSelectableBoot = enabled;
  if (x) {
    const uint8_t port[8] = {0x50, 6, 0, 0, 0, 0, static_cast<uint8_t>(((0x0a + (x - 'a')) << 4) | 1), 0};
    memcpy(b.BootPortName, port, 8);
  }
  b.BootTargetId = id;
  return b;
}

SANDBOXED_TEST(BootTarget, kFleet) {
  EXPECT_EQ(UpdateBindingEntryWithBootSettings(nullptr, nullptr), 8);
  SDMDevice *d = Start(Bound('a', 0) + Bound('b', 1));
  ASSERT_NE(d, nullptr);
  const std::string store = Read("/etc/zda2xxx.conf");
  struct Case {
    const char *what;
    HBAParamsInfo boot;
    int status;
  } untouched[] = {
      {"selectable boot off", Boot(0, 'c', 7), 0},
      {"no boot port name", Boot(1, 0, 7), 0},
      {"boot port not discovered", Boot(1, 'f', 7), 0},
      {"an id out of range", Boot(1, 'c', 255), 111},
  };
  // Each of these must leave the file as it was and no item in the shared list, whether the call
  // returns 0 for nothing to do or 111 for a bad id.
  for (const Case &c : untouched) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UpdateBindingEntryWithBootSettings(d, &c.boot), c.status);
    Take();
    EXPECT_EQ(Read("/etc/zda2xxx.conf"), store);
    EXPECT_EQ(g_headtargetitemlist, nullptr);
  }
  HBAParamsInfo boot = Boot(1, 'c', 7);
  EXPECT_EQ(UpdateBindingEntryWithBootSettings(d, &boot), 0);
  EXPECT_EQ(Take(), kSaved);
  // Just the boot target is added: d and e stay unbound, unlike after an automatic binding.
  EXPECT_EQ(StoredIds(d), "a=0 b=1 c=7 ");
  EXPECT_EQ(g_headtargetitemlist, nullptr);
  // A bound boot target moves to the id of the settings.
  boot = Boot(1, 'b', 9);
  EXPECT_EQ(UpdateBindingEntryWithBootSettings(d, &boot), 0);
  Take();
  EXPECT_EQ(StoredIds(d), "a=0 b=9 c=7 ");
  FreeUsedTargetIDList();
  Stop();
}

SANDBOXED_TEST(BootTargetWithoutBindings, kFleet) {
  SDMDevice *d = Start("");
  ASSERT_NE(d, nullptr);
  HBAParamsInfo boot = Boot(1, 'c', 7);
  EXPECT_EQ(UpdateBindingEntryWithBootSettings(d, &boot), 116);
  EXPECT_EQ(Take(), "");
  // The file is still the newline that Start wrote: a boot target is not bound on a port without
  // any bindings, and nothing is printed about it.
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), "\n");
  Stop();
}


const char kXml2Head[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Zendar>\n    <AppName>Vistamon FCAPI</AppName>\n"
    "    <AppVersion>v3.0.0 Build 3 </AppVersion>\n    <AppXmlVersion>2.0</AppXmlVersion>\n";
const char kXml2Port[] =
    "     <HBA> \n        <HBA Instance=\"0\" HBAModel=\"HX1600\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
    "WWPN=\"21:00:00:1d:7a:01:00:00\" />\n";
// The same elements as kXml2Port with other white space, used by the display of a single LUN. The
// closing lines differ in the same way, so the two cannot be swapped.
const char kXml2PortLine[] =
    "\t<HBA>\n\t<HBA Instance=\"0\" HBAModel=\"HX1600\" HBAPort=\"1\" WWNN=\"20:00:00:1d:7a:01:00:00\" "
    "WWPN=\"21:00:00:1d:7a:01:00:00\" />\n";
const char kXml2TargetA[] =
    "\t<Target>\n\t\t<WWNN>50:06:00:00:00:00:a0:00</WWNN>\n\t\t<WWPN>50:06:00:00:00:00:a1:00</WWPN>\n"
    "\t\t<PortID>01:00:a0</PortID>\n\t\t<StorageType>FCP Disk</StorageType>\n";

// The format-2 line of LUN lun of target x.
std::string LunInfo(const char *enable, char x, int lun) {
  // The vendor and product texts are padded to a fixed width, so the spaces inside the quotes are
  // part of what is compared.
  char b[256];
  snprintf(b, sizeof b,
           "\t\t<SelectiveLunInfo Enable=\"%s\" Type=\"FCP Disk \" LUNInfo=\"ZSIM     ARRAY           \" "
           "LUNWWPN=\"50:06:00:00:00:00:%c1:00\" LUNID=\"%d\" />\n\n",
           enable, x, lun);
  return b;
}

SANDBOXED_TEST(Format2Displays, kFleet) {
  SDMDevice *d = Start(Bound('a', 3) + Bound('c', 1));
  ASSERT_NE(d, nullptr);
  bXmlOutPut = 1;
  bXmlOutPut2 = 1;
  // Every discovered target, bound or not, with its type and INQUIRY text.
  EXPECT_EQ(DisplayTargetPersistBinding(d), 0);
  const std::string bindings = EachTarget([](char x, const char *id) {
    char b[256];
    snprintf(b, sizeof b,
             "<BindingInfo Bind=\"%s\" Type=\"FCP Disk \" TargetInfo=\"ZSIM     ARRAY           \" "
             "TargetWWPN=\"50:06:00:00:00:00:%c1:00\" TargetPortID=\"01:00:%c0\" TargetID=\"%s\" />\n",
             *id == ' ' ? "No" : "Yes", x, x, id);
    // The blank id that EachTarget passes for an unbound target also decides the Bind attribute.
    return std::string(b);
  });
  std::string doc = Take();
  EXPECT_EQ(doc, std::string(kXml2Head) + kXml2Port + "<PersistentBinding>\n" + bindings +
                     "</PersistentBinding>\n     </HBA> \n" + kXmlTail);
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  // The stored entries as they are.
  XML_3_EmitJustOneHBATargetPersistBinding(d, 1);
  // This call writes the port element alone, without document head or tail, and lists just the two
  // stored bindings, not every discovered target.
  EXPECT_EQ(Take(), std::string(kXml2Port) +
                        "<TargetBinding TargetWWNN=\"50:06:00:00:00:00:a0:00\" TargetWWPN=\"50:06:00:00:00:00:a1:00\" "
                        "TargetPortID=\"01:00:a0\" TargetID=\"3\" />\n"
                        "<TargetBinding TargetWWNN=\"50:06:00:00:00:00:c0:00\" TargetWWPN=\"50:06:00:00:00:00:c1:00\" "
                        "TargetPortID=\"01:00:c0\" TargetID=\"1\" />\n     </HBA> \n");

  // Masks: LUN 1 of target a unselected, every other LUN selected.
  bXmlOutPut = 0;
  ASSERT_EQ(AutoConfigureTargetPersistentBinding(d), 0);
  SDMTarget *a = TargetOf(d, 'a');
  ASSERT_EQ(AddLunItemToList(sdm::NodeWwn(a), sdm::PortWwn(a), 1, 0, 0), 0);
  ASSERT_EQ(saveLunDataSpecificTargetSpecificLun(d), 0);
  Take();
  bXmlOutPut = 1;
  // One target: every LUN with its state, each in its own Target element.
  EXPECT_EQ(retrieveLunDataSpecificTarget(d, sdm::NodeWwn(a), sdm::PortWwn(a)), 0);
  std::string luns;
  // The target's head is repeated for each LUN, and LUN 1 is listed with No where the first format
  // leaves it out.
  for (int l = 0; l < 3; ++l) luns += kXml2TargetA + LunInfo(l == 1 ? "No" : "Yes", 'a', l) + "\t</Target>\n";
  doc = Take();
  EXPECT_EQ(doc, std::string(kXml2Head) + kXml2Port + luns + "     </HBA> \n" + kXmlTail);
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  // Every target of the port, inside one SelectiveLUN element.
  EXPECT_EQ(retrieveLunDataAll(d), 0);
  luns.clear();
  for (int l = 0; l < 3; ++l) luns += LunInfo(l == 1 ? "No" : "Yes", 'a', l);
  // Here the targets go from a to e, unlike in the plain list of Displays, where c comes before b.
  for (char x : {'b', 'c', 'd', 'e'}) luns += LunInfo("Yes", x, 0);
  doc = Take();
  EXPECT_EQ(doc, std::string(kXml2Head) + kXml2Port + "<SelectiveLUN>\n" + luns + "</SelectiveLUN>\n     </HBA> \n" +
                     kXmlTail);
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  // One LUN: a selected one in its Target element, an unselected one without.
  EXPECT_EQ(retrieveLunDataSpecificTargetSpecificLun(d, sdm::NodeWwn(a), sdm::PortWwn(a), 2), 0);
  EXPECT_EQ(Take(), std::string(kXml2Head) + kXml2PortLine + kXml2TargetA + LunInfo("Yes", 'a', 2) +
                        "\t</Target>\n\t</HBA>\n" + kXmlTail);
  EXPECT_EQ(retrieveLunDataSpecificTargetSpecificLun(d, sdm::NodeWwn(a), sdm::PortWwn(a), 1), 0);
  EXPECT_EQ(Take(), std::string(kXml2Head) + kXml2PortLine + LunInfo("No", 'a', 1) + "\t</HBA>\n" + kXmlTail);
  // Missing pointers: whole error documents.
  XML_EmitJustOneHBATargetPersistBinding(nullptr, 1);
  EXPECT_EQ(Take(), std::string(kXml2Head) +
                        "    <Status> 1 </Status>\n    <ErrorMsg> Adapter not found! </ErrorMsg>\n"
                        "    <Reboot> 0 </Reboot>\n</Zendar>\n");
  // The return value is 0 even here; the failure shows in the Status element of the document.
  EXPECT_EQ(XML_EmitSelectiveLuns(nullptr, a, 1, 1, 1), 0);
  EXPECT_EQ(Take(), std::string(kXml2Head) +
                        "    <Status> 1 </Status>\n    <ErrorMsg> Invalid Target/Device Combination </ErrorMsg>\n"
                        "    <Reboot> 0 </Reboot>\n</Zendar>\n");
  // Stop does not reset this switch, so it is cleared here.
  bXmlOutPut2 = 0;
  Stop();
}

}  // namespace
