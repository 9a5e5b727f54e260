// The library's HBA API face, through the real common HBA API library loading
// it from /etc/hba.conf inside the sandbox.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

// The two fields are a library name and the path to load it from. The tests below install this
// text with setHbaConf before they start the probe, since the probe has to find it when it runs.
const char kHbaConf[] =
    "# HBA API libraries of the sandbox\n"
    "com.zarudevo.sim     /opt/PelgFcEsxcliPlugin/lib64/libzarudevo.so\n";

// A separate program, so the HBA API is exercised in a process of its own and the tests judge
// nothing but its exit status and printed text.
std::string probe() { return std::string(HBA_TEST_BIN_DIR) + "/test_zarudevo_hbaapi_probe"; }

// A macro rather than a constant, because it is joined to the string literals before it at compile
// time. It starts with the colon that follows "status 0" and ends the line.
#define kZeroCounters                                                                                         \
  ": link failures 0, loss of sync 0, loss of signal 0, primitive sequence errors 0, invalid words 0, invalid " \
  "CRCs 0, LIPs -1\n"

// Adapter a gives most values explicitly, while adapter b, port a/1 and target a/0/1 leave many
// out, so one exact comparison covers both the pass-through of given values and the filling in of
// missing ones.
TEST(HbaApiFace, CommonLibrarySeesTheFleet) {
  hbatest::Sandbox box("zarudevo-hbaapi-fleet");
  box.setHbaConf(kHbaConf);
  box.writeFleet(
      "[adapter a]\n"
      "device = 0x2261\nmodel = HX3222\nserial = ZS0001\ndriver_version = 10.1\nfirmware_version = 9.1.2\n"
      "optionrom_version = 3.7\nchip_revision = 2\n"
      "[port a/0]\nwwnn = 2000001d7a000100\nwwpn = 2100001d7a000100\nport_id = 010203\nspeed = 32\n"
      "supported_speeds = 8,16,32\n"
      "[target a/0/0]\nwwnn = 500a1d0000000100\nwwpn = 500a1d0000000101\nport_id = 0a0b0c\nvendor = ZSIM\n"
      "product = DISK\n"
      "[target a/0/1]\nwwpn = 500a1d0000000201\ntype = nvme\n"
      "[port a/1]\nwwnn = 2000001d7a000101\nwwpn = 2100001d7a000101\nport_id = 010204\nstate = offline\n"
      "[adapter b]\nmodel = CX1022\ndevice = 0x8031\nkind = fcoe\nspeed = 10\nsupported_speeds = 10\n");
  auto r = box.run({probe()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Speeds are HBA API bits: 8, 16 and 32 Gb/s are 0x10, 0x20 and 0x40, so "8,16,32" gives 0x70,
  // and 10 Gb/s is 0x4. The offline port a/1 answers state 3 and speed 0 but still lists its
  // supported speeds. The vendor id carries the device id in its upper half: 0x2261 and 0x1d7a
  // give 0x22611d7a. Adapter b names no WWNs, so they are made from its position: the byte after
  // 1d:7a is 02 for the second adapter.
  EXPECT_EQ(r.out,
            "adapters 2\n"
            "adapter zarudevo-HX3222-0\n"
            "  manufacturer Zendar\n"
            "  serial ZS0001\n"
            "  model HX3222\n"
            "  description HX3222 Fibre Channel adapter (simulated)\n"
            "  node 20:00:00:1d:7a:00:01:00\n"
            "  hardware 0x2 driver 10.1 optionrom 3.7 firmware 9.1.2\n"
            "  vendor-id 0x22611d7a ports 2 driver-name zarudevo\n"
            "  port 0 discovered 2\n"
            "    node 20:00:00:1d:7a:00:01:00\n"
            "    port 21:00:00:1d:7a:00:01:00\n"
            "    fcid 010203 type 5 state 2 speed 0x40 supported 0x70 fc4 000100\n"
            "    symbolic HX3222 port 0\n"
            "    discovered 0\n"
            "      node 50:0a:1d:00:00:00:01:00\n"
            "      port 50:0a:1d:00:00:00:01:01\n"
            "      fcid 0a0b0c type 5 state 2 speed 0x0 supported 0x0 fc4 000100\n"
            "      symbolic ZSIM DISK\n"
            "    discovered 1\n"
            "      node 50:0a:1d:00:01:00:80:01\n"
            "      port 50:0a:1d:00:00:00:02:01\n"
            "      fcid 020101 type 5 state 2 speed 0x0 supported 0x0 fc4 000001\n"
            "      symbolic ZSIM NVME\n"
            "  port 1 discovered 0\n"
            "    node 20:00:00:1d:7a:00:01:01\n"
            "    port 21:00:00:1d:7a:00:01:01\n"
            "    fcid 010204 type 1 state 3 speed 0x0 supported 0x38 fc4 000000\n"
            "    symbolic HX3222 port 1\n"
            "  statistics of port 0: status 0" kZeroCounters
            "  statistics of port 1: status 0" kZeroCounters
            "adapter zarudevo-CX1022-1\n"
            "  manufacturer Zendar\n"
            "  serial ZSIM000002\n"
            "  model CX1022\n"
            "  description CX1022 Fibre Channel adapter (simulated)\n"
            "  node 20:00:00:1d:7a:02:00:00\n"
            "  hardware 0x1 driver 10.02.00.0-1vmw optionrom 3.71 firmware 9.12.01\n"
            "  vendor-id 0x80311d7a ports 1 driver-name zarudevo\n"
            "  port 0 discovered 0\n"
            "    node 20:00:00:1d:7a:02:00:00\n"
            "    port 21:00:00:1d:7a:02:00:00\n"
            "    fcid 010200 type 5 state 2 speed 0x4 supported 0x4 fc4 000100\n"
            "    symbolic CX1022 port 0\n"
            "  statistics of port 0: status 0" kZeroCounters);
}

// The numbers of a document's lines, in order, for the given labels.
std::vector<std::string> Numbers(const std::string &doc, const std::vector<std::string> &labels) {
  std::vector<std::string> out;
  for (const std::string &label : labels) {
    // The plugin writes "Label: 7" and the probe "label 7", so the colon form is tried first and
    // the plain one after it.
    size_t at = doc.find(label + ": ");
    if (at == std::string::npos) at = doc.find(label + " ");
    if (at == std::string::npos) {
      // The marker keeps later numbers in their positions. It contains the label, and the two
      // outputs use different labels, so a counter missing from both still fails the comparison.
      out.push_back("<no " + label + ">");
      continue;
    }
    // The search starts past the label and skips any colon and padding; a number has to follow. In
    // "link failures 7, loss" it stops at 7 and the comma ends the number. The minus sign belongs
    // to the set so that -1 is read whole.
    at = doc.find_first_of("-0123456789", at + label.size());
    out.push_back(doc.substr(at, doc.find_first_not_of("-0123456789", at) - at));
  }
  return out;
}

// The port's link counters through the HBA API are those the program shows
// as the port's firmware statistics; the counters the adapter does not keep
// answer -1.
TEST(HbaApiFace, PortStatisticsAreTheCountersThePluginShows) {
  hbatest::Sandbox box("zarudevo-hbaapi-statistics");
  box.setHbaConf(kHbaConf);
  // Port 0's values all differ, so a swapped counter shows. The HBA API counters are the seventh
  // to twelfth values of the list. The last is the largest 32-bit number, which would print as -1
  // if it passed through a signed 32-bit type.
  box.writeFleet(
      "[adapter A]\n"
      "[port A/0]\nstatistics = 1,2,3,4,5,6,7,8,9,10,11,4294967295\n"
      "[port A/1]\nstatistics = 0,0,0,0,0,0,100,200,300,400,500,600\n");
  auto r = box.run({probe()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  statistics of port 0: status 0: link failures 7, loss of sync 8, loss of signal 9, primitive "
                       "sequence errors 10, invalid words 11, invalid CRCs 4294967295, LIPs -1\n"),
            std::string::npos)
      << r.out;
  const std::string ports = r.out.substr(r.out.find("  statistics of port 0"));
  for (int port = 0; port < 2; ++port) {
    SCOPED_TRACE(port);
    // The text still runs on into the following lines here. It is cut at the newline before
    // Numbers sees it, or a label missing for port 0 could be found in port 1's line.
    const std::string line = ports.substr(ports.find("  statistics of port " + std::to_string(port) + ":"));
    // The adapter gives no WWNs, so its ports get default ones whose last byte is the port number:
    // 0 and 1 complete the name.
    auto shown = box.plugin(
        {"-t", "port", "-s", "stats", "getcli", "FC_21:00:00:1d:7a:01:00:0" + std::to_string(port), "Firmware"});
    ASSERT_NE(shown.out.find("Message: Success"), std::string::npos) << shown.out;
    // Values are matched by position, so both label lists must name the counters in the same
    // order.
    EXPECT_EQ(Numbers(line.substr(0, line.find('\n')), {"link failures", "loss of sync", "loss of signal",
                                                          "primitive sequence errors", "invalid words",
                                                          "invalid CRCs"}),
              Numbers(shown.out, {"Link Failure Count", "Loss Of Sync Count", "Loss Of Signal Count",
                                  "Primitive Sequence Protocol Error Count", "Invalid Transmission Word Count",
                                  "Invalid CRC Count"}));
  }
}

// No fleet is written here, so the library falls back on its default one. The ports listed add up
// to 11 (five adapters with two, one with one), which is also the number of instances SDOpenDevice
// opens for that fleet in the host tests.
TEST(HbaApiFace, DefaultFleetGivesOneHbaApiAdapterPerAdapter) {
  hbatest::Sandbox box("zarudevo-hbaapi-default");
  box.setHbaConf(kHbaConf);
  auto r = box.run({probe()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line, names;
  while (std::getline(in, line)) {
    // rfind with position 0 tests for a prefix. The exact indentation matters: "  port " keeps "
    // port 0 discovered 1" but drops the deeper "    port 21:00:..." lines, and "adapter" also
    // keeps the "adapters 6" count.
    if (line.rfind("adapter", 0) == 0 || line.rfind("  serial", 0) == 0 || line.rfind("  port ", 0) == 0) {
      names += line + "\n";
    }
  }
  EXPECT_EQ(names,
            "adapters 6\n"
            "adapter zarudevo-HX0822-0\n  serial ZSA08A0001\n  port 0 discovered 1\n  port 1 discovered 0\n"
            "adapter zarudevo-HX1622-1\n  serial ZSA16B0002\n  port 0 discovered 1\n  port 1 discovered 1\n"
            "adapter zarudevo-HX3222-2\n  serial ZSA32C0003\n  port 0 discovered 2\n  port 1 discovered 0\n"
            "adapter zarudevo-HX6422-3\n  serial ZSA64D0004\n  port 0 discovered 1\n  port 1 discovered 0\n"
            "adapter zarudevo-CX1022-4\n  serial ZSC10E0005\n  port 0 discovered 1\n  port 1 discovered 0\n"
            "adapter zarudevo-HX3212U-5\n  serial ZSE32F0006\n  port 0 discovered 0\n");
}

}  // namespace
