// The engine's transceiver displays on a simulated host: the documents of
// one port in text and XML, their refusals, every port, and saved image
// files of every length.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "diag/SfpDisplays.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "tests/diag/sfp/sfp_host.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/support/sandbox.h"

namespace {

// The live ports, the saved files and the odd module start from this one image, which is why the
// same expected lines serve for live and saved displays.
fixtures::SfpPageBuilder Module() { return fixtures::sfp16GFcWithDiagnostics(); }

// D/0 reads well, D/1 fails once in either of two read calls, D/2 is in maintenance mode, and O/0
// belongs to a family without these displays. The x1 limits a fault to one call, after which the
// port reads like D/0.
std::string Fleet() {
  const auto page = Module().page();
  const std::string hex = fixtures::HexOf(page.data(), page.size());
  return "[adapter D]\ndevice = 0x2261\nserial = SN-D\nmodel = HX3222\n"
         "[port D/0]\nsfp = " + hex + "\n"
         "[port D/1]\nsfp = " + hex + "\nfault.SDReadSFPData = 0x20000074 x1\nfault.SDGetSFPData = 0x20000074 x1\n"
         "[port D/2]\ndriver_status_flags = 1\n"
         "[adapter O]\ndevice = 0x2312\nserial = SN-O\n[port O/0]\n";
}

struct Tag {
  static constexpr const char *kName = "sfp-displays";
  // The leading colons are needed: inside this struct the plain name means the member itself,
  // which would call itself without end.
  static std::string Fleet() { return ::Fleet(); }
};

using Lines = std::vector<std::string>;

// The left side is taken by value, so appending leaves the caller's lines as they were.
Lines operator+(Lines a, const Lines &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Expected frames are captured by running the real frame functions on the same port, so the tests
// check which frames are printed and where, not their wording.
class SfpDisplays : public sfptest::HostSuite<Tag> {
 protected:
  // What one frame function prints, on its own.
  template <typename F>
  static Lines Of(F f) {
    // Output left over from earlier calls is thrown away first, so the result holds what f printed
    // and nothing else.
    Take();
    f();
    return Take();
  }
  static std::string Temp(const std::string &name) { return std::string(HBA_SANDBOX_WORK) + "/sfp-displays-" + name; }
  static std::string Write(const std::string &name, const std::string &bytes) {
    const std::string path = Temp(name);
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before a display opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Image() {
    const auto page = Module().page();
    return std::string(page.begin(), page.end());
  }
};

// This has to stand before the lines below that copy it, since globals of one file are initialised
// in the order of their definition.
const std::string kDashes(80, '-');

// The summary and table of the module as the diagnostics display reads it:
// pages A0h and A2h in their first 128 bytes.
const Lines kDiagnostics = {
    kDashes,
    "Media Information",
    kDashes,
    "                        Vendor: ACME OPTICS     ",
    "                     Connector: LC (Lucent Connector)\n",
    "                    Media Type: 1600-M5-SN-S",
    "                   Part Number: ZX-16G-SW       ",
    "                         Speed: 400 MBytes/Sec 1600 MBytes/Sec 800 MBytes/Sec ",
    "                      Revision: A   ",
    "                 Serial Number: SN0001234567    ",
    "                    Identifier: SFP/SFP+/SFP28 and later\n",
    "     Extended Compliance Codes: Unspecified\n",
    "               Rate Identifier: FC-PI-5 (16/8/4G Independent Rx, Tx Rate_select\n",
    "          Zendar SFP Installed: Yes",
    kDashes,
    "                 Temperature   Voltage     Tx Bias    Tx Power    Rx Power",
    "                     (C)         (V)        (mA)        (mW)        (mW)",
    "              --------------   -------     -------    --------    --------",
    "        Value      25.50         3.30        8.00      0.5000      0.4000",
    "       Status     Normal       Normal      Normal      Normal      Normal",
    "   High Alarm      80.00         3.60       30.00      1.0000      2.0000",
    " High Warning      75.00         3.50       26.00      0.8000      1.6000",
    "  Low Warning      -5.00         3.10        4.00      0.1250      0.0200",
    "    Low Alarm     -10.00         3.00        2.00      0.1000      0.0100",
};

TEST_F(SfpDisplays, DiagnosticsOfOnePortInText) {
  SDMDevice *d = Port("D", 0);
  const Lines header = Of([&] { PrintHBAHeader(d); });
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(DisplayDMIGenHBA(d, 1, 1), 0);
  EXPECT_EQ(Take(), header + kDiagnostics);
}

TEST_F(SfpDisplays, DetailsOfOnePortInXmlAreFramedOnce) {
  SDMDevice *d = Port("D", 0);
  bXmlOutPut = 1;
  // The frame is recorded before the display runs. Its two halves are then matched at the start
  // and the end of the output, leaving the body between them.
  const Lines open = Of([&] {
    XML_EmitMainHeader();
    XML_EmitHBAHeader(d);
  });
  const Lines close = Of([&] {
    XML_EmitHBAFooter(d);
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  });
  EXPECT_EQ(DisplayDMIDetailsHBA(d, 1, 1), 0);
  const Lines got = Take();
  // Without this the iterator arithmetic below could run past the ends of a short output.
  ASSERT_GT(got.size(), open.size() + close.size());
  EXPECT_EQ(Lines(got.begin(), got.begin() + open.size()), open);
  EXPECT_EQ(Lines(got.end() - close.size(), got.end()), close);
  std::string body;
  for (size_t i = open.size(); i < got.size() - close.size(); ++i) body += got[i];
  // The first 95 characters are exactly this literal: the data element is closed again at once,
  // and the address sections follow it as siblings.
  EXPECT_EQ(body.substr(0, 95),
            "<OpticalTransceiverDigitalDiagnosticData></OpticalTransceiverDigitalDiagnosticData><Address_A0>");
  EXPECT_NE(body.find("<VendorName>ACME OPTICS      "), std::string::npos) << body;
  EXPECT_EQ(body.substr(body.size() - 13), "</Address_A2>");
}

// Module text with markup, control and high bytes stays well-formed XML in
// both displays of a saved image.
TEST_F(SfpDisplays, XmlDocumentsOfAnOddModuleParse) {
  SDMDevice *d = Port("D", 0);
  fixtures::SfpPageBuilder b = Module();
  // Byte 20 starts the vendor name and byte 68 the serial number. The serial number already looks
  // escaped, so its ampersand must be escaped once more, and it opens with the end mark of a CDATA
  // section.
  b.text(20, 16, "<A&B>\x01\x1f\x7f\x80\xff\"'").text(68, 16, "]]>&lt;");
  const auto page = b.page();
  const std::string path = Write("odd", std::string(page.begin(), page.end()));
  bXmlOutPut = 1;
  // The value 0 selects the summary and table, 1 the listing of the fields.
  for (int fields = 0; fields < 2; ++fields) {
    EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, path.c_str(), fields, 1, 1), 0);
    std::string doc;
    for (const std::string &l : Take()) doc += l + "\n";
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  }
}

// D/2 is refused with 66 and O/0 with 8, by both displays. The messages are compared from their
// start only, so the text for O/0 can stop at the bracket and leave the rest open.
TEST_F(SfpDisplays, RefusalsOfOnePort) {
  struct Case {
    const char *adapter;
    uint32_t port;
    int details, diagnostics;
    const char *text;
  } cases[] = {
      {"D", 2, 66, 66, "Command not supported when adapter port in maintenance mode (HBA %u - HX3222)!"},
      {"O", 0, 8, 8, "Option is not supported with current HBA %u ("},
  };
  for (const Case &c : cases) {
    SDMDevice *d = Port(c.adapter, c.port);
    char text[160];
    // The messages name the port by its instance number, which comes from the device and not from
    // the table.
    snprintf(text, sizeof text, c.text, d->Instance);
    for (int gen = 0; gen < 2; ++gen) {
      EXPECT_EQ(gen ? DisplayDMIGenHBA(d, 1, 1) : DisplayDMIDetailsHBA(d, 1, 1), gen ? c.diagnostics : c.details);
      // The refusal is looked for in the last line, so a header printed before it does not matter.
      const Lines got = Take();
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back().rfind(text, 0), 0u) << got.back();
    }
  }
  EXPECT_EQ(DisplayDMIDetailsHBA(nullptr, 1, 1), 8);
  EXPECT_EQ(DisplayDMIGenHBA(nullptr, 1, 1), 8);
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(nullptr, "x", 0, 1, 1), 8);
  // Three calls without a device leave three equal messages and no header.
  EXPECT_EQ(Take(), Lines(3, "Adapter not found!"));
  // The adapter library's read fails once on D/1.
  SDMDevice *d = Port("D", 1);
  const Lines header = Of([&] { PrintHBAHeader(d); });
  // The two displays read through different adapter calls, each with its own one-time fault on
  // D/1. This first failure therefore leaves the one for the next display unspent.
  EXPECT_EQ(DisplayDMIDetailsHBA(d, 1, 1), 42);
  EXPECT_EQ(Take(), header + Lines{"Unable to retrieve SFP data!"});
  // The paged reader's failure carries an empty message.
  EXPECT_EQ(DisplayDMIGenHBA(d, 1, 1), -1);
  EXPECT_EQ(Take(), header + Lines{""});
}

// The device supplies the header and the file the module data, so the result can be compared with
// the live display of the same image.
TEST_F(SfpDisplays, SavedImageFiles) {
  SDMDevice *d = Port("D", 0);
  const Lines header = Of([&] { PrintHBAHeader(d); });
  const std::string image = Image();
  // The whole image decodes as the live one; the diagnostics of the full
  // pages equal those of their first halves for this module.
  const std::string exact = Write("512", image);
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, exact.c_str(), 0, 1, 1), 0);
  const Lines whole = Take();
  EXPECT_EQ(whole, header + kDiagnostics);
  // A longer file is read in its first 512 bytes.
  const std::string longer = Write("600", image + std::string(88, '\xAB'));
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, longer.c_str(), 0, 1, 1), 0);
  EXPECT_EQ(Take(), whole);
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, longer.c_str(), 1, 1, 1), 0);
  const Lines fields = Take();
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, exact.c_str(), 1, 1, 1), 0);
  EXPECT_EQ(Take(), fields);
  // Shorter, empty and missing files, and no path.
  struct Case {
    std::string path;
    int status;
    Lines tail;
  } cases[] = {
      {Write("511", image.substr(0, 511)), 0, {"Invalid DMI buffer size!"}},
      {Write("0", ""), 0, {"Invalid DMI buffer size!"}},
      {Temp("missing"), 1, {"Invalid input file!"}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, c.path.c_str(), 0, 1, 1), c.status) << c.path;
    EXPECT_EQ(Take(), header + c.tail) << c.path;
  }
  // A missing path is noticed after the header has gone out, so the header stands alone without a
  // message.
  EXPECT_EQ(DisplayOpticalTransDiagCurrentHBA(d, nullptr, 0, 1, 1), 8);
  EXPECT_EQ(Take(), header);
}

// The result is that of the last port shown, 8 from O/0, although D/0 before it succeeded. D/2 is
// passed over without a message, unlike a direct request for it.
TEST_F(SfpDisplays, EveryPortSkipsMaintenanceAndEndsWithTheLastShown) {
  // D/0, D/1 and O/0 are shown; O/0 is refused last.
  EXPECT_EQ(DisplayDMIGenAllHBAs(), 8);
  const Lines got = Take();
  size_t summaries = 0;
  for (const std::string &l : got) summaries += l == "Media Information";
  // One for D/0 and one for D/1, so D/1 must read well by now: its one-time fault has to be spent,
  // as RefusalsOfOnePort does on that port.
  EXPECT_EQ(summaries, 2u);
  for (const std::string &l : got) EXPECT_EQ(l.find("maintenance"), std::string::npos) << l;
  EXPECT_EQ(got.back().rfind("Option is not supported with current HBA", 0), 0u);
  EXPECT_EQ(DisplayDMIDetailsAllHBAs(), 8);
  Take();
}

}  // namespace
