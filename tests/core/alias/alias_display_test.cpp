// The engine's alias display and alias update, as its print sink receives
// them, in text and XML output modes.
#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/LocalDeviceList.h"
#include "output/EngineServices.h"
#include "tests/core/alias/alias_fixture.h"

using namespace aliastest;

namespace {

// The print sink below is a lambda without captures, so it can only reach storage at namespace
// scope. Each entry is a copy of the text, so it doesn't depend on the printer's buffer.
std::vector<std::string> gLines;

class AliasDisplay : public AliasFiles {
 protected:
  void SetUp() override {
    AliasFiles::SetUp();
    gLines.clear();
    CoreSetPrintSink([](const char *line) { gLines.emplace_back(line); });
  }
  void TearDown() override {
    // The sink, the output mode and the device list are globals that outlive a test. The update
    // test links devices from its own stack into the list, so a list that wasn't zeroed would
    // leave dangling pointers for the next test.
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
    memset(&g_myDeviceList, 0, sizeof g_myDeviceList);
    AliasFiles::TearDown();
  }
  // Swapping empties the store, so each expectation sees only the lines printed since the previous
  // take().
  std::vector<std::string> take() {
    std::vector<std::string> l;
    l.swap(gLines);
    return l;
  }
};

using Lines = std::vector<std::string>;

TEST_F(AliasDisplay, TextFormsOfBothAliasTypes) {
  // The file exists but holds an unrelated key, so the lookups fail for want of an alias and not
  // for want of a file.
  write("global", "other=1\n");
  EXPECT_EQ(DisplayAdapterAlias(&port_, 1), 0);
  EXPECT_EQ(DisplayAdapterAlias(&port_, 0), 0);
  // Type 1 is the port alias and type 0 the adapter alias. Without an alias both messages show the
  // 21: name, but once one is stored the adapter form shows the 20: name.
  EXPECT_EQ(take(), (Lines{"HBA 21:00:00:11:22:33:44:55 does not have a port alias.",
                           "HBA 21:00:00:11:22:33:44:55 does not have an alias."}));
  ASSERT_EQ(SetAdapterAlias(&port_, "Fabric A", 1), 0u);
  ASSERT_EQ(SetAdapterAlias(&port_, std::string(256, 'r').c_str(), 0), 0u);
  DisplayAdapterAlias(&port_, 1);
  DisplayAdapterAlias(&port_, 0);
  EXPECT_EQ(take(), (Lines{"HBA port alias 21:00:00:11:22:33:44:55 is Fabric A",
                           "HBA alias 20:00:00:11:22:33:44:55 is " + std::string(256, 'r')}))
      << "a 256-character alias is shown whole";
  EXPECT_EQ(DisplayAdapterAlias(nullptr, 1), 8);
  EXPECT_EQ(take(), Lines{"Adapter not found!"});
}

TEST_F(AliasDisplay, XmlModeWritesTheAliasElement) {
  ASSERT_EQ(SetAdapterAlias(&port_, "A&B", 1), 0u);
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayAdapterAlias(&port_, 1), 0);
  Lines l = take();
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[6], "<PortAlias>");
  EXPECT_EQ(l[7], "\t\t<Alias Name=\"A&amp;B\" />");
  EXPECT_EQ(DisplayAdapterAlias(nullptr, 1), 8);
  EXPECT_EQ(take(), (Lines{"    <Status> 1 </Status>", "    <ErrorMsg> Adapter not found! </ErrorMsg>",
                           "    <Reboot> 0 </Reboot>", "</Zendar>"}));
}

TEST_F(AliasDisplay, UpdateWritesThePortOrEveryPortOfTheAdapter) {
  SDMDevice second, stranger;
  makeDevice(&second, 0x56, "ser123");  // the same adapter, compared without case
  makeDevice(&stranger, 0x77, "OTHER");
  // The list takes a count, its first device and its last; the next pointers set below must give
  // the same chain of three.
  g_myDeviceList = {3, &port_, &stranger};
  port_.next = &second;
  second.next = &stranger;

  EXPECT_EQ(UpdateAdapterAlias(&port_, "lab", 0), 0);
  EXPECT_EQ(take(), Lines{"Update completed. Changes have been saved to HBA WWNN 20:00:00:11:22:33:44:55!"});
  char alias[257] = {0};
  EXPECT_EQ(GetAdapterAlias(&second, alias, 0, 0), 3) << "same key for both ports of the adapter";
  EXPECT_EQ(GetAdapterAliasEx(&stranger, 0, 16, alias), 2015u);

  EXPECT_EQ(UpdateAdapterAlias(&port_, "edge", 1), 0);
  EXPECT_EQ(take(), Lines{"Update completed. Changes have been saved to HBA WWPN 21:00:00:11:22:33:44:55!"});

  // The result counts failed ports: type 0 tries two ports and gives 2, while type 1 below tries
  // one and gives 1. A null adapter gives 8 instead.
  EXPECT_EQ(UpdateAdapterAlias(&port_, "a=b", 0), 2) << "both ports refused";
  EXPECT_EQ(take(), Lines{"Failed to update alias of HBA WWNN 20:00:00:11:22:33:44:55!"});
  bXmlOutPut = 1;
  EXPECT_EQ(UpdateAdapterAlias(&port_, "a\nb", 1), 1) << "a failed write is not reported as done";
  EXPECT_EQ(take(), (Lines{"    <Status> 1 </Status>",
                           "    <ErrorMsg> Failed to update alias of HBA WWPN 21:00:00:11:22:33:44:55! </ErrorMsg>",
                           "    <Reboot> 0 </Reboot>", "</Zendar>"}));
  // Success in XML mode prints status 0 and no message line, unlike the text mode.
  EXPECT_EQ(UpdateAdapterAlias(&port_, "fine", 1), 0);
  EXPECT_EQ(take(), (Lines{"    <Status> 0 </Status>", "    <Reboot> 0 </Reboot>", "</Zendar>"}));
  EXPECT_EQ(UpdateAdapterAlias(nullptr, "x", 1), 8);
}

}  // namespace
