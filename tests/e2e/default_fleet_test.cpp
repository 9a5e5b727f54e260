// The main job on the built-in simulated host: the adapter and port lists
// of the default fleet, exact bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sandbox.h"

namespace {

TEST(DefaultFleet, AdapterListIsOneEntryPerAdapterBySerialNumber) {
  // The sandbox name differs from the one in the port test, so each test names its own.
  hbatest::Sandbox box("default-fleet-adapters");
  auto r = box.plugin({"-t", "adapter", "list"});
  // A failed run stops the test here and shows standard error, before the byte comparison could
  // bury the cause under a long diff.
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<list type=\"structure\">\n";
  // The order of the identifiers is part of the check, since the whole output is compared as one
  // string.
  for (const char *id : {"Adapter_HX0822_ZSA08A0001", "Adapter_HX1622_ZSA16B0002", "Adapter_HX3222_ZSA32C0003",
                         "Adapter_HX6422_ZSA64D0004", "Adapter_CX1022_ZSC10E0005", "Adapter_HX3212U_ZSE32F0006"}) {
    expected += "<structure typeName=\"AdapterList\">\n<field name=\"Adapters\">\n<string>";
    expected += id;
    expected += "</string></field>\n</structure>\n";
  }
  expected += "</list>\n</output>\n";
  EXPECT_EQ(r.out, expected);
  // The equality above only ties the output to the literal text; this parse shows that the text is
  // itself well-formed XML.
  EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
}

TEST(DefaultFleet, PortListTextNamesEveryPort) {
  hbatest::Sandbox box("default-fleet-ports");
  auto r = box.plugin({"-t", "port", "listcli"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string stars = "****************************************************\n";
  std::string expected = stars;
  // The ports at 10:00 follow those at 64:00, so the expected order is not a sorted one.
  for (const char *p : {"08:00:00", "08:00:01", "16:00:00", "16:00:01", "32:00:00", "32:00:01", "64:00:00",
                        "64:00:01", "10:00:00", "10:00:01", "99:00:00"}) {
    // The heading repeats for each port, while the star line stands only at the start and end:
    // "08:00:00" gives "PortList:" and then "Ports: FC_21:00:00:1d:7a:08:00:00".
    expected += std::string("PortList:\nPorts: FC_21:00:00:1d:7a:") + p + "\n";
  }
  expected += stars;
  EXPECT_EQ(r.out, expected);
}

}  // namespace
