// The VPD element: keyword attributes from builder-made images on ports of
// a simulated host, the version keywords by chip family, long identifier
// strings, corrupt and unreadable images and the result codes of both
// formats, and the all-ports document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/XmlVpd.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"
#include "tests/fixtures/vpd_images.h"

namespace {

using fixtures::HexText;
using fixtures::VpdBuilder;
using Lines = std::vector<std::string>;

std::vector<uint8_t> Image(const std::string &id = "HX<1>") {
  return VpdBuilder()
      .id(id)
      .readOnly()
      .keyword("PN", "PN-1")
      .keyword("SN", "S&N")
      .keyword("V1", "3.71")
      .keyword("V3", "9.1")
      .keyword("RM", "1.2")
      .rv()
      .readWrite()
      .keyword("YA", "tag")
      .keyword("V7", "x")
      .end()
      .bytes();
}

struct XmlVpd : clitest::SinkTest {
  // The image is shown from the adapter's first port; version keywords only
  // on chip family 11 (device 0x2432), not on 25 (the default 0x2261).
  static std::string Fleet(const std::string &hex, const char *device, const char *extra = "") {
    return std::string("[adapter A]\ndevice = ") + device + "\nvpd = " + hex + "\n[port A/0]\n" + extra;
  }
  // The lines between <VPD> and </VPD>.
  static Lines Element(const Lines &all) {
    Lines out;
    bool in = false;
    for (const std::string &l : all) {
      if (l == "</VPD>") break;
      if (in) out.push_back(l);
      if (l == "<VPD>") in = true;
    }
    return out;
  }
};

TEST_F(XmlVpd, KeywordAttributesAndVersionsByChipFamily) {
  const Lines common = {"\t\t<VPD ProductIdentifier=\"HX&lt;1&gt;\"", "\t\tPartNumber=\"PN-1\"",
                        "SerialNumber=\"S&amp;N\""};
  for (const char *device : {"0x2432", "0x2261"}) {
    clitest::SimulatedHost host(std::string("vpd") + device, Fleet(HexText(Image()), device));
    Lines expected = common;
    if (std::string(device) == "0x2432") {
      expected.push_back("EFIDriverVersion=\"3.71\"");
      expected.push_back("FirmwareVersion=\"9.1\"");
    }
    expected.insert(expected.end(), {"FlashImageVersion=\"1.2\"", "AssetTag=\"tag\"", "/>"});
    EXPECT_EQ(XML_EmitHbaVPDInfo(host.Port(0), 0, 0), 0) << device;
    Lines all = Take();
    EXPECT_EQ(all.front(), "<VPD>");
    EXPECT_EQ(Element(all), expected) << device;
  }
}

TEST_F(XmlVpd, IdentifierOfLength0x0123) {
  const std::string id(0x123, 'i');
  std::vector<uint8_t> image = Image(id);
  ASSERT_EQ(image[1], 0x23);
  ASSERT_EQ(image[2], 0x01);
  clitest::SimulatedHost host("vpdlong", Fleet(HexText(image), "0x2261"));
  EXPECT_EQ(XML_EmitHbaVPDInfo(host.Port(0), 0, 0), 0);
  Lines el = Element(Take());
  ASSERT_GE(el.size(), 2u);
  // The identifier is cut with the line, the keyword walk goes on after it.
  EXPECT_EQ(el[0].rfind("\t\t<VPD ProductIdentifier=\"iii", 0), 0u);
  EXPECT_EQ(el[1], "\t\tPartNumber=\"PN-1\"");
}

// Status, message and result of each failure, in both formats.
TEST_F(XmlVpd, FailuresKeepTheElementClosed) {
  std::vector<uint8_t> noEnd = Image();
  noEnd.pop_back();
  std::vector<uint8_t> noId = Image();
  noId[0] = 0x01;
  struct Case {
    const char *name;
    std::string fleet;
    int format1, format2;
    const char *message;
  } cases[] = {
      {"noend", Fleet(HexText(noEnd), "0x2261"), 161, 160, "VPD of HBA 0 might be corrupted!"},
      {"noid", Fleet(HexText(noId), "0x2261"), 161, 161, "VPD of HBA 0 might be corrupted!"},
      {"unread", Fleet(HexText(Image()), "0x2261", "fault.SDGetVpd = 0x20000071\n"), 160, 160,
       "Unable to read VPD of this HBA 0). Error=(x20000071)"},
      {"old", Fleet(HexText(Image()), "0x2200"), 8, 165, nullptr},
  };
  for (const Case &c : cases) {
    clitest::SimulatedHost host(std::string("vpd") + c.name, c.fleet);
    for (int format = 1; format <= 2; ++format) {
      bXmlOutPut2 = format == 2;
      EXPECT_EQ(XML_EmitHbaVPDInfo(host.Port(0), 1, 1), format == 1 ? c.format1 : c.format2) << c.name;
      const std::string doc = Document(Take());
      EXPECT_NE(doc.find("<VPD>\n"), std::string::npos) << c.name;
      EXPECT_NE(doc.find("</VPD>\n"), std::string::npos) << c.name;
      EXPECT_EQ(doc.find("/>\n</VPD>"), c.message ? std::string::npos : doc.find("\"\"/>\n</VPD>") + 2) << c.name;
      if (c.message) {
        EXPECT_NE(doc.find(c.message), std::string::npos) << c.name << doc;
      }
    }
    bXmlOutPut2 = 0;
  }
}

TEST_F(XmlVpd, AllPortsAndNoDevice) {
  clitest::SimulatedHost host("vpdall", "[adapter A]\ndevice = 0x2200\n[port A/0]\n[adapter B]\nvpd = " +
                                            HexText(Image()) + "\n[port B/0]\n[port B/1]\n");
  EXPECT_EQ(XML_EmitAllHBAsVPDData(), 0);
  const std::string doc = Document(Take());
  size_t n = 0;
  for (size_t at = doc.find("<VPD>"); at != std::string::npos; at = doc.find("<VPD>", at + 1)) ++n;
  EXPECT_EQ(n, 2u);  // the chip family 1 port is skipped
  EXPECT_EQ(XML_EmitHbaVPDInfo(nullptr, 0, 0), 8);
  EXPECT_NE(Document(Take()).find("Adapter not found!"), std::string::npos);
}

}  // namespace
