// The preference file grammar, the core's flags and tool identity, the core
// settings with their defaults and the merge of the old and new copies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ChipFamily.h"
#include "core/CoreInit.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/SdmDevice.h"
#include "targets/FailoverHost.h"

namespace {

// Gives each test an empty folder of its own and removes it afterwards, so files of one test are
// never seen by another.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/core-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const char *name) const { return dir_ + "/" + name; }
  // Replaces any earlier content and closes the file within the statement, so a handle opened next
  // sees all of it.
  void write(const char *name, const std::string &data) const { std::ofstream(path(name)) << data; }
  std::string read(const char *name) const {
    std::ifstream in(path(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The default mode allows reading and writing without creating or emptying the file, which the
  // replace tests need.
  FILE *open(const char *name, const char *mode = "r+") const { return fopen(path(name).c_str(), mode); }
  std::string dir_;
};

using PrefGrammar = TempDir;

TEST_F(PrefGrammar, FieldsSplitAtEqualsAndLineEnd) {
  write("p", "a=1\nb=2\n");
  FILE *f = open("p");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(PrefGetProperty(f, "b"), nullptr);
  // Found a second time on the same handle: each lookup starts from the beginning of the file, not
  // from where the last one stopped.
  EXPECT_STREQ(PrefGetProperty(f, "b"), "2");
  EXPECT_EQ(PrefGetProperty(f, "c"), nullptr);
  fclose(f);

  // The fields are a, 1, 1 and x, and keys are compared with all of them in turn. The search for 1
  // stops at the value in line one, so it never reaches the second line, where 1 is the key.
  write("q", "a=1\n1=x\n");
  f = open("q");
  EXPECT_EQ(PrefGetProperty(f, "1"), nullptr) << "the first line's value field matches and has no follower";
  fclose(f);

  // The last line has no line end and is still read. Blanks around the equals sign belong to the
  // key and the value.
  write("r", "key = value\nkey2=v2");
  f = open("r");
  EXPECT_EQ(PrefGetProperty(f, "key"), nullptr) << "no trimming of blanks";
  EXPECT_STREQ(PrefGetProperty(f, "key "), " value");
  EXPECT_STREQ(PrefGetProperty(f, "key2"), "v2");
  EXPECT_EQ(PrefGetProperty(f, nullptr), nullptr);
  fclose(f);
  EXPECT_EQ(PrefGetProperty(nullptr, "a"), nullptr) << "the core preference file never opens";
}

TEST_F(PrefGrammar, SetReplacesOrAppendsAndLeavesNothingBehind) {
  write("p", "a=1\nb=2\n");
  FILE *f = open("p");
  ASSERT_EQ(PrefSetProperty(f, "b", "30"), 0);
  // Closed before the file is read back, so that everything written through the handle is on disk.
  fclose(f);
  EXPECT_EQ(read("p"), "a=1\nb=30\n");

  // The new content is 8 bytes long, the old one 14. Without cutting the file, the last six bytes,
  // five twos and a line end, would remain behind it.
  write("p", "a=1\nb=2222222\n");
  f = open("p");
  ASSERT_EQ(PrefSetProperty(f, "b", "3"), 0);
  fclose(f);
  EXPECT_EQ(read("p"), "a=1\nb=3\n") << "a shorter file keeps no tail of the old one";

  write("p", "a=1\nb=2\n");
  f = open("p");
  ASSERT_EQ(PrefSetProperty(f, "c", "5"), 0);
  fclose(f);
  EXPECT_EQ(read("p"), "a=1\nb=2\nc=5\n");
  EXPECT_EQ(PrefSetProperty(nullptr, "c", "5"), -1);
}

TEST_F(PrefGrammar, WriteModeOpenerCreatesAndEmpties) {
  write("w", "old\n");
  FILE *f = PrefOpenPreferenceFileWriteMode(path("w").c_str());
  // Opening in this mode empties an existing file at once, before anything is written.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(PrefClosePreferenceFile(f), 0);
  EXPECT_EQ(read("w"), "");
  EXPECT_EQ(PrefOpenPreferenceFileWriteMode(nullptr), nullptr);
  // The folders on the way to the file are not created, so the open fails.
  EXPECT_EQ(PrefOpenPreferenceFileWriteMode(path("no/such/dir").c_str()), nullptr);
  EXPECT_EQ(PrefClosePreferenceFile(nullptr), 0);
  // Gives null even for a file that exists and was just written by the test.
  EXPECT_EQ(PrefOpenPreferenceFile(path("w").c_str()), nullptr);
}

TEST(CoreFlags, RefreshModeAndToolIdentity) {
  CoreClearSingleRefresh();
  // The first request sets the flag and returns 0. A repeated one returns -1, yet the flag stays
  // set until it is cleared.
  EXPECT_EQ(CoreForceSingleRefresh(), 0);
  EXPECT_EQ(CoreForceSingleRefresh(), -1);
  EXPECT_EQ(CoreDoSingleRefresh(), 1u);
  CoreClearSingleRefresh();
  EXPECT_EQ(CoreDoSingleRefresh(), 0u);
  // More than a question: it also sets the refresh flag, as the next line shows. The answer needs
  // an empty device list, so tests that add a device have to empty the list again.
  EXPECT_EQ(CoreRequiresSingleRefresh(), 1) << "no device in the database";
  EXPECT_EQ(CoreDoSingleRefresh(), 1u);
  CoreClearSingleRefresh();

  CoreBeginSingleUserMode();
  EXPECT_EQ(CoreInSingleUserMode(), 1);
  CoreEndSingleUserMode();
  EXPECT_EQ(CoreInSingleUserMode(), 0);
  EXPECT_EQ(CoreDoSingleRefresh(), 0u) << "no recorded change, no refresh";
  CoreBeginSingleUserMode();
  // A change recorded during single user mode is turned into a refresh request when the mode ends,
  // and the record is used up by it.
  g_configChange = 1;
  CoreEndSingleUserMode();
  EXPECT_EQ(CoreDoSingleRefresh(), 1u);
  EXPECT_EQ(g_configChange, 0u);
  CoreClearSingleRefresh();

  CoreSetToolVersion(1, 5, 5, 0);
  EXPECT_STREQ(CoreGetToolVersion(), "01:05:05:00");
  // Each part is kept as one byte and printed as two hex digits: 300 is 0x12C, of which 2C,
  // decimal 44, is left.
  CoreSetToolVersion(300, 1, 2, 3);
  EXPECT_STREQ(CoreGetToolVersion(), "44:01:02:03");
  // The tool id is cut to its low byte as well, so 0x10B becomes 0x0B.
  CoreSetToolId(0x10B);
  EXPECT_EQ(CoreGetToolId(), 0x0Bu);

  EXPECT_EQ(CoreGetTargestLUNDiscoveryOption(), 1);
  // After 2 the option still reads 1, while 0 is taken. The last call sets the 1 that was there at
  // the start.
  CoreSetTargestLUNDiscoveryOption(2);
  EXPECT_EQ(CoreGetTargestLUNDiscoveryOption(), 1);
  CoreSetTargestLUNDiscoveryOption(0);
  EXPECT_EQ(CoreGetTargestLUNDiscoveryOption(), 0);
  CoreSetTargestLUNDiscoveryOption(1);

  CoreSetSkipAen(1);
  EXPECT_EQ(CoreGetSkipAen(), 1);
  CoreSetSkipAen(0);
}

TEST(CoreFlags, EdifDirectoryAndConfigName) {
  EXPECT_EQ(CoreSetEDiffConfigPath(nullptr), -1);
  std::string longDir(300, 'd');
  // An overlong folder name is not an error: 300 characters are accepted and cut to 259.
  EXPECT_EQ(CoreSetEDiffConfigPath(longDir.c_str()), 0);
  EXPECT_EQ(strlen(CoreGetEDiffConfigPath()), 259u);
  // A search without result does not keep the earlier path but leaves it empty.
  EXPECT_EQ(CoreFindEDiffConfigPath(), -1);
  EXPECT_STREQ(CoreGetEDiffConfigPath(), "");
  EXPECT_EQ(CorePreInitialize(), 0);
  std::string name = CoreGetConfigFileName();
  // Only the ending is compared, because the folder in front of it depends on where the program is
  // installed.
  EXPECT_EQ(name.substr(name.size() - strlen("agent.properties")), "agent.properties");
}

// The loaders report -1 but leave a usable default behind, so the getters may be called whether or
// not loading worked.
TEST(CoreSettings, DefaultsWithoutAReadablePreferenceFile) {
  EXPECT_EQ(CoreLoadPollingInterval(), -1);
  EXPECT_EQ(CoreGetPollingInterval(), 30);
  EXPECT_EQ(CoreLoadQuietMode(), -1);
  EXPECT_EQ(CoreGetQuietMode(), 0);
  EXPECT_EQ(CoreLoadFabricScanning(), -1);
  EXPECT_EQ(CoreGetFabricScanning(), 0);
  EXPECT_EQ(CoreGetFlashUpdateConfig(), -1);
  EXPECT_EQ(CoreGetSecuredFlashUpdate(), 0u);
  // The interval is not changed in memory when it cannot be stored: 30 stays although 10 was asked
  // for.
  EXPECT_EQ(CoreSetPollingInterval(10), -1);
  EXPECT_EQ(CoreGetPollingInterval(), 30);
  EXPECT_EQ(CoreValidateConfigurationPassword("x"), -1);
  EXPECT_EQ(CoreValidateConfigurationPassword(nullptr), -1);
  EXPECT_EQ(CoreUpdateConfigurationPassword("x"), -1);
  // Unlike the outputs of the unregistered hooks, this one is written on failure: 9 becomes 0.
  uint32_t v = 9;
  EXPECT_EQ(CoreGetiiDMAValue("k", &v), -1);
  EXPECT_EQ(v, 0u);
  // Quiet mode needs no file. The setter returns the new value, and the last line switches it off
  // for later tests.
  EXPECT_EQ(CoreSetQuietMode(1), 1u);
  EXPECT_EQ(CoreGetQuietMode(), 1);
  CoreSetQuietMode(0);
}

TEST(CoreSettings, KeyBuilders) {
  char key[256];
  const uint8_t port[8] = {0x21, 0x00, 0x00, 0x24, 0xff, 0x12, 0x34, 0x56};
  const uint8_t other[8] = {0x50, 0x06, 0x01, 0x60, 0x3b, 0xa0, 0x12, 0xAB};
  // The key ends in the instance as a decimal number and the eight name bytes as sixteen lower
  // case hex digits, without colons.
  EXPECT_EQ(CoreBuildTargetBeaconKey(key, 3, port), 0);
  EXPECT_STREQ(key, "node.agent.target.beacon.3.21000024ff123456");
  EXPECT_EQ(CoreBuildiiDMAKey(key, port, other), 0);
  EXPECT_STREQ(key, "node.agent.iidma.21000024ff123456.500601603ba012ab");
  const uint8_t ones[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  const struct {
    uint32_t instance;
    const uint8_t *name;
    const char *key;
  } beacons[] = {
      {0, port, "node.agent.target.beacon.0.21000024ff123456"},
      {10, other, "node.agent.target.beacon.10.500601603ba012ab"},
      {4294967295u, ones, "node.agent.target.beacon.4294967295.ffffffffffffffff"},
      {7, nullptr, "node.agent.target.beacon.7.0000000000000000"},
  };
  for (const auto &c : beacons) {
    // Filled with letters, so a missing terminator would show up as extra characters in the
    // comparison.
    memset(key, 'x', sizeof key);
    EXPECT_EQ(CoreBuildTargetBeaconKey(key, c.instance, c.name), 0);
    EXPECT_STREQ(key, c.key);
  }
  EXPECT_EQ(CoreBuildTargetBeaconKey(nullptr, 1, port), -1);
}

TEST(CoreSettings, HostInformationRecord) {
  HostInformation *h = CreateNewHostInformation();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHostInformation(h), 0);
  EXPECT_EQ(h->Valid, 1u);
  // Copied out because the record is deleted on the next line, while the text is needed for the
  // checks below.
  std::string type(h->HostSystemType);
  EXPECT_EQ(DeleteHostInformation(h), 0);
  if (!type.empty()) {
    // The first three characters are enough, so the question is not one of full equality.
    EXPECT_EQ(CoreIsHostSystemType(type.substr(0, 3).c_str()), 1) << type;
  }
  EXPECT_EQ(CoreIsHostSystemType("no such system type"), 0);
  // The expected value is worked out from the host's own type, so the test holds on whatever
  // machine it runs.
  EXPECT_EQ(CoreIsHostSystemEFISupportedType(), type.find("IA64") != std::string::npos ||
                                                      type.find("ia64") != std::string::npos ||
                                                      type.find("Mac OS X i386") != std::string::npos);
  EXPECT_EQ(DeleteHostInformation(nullptr), -1);
  EXPECT_EQ(GetHostInformation(nullptr), -1);
}

TEST(CoreSettings, FailoverStatisticsNeedAFailoverPort) {
  EXPECT_EQ(CoreFOStartStatistics(), -1) << "no device";
  SDMDevice *d = CreateNewDevice();
  ASSERT_NE(d, nullptr);
  // With no flag set the device counts for no kind of failover. Having a device in the list is
  // therefore not enough to get past the -1.
  d->DeviceFlags = 0;
  ASSERT_EQ(AddDeviceToDeviceList(d), 0u);
  EXPECT_EQ(CoreFOStopStatistics(), -1) << "neither target- nor LUN-level failover";
  InitDeviceList();
  CoreFree(d);
}

using MergeProperties = TempDir;

TEST_F(MergeProperties, OldValuesWinAndNewKeysAreAdded) {
  write("agent.properties.orig", "a.b=1\nnode.agent.x=7\n");
  write("agent.properties", "a.b=2\nc=3\nx=9\n");
  // The old file is taken whole, then the new one adds the keys the old one lacks: a.b=2 is
  // dropped, c=3 and x=9 are appended in their order. Keys are compared whole, so x does not match
  // node.agent.x.
  ASSERT_EQ(MergePropertiesFilesIn(dir_.c_str()), 0);
  EXPECT_EQ(read("agent.properties"), "a.b=1\nnode.agent.x=7\nc=3\nx=9\n")
      << "a key that only appears inside a longer old key is still added";
  // Neither the old copy nor the working file is left over after a good merge.
  EXPECT_EQ(access(path("agent.properties.orig").c_str(), F_OK), -1);
  EXPECT_EQ(access(path("agent.properties.temp").c_str(), F_OK), -1);
}

TEST_F(MergeProperties, MissingCopiesChangeNothing) {
  write("agent.properties", "c=3\n");
  // Without the old copy there is nothing to merge. The call fails before the current file is
  // touched.
  EXPECT_EQ(MergePropertiesFilesIn(dir_.c_str()), -1);
  EXPECT_EQ(read("agent.properties"), "c=3\n");
  EXPECT_EQ(MergePropertiesFilesIn(nullptr), -1);
}

}  // namespace
