// The port vpd and fwdump verbs run as whole programs: exact documents in
// both forms, the dump files written byte for byte, and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/vpd_images.h"
#include "tests/support/sandbox.h"

namespace {

using fixtures::VpdBuilder;
using hbatest::Sandbox;
using Tags = std::vector<std::pair<std::string, std::string>>;

const char kStars[] = "****************************************************\n";

std::string VpdDoc(int mode, const std::string &message, const Tags &tags) {
  if (mode == 1) {
    std::string d =
        "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"VPDInformation\">\n<field "
        "name=\"Message\">\n<string>" +
        message + "</string></field>\n<field name=\"VPD Data\">\n<list type=\"structure\">\n";
    for (const auto &t : tags)
      d += "<structure typeName=\"TagList\">\n<field name=\"Tag\">\n<string>" + t.first +
           "</string></field>\n<field name=\"Value\">\n<string>" + t.second + "</string></field>\n</structure>\n";
    return d + "</list>\n</field>\n</structure>\n</output>\n";
  }
  std::string d = std::string(kStars) + "VPDInformation:\nMessage: " + message + "\nVPD Data: ";
  for (const auto &t : tags) d += "TagList:\nTag: " + t.first + "\nValue: " + t.second + "\n";
  return d + kStars;
}

std::string DumpDoc(int mode, const std::string &message) {
  if (mode == 1)
    return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FwDumpInfo\">\n<field "
           "name=\"Message\">\n<string>" +
           message + "</string></field>\n</structure>\n</output>\n";
  return std::string(kStars) + "FwDumpInfo:\nMessage: " + message + "\n" + kStars;
}

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

std::string Counting(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Port 0: keywords of both areas, a markup character in a value, keywords
// the table does not show. Port 1: only the end tag. Port 2: the VPD read
// fails. Adapter B: the image the stand-in builds from the adapter's keys.
std::string VpdFleet() {
  const std::vector<uint8_t> image = VpdBuilder()
                                         .id("HX1600 Dual <Port>")
                                         .readOnly()
                                         .keyword("PN", "HX1600-02 ")
                                         .keyword("SN", "ZS0001")
                                         .keyword("EC", "B")
                                         .keyword("MN", "1D7A")
                                         .keyword("V0", "R&D")
                                         .keyword("V1", "3.71")
                                         .keyword("V3", "9.12.01")
                                         .keyword("V4", "3.70")
                                         .keyword("V5", "4.05")
                                         .keyword("V9", "9.12.00")
                                         .keyword("YA", "asset")
                                         .keyword("CC", "cc")
                                         .rv()
                                         .readWrite()
                                         .keyword("SN", "ZS0001-W")
                                         .keyword("RM", "8.00.00")
                                         .keyword("V2", "2026")
                                         .keyword("RW", std::string(2, '\0'))
                                         .end()
                                         .bytes();
  return "[adapter A]\ndevice = 0x2261\n[port A/0]\nvpd = " + fixtures::HexText(image) +
         "\n[port A/1]\nvpd = 78\n[port A/2]\nfault.SDGetVpd = 0x20000074\n"
         "[adapter B]\ndevice = 0x2422\nmodel = HX2400\nserial = SER-B\nmanufacturer = Zendar\n"
         "firmware_version = 8.07.00\noptionrom_version = 3.20\n";
}

TEST(PortVpdE2E, KeywordsByDescriptionInKeywordOrder) {
  Sandbox sb("port_vpd");
  sb.writeFleet(VpdFleet());
  struct Case {
    std::string port;
    std::string message;
    Tags text, xml;
  } cases[] = {
      {Port(0, 0), "Success",
       {{"Engineering Date Code", "B"},
        {"Manufacturing Id", "1D7A"},
        {"Product Identifier", "HX1600 Dual <Port>"},
        {"Part Number", "HX1600-02 "},
        {"Multi Boot Version", "8.00.00"},
        {"Serial Number", "ZS0001-W"},
        {"Miscellaneous Info", "R&D"},
        {"Efi Driver Version", "3.71"},
        {"Firmware Version", "9.12.01"},
        {"Bios Version", "3.70"},
        {"FCode Version", "4.05"},
        {"Multi Boot Version", "9.12.00"}},
       {}},
      {Port(0, 1), "Success", {}, {}},
      {Port(0, 2), "Failed, VPD failed", {}, {}},
      {Port(1, 0), "Success",
       {{"Engineering Date Code", "A0"},
        {"Manufacturing Id", "Zendar"},
        {"Product Identifier", "HX2400"},
        {"Part Number", "HX2400"},
        {"Serial Number", "SER-B"},
        {"Efi Driver Version", "3.20"},
        {"Firmware Version", "8.07.00"},
        {"Bios Version", "3.20"},
        {"Multi Boot Version", "8.07.00"}},
       {}},
  };
  cases[0].xml = cases[0].text;
  cases[0].xml[2].second = "HX1600 Dual &lt;Port&gt;";
  cases[0].xml[6].second = "R&amp;D";
  cases[3].xml = cases[3].text;
  for (const Case &c : cases) {
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "vpd", "getcli", c.port}).out, VpdDoc(2, c.message, c.text)) << c.port;
    auto xml = sb.plugin({"-t", "port", "-s", "vpd", "get", c.port});
    EXPECT_EQ(xml.out, VpdDoc(1, c.message, c.xml)) << c.port;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.port;
  }
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "vpd", "get", "FC_21:00:00:1d:7a:09:00:00"}).out,
            VpdDoc(1, "Failed, Invalid parameter", {}));
}

TEST(PortVpdE2E, EachGetAtThePromptShowsOnlyItsOwnPort) {
  Sandbox sb("port_vpd_prompt");
  sb.writeFleet("[adapter A]\ndevice = 0x2261\n[port A/0]\nvpd = " +
                fixtures::HexText(VpdBuilder().id("A").end().bytes()) + "\n[port A/1]\nvpd = " +
                fixtures::HexText(VpdBuilder().id("B").keyword("V0", "m").end().bytes()) + "\n");
  auto r = sb.plugin({}, "-t port -s vpd getcli " + Port(0, 1) + "\n-t port -s vpd getcli " + Port(0, 0) + "\nq\n");
  EXPECT_EQ(r.out, "$>" + VpdDoc(2, "Success", {{"Product Identifier", "B"}, {"Miscellaneous Info", "m"}}) + "$>" +
                       VpdDoc(2, "Success", {{"Product Identifier", "A"}}) + "$>");
}

TEST(PortFwDumpE2E, DumpWrittenByteForByte) {
  Sandbox sb("port_fwdump");
  sb.writeFleet(
      "[adapter A]\ndevice = 0x2261\n[port A/0]\nfw_dump_size = 260\n[port A/1]\nfw_dump_size = 70000\n"
      "[port A/2]\nfw_dump_size = 5000\nfw_dump_mode = file\n[port A/3]\nfw_dump_size = 0\n[port A/4]\n"
      "[adapter B]\ndevice = 0x2422\nfw_dump_size = 10\n");
  const std::string file = sb.workDir() + "/dump.bin";
  struct Case {
    std::string port;
    int mode;
    std::string message;
    size_t length;  // of the file written; 0 none
  } cases[] = {
      {Port(0, 0), 2, "Success", 260},
      {Port(0, 1), 1, "Success", 70000},
      {Port(0, 2), 2, "Success", 5000},
      {Port(0, 3), 1, "Failed, FW Dump Not Available", 0},
      {Port(0, 4), 2, "Failed, FW Dump Not Available", 0},  // the adapter library has no dump
      {Port(1, 0), 1, "Failed, FW Dump read failed", 0},  // chip family below 16
  };
  for (const Case &c : cases) {
    std::ofstream(file) << "an older file, to be replaced";
    auto r = sb.plugin({"-t", "port", "-s", "fwdump", c.mode == 1 ? "get" : "getcli", c.port, file});
    EXPECT_EQ(r.out, DumpDoc(c.mode, c.message)) << c.port;
    EXPECT_EQ(ReadFile(file), c.length ? Counting(c.length) : "an older file, to be replaced") << c.port;
  }
  auto missing = sb.plugin({"-t", "port", "-s", "fwdump", "get", Port(0, 0), sb.workDir() + "/none/dump.bin"});
  EXPECT_EQ(missing.out, DumpDoc(1, "Failed, File not found"));
  auto noName = sb.plugin({"-t", "port", "-s", "fwdump", "getcli", Port(0, 0)});
  EXPECT_EQ(noName.out, DumpDoc(2, "Failed, Parameter Error") + "Usage: get\r\n");
  // Nothing but the dump file was left in the directory.
  auto listing = sb.run({"/bin/ls", "-A", sb.workDir()});
  EXPECT_EQ(listing.out.find(".fwdump."), std::string::npos) << listing.out;
}

}  // namespace
