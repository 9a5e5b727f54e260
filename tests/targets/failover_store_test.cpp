// Persistent failover data and the driver's binding features on the host's
// files: the options line of the modules file, the new-format store with its
// configuration module, the old-format line, and the write-back of the
// device database read by the next initialisation. Each test runs this
// program again inside the sandbox (private /etc and /lib/modules).
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Discovery.h"
#include "core/SdmDevice.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/instance_table.h"
#include "platform/zarudevo/zarudevo.h"
#include "targets/ConfModule.h"
#include "targets/ConfigWriteBack.h"
#include "targets/Failover.h"
#include "targets/FeatureList.h"
#include "targets/FoRecords.h"
#include "targets/LbType.h"
#include "targets/OptionText.h"
#include "targets/PersistEntries.h"
#include "targets/PersistFront.h"
#include "tests/fixtures/conf_module.h"
#include "tests/support/sandbox.h"

namespace {

// The variable is set only for the copy of this program started by RunInside, and decides whether
// a test runs its body or launches that copy.
bool Inside() { return getenv("HBA_FOSTORE_INSIDE") != nullptr; }

const char kModuleDir[] = "/kernel/drivers/scsi/zda2xxx";

// A configuration module with room for the store's text.
void PutModule(const hbatest::Sandbox &sb) {
  // The directory carries the release of the running kernel, and the module has to be in place
  // before the sandboxed program starts.
  std::string dir = sb.workDir() + "/modules/" + hbatest::kernelRelease() + kModuleDir;
  hbatest::runCommand({"/bin/mkdir", "-p", dir});
  std::vector<uint8_t> image =
      fixtures::ConfModuleBuilder().id("zda2xxx_conf").entry("OPTIONS", "", 60000).build();
  std::ofstream(dir + "/zda2xxx_conf.ko", std::ios::binary)
      .write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
}

// Runs one test of this program in its own sandbox. `name` must be the test's exact name, because
// the filter is built from it. The outer test sees just the exit status, so the inner output is
// attached to explain a failure.
void RunInside(const std::string &name, const std::string &fleet) {
  hbatest::Sandbox sb("fostore_" + name);
  if (!fleet.empty()) sb.writeFleet(fleet);
  sb.setEnv("HBA_FOSTORE_INSIDE=1");
  PutModule(sb);
  hbatest::RunResult r = sb.run({hbatest::selfPath(), "--gtest_filter=FailoverStore." + name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Declares the body, defines a test that either runs it or launches the sandbox, and ends with the
// body's signature so that the braces after the macro become the body. The fleet is used only by
// the outer run; the inner one finds it already written.
#define SANDBOXED_TEST(name, fleet) \
  void name##Body();                \
  TEST(FailoverStore, name) {       \
    if (Inside()) {                 \
      name##Body();                 \
    } else {                        \
      RunInside(#name, fleet);      \
    }                               \
  }                                 \
  void name##Body()

// The marker keeps an absent file distinct from an empty one, which several checks rely on.
std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Unlinking first creates a new file instead of truncating the old one, so a link at that path is
// replaced and its target stays untouched.
void Write(const std::string &path, const std::string &text) {
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << text;
}

// Each of these names can hold the options line, so a leftover from an earlier case could be read
// in place of the file under test.
void RemoveModulesFiles() {
  for (const char *f : {"/etc/conf.modules", "/etc/modprobe.conf.local", "/etc/modprobe.conf", "/etc/modules.conf"}) {
    unlink(f);
  }
}

// The port name here is the one PortKey returns. WriteBackRoundTrip cuts the text at the second
// target, so that target has to stay the last section.
const char kFleet[] =
    "[adapter A]\nfailover = lun\n"
    "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n"
    "[target A/0/0]\nwwpn = 500600000000aa01\nwwnn = 500600000000aa00\n[lun A/0/0/0]\n[lun A/0/0/3]\n"
    "[target A/0/1]\nwwpn = 500600000000bb01\nwwnn = 500600000000bb00\n[lun A/0/1/0]\n";

// The current values of the five features, "id=value/flags" each.
std::string Features(uint32_t handle) {
  // The list type has one entry built in, so four more make room for five. Count goes in as the
  // capacity and comes back as the number of features.
  std::vector<uint8_t> buf(sizeof(HbaFeatureList) + 4 * sizeof(HbaFeature), 0);
  auto *list = reinterpret_cast<HbaFeatureList *>(buf.data());
  list->Count = 5;
  uint32_t rc = SDGetHbaSupportedFeatureList(handle, list, 0, 0);
  // A failed read becomes a text that matches no expected feature list, so the comparison in the
  // caller reports the status.
  if (rc != 0) return "status " + std::to_string(rc);
  std::string out;
  for (uint32_t i = 0; i < list->Count; ++i) {
    char b[40];
    snprintf(b, sizeof b, "%u=%u/%x ", list->Entry[i].FeatureId, list->Entry[i].CurrentValue, list->Entry[i].Flags);
    out += b;
  }
  return out;
}

SANDBOXED_TEST(FeatureTable, kFleet) {
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  const uint32_t kBad = 0x20000064;
  struct Case {
    const char *what;
    const char *file;
    std::string before;
    std::function<uint32_t()> op;
    uint32_t status;
    std::string after;     // empty: unchanged
    std::string features;  // the list read afterwards
  };
  // Both levels capture by value, because the inner function is kept in the case table and runs
  // long after this call has returned.
  auto set = [h](uint32_t id, uint32_t value, uint32_t mode) {
    return [=] { return SDSetHbaFeature(h, id, value, mode); };
  };
  auto setList = [h](std::vector<HbaFeatureSetting> s) {
    return [=] {
      // Four bytes of count are followed by 16 bytes per entry. The extra entry gives even an
      // empty list the full size of the structure.
      std::vector<uint8_t> buf(4 + 16 * (s.size() + 1), 0);
      auto *l = reinterpret_cast<HbaFeatureSettingList *>(buf.data());
      l->Count = static_cast<uint32_t>(s.size());
      for (size_t i = 0; i < s.size(); ++i) l->Entry[i] = s[i];
      return SDSetHbaFeatureList(h, l);
    };
  };
  auto none = [] { return 0u; };
  // What is read when the driver's line has neither option. Flags of 62 mark a value from the
  // table, and 72 one whose option stands on the line, even when that option's value is not
  // usable, as with Bind=5.
  const std::string tableValues = "1=0/62 2=1/62 16=2/62 4=1/62 8=0/62 ";
  // 70000 characters exceed the limit of 65536 bytes. The change is refused, and reading falls
  // back to the table values although Bind=1 stands at the front of the line.
  const std::string longLine = "options zda2xxx Bind=1 " + std::string(70000, 'x') + "\n";
  // Features 1, 2 and 16 share ConfigRequired, and 4 and 8 share Bind. ConfigRequired=2 reads as
  // 1=2, 2=0, 16=1; ConfigRequired=1 as 1=1, 2=0, 16=0; Bind=1 as 4=0, 8=1. Since a group has one
  // option, its last entry decides: {16,1} followed by {1,1} writes ConfigRequired=1. In the rows
  // with a non-zero status the file stays as it was, even when an earlier entry of the list was
  // valid.
  const Case cases[] = {
      {"no options line: table values; a change appends a line", "/etc/modprobe.conf", "alias a b\n", set(1, 1, 0),
       0, "alias a b\n\noptions zda2xxx ConfigRequired=1\n", "1=1/72 2=0/72 16=0/72 4=1/62 8=0/62 "},
      {"ConfigRequired=2", "/etc/modprobe.conf", "options zda2xxx ConfigRequired=2\n", none, 0, "",
       "1=2/72 2=0/72 16=1/72 4=1/62 8=0/62 "},
      {"Bind=5 keeps the table values", "/etc/modules.conf", "options zda2xxx Bind=5\n", none, 0, "",
       "1=0/62 2=1/62 16=2/62 4=1/72 8=0/72 "},
      {"Bind=1 binds by port id", "/etc/conf.modules", "# options zda2xxx Bind=0\noptions zda2xxx  Bind=1\n", none,
       0, "", "1=0/62 2=1/62 16=2/62 4=0/72 8=1/72 "},
      {"feature 4 removes Bind=", "/etc/modprobe.conf", "options zda2xxx Bind=1 x=2\n", set(4, 1, 0), 0,
       "options zda2xxx x=2\n", tableValues},
      {"feature 4 without Bind= appends Bind=0", "/etc/modprobe.conf", "options zda2xxx x=2\n", set(4, 1, 0), 0,
       "options zda2xxx x=2 Bind=0\n", "1=0/62 2=1/62 16=2/62 4=1/72 8=0/72 "},
      {"mode 1 rewrites the line as read", "/etc/modprobe.conf", "options zda2xxx Bind=1\n", set(8, 1, 1), 0, "",
       "1=0/62 2=1/62 16=2/62 4=0/72 8=1/72 "},
      {"an empty list writes the options found as 0", "/etc/modprobe.conf",
       "options zda2xxx Bind=1 ConfigRequired=2\n", setList({}), 0, "options zda2xxx Bind=0 ConfigRequired=0\n",
       "1=0/72 2=1/72 16=0/72 4=1/72 8=0/72 "},
      {"a later entry of a group wins", "/etc/modprobe.conf", "options zda2xxx\n",
       setList({{16, 1, 0, 0}, {1, 1, 0, 0}, {8, 1, 0, 0}}), 0, "options zda2xxx Bind=1 ConfigRequired=1\n",
       "1=1/72 2=0/72 16=0/72 4=0/72 8=1/72 "},
      {"every options line of the driver is replaced", "/etc/modprobe.conf",
       "options zda2xxx Bind=1\nalias a b\noptions zda2xxx Bind=1\n", set(8, 1, 0), 0,
       "options zda2xxx Bind=1\nalias a b\noptions zda2xxx Bind=1\n", "1=0/62 2=1/62 16=2/62 4=0/72 8=1/72 "},
      {"a value out of range writes nothing", "/etc/modprobe.conf", "options zda2xxx Bind=1\n", set(16, 3, 0), kBad,
       "", "1=0/62 2=1/62 16=2/62 4=0/72 8=1/72 "},
      {"mode above 1", "/etc/modprobe.conf", "options zda2xxx\n", set(1, 1, 2), kBad, "", tableValues},
      {"unknown feature", "/etc/modprobe.conf", "options zda2xxx\n", set(3, 1, 0), 0x20000073, "", tableValues},
      {"a list stops at a bad entry", "/etc/modprobe.conf", "options zda2xxx Bind=1\n",
       setList({{1, 1, 0, 0}, {32, 1, 0, 0}}), 0x20000073, "", "1=0/62 2=1/62 16=2/62 4=0/72 8=1/72 "},
      {"an options line over 64 KiB", "/etc/modprobe.conf", longLine, set(1, 1, 0), 0x20000078, "",
       tableValues},
  };
  // One handle serves all cases while the file changes underneath it, so the expected values hold
  // only if the driver rereads the options line on each call.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RemoveModulesFiles();
    Write(c.file, c.before);
    EXPECT_EQ(c.op(), c.status);
    EXPECT_EQ(Read(c.file), c.after.empty() ? c.before : c.after);
    EXPECT_EQ(Features(h), c.features);
  }
  // Capacity and handle refusals.
  HbaFeatureList one{};
  // One entry too few: the call fails but reports the needed 5 in Count, so a caller can size its
  // buffer and try again.
  one.Count = 4;
  EXPECT_EQ(SDGetHbaSupportedFeatureList(h, &one, 0, 0), 0x20000072u);
  EXPECT_EQ(one.Count, 5u);
  EXPECT_EQ(SDGetHbaSupportedFeatureList(0x7777, &one, 0, 0), kBad);
  HbaFeature f{};
  EXPECT_EQ(SDGetHbaFeature(0x7777, 4, &f), kBad);
  // 5 is not one of the feature ids 1, 2, 4, 8 and 16, and gets the same status as setting feature
  // 3 above.
  EXPECT_EQ(SDGetHbaFeature(h, 5, &f), 0x20000073u);
  ASSERT_EQ(SDGetHbaFeature(h, 16, &f), 0u);
  EXPECT_STREQ(f.Name, "New Only");
  EXPECT_EQ(SDSetHbaFeature(0x7777, 1, 1, 0), kBad);
  RemoveModulesFiles();
  SDCloseDevice(h);
}

// The port name of kFleet as bytes; the store spells it 2100001d7a010000. The remaining fields
// stay zero.
FoAdapterKey PortKey() {
  FoAdapterKey k{};
  const uint8_t wwpn[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x01, 0, 0};
  memcpy(k.PortName, wwpn, 8);
  return k;
}

SANDBOXED_TEST(StoreFrontKeepsLoadBalancing, kFleet) {
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  RemoveModulesFiles();
  Write("/etc/modprobe.conf", "options zda2xxx Bind=1\n");
  // In the file each token ends in a backslash and a semicolon; the doubled backslash is C++
  // escaping.
  const std::string lb = "scsi-lbtype-12-key0-tgtname=500600000000aa00\\;";
  Write("/etc/zda2xxx.conf", "scsi-zda5-adapter-port=2100001d7a990000\\;" + lb + "\n");
  // A store file written by hand is followed by this call before the readers are used, so that
  // they see the new text.
  ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  // An unknown port reads as nothing stored.
  FoAdapterKey key = PortKey();
  std::unique_ptr<FoPortSummaryList> ps(new FoPortSummaryList());
  // The odd count shows that the list is left untouched, since the status alone does not tell an
  // unknown port from a stored one.
  ps->EntryCount = 77;
  EXPECT_EQ(FoGetDataFromPersistentStorage(0, nullptr, ps.get(), &key), 0u);
  EXPECT_EQ(ps->EntryCount, 77);
  // Saving the port's targets takes a free slot and keeps the other slot
  // and the load-balancing token.
  memset(ps.get(), 0, sizeof *ps);
  ps->EntryCount = 1;
  FoPortSummaryEntry &e = ps->Entry[0];
  const uint8_t node[8] = {0x50, 0x06, 0, 0, 0, 0, 0xaa, 0x00}, port[8] = {0x50, 0x06, 0, 0, 0, 0, 0xaa, 0x01};
  memcpy(e.NodeName, node, 8);
  memcpy(e.PortName, port, 8);
  e.TargetId = 7;
  e.Control = 0x10;
  // The last argument 1 sends the data to the persistent store. Slot 5 belongs to another port and
  // slot 0 is free, so the tokens begin with scsi-zda0, and TargetId 7 gives tgt-7.
  ASSERT_EQ(FVXFoSetTargetData(h, 0, &key, reinterpret_cast<uint8_t *>(ps.get()), 1), 0u);
  std::string store = Read("/etc/zda2xxx.conf");
  EXPECT_NE(store.find("scsi-zda5-adapter-port=2100001d7a990000\\;"), std::string::npos) << store;
  EXPECT_NE(store.find("scsi-zda0-adapter-port=2100001d7a010000\\;"), std::string::npos) << store;
  EXPECT_NE(store.find("scsi-zda0-tgt-7-di-0-port=500600000000aa01\\;"), std::string::npos) << store;
  EXPECT_NE(store.find(lb), std::string::npos) << store;
  std::vector<char> text(kFoOptionTextSize, 0);
  ASSERT_EQ(zdapi_get_opt_vals("zda2xxx", text.data()), 0u);
  // The text held by the configuration module must match the file byte for byte, including the
  // newline.
  EXPECT_EQ(std::string(text.data()), store);
  // The modules file is marked and depmod ran.
  EXPECT_EQ(Read("/etc/modprobe.conf"), "options zda2xxx ConfigRequired=1 Bind=1\n");
  // Read back through the persistent form, and a second save keeps the type.
  std::unique_ptr<FoPortSummaryList> back(new FoPortSummaryList());
  ASSERT_EQ(FVXFoGetTargetData(h, 0, &key, reinterpret_cast<uint8_t *>(back.get()), 1), 0u);
  EXPECT_EQ(back->Entry[0].TargetId, 7);
  EXPECT_EQ(back->Entry[0].Control, 0x10);
  // The token has to survive a save that finds its port already stored as well as the first one,
  // which had to take a new slot.
  ASSERT_EQ(FVXFoSetTargetData(h, 0, &key, reinterpret_cast<uint8_t *>(ps.get()), 1), 0u);
  EXPECT_NE(Read("/etc/zda2xxx.conf").find(lb), std::string::npos);
  // The policy through the persistent form: types as written.
  uint8_t rec[kFoLbRecordSize] = {0};
  // A non-zero status is expected here although the record is filled, so the contents are checked
  // as well.
  EXPECT_EQ(FVXFoGetLBPolicy(h, 0, rec, 1), 0x20000075u);
  uint32_t type = 0;
  // The type is a 32-bit value 40 bytes into the record; memcpy reads it without relying on
  // alignment.
  memcpy(&type, rec + 32 + 8, 4);
  EXPECT_EQ(rec[2], 1);
  EXPECT_EQ(type, 12u);
  type = 3;
  memcpy(rec + 32 + 8, &type, 4);
  ASSERT_EQ(FVXFoSetLBPolicy(h, 0, rec, 1), 0u);
  // The new type replaces the token for the same target name, so type 12 must be gone and not
  // merely followed by type 3.
  EXPECT_NE(Read("/etc/zda2xxx.conf").find("scsi-lbtype-3-key0-tgtname=500600000000aa00\\;"), std::string::npos);
  EXPECT_EQ(Read("/etc/zda2xxx.conf").find("scsi-lbtype-12"), std::string::npos);
  // A text the decoder refuses is no empty store.
  Write("/etc/zda2xxx.conf", "5cruft\n");
  ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  // Unlike the unknown port above, which gave 0, unreadable text must give an error. Otherwise a
  // caller could take it for an empty store and write over it.
  EXPECT_EQ(FoGetDataFromPersistentStorage(0, nullptr, back.get(), &key), 0x20000076u);
  RemoveModulesFiles();
  SDCloseDevice(h);
}

SANDBOXED_TEST(StoreFrontSlotsFull, kFleet) {
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  std::string full;
  for (int i = 0; i < 32; ++i) {
    char b[64];
    // The names differ in their last two bytes, from 0000 in slot 0 to 001f in slot 31, and none
    // of them is the name in PortKey.
    snprintf(b, sizeof b, "scsi-zda%d-adapter-port=2100001d7a99%04x\\;", i, i);
    full += b;
  }
  full += "\n";
  Write("/etc/zda2xxx.conf", full);
  ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  FoAdapterKey key = PortKey();
  std::unique_ptr<FoPortSummaryList> ps(new FoPortSummaryList());
  // The port is in none of the 32 slots and none is free, so the write is refused and the file
  // keeps its exact contents.
  EXPECT_EQ(FoSetDataToPersistentStorage(0, &key, nullptr, ps.get()), 0x20000074u);
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), full);
  SDCloseDevice(h);
}

SANDBOXED_TEST(EntryListsAndDeletes, kFleet) {
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  RemoveModulesFiles();
  Write("/etc/modprobe.conf", "options zda2xxx\n");
  const std::string lb = "scsi-lbtype-2-key0-tgtname=500600000000cc00\\;";
  // Slots 0 and 3 are used with a gap between them, each holding one target, plus a load-balancing
  // token that belongs to no slot.
  Write("/etc/zda2xxx.conf",
        "scsi-zda0-adapter-port=2100001d7a010000\\;scsi-zda0-tgt-0-di-0-node=500600000000cc00\\;"
        "scsi-zda0-tgt-0-di-0-port=500600000000cc01\\;scsi-zda0-tgt-0-di-0-control=00\\;"
        "scsi-zda3-adapter-port=2100001d7a030000\\;scsi-zda3-tgt-2-di-0-node=500600000000dd00\\;"
        "scsi-zda3-tgt-2-di-0-port=500600000000dd01\\;scsi-zda3-tgt-2-di-0-control=00\\;" + lb + "\n");
  ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
  // Both lists consist of eight-byte names. `devices` starts out unset on purpose of the check
  // below: its zero bytes after the second name must come from the call, which fills all 256
  // bytes.
  uint8_t devices[256], targets[2048] = {0};
  ASSERT_EQ(FVXFoGetPersistentDeviceEntryList(devices), 0u);
  // Byte 5 is where the two port names differ, 0x01 and 0x03. The name from slot 3 follows
  // directly at offset 8, so the unused slots 1 and 2 leave no hole.
  EXPECT_EQ(devices[7 - 2], 0x01);
  EXPECT_EQ(devices[8 + 5], 0x03);
  EXPECT_TRUE(FoAllZero(devices + 16, 240));
  ASSERT_EQ(FVXFoGetPersistentTargetEntryList(targets), 0u);
  EXPECT_EQ(targets[6], 0xcc);
  EXPECT_EQ(targets[8 + 6], 0xdd);
  EXPECT_TRUE(FoAllZero(targets + 16, 2048 - 16));
  // A target no store holds: nothing written, no depmod.
  std::string log = std::string(HBA_SANDBOX_WORK) + "/fostore_EntryListsAndDeletes/depmod.log";
  // With the old log gone, an absent file later proves that depmod was not run.
  unlink(log.c_str());
  const uint8_t none[8] = {0x50, 6, 0, 0, 0, 0, 0xee, 0};
  std::string before = Read("/etc/zda2xxx.conf");
  EXPECT_EQ(FVXFoDeletePersistentTargetEntry(none), 0x20000064u);
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), before);
  EXPECT_EQ(Read(log), "<missing>");
  // The entry is selected by node name, which ends in 00; the stored port name ending in cc01 has
  // to vanish with it.
  const uint8_t cc[8] = {0x50, 6, 0, 0, 0, 0, 0xcc, 0};
  ASSERT_EQ(FVXFoDeletePersistentTargetEntry(cc), 0u);
  std::string after = Read("/etc/zda2xxx.conf");
  EXPECT_EQ(after.find("500600000000cc01"), std::string::npos) << after;
  EXPECT_NE(after.find("500600000000dd01"), std::string::npos) << after;
  EXPECT_NE(after.find(lb), std::string::npos) << after;
  // An exact match shows that depmod ran once for the delete, and not at all for the refused one
  // before.
  EXPECT_EQ(Read(log), "depmod -a\n");
  const uint8_t adapter3[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x03, 0, 0};
  // Removes the whole slot, so no token starting with scsi-zda3 may remain, while the
  // load-balancing token is kept.
  ASSERT_EQ(FVXFoDeletePersistentDeviceEntry(adapter3), 0u);
  after = Read("/etc/zda2xxx.conf");
  EXPECT_EQ(after.find("scsi-zda3"), std::string::npos) << after;
  EXPECT_NE(after.find(lb), std::string::npos) << after;
  // The slot is already gone, so repeating the delete gives the same status as the unknown target
  // above.
  EXPECT_EQ(FVXFoDeletePersistentDeviceEntry(adapter3), 0x20000064u);
  RemoveModulesFiles();
  SDCloseDevice(h);
}

// Matches the last two bytes of the port name, for instance aa01 for 0xaa. A null device gives
// null, so callers need to check the result only.
SDMTarget *TargetByPort(SDMDevice *d, uint8_t last) {
  for (SDMTarget *t = d ? d->TargetList.head : nullptr; t; t = t->next) {
    if (sdm::PortWwn(t)[7] == 0x01 && sdm::PortWwn(t)[6] == last) return t;
  }
  return nullptr;
}

// Saves the device's configuration with an edited mask, then initialises a
// host on which the second target is gone: the store brings it back.
void WriteBackRoundTrip(const char *modulesFile, const char *line) {
  RemoveModulesFiles();
  Write(modulesFile, line);
  InitDeviceList();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  SDMDevice *d = GetDeviceList()->head;
  ASSERT_NE(d, nullptr);
  SDMTarget *a = TargetByPort(d, 0xaa);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(TargetByPort(d, 0xbb), nullptr);
  a->TargetAgentFlags |= 0x40;
  // The save takes its masks from the pending values. LUN 3 gets a different one, so the read-back
  // below can tell that each mask reached its own LUN.
  for (SDMLun *l = a->LunList.head; l; l = l->next) l->PendingLunData = l->LunID == 3 ? 0xC0 : 0x80;
  ASSERT_EQ(SaveLinuxDeviceConfiguration(d), 0);
  FoAdapterKey key{};
  // The store is searched by port name, so the key has to carry the name of the device that was
  // saved.
  memcpy(key.PortName, sdm::Wwpn(d), 8);
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  ASSERT_EQ(FVXFoGetLunData(d->DeviceHandle, d->Instance, &key, reinterpret_cast<uint8_t *>(luns.get()), 1), 0u);
  bool seen = false;
  // The loop covers the whole array and not just EntryCount entries. Unused ones are zero and fail
  // the name test, and `seen` makes a missing target an error instead of a loop that checks
  // nothing.
  for (const FoLunDataEntry &e : luns->Entry) {
    if (e.PortName[6] != 0xaa) continue;
    seen = true;
    EXPECT_EQ(e.Lun[3], 0xC0);
    EXPECT_EQ(e.Lun[0], 0x80);
  }
  EXPECT_TRUE(seen);
  RemoveAllDevicesFromDeviceList();

  // The next start: target B is gone from the host.
  std::string fleet = Read(getenv("ZARUDEVO_FLEET"));
  // Cuts everything from the second target's section to the end, including its LUN.
  fleet.erase(fleet.find("[target A/0/1]"));
  std::string path = "fleet2.conf";
  std::ofstream(path, std::ios::trunc) << fleet;
  setenv("ZARUDEVO_FLEET", path.c_str(), 1);
  // Both resets are needed so that the next initialisation reads the new fleet as a fresh process
  // would. The files under /etc stay, and they carry the configuration across.
  zarudevo::testhooks::resetProcessState();
  zarudevo::testhooks::forgetInstanceTable();
  InitDeviceList();
  ASSERT_EQ(CoreInitializeDevices(), 0u);
  d = GetDeviceList()->head;
  ASSERT_NE(d, nullptr);
  // The host no longer reports this target, so finding it means that it was rebuilt from the
  // store, and its flags must mark it as configured.
  SDMTarget *b = TargetByPort(d, 0xbb);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->TargetAgentFlags & kSdmAgentConfigured);
  RemoveAllDevicesFromDeviceList();
}

SANDBOXED_TEST(WriteBackNewStore, kFleet) {
  WriteBackRoundTrip("/etc/modprobe.conf", "options zda2xxx Bind=1\n");
  // The second target is stored under its discovered id, 1.
  EXPECT_NE(Read("/etc/zda2xxx.conf").find("scsi-zda0-tgt-1-di-0-port=500600000000bb01"), std::string::npos)
      << Read("/etc/zda2xxx.conf");
}

// With instance_flags 0x42 the data goes into the options line of the modules file instead of a
// separate store file. The fleet is one macro argument, as adjacent string literals are joined.
SANDBOXED_TEST(WriteBackOldStore,
               "[adapter A]\nfailover = lun\ninstance_flags = 0x42\n"
               "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n"
               "[target A/0/0]\nwwpn = 500600000000aa01\nwwnn = 500600000000aa00\n[lun A/0/0/0]\n[lun A/0/0/3]\n"
               "[target A/0/1]\nwwpn = 500600000000bb01\nwwnn = 500600000000bb00\n[lun A/0/1/0]\n") {
  WriteBackRoundTrip("/etc/modules.conf", "options zda2xxx Bind=1 zd2xopts=\n");
  std::string line = Read("/etc/modules.conf");
  // Position 0 means the start of the line is unchanged, and the store's tokens are appended after
  // zd2xopts=.
  EXPECT_EQ(line.find("options zda2xxx Bind=1 zd2xopts="), 0u) << line;
  EXPECT_NE(line.find("scsi-zda0-tgt-1-di-0-port=500600000000bb01\\;"), std::string::npos) << line;
  EXPECT_EQ(Read("/etc/zda2xxx.conf"), "<missing>");
}

// Both lists of a port in one write leave the store as a write of the LUN
// data and then one of the target data would: the same bytes, with the
// targets of the two lists in different orders (one only in the LUN data,
// one stored and in neither), the LUN data at the discovered ids, and a
// load-balancing token.
void BothListsAsTwoWrites(const char *modulesFile, const std::string &modules, const char *storeFile,
                          const std::string &store) {
  uint32_t h = 0;
  ASSERT_EQ(SDOpenDevice(0, &h), 0u);
  FoAdapterKey key = PortKey();
  // Node and port name share seven bytes and differ in the last: 0xaa gives ...aa00 and ...aa01.
  auto name = [](uint8_t x, uint8_t *node, uint8_t *port) {
    const uint8_t n[8] = {0x50, 0x06, 0, 0, 0, 0, x, 0x00};
    memcpy(node, n, 8);
    memcpy(port, n, 8);
    port[7] = 0x01;
  };
  std::unique_ptr<FoLunDataList> luns(new FoLunDataList());
  std::unique_ptr<FoPortSummaryList> targets(new FoPortSummaryList());
  // 0xdd occurs only in the LUN data, and the two shared targets come in opposite orders, so a
  // merge that paired entries by position would show up.
  const uint8_t lunOrder[] = {0xdd, 0xbb, 0xaa}, targetOrder[] = {0xaa, 0xbb};
  for (uint8_t x : lunOrder) {
    FoLunDataEntry &e = luns->Entry[luns->EntryCount++];
    name(x, e.NodeName, e.PortName);
    // The count has already been raised, so the ids are 1 for 0xdd, 2 for 0xbb and 3 for 0xaa. The
    // target list gives 0xaa id 0 and 0xbb id 4.
    e.TargetId = static_cast<uint8_t>(luns->EntryCount);
    memset(e.Lun, 0x80, sizeof e.Lun);
    // One cleared mask for one target makes LUN data that ends up under the wrong target visible.
    e.Lun[3] = x == 0xaa ? 0x00 : 0x80;
  }
  for (uint8_t x : targetOrder) {
    FoPortSummaryEntry &e = targets->Entry[targets->EntryCount++];
    name(x, e.NodeName, e.PortName);
    e.TargetId = static_cast<uint8_t>(x == 0xaa ? 0 : 4);
  }
  // Both runs must start from identical files. The backup goes too, so that nothing from the first
  // run is there for the second. Without a `storeFile` the store lies in the modules file, and no
  // separate text is set.
  auto reset = [&]() {
    RemoveModulesFiles();
    unlink("/etc/zda2xxx.conf.bak");
    Write(modulesFile, modules);
    if (storeFile) {
      Write(storeFile, store);
      ASSERT_EQ(zdapi_set_opt_vals("zda2xxx", nullptr), 0u);
    }
  };
  // Joins the modules file, the store file and the module's text, so one comparison covers every
  // place a write can reach. The zeroed buffer reads as empty text if nothing is filled in.
  auto files = [&]() {
    std::vector<char> text(kFoOptionTextSize, 0);
    zdapi_get_opt_vals("zda2xxx", text.data());
    return Read(modulesFile) + "|" + Read("/etc/zda2xxx.conf") + "|" + text.data();
  };
  reset();
  // This order sets the reference: the LUN data first, then the target data on top of it.
  ASSERT_EQ(FVXFoSetLunData(h, 0, &key, reinterpret_cast<uint8_t *>(luns.get()), 1), 0u);
  ASSERT_EQ(FVXFoSetTargetData(h, 0, &key, reinterpret_cast<uint8_t *>(targets.get()), 1), 0u);
  const std::string twice = files();
  // The id from the target data, 4, wins over the 2 from the LUN data. Checking this also ensures
  // that the comparison below is not between two results that both lack the target.
  EXPECT_NE(twice.find("tgt-4-di-0-port=500600000000bb01"), std::string::npos) << twice;
  reset();
  // The combined call starts from the same files and has to produce the same bytes in a single
  // write.
  ASSERT_EQ(FoSetPersistentLunAndTargetData(h, 0, &key, luns.get(), targets.get()), 0u);
  EXPECT_EQ(files(), twice);
  RemoveModulesFiles();
  SDCloseDevice(h);
}

SANDBOXED_TEST(BothListsNewStore, kFleet) {
  // The starting store holds 0xaa at id 0, which is in both lists, and 0xcc at id 2, which is in
  // neither.
  BothListsAsTwoWrites("/etc/modprobe.conf", "options zda2xxx Bind=1\n", "/etc/zda2xxx.conf",
                       "scsi-zda0-adapter-port=2100001d7a010000\\;scsi-zda0-tgt-0-di-0-node=500600000000aa00\\;"
                       "scsi-zda0-tgt-0-di-0-port=500600000000aa01\\;scsi-zda0-tgt-0-di-0-control=00\\;"
                       "scsi-zda0-tgt-2-di-0-node=500600000000cc00\\;scsi-zda0-tgt-2-di-0-port=500600000000cc01\\;"
                       "scsi-zda0-tgt-2-di-0-control=00\\;scsi-lbtype-12-key0-tgtname=500600000000aa00\\;\n");
}

SANDBOXED_TEST(BothListsOldStore,
               "[adapter A]\nfailover = lun\ninstance_flags = 0x42\n"
               "[port A/0]\nwwpn = 21:00:00:1d:7a:01:00:00\n") {
  // The same comparison with the stored port inside zd2xopts=. Here only 0xcc is stored
  // beforehand, and the fleet has no targets.
  BothListsAsTwoWrites("/etc/modules.conf",
                       "alias scsi_hostadapter zda2xxx\noptions zda2xxx Bind=1 zd2xopts=scsi-zda0-adapter-port="
                       "2100001d7a010000\\;scsi-zda0-tgt-2-di-0-node=500600000000cc00\\;"
                       "scsi-zda0-tgt-2-di-0-port=500600000000cc01\\;scsi-zda0-tgt-2-di-0-control=00\\;\n",
                       nullptr, "");
}

// One set byte anywhere, in the eight-byte steps or the tail, is found.
TEST(FoAllZeroTest, EveryPositionOfEveryLength) {
  // The lengths lie around the eight-byte step: 1 and 7 are all tail, 8, 16 and 240 have none, and
  // 9, 15 and 17 mix both. Length 0 must count as all zero.
  for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 240}) {
    std::vector<uint8_t> bytes(n + 1, 0);
    bytes[n] = 0xFF;  // just past the end: never looked at
    EXPECT_TRUE(FoAllZero(bytes.data(), n)) << n;
    for (size_t at = 0; at < n; at++) {
      bytes[at] = 0x01;
      EXPECT_FALSE(FoAllZero(bytes.data(), n)) << n << " at " << at;
      // Clearing the byte again keeps exactly one set for the next position.
      bytes[at] = 0;
    }
  }
}

}  // namespace
