// The library's transceiver decoder on builder-made images: the code lookup
// rules, the field listing in text and XML, the media summary and the
// diagnostics table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/SfpDmiData.h"
#include "diag/SfpFieldDecoder.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"
#include "tests/fixtures/sfp_pages.h"

namespace {

using fixtures::SfpPageBuilder;

// The decoder prints into a sink that the tests empty with Take, and the images come from
// builders, so no simulated adapter is needed.
class SfpFieldDecoder : public clitest::SinkTest {
 protected:
  // Everything printed, pieces joined as they came.
  static std::string Printed() {
    // A line of the field listing may arrive in several pieces; joining them makes the checks
    // independent of where the pieces are split.
    std::string out;
    for (const std::string &piece : Take()) out += piece;
    return out;
  }
  static std::string Lookup(const SfpPageBuilder &b, const char *label, const sfp::SfpDataTableEntry *table,
                            bool append) {
    // The filler shows whether the lookup writes at all; a zero byte must replace it with an empty
    // text.
    char out[256] = "untouched";
    sfp::GetBitDataCodeTable(sfp::FindFieldRow(b.data(), 512, label), b.data(), 512, table, out, sizeof out, append);
    return out;
  }
};

// Byte 10 is 0x48, two speed bits. Joined, both texts appear, each followed by a blank; otherwise
// the larger number wins, 3200 over 800. Byte 62 has two bits as well and yields 12800. Of the two
// media bits in byte 9, whose codes do not start with a digit, the later entry M6 is taken.
TEST_F(SfpFieldDecoder, BitCodeLookupJoinsOrPicksTheLargestLeadingNumber) {
  SfpPageBuilder b = fixtures::blankPage();
  b.byte(10, 0x48).byte(9, 0x0C).byte(62, 0x03);
  EXPECT_EQ(Lookup(b, "FC Speed", sfp::FcSpeedTexts, true), "3200 MBytes/Sec 800 MBytes/Sec ");
  EXPECT_EQ(Lookup(b, "FC Speed", sfp::FcSpeedCodes, false), "3200 ");
  // No leading number: the later entry wins.
  EXPECT_EQ(Lookup(b, "FC Transmission Media", sfp::FcMediaCodes, false), "M6 ");
  EXPECT_EQ(Lookup(b, "FC Speed 2", sfp::FcSpeed2Codes, false), "12800 ");
  // A zero byte gives the empty text.
  EXPECT_EQ(Lookup(b, "FC Link Length", sfp::FcLengthTexts, true), "");
}

TEST_F(SfpFieldDecoder, FieldTableNamesAndVariants) {
  const sfp::SfpFieldRow *table = sfp::LibraryFieldTable();
  size_t rows = 0;
  while (table[rows].Offset != sfp::kSfpEndOffset) ++rows;
  // The count ends before the row with the end offset. A changed count means that a row was added
  // or lost.
  EXPECT_EQ(rows, 123u);
  struct Case {
    const char *label, *xml;
  } cases[] = {
      {"Extended Identifier", "<ExtendedIdentifier>"}, {"BR, Nominal", "<BR-Nominal>"},
      {"Vendor name", "<VendorName>"},                 {"Status / Control Bits:", "<StatusControlBits>"},
      {"TX Bias LSB", "<TX_Bias_LSB>"},                {"Rx_PWR(3)", "<Rx_PWR-3>"},
      {"Diag Monitoring Type:", "<DiagMonitoringType>"}, {"Wave Length", "<WaveLength>"},
      {"LSN Control", "<LSNControl>"},
  };
  SfpPageBuilder b = fixtures::blankPage();
  for (const Case &c : cases) {
    // Rows are found by their printed label, so the label has to match to the character, including
    // a final colon.
    const sfp::SfpFieldRow *row = sfp::FindFieldRow(b.data(), 512, c.label);
    ASSERT_NE(row, nullptr) << c.label;
    EXPECT_STREQ(row->XmlName, c.xml);
    // The closing tag is the opening one with a slash after the bracket; skipping one character
    // drops the bracket of the opening tag.
    EXPECT_EQ(std::string(row->XmlClose), "</" + std::string(c.xml + 1));
  }
  EXPECT_EQ(sfp::FindFieldRow(b.data(), 512, "FC Transmitter Tech")->Size, 2u);
  // The first row is a heading, and its name is stored without brackets, unlike those of the
  // fields above.
  EXPECT_STREQ(table[0].XmlName, "OpticalTransceiverDigitalDiagnosticData");
  // Variant texts of the library and the codes the variants leave out.
  b.byte(0, 14).byte(2, 0x21);
  char *text = sfp::PrintByteTableDataCode(sfp::FindFieldRow(b.data(), 512, "Identifier"), b.data(), 512,
                                           sfp::FindFieldRow(b.data(), 512, "Identifier")->DataTable);
  EXPECT_STREQ(text, "CXP or later+");
  // The text is allocated by the decoder and handed to the caller, who must free it after each
  // call.
  free(text);
  b.byte(0, 17);
  const sfp::SfpFieldRow *id = sfp::FindFieldRow(b.data(), 512, "Identifier");
  text = sfp::PrintByteTableDataCode(id, b.data(), 512, id->DataTable);
  EXPECT_STREQ(text, "Reserved or Vendor specific");
  free(text);
  EXPECT_EQ(getDataValue(b.data(), 512, "Connector"), 0x21u);
  // With a length of 100 the field is not wholly inside the image, and the value is 0 instead of
  // the part that could be read.
  EXPECT_EQ(getDataValue(b.data(), 100, "Vendor Specific"), 0u);  // cut by the length
}

TEST_F(SfpFieldDecoder, TextSummaryAndTable) {
  SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
  // The values are worked out from the image before they are printed, and both calls get the same
  // bytes and length. The tests below keep this order.
  CalculateDMIData(b.data(), 512);
  PrintSFPDMI(b.data(), 512, 1);
  const std::string dashes(80, '-');
  // Fields keep their trailing blanks; only leading ones are removed.
  const std::vector<std::string> lines = Take();
  std::string got;
  // The bar marks where a piece ended. Without it, the line ends inside the connector and
  // identifier texts could not be told from the ends of pieces.
  for (const std::string &l : lines) got += l + "|";
  const std::string want =
      dashes + "|Media Information|" + dashes + "|" +
      "                        Vendor: ACME OPTICS     |" +
      "                     Connector: LC (Lucent Connector)\n|" +
      "                    Media Type: 1600-M5-SN-S|" +
      "                   Part Number: ZX-16G-SW       |" +
      "                         Speed: 400 MBytes/Sec 1600 MBytes/Sec 800 MBytes/Sec |" +
      "                      Revision: A   |" +
      "                 Serial Number: SN0001234567    |" +
      "                    Identifier: SFP/SFP+/SFP28 and later\n|" +
      "     Extended Compliance Codes: Unspecified\n|" +
      "               Rate Identifier: FC-PI-5 (16/8/4G Independent Rx, Tx Rate_select\n|";
  // The summary is pinned to the very start of the output, while the table below may stand
  // anywhere, and its rows after the high alarm are not compared here.
  EXPECT_EQ(got.substr(0, want.size()), want);
  const std::string table =
      "|          Zendar SFP Installed: Yes|" + dashes + "|" +
      "                 Temperature   Voltage     Tx Bias    Tx Power    Rx Power|" +
      "                     (C)         (V)        (mA)        (mW)        (mW)|" +
      "              --------------   -------     -------    --------    --------|" +
      "        Value      25.50         3.30        8.00      0.5000      0.4000|" +
      "       Status     Normal       Normal      Normal      Normal      Normal|" +
      "   High Alarm      80.00         3.60       30.00      1.0000      2.0000|";
  EXPECT_NE(got.find(table), std::string::npos) << got;
}

// The library's table applies the calibration constants of A2h bytes 56-91
// only to an externally calibrated module (A0h byte 92 bit 4).
TEST_F(SfpFieldDecoder, TableCalibratesOnlyAnExternallyCalibratedModule) {
  const size_t a2 = SfpPageBuilder::kA2;
  // 0x68 has bit 4 clear and keeps the measured 37.50. 0x58 has it set, so the offset of -1
  // applies and gives 36.50, which also relies on a temperature slope of 1 in the fixture.
  for (const auto &c : {std::pair<uint8_t, const char *>{0x68, "      37.50"}, {0x58, "      36.50"}}) {
    SfpPageBuilder b = fixtures::sfp16GFcWithDiagnostics();
    // Temperatures are signed with 256 steps to a degree: 0x2580 is 9600 / 256 = 37.5 and 0xFF00
    // is -256 / 256 = -1. The offsets are added to the start of the A2h page.
    b.byte(92, c.first).be16(a2 + 96, 0x2580).be16(a2 + 86, 0xFF00);  // 37.5 C, T offset -1 C
    CalculateDMIData(b.data(), 512);
    PrintSFPDMI(b.data(), 512, 1);
    std::string got;
    for (const std::string &l : Take()) got += l + "|";
    // The bar ties the match to the start of the value row, and the voltage behind it must stay
    // 3.30 in both cases.
    EXPECT_NE(got.find(std::string("|        Value") + c.second + "         3.30"), std::string::npos)
        << int(c.first) << got;
  }
}

// Nothing is left out for a module without data: the type element stays empty, the powers read
// zero, and their status is Fault, as the limits are zero too.
TEST_F(SfpFieldDecoder, XmlSummaryOfABlankImageHoldsAnEmptyEthernetType) {
  bXmlOutPut = 1;
  SfpPageBuilder b = fixtures::blankPage();
  CalculateDMIData(b.data(), 512);
  PrintSFPDMI(b.data(), 512, 1);
  const std::vector<std::string> lines = Take();
  std::string got;
  for (const std::string &l : lines) got += l + "\n";
  EXPECT_NE(got.find("\t\t<MediaType>\t\t<Type></Type></MediaType>\n"), std::string::npos) << got;
  EXPECT_NE(got.find("\t\t<ZendarSFPInstalled>No</ZendarSFPInstalled>\n"), std::string::npos);
  // The diagnostics blocks are written even without the monitoring bit.
  EXPECT_NE(got.find("\t<RxPower>\n\t<MeasuredRxPowerUnit>(mW)</MeasuredRxPowerUnit>\n\t<Value>0.0000</Value>\n"
                     "\t<Status>Fault</Status>\n"),
            std::string::npos)
      << got;
  EXPECT_EQ(got.substr(got.size() - 16), "\t</Diagnostics>\n");
}

TEST_F(SfpFieldDecoder, FieldListingStopsAtTheLength) {
  SfpPageBuilder b = fixtures::blankPage();
  // The length ends the image right after the A0h page. The heading of the second page is still
  // printed, with no field beneath it, and so are its tags in XML.
  PrintSFP(b.data(), 256);
  std::string text = Printed();
  EXPECT_EQ(text.substr(0, 57), "Optical Transceiver Digital Diagnostic Data:\n\nAddress A0\n");
  EXPECT_NE(text.find("                FC Link Length: 0x0\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 12), "\nAddress A2\n");

  bXmlOutPut = 1;
  // The ampersand is escaped, while the control byte and the high byte each turn into a dot.
  b.text(20, 16, "A&B\x01\x90");
  PrintSFP(b.data(), 256);
  text = Printed();
  EXPECT_EQ(text.substr(0, 95),
            "<OpticalTransceiverDigitalDiagnosticData></OpticalTransceiverDigitalDiagnosticData><Address_A0>");
  EXPECT_NE(text.find("<VendorName>A&amp;B.. "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 25), "<Address_A2></Address_A2>");
}

TEST_F(SfpFieldDecoder, BitListRowsInText) {
  SfpPageBuilder b = fixtures::blankPage();
  // Bit 7 is the 64G training row and bit 0 the LSN mode; the clear bits between them are listed
  // too, as 0x0.
  b.byte(501, 0x81);
  PrintSFP(b.data(), 512);
  const std::string text = Printed();
  // The label is printed on the first row alone; the rows of the other bits are indented by this
  // much to stay in line.
  const std::string pad(30, ' ');
  const std::string want = "                   LSN Control  -Train 64G: 0x1\n" + pad + "  -Train 32G: 0x0\n";
  EXPECT_NE(text.find(want), std::string::npos) << text;
  EXPECT_NE(text.find(pad + "  -LSN Mode: 0x1\n"), std::string::npos);
}

}  // namespace
