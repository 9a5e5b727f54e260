// The port info verbs run as whole programs: the line set of each adapter
// family as exact documents in both forms, the value tables over fleet
// values, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using Lines = std::vector<std::string>;

const char kStars[] = "****************************************************\n";

std::string Block(const Lines &lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "      " : "") + lines[i] + "\n";
  return text;
}

std::string InfoDoc(int mode, const std::string &block) {
  if (mode == 1)
    return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"PortInformation\">\n"
           "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"PortInfo\">\n"
           "<list type=\"structure\">\n<structure typeName=\"PortInfoList\">\n<field name=\"Data\">\n<string>" +
           block + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
  return std::string(kStars) + "PortInformation:\nMessage: Success\nPortInfo: PortInfoList:\nData: " + block + kStars;
}

std::string ErrorDoc(int mode, const std::string &message) {
  if (mode == 1)
    return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"PortInformation\">\n"
           "<field name=\"Message\">\n<string>" +
           message + "</string></field>\n<field name=\"PortInfo\">\n<list type=\"structure\">\n</list>\n</field>\n"
                     "</structure>\n</output>\n";
  return std::string(kStars) + "PortInformation:\nMessage: " + message + "\nPortInfo: " + kStars;
}

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// Hex of a region's start: zeros up to the highest offset given, the bytes
// at their offsets.
std::string RegionHex(const std::map<unsigned, std::vector<unsigned>> &at) {
  std::vector<unsigned> bytes;
  for (const auto &kv : at) {
    if (bytes.size() < kv.first + kv.second.size()) bytes.resize(kv.first + kv.second.size(), 0);
    for (size_t i = 0; i < kv.second.size(); ++i) bytes[kv.first + i] = kv.second[i];
  }
  std::string hex;
  char b[3];
  for (unsigned v : bytes) {
    snprintf(b, sizeof b, "%02x", v);
    hex += b;
  }
  return hex;
}

// The lines every port shows before and after the family's own, for the
// default port of adapter number n (first port).
Lines Head(int n, const std::string &model, const std::string &width, const std::string &speed) {
  char bus[16], wwnn[32], wwpn[32], id[16];
  snprintf(bus, sizeof bus, "0x%x", 0x10 + 8 * n);
  snprintf(wwnn, sizeof wwnn, "20:00:00:1d:7a:%02x:00:00", n + 1);
  snprintf(wwpn, sizeof wwpn, "21:00:00:1d:7a:%02x:00:00", n + 1);
  snprintf(id, sizeof id, "01:%02x:00", n + 1);
  return {"Model: " + model,
          "Port Number: 1",
          std::string("PCI Bus Number: ") + bus,
          "PCI Device Number: 0x0",
          "PCI Function Number: 0x0",
          "PCI Bus Max Width: " + width,
          "PCI Bus Negotiated Width: x8",
          "PCI Bus Max Speed: " + speed,
          "PCI Bus Negotiated Speed: 8 Gtps",
          "Driver Version: 10.02.00.0-1vmw",
          std::string("Node Name: ") + wwnn,
          std::string("Port Name: ") + wwpn,
          "Principal Fabric WWN: 10:00:00:1d:7a:f0:00:01",
          "Adjacent Fabric WWN: 10:00:00:1d:7a:f0:00:01",
          "Maximum Speed: 16 Gbps",
          "Supported Speeds: 4 8 16 Gbps",
          "Port Interface Type: Physical Port",
          "Protocol Type: FC",
          "Port Type: Unknown",
          "Port State: Online",
          "Port Connection Mode: Point to Point",
          "Port Speed: 16 Gbps",
          std::string("Port ID: ") + id};
}

std::string HostLine(int n, bool nqn) {
  char t[96];
  if (nqn)
    snprintf(t, sizeof t, "Host NQN: nqn.2014-08.org.nvmexpress:uuid:5a53494d-0000-4000-8000-001d7a%02x0000", n + 1);
  else
    snprintf(t, sizeof t, "Host ID: 5a53494d000040008000001d7a%02x0000", n + 1);
  return t;
}

Lines Join(Lines a, const Lines &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adapter D of the Dovo family with every flash component and lockdown in
// force; S of the Sarnick family with a driver that cannot be asked; T of
// the Orvia family; N outside group T.
std::string FamilyFleet() {
  return "[adapter D]\ndevice = 0x2281\nmodel = HX3200 <50%>\n"
         "flash_layout = 0x07:0x1000, 0x01:0x100, 0x13:0x100, 0xBA:0x100, 0xD1:0x100, 0xD2:0x100, 0xCF:0x100, "
         "0x101:0x100, 0xD3:0x100, 0x102:0x100\n"
         "active_regions = unsupported\noptionrom_flags = 0x21\ndriver_attributes = 0x02000000\n"
         "mpi_version = 4.2.1\nlockdown_support = 7\nlockdown_config = 0x01000001\nlockdown_fw = 0x08000000\n"
         "lockdown_mpi = 0x01000001\ntemperature = -1\ntemperature_fraction = 5\npcie_link_cap = 0x183\n"
         "region.0x13 = " + RegionHex({{4, {4, 3, 2, 1}}}) + "\n" +
         "region.0xBA = " + RegionHex({{4, {0, 5, 4, 3}}}) + "\n" +
         "region.0xD1 = " + RegionHex({{0x4C, {0, 7, 6, 5}}}) + "\n" +
         "region.0xD2 = " + RegionHex({{0x4C, {0, 2, 1, 0}}}) + "\n" +
         "region.0xCF = " + RegionHex({{4, {0, 0, 0, 0}}}) + "\n" +
         "region.0x101 = " + RegionHex({{0x4D, {3, 2, 1}}}) + "\n" +
         "region.0xD3 = " + RegionHex({{16, {0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2}}}) + "\n" +
         "region.0x102 = " + RegionHex({{4, {0, 0, 0, 0x10}}}) + "\n" +
         "[adapter S]\ndevice = 0x2261\noptionrom_flags = 0x21\nmpi_version = 1.0.0\ntemperature = 150\n"
         "pcie_link_cap = 0x208\n"
         "[adapter T]\ndevice = 0x2031\ntemperature = 45\n"
         "[adapter N]\ndevice = 0x2422\n";
}

TEST(PortInfoE2E, LineSetOfEachFamily) {
  Sandbox sb("port_info_families");
  sb.writeFleet(FamilyFleet());
  const Lines tail = {"Flash Firmware Version: 9.12.01", "Flash BIOS Version: 3.71", "Flash FCode Version: NA",
                      "Flash EFI Version: NA"};
  Lines d = Head(0, "HX3200 <50%>", "x32", "8 Gtps");
  d.insert(d.begin() + 10, {HostLine(0, true), HostLine(0, false)});
  d = Join(Join(d, {"Temperature In Celsius: -1"}), tail);
  d = Join(d, {"Flash Preload Firmware Area Version: 1.02.03", "Flash FC Board Config Version: 3.04.05",
               "Flash MPI Firmware Version: 9.01.02", "Flash PEP Firmware Version: 5.06.07",
               "Flash PEP Board Config Version: NA", "Flash PEP SoftROM Version: 0.01.02",
               "Flash MPI SoftROM Version: 1.02.03", "Flash PCIE Serdes Version: 16.00.00",
               "Running Firmware Version: 9.12.01", "Running MPI Firmware Version: 4.02.01",
               "Running PEP Firmware Version: 0.00.00", "Config Lockdown: true", "Firmware Update Lockdown: false",
               "MPI Lockdown: true"});
  Lines s = Head(1, "HX1600", "Unknown", "32 Gtps");
  s.insert(s.begin() + 10, {HostLine(1, true), HostLine(1, false)});
  s = Join(Join(s, {"Temperature In Celsius: 150"}), tail);
  // The default flash of the family holds the stand-in's preload table and
  // PEP board configuration, a board configuration without a version and
  // erased component regions.
  s = Join(s, {"Flash Preload Firmware Area Version: 1.02.00", "Flash FC Board Config Version: NA",
               "Flash MPI Firmware Version: NA", "Flash PEP Firmware Version: NA",
               "Flash PEP Board Config Version: 1.03.00", "Flash PEP SoftROM Version: NA",
               "Running Firmware Version: 9.12.01", "Running MPI Firmware Version: 1.00.00",
               "Running PEP Firmware Version: 0.00.00", "Config Lockdown: Unsupported Driver",
               "Firmware Update Lockdown: Unsupported Driver", "MPI Lockdown: Unsupported Driver"});
  // The 16 Gb board's preload table is the stand-in's; the 4 Gb board has none.
  auto plainTail = [](const char *preload) {
    return Lines{std::string("Flash Preload Firmware Area Version: ") + preload, "Flash FC Board Config Version: NA",
                 "Running Firmware Version: 9.12.01"};
  };
  Lines t = Join(Join(Join(Head(2, "HX1600", "x8", "8 Gtps"), {"Temperature In Celsius: 45"}), tail),
                 plainTail("1.02.00"));
  Lines n = Join(Join(Head(3, "HX1600", "x8", "8 Gtps"), tail), plainTail("NA"));
  ASSERT_EQ(d.size(), 44u);
  ASSERT_EQ(t.size(), 31u);
  ASSERT_EQ(n.size(), 30u);
  const struct {
    int adapter;
    Lines lines;
  } cases[] = {{0, d}, {1, s}, {2, t}, {3, n}};
  for (const auto &c : cases) {
    std::string block = Block(c.lines);
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "info", "getcli", Port(c.adapter, 0)}).out, InfoDoc(2, block))
        << c.adapter;
    auto xml = sb.plugin({"-t", "port", "-s", "info", "get", Port(c.adapter, 0)});
    std::string escaped;
    for (char ch : block) escaped += ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
    EXPECT_EQ(xml.out, InfoDoc(1, escaped)) << c.adapter;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.adapter;
  }
}

// One adapter of the Sarnick family per case, each port given one value;
// the lines the case is about must be in the port's text.
TEST(PortInfoE2E, ValueTablesOverFleetValues) {
  const struct {
    const char *keys;
    Lines lines;
  } cases[] = {
      {"supported_speeds = 2, 4, 8, 10, 16\n", {"Maximum Speed: 16 Gbps", "Supported Speeds: 2 4 8 10 16 Gbps"}},
      {"supported_speeds =\n", {"Maximum Speed: Unknown", "Supported Speeds: Gbps"}},
      {"supported_speeds = 1, 2\n", {"Maximum Speed: Unknown", "Supported Speeds: 1 2 Gbps"}},
      {"speed = 10\n", {"Port Speed: 10 Gbps"}},
      {"speed = 16\n", {"Port Speed: 16 Gbps"}},
      {"speed = 32\nsupported_speeds = 8, 16, 32\n", {"Port Speed: 32 Gbps", "Maximum Speed: 32 Gbps"}},
      {"state = linkdown\n", {"Port State: Offline", "Port Speed: Unknown"}},
      {"topology = loop\n", {"Port Connection Mode: Loop"}},
      {"pcie_link_cap = 0x183\npcie_link_stat = 0x205\n",
       {"PCI Bus Max Width: x32", "PCI Bus Negotiated Width: Unknown", "PCI Bus Max Speed: 8 Gtps",
        "PCI Bus Negotiated Speed: Unknown"}},
      {"pcie_link_cap = 0x108\npcie_link_stat = 0x014\n",
       {"PCI Bus Max Width: x16", "PCI Bus Max Speed: 32 Gtps", "PCI Bus Negotiated Width: x1",
        "PCI Bus Negotiated Speed: 16 Gtps"}},
      {"driver_version =\n", {"Driver Version: "}},
      {"optionrom_version =\nfirmware_version =\n",
       {"Flash BIOS Version: NA", "Running Firmware Version: NA", "Flash Firmware Version: NA"}},
      {"temperature = -40\n", {"Temperature In Celsius: -40"}},
      {"fault.SDGetBoardTemp = 0x2000006F\ntemperature = 70\n", {"Temperature In Celsius: 0"}},
      {"firmware_version = 6.5\ntemperature = 70\n", {"Temperature In Celsius: 0"}},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\ndriver_attributes = 0x02000000\nlockdown_support = 7\n"
       "lockdown_config = 0x09000008\nlockdown_fw = 0x00000001\nlockdown_mpi = 0x01000001\n",
       {"Config Lockdown: true", "Firmware Update Lockdown: false", "MPI Lockdown: true"}},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\ndriver_attributes = 0x02000000\nlockdown_support = 2\n"
       "lockdown_config = 0x01000001\nlockdown_fw = 0x08000008\n",
       {"Config Lockdown: false", "Firmware Update Lockdown: true", "MPI Lockdown: false"}},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\ndriver_attributes = 0x02000000\nlockdown_firmware = no\n",
       {"Config Lockdown: Unsupported Firmware", "Firmware Update Lockdown: Unsupported Firmware",
        "MPI Lockdown: Unsupported Firmware"}},
      {"optionrom_flags = 0x21\nmpi_version = 255.255.255\ndriver_attributes = 0x02000000\n",
       {"Config Lockdown: Unknown", "MPI Lockdown: Unknown"}},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\ndriver_attributes = 0x02000000\n"
       "fault.SDGetAdapterLockdownState = 0x20000074\n",
       {"Config Lockdown: Unsupported Firmware"}},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\n", {"Running MPI Firmware Version: 2.01.03"}},
      {"flash_layout = 0x13:0x100, 0xBA:0x100, 0xD3:0x100, 0xD1:0x100\n",
       {"Flash Preload Firmware Area Version: 255.255.255", "Flash FC Board Config Version: 255.255.255",
        "Flash MPI Firmware Version: NA", "Flash PEP Firmware Version: NA"}},
  };
  std::string fleet;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    fleet += "[adapter A" + std::to_string(i) + "]\ndevice = 0x2261\n" + cases[i].keys;
  Sandbox sb("port_info_values");
  sb.writeFleet(fleet);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::string out = sb.plugin({"-t", "port", "-s", "info", "getcli", Port(static_cast<int>(i), 0)}).out;
    for (const std::string &line : cases[i].lines)
      EXPECT_NE(out.find("      " + line + "\n"), std::string::npos) << cases[i].keys << line << "\n" << out;
  }
}

TEST(PortInfoE2E, BadPortWordsAndUsage) {
  Sandbox sb("port_info_refusals");
  sb.writeFleet("[adapter A]\ndevice = 0x2261\n");
  const std::string usage = "Usage: get [port identifier]\r\n";
  const struct {
    std::vector<std::string> words;
    int mode;
    std::string doc;
  } cases[] = {
      {{"get", "FC_21:00:00:1d:7a:09:00:00"}, 1, ErrorDoc(1, "Failed, Invalid parameter")},
      {{"getcli", "FC_21:00:00:1d:7a:01:00"}, 2, ErrorDoc(2, "Failed, Invalid parameter") + usage},
      {{"getcli"}, 2, ErrorDoc(2, "Failed, Invalid parameter") + usage},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = {"-t", "port", "-s", "info"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto r = sb.plugin(args);
    EXPECT_EQ(r.out, c.doc) << c.words.size();
    if (c.mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
    }
  }
}

}  // namespace
