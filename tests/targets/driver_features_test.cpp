// The user's driver feature table (names, values, exclusions, conflicts) and
// the read, write and display of a port's driver features against the
// modules file. The tests on the host's files run this program again inside
// the sandbox (private /etc).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/DriverFeatures.h"
#include "targets/FeatureList.h"
#include "targets/StoreFiles.h"
#include "targets/UserFeatureTable.h"
#include "targets/XmlFeatureList.h"
#include "tests/cli/cli_fixture.h"

namespace {

TEST(UserFeatureTable, NamesAndValues) {
  struct NameCase {
    const char *name;
    int row;
  } names[] = {{"po", 0}, {"PersistentPlusNew", 1}, {"bindwwpn", 2}, {"BP", 3}, {"NEWONLY", 4}, {"NX", -1}, {"", -1}};
  for (const NameCase &c : names) EXPECT_EQ(ValidateFeatureName(c.name), c.row) << c.name;
  struct ValueCase {
    uint32_t row, value;
    int result;
    int bindFlag;
  } values[] = {{0, 1, 0, 0}, {1, 2, -1, 0}, {4, 2, 0, 0}, {4, 1, -1, 0}, {2, 0, 0, 1},
                {3, 1, 0, 1}, {3, 2, -1, 0}, {5, 0, -1, 0}};
  for (const ValueCase &c : values) {
    bNewDrvBindOpt = 0;
    EXPECT_EQ(ValidateFeatureValue(c.row, c.value), c.result) << c.row << "/" << c.value;
    EXPECT_EQ(bNewDrvBindOpt, c.bindFlag) << c.row << "/" << c.value;
  }
  bNewDrvBindOpt = 0;
}

TEST(UserFeatureTable, Exclusions) {
  struct Step {
    const char *name;
    uint32_t value;
  };
  struct Case {
    const char *what;
    std::vector<Step> steps;
    std::string values;
  } cases[] = {
      {"PO=1 clears PN and NO", {{"PN", 1}, {"NO", 2}, {"PO", 1}}, "PO=1 PN=0 NO=0 BW=-1 BP=-1 "},
      {"PN=1 clears PO and NO", {{"PO", 1}, {"pn", 1}}, "PO=0 PN=1 NO=0 BW=-1 BP=-1 "},
      {"NO=1 clears PN and PO", {{"NO", 1}}, "PO=0 PN=0 NO=1 BW=-1 BP=-1 "},
      {"other values change nothing else", {{"PO", 0}, {"NO", 2}}, "PO=0 PN=-1 NO=2 BW=-1 BP=-1 "},
      {"BW=0 sets BP", {{"BW", 0}}, "PO=-1 PN=-1 NO=-1 BW=0 BP=1 "},
      {"BP=1 clears BW", {{"BW", 1}, {"BP", 1}}, "PO=-1 PN=-1 NO=-1 BW=0 BP=1 "},
      {"unknown name changes nothing", {{"XX", 1}}, "PO=-1 PN=-1 NO=-1 BW=-1 BP=-1 "},
  };
  auto value = [](const char *alias) { return std::to_string(RetrieveSpecificUserFeatureConfigData(alias)); };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    InitializeFeatureTable();
    for (const Step &s : c.steps) AddUserFeatureConfig(s.name, s.value);
    EXPECT_EQ("PO=" + value("PO") + " PN=" + value("PN") + " NO=" + value("NO") + " BW=" + value("BW") +
                  " BP=" + value("BP") + " ",
              c.values);
  }
  EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("none"), -1);
  InitializeFeatureTable();
}

TEST(UserFeatureTable, Conflicts) {
  struct Case {
    int po, pn, bw, bp, no;
    int check;
  } cases[] = {
      {0, 0, -1, -1, -1, 0}, {1, 0, -1, -1, -1, 0}, {-1, -1, -1, -1, -1, 0}, {2, -1, -1, -1, 2, 100},
      {-1, 1, -1, -1, 1, 100}, {1, 0, 1, 0, 2, 0},    {-1, -1, 1, 1, -1, 100}, {-1, -1, 0, -1, -1, 0},
      // Presentation modes that are off never clash (one mode set alone);
      // the two binding kinds are each other's opposite, so equal zeros clash.
      {1, 0, -1, -1, 0, 0}, {0, 1, -1, -1, 0, 0}, {0, 0, -1, -1, 2, 0}, {1, 1, -1, -1, 0, 100},
      {-1, -1, 0, 0, -1, 100},
  };
  for (const Case &c : cases) {
    int values[] = {c.po, c.pn, c.bw, c.bp, c.no};
    for (int i = 0; i < 5; ++i) User_Feature_Entry[i].Value = values[i];
    EXPECT_EQ(CheckUserFeatureConfigData(), c.check) << c.po << c.pn << c.bw << c.bp << c.no;
  }
  InitializeFeatureTable();
}

TEST(FeatureXml, AbsentFeaturesGiveEmptyLines) {
  SDMDevice device{};
  FeatureResult a{}, b{};
  uint32_t one = 1, eight = 8, zero = 0;
  memcpy(a.Feature + 8, &one, 4);
  memcpy(a.Feature + 28, &one, 4);
  memcpy(b.Feature + 8, &eight, 4);
  memcpy(b.Feature + 28, &zero, 4);
  a.next = &b;
  FeatureResult *head = &a;
  std::vector<std::string> lines;
  CoreSetPrintSink([](const char *) {});
  EXPECT_EQ(XML_EmitHBAFeatureList(nullptr, &head, 0, 0), 8);
  EXPECT_EQ(XML_EmitHBAFeatureList(&device, nullptr, 0, 0), 101);
  static std::vector<std::string> *sink;
  sink = &lines;
  CoreSetPrintSink([](const char *l) { sink->emplace_back(l); });
  for (int format2 : {0, 1}) {
    lines.clear();
    bXmlOutPut2 = format2;
    ASSERT_EQ(XML_EmitHBAFeatureList(&device, &head, 0, 0), 0);
    // Without PersistentPlusNew the element keeps its opener.
    std::vector<std::string> want = {"<DriverSettings>", "\t\t<Info", "\t\tPersistentOnly=\"Enable\""};
    if (format2) want.emplace_back("");
    want.insert(want.end(), {"", "\t\tBindbyPortID=\"Disable\"/>", "</DriverSettings>"});
    EXPECT_EQ(lines, want) << "format " << (format2 + 1);
  }
  bXmlOutPut2 = 0;
  CoreSetPrintSink(nullptr);
}

// ---- against the modules file, inside the sandbox ----

bool Inside() { return getenv("HBA_DRVFEAT_INSIDE") != nullptr; }

void RunInside(const std::string &name) {
  hbatest::Sandbox sb("drvfeat_" + name);
  sb.setEnv("HBA_DRVFEAT_INSIDE=1");
  hbatest::RunResult r = sb.run({hbatest::selfPath(), "--gtest_filter=DriverFeatures." + name});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

#define SANDBOXED_TEST(name)  \
  void name##Body();          \
  TEST(DriverFeatures, name) { \
    if (Inside()) {           \
      name##Body();           \
    } else {                  \
      RunInside(#name);       \
    }                         \
  }                           \
  void name##Body()

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kHost[] = "[adapter A]\ndriver_version = 10.02.00.1-k\n[port A/0]\n[adapter B]\ndriver_version = 8.01.07-fo\n"
                     "[port B/0]\n[port B/1]\nkind = npiv\n";

SANDBOXED_TEST(ReadShowWrite) {
  using Sink = clitest::SinkTest;
  CoreSetPrintSink([](const char *line) { clitest::Lines().emplace_back(line); });
  {
    std::ofstream("/etc/modprobe.conf") << "options zda2xxx Bind=1\n";
    clitest::SimulatedHost host("drvfeat", kHost);
    SDMDevice *a = clitest::SimulatedHost::Port(0), *b = clitest::SimulatedHost::Port(1);
    SDMDevice *vport = clitest::SimulatedHost::Port(2);
    ASSERT_TRUE(a && b && vport);

    // Five features in one read: the larger second request.
    FeatureResult **list = GetFeatures(&a->Instance);
    ASSERT_NE(*list, nullptr);
    EXPECT_EQ((*list)->Status, 0);
    EXPECT_STREQ((*list)->Message, "GetFeatures: OK");
    std::string ids;
    for (FeatureResult *n = *list; n; n = n->next)
      ids += std::to_string(driver_features::Id(n)) + "=" + std::to_string(driver_features::Current(n)) + " ";
    EXPECT_EQ(ids, "1=0 2=1 16=2 4=0 8=1 ");
    FreeGetFeatureResultList();
    uint32_t missing = 77;
    EXPECT_EQ((*GetFeatures(&missing))->Status, 8);
    EXPECT_STREQ(g_ptrGetFeatureList->Message, "GetFeatures: Adapter not found.");
    FreeGetFeatureResultList();
    EXPECT_EQ(GetFeatureConfig(a, 8), 1u);
    EXPECT_EQ(g_ptrGetFeatureList, nullptr);

    // The text display: NewOnly only for the failover driver.
    Sink::Take();
    EXPECT_EQ(GetHBAFeatureList(a), 0);
    std::string text = Sink::Document(Sink::Take());
    const std::string binding =
        "--------------------------------\nDriver Settings - Group: Binding\n--------------------------------\n"
        "Bind by World Wide Port Name      : Disable\nBind by Port ID                   : Enable\n";
    const std::string persistent =
        "-----------------------------------\nDriver Settings - Group: Persistent\n"
        "-----------------------------------\n"
        "Present targets that are persistently bound plus any new target(s)   : Enable\n"
        "Present targets that are persistently bound Only                     : Disable\n";
    ASSERT_GE(text.size(), persistent.size() + binding.size());
    EXPECT_EQ(text.substr(text.size() - persistent.size() - binding.size()), persistent + binding);
    EXPECT_EQ(GetHBAFeatureList(b), 0);
    text = Sink::Document(Sink::Take());
    EXPECT_NE(text.find("Present target with driver default                                   : Disable\n"),
              std::string::npos);

    // New-only from a driver that is not the failover driver.
    EXPECT_EQ(PopulateUserFeaturesTable(a, 1), 100);
    EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("NO"), 0);  // cleared by PN, its own value skipped
    EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("BP"), 1);
    EXPECT_EQ(PopulateUserFeaturesTable(b, 0), 0);
    EXPECT_EQ(RetrieveSpecificUserFeatureConfigData("NO"), 2);  // its default, stored after PN
    EXPECT_EQ(PopulateUserFeaturesTable(nullptr, 0), 8);

    // A write: the set rows and the driver's values for the others.
    Sink::Take();
    InitializeFeatureTable();
    AddUserFeatureConfig("PO", 1);
    AddUserFeatureConfig("BW", 1);
    ASSERT_EQ(SetHBAFeatureList(a), 0);
    EXPECT_EQ(Sink::Take(), std::vector<std::string>{"Driver Settings - The commit operation completed. Please reboot "
                                                    "the system for the changes to take effect."});
    EXPECT_EQ(Read("/etc/modprobe.conf"), "options zda2xxx ConfigRequired=1\n");
    EXPECT_EQ(g_ptrSetFeatureStatus->Status, 0);
    EXPECT_STREQ(g_ptrSetFeatureStatus->Message, "The feature update operation completed, reboot needed.\n");
    EXPECT_EQ(g_ptrSetFeatureList, nullptr);

    // Refusals write nothing.
    const std::string before = Read("/etc/modprobe.conf");
    EXPECT_EQ(SetHBAFeatureList(nullptr), 8);
    EXPECT_EQ(SetHBAFeatureList(vport), 286);
    SetDriverSettingState(1);
    AddUserFeatureConfig("NO", 2);
    EXPECT_EQ(SetHBAFeatureList(a), 103);
    SetDriverSettingState(0);
    EXPECT_EQ(Sink::Take(),
              (std::vector<std::string>{"No compatible HBA(s) found in current system !",
                                        "Ignored virtual HBA (" + hbacore::WwnText(sdm::Wwpn(vport)) + ")!",
                                        "Unsupported driver feature settings on HBA " + std::to_string(a->Instance) +
                                            " (" + hbacore::StoredModel(a) + "). Not a failover driver!"}));
    EXPECT_EQ(Read("/etc/modprobe.conf"), before);
    FeatureSetRequest empty{a->Instance, nullptr};
    EXPECT_EQ(SetFeatures(&empty)->Status, 102);
    InitializeFeatureTable();
  }
  unlink("/etc/modprobe.conf");
  CoreSetPrintSink(nullptr);
}

// A discovery pass reads the modules files once for all its ports; what this
// process writes meanwhile is read back at once, and after the pass the
// files are read again.
SANDBOXED_TEST(OnePassReadsSeeOwnWrites) {
  std::ofstream("/etc/modprobe.conf") << "options zda2xxx Bind=1 zd2xfoo=1\n";
  {
    clitest::SimulatedHost host("drvfeat", kHost);
    ASSERT_NE(clitest::SimulatedHost::Port(0), nullptr);
    const uint32_t handle = clitest::SimulatedHost::Port(0)->DeviceHandle;
    auto bindByWwpn = [handle] {
      HbaFeature f{};
      EXPECT_EQ(SDGetHbaFeature(handle, 4, &f), 0u);
      return f.CurrentValue;
    };
    {
      fo_files::ReadMemo pass;
      EXPECT_EQ(bindByWwpn(), 0u);
      ASSERT_EQ(SDSetHbaFeature(handle, 4, 1, 0), 0u);
      EXPECT_EQ(Read("/etc/modprobe.conf"), "options zda2xxx zd2xfoo=1\n");
      EXPECT_EQ(bindByWwpn(), 1u) << "the pass's own write is read back";
      ASSERT_EQ(SDSetHbaFeature(handle, 8, 1, 0), 0u);
      EXPECT_EQ(Read("/etc/modprobe.conf"), "options zda2xxx zd2xfoo=1 Bind=1\n") << "built on the first write";
    }
    std::ofstream("/etc/modprobe.conf") << "options zda2xxx zd2xfoo=1\n";
    EXPECT_EQ(bindByWwpn(), 1u) << "after the pass the file is read again";
    {
      fo_files::ReadMemo pass;
      EXPECT_EQ(bindByWwpn(), 1u);
      std::ofstream("/etc/modprobe.conf.local") << "options zda2xxx Bind=1\n";  // ahead of modprobe.conf
    }
    EXPECT_EQ(bindByWwpn(), 0u) << "a file missing during the pass is looked for again";
  }
  unlink("/etc/modprobe.conf");
  unlink("/etc/modprobe.conf.local");
}

}  // namespace
