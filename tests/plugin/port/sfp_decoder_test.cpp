// Transceiver field decoder: whole listings of ready-made modules, label
// lookup, field printers, bounded reads and the text buffer's capacity rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreLog.h"
#include "plugin/port/SfpDecoder.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/plugin/port/sfp_test_util.h"

using fixtures::SfpPageBuilder;
using sfptest::labelLine;
using sfptest::TextBuffer;

namespace {

struct GoldenCase {
  const char *name;
  SfpPageBuilder (*build)();
  const char *golden;
};

class SfpWholeText : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SfpWholeText, MatchesExpectedListing) {
  const GoldenCase &c = GetParam();
  SfpPageBuilder page = c.build();
  const std::string expected = sfptest::readGolden(c.golden);
  ASSERT_FALSE(expected.empty()) << c.golden;
  EXPECT_EQ(sfptest::dmiText(page.data()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, SfpWholeText,
    ::testing::Values(GoldenCase{"Sfp16GFc", fixtures::sfp16GFcWithDiagnostics, "sfp16g_fc.txt"},
                      GoldenCase{"Qsfp28", fixtures::qsfp28Module, "qsfp28.txt"},
                      GoldenCase{"NoDiagnostics", fixtures::sfpWithoutDiagnostics,
                                 "sfp_no_diagnostics.txt"},
                      GoldenCase{"Blank", fixtures::blankPage, "blank_page.txt"}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) { return info.param.name; });

TEST(SfpDecoderTableChoice, IdentifierSelectsTable) {
  struct {
    uint8_t id;
    bool qsfp;
  } cases[] = {{0x0C, true},  {0x0D, true},  {0x11, true},  {0x12, true},
               {0x0E, false}, {0x00, false}, {0x03, false}, {0xFF, false}};
  for (auto c : cases) {
    SfpPageBuilder b;
    b.byte(0, c.id);
    EXPECT_EQ(sfp::SelectIndexTable(b.data(), 512),
              c.qsfp ? sfp::QsfpIndexTable : sfp::SfpIndexTable)
        << std::hex << int(c.id);
  }
  // An empty image reads no identifier.
  uint8_t one = 0x11;
  EXPECT_EQ(sfp::SelectIndexTable(&one, 0), sfp::SfpIndexTable);
}

TEST(SfpDecoderTables, RowCountsAndTerminators) {
  auto count = [](const sfp::SfpIndexEntry *t) {
    size_t n = 0;
    while (t[n].Offset != sfp::kSfpEndOffset) ++n;
    return n;
  };
  EXPECT_EQ(count(sfp::QsfpIndexTable), 40u);
  EXPECT_EQ(count(sfp::SfpIndexTable), 123u);
  // Every data row lies inside the 512-byte image.
  for (const sfp::SfpIndexEntry *t : {sfp::QsfpIndexTable, sfp::SfpIndexTable})
    for (size_t i = 0; t[i].Offset != sfp::kSfpEndOffset; ++i)
      if (t[i].Offset != sfp::kSfpHeaderOffset) {
        EXPECT_LE(t[i].Offset + t[i].Size, 512) << i;
      }
}

TEST(SfpDecoderLookup, GetFieldEntryByLabel) {
  SfpPageBuilder page = fixtures::sfp16GFcWithDiagnostics();
  const uint8_t *p = page.data();

  const sfp::SfpIndexEntry *row = sfp::GetFieldEntry(p, 512, "temp high alarm");
  EXPECT_EQ(row->Offset, 256);
  EXPECT_STREQ(row->Name, "Temp High Alarm");

  // Only the A0h page: no A2h field is found, the terminator comes back.
  row = sfp::GetFieldEntry(p, 256, "Temp High Alarm");
  EXPECT_EQ(row->Offset, sfp::kSfpEndOffset);
  EXPECT_STREQ(row->Name, "");
  EXPECT_EQ(row->DataTable, nullptr);
  EXPECT_EQ(row->Size, 0);

  // Shared labels find the first row; header rows are never fields.
  EXPECT_EQ(sfp::GetFieldEntry(p, 512, "Vendor Specific")->Offset, 96);
  EXPECT_EQ(sfp::GetFieldEntry(p, 512, "Reserved MSB")->Offset, 362);
  EXPECT_EQ(sfp::GetFieldEntry(p, 512, "\nAddress A0")->Offset, sfp::kSfpEndOffset);
  EXPECT_EQ(sfp::GetFieldEntry(p, 512, "no such field")->Offset, sfp::kSfpEndOffset);

  // A field that runs past the image is not found: "Vendor Specific" at 96
  // is 32 bytes long, so an image of 100 bytes lacks it.
  EXPECT_EQ(sfp::GetFieldEntry(p, 100, "Vendor Specific")->Offset, sfp::kSfpEndOffset);
  EXPECT_EQ(sfp::GetFieldEntry(p, 128, "Vendor Specific")->Offset, 96);

  // The QSFP table answers for a QSFP module.
  SfpPageBuilder q = fixtures::qsfp28Module();
  EXPECT_EQ(sfp::GetFieldEntry(q.data(), 512, "BR, Nominal")->Offset, 140);
  EXPECT_EQ(sfp::GetFieldEntry(q.data(), 512, "Rate Identifier")->Offset, sfp::kSfpEndOffset);
}

TEST(SfpDecoderLookup, RawDataAndFieldData) {
  SfpPageBuilder page = fixtures::sfp16GFcWithDiagnostics();
  const uint8_t *p = page.data();
  EXPECT_EQ(sfp::GetRawData(sfp::GetFieldEntry(p, 512, "SFF-8472 Compliance"), p, 512, false),
            8u);
  // The value of the last byte of a multi-byte field.
  EXPECT_EQ(sfp::GetRawData(sfp::GetFieldEntry(p, 512, "Wavelength"), p, 512, false), 0x52u);
  // Rows without data read as 0.
  EXPECT_EQ(sfp::GetRawData(sfp::GetFieldEntry(p, 512, "missing"), p, 512, false), 0u);
  EXPECT_EQ(sfp::GetRawData(&sfp::SfpIndexTable[0], p, 512, false), 0u);

  char out[64] = "unchanged";
  sfp::GetFieldData(p, 512, nullptr, sfp::kFieldHex2, 60, out, sizeof out);
  EXPECT_STREQ(out, "0352");
  sfp::GetFieldData(p, 512, nullptr, sfp::kFieldHex4, 312, out, sizeof out);
  EXPECT_STREQ(out, "00000000");
  sfp::GetFieldData(p, 512, nullptr, sfp::kFieldText, 40, out, sizeof out);
  EXPECT_STREQ(out, "ZX-16G-SW       ");
  sfp::GetFieldData(p, 512, sfp::FcSpeedTexts, sfp::kFieldBitList, 10, out, sizeof out);
  EXPECT_STREQ(out, "400 MBytes/Sec 1600 MBytes/Sec 800 MBytes/Sec ");
  // No row at that offset, a field past the image, or another type: unchanged.
  std::strcpy(out, "unchanged");
  sfp::GetFieldData(p, 512, nullptr, sfp::kFieldHex2, 61, out, sizeof out);
  sfp::GetFieldData(p, 257, nullptr, sfp::kFieldHex2, 256, out, sizeof out);
  sfp::GetFieldData(p, 512, nullptr, sfp::kFieldHexBytes, 12, out, sizeof out);
  EXPECT_STREQ(out, "unchanged");

  char hex[4];
  const sfp::SfpIndexEntry *oui = sfp::GetFieldEntry(p, 512, "Vendor OUI");
  EXPECT_STREQ(sfp::GetByteData(oui, p, 512, 2, hex, sizeof hex), "6a");
  EXPECT_STREQ(sfp::GetByteData(oui, p, 512, 3, hex, sizeof hex), "");

  EXPECT_EQ(sfp::GetSFPTableBitValue(p, 512, "Diag Monitoring Type:", 0x40), 1);
  EXPECT_EQ(sfp::GetSFPTableBitValue(p, 512, "Diag Monitoring Type:", 0x10), 0);
  EXPECT_EQ(sfp::GetSFPTableBitValue(p, 512, "Vendor OUI", 0xFF), 0);  // no code table
  EXPECT_EQ(sfp::GetSFPTableBitValue(nullptr, 512, "Diag Monitoring Type:", 0x40), 0);
}

TEST(SfpDecoderLookup, RawDataPrintMode) {
  SfpPageBuilder b;
  for (int i = 0; i < 10; ++i) b.byte(376 + i, static_cast<uint8_t>(i));
  TextBuffer buffer;
  sfp::SfpIndexEntry row{376, "x", nullptr, 10, sfp::kFieldHexBytes};
  EXPECT_EQ(sfp::GetRawData(&row, b.data(), 512, true), 0u);
  EXPECT_EQ(buffer.text(), "0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 \n" + std::string(23, ' ') +
                               "0x08 0x09 ");
}

TEST(SfpDecoderLookup, CodeLookupsAppendAndLastMatch) {
  SfpPageBuilder b;
  b.byte(10, 0x68);  // 3200, 1600, 800
  const sfp::SfpIndexEntry *row = sfp::GetFieldEntry(b.data(), 512, "FC Speed");
  char out[256];
  sfp::GetBitDataCodeTable(row, b.data(), 512, sfp::FcSpeedCodes, out, sizeof out, false);
  EXPECT_STREQ(out, "800 ");  // the last match in table order, not the largest
  sfp::GetBitDataCodeTable(row, b.data(), 512, sfp::FcSpeedTexts, out, sizeof out, true);
  EXPECT_STREQ(out, "3200 MBytes/Sec 1600 MBytes/Sec 800 MBytes/Sec ");
  // A zero byte empties the output; no matching row leaves it alone.
  b.byte(10, 0x00);
  sfp::GetBitDataCodeTable(row, b.data(), 512, sfp::FcSpeedTexts, out, sizeof out, true);
  EXPECT_STREQ(out, "");
  b.byte(10, 0x02);
  std::strcpy(out, "kept");
  sfp::GetBitDataCodeTable(row, b.data(), 512, sfp::FcSpeedTexts, out, sizeof out, true);
  EXPECT_STREQ(out, "kept");
  // A small output is never overrun: pieces that do not fit are dropped.
  b.byte(10, 0xFF);
  char small[20];
  sfp::GetBitDataCodeTable(row, b.data(), 512, sfp::FcSpeedTexts, small, sizeof small, true);
  EXPECT_STREQ(small, "100 MBytes/Sec ");

  b.byte(0, 0x18);
  char *dup = sfp::DupByteTableDataCode(sfp::GetFieldEntry(b.data(), 512, "Identifier"), b.data(),
                                        512, sfp::SfpIdentifiers);
  ASSERT_NE(dup, nullptr);
  EXPECT_STREQ(dup, std::string("QSFP-DD Duoble Density 8X Pluggable Transceiver", 31).c_str());
  CoreFree(dup);
}

TEST(SfpDecoderPrinters, TextFields) {
  struct {
    std::vector<uint8_t> bytes;
    const char *shown;
  } cases[] = {
      {std::vector<uint8_t>(16, ' '), "0"},
      {{0, 'A', 'B'}, "0"},
      {{'-', '-', ' '}, "0"},
      {{' ', ' ', 'x'}, "  x"},
      {{0xFF, 0xFE, 0x80}, "0"},  // high bytes are no letters
  };
  for (const auto &c : cases) {
    SfpPageBuilder b;
    b.fill(20, 16, 0);
    for (size_t i = 0; i < c.bytes.size(); ++i) b.byte(20 + i, c.bytes[i]);
    TextBuffer buffer;
    sfp::PrintAsciiData(sfp::GetFieldEntry(b.data(), 512, "Vendor name"), b.data(), 512);
    EXPECT_EQ(buffer.text(), std::string(19, ' ') + "Vendor name: " + c.shown + " ");
  }
}

TEST(SfpDecoderPrinters, BitListsAndValueTexts) {
  SfpPageBuilder b;
  b.byte(0, 0x19).byte(10, 0x50).byte(9, 0x02);
  TextBuffer buffer;
  sfp::PrintSFP(b.data(), 512);
  const std::string text = buffer.text();
  EXPECT_EQ(labelLine(text, "FC Speed"),
            std::string(22, ' ') + "FC Speed: 400 MBytes/Sec 800 MBytes/Sec ");
  EXPECT_EQ(labelLine(text, "FC Link Length"), std::string(16, ' ') + "FC Link Length: 0x0");
  // A byte with only a bit that no row names prints the label alone.
  EXPECT_EQ(labelLine(text, "FC Transmission Media"),
            std::string(9, ' ') + "FC Transmission Media: ");
  EXPECT_EQ(labelLine(text, "Identifier"),
            std::string(20, ' ') + "Identifier: Reserved or Vendor specific");
  EXPECT_EQ(labelLine(text, "Wavelength"), std::string(20, ' ') + "Wavelength: 0x0000");
  EXPECT_EQ(labelLine(text, "Compliance"), std::string(20, ' ') + "Compliance: 0x00 0x00 0x00 ");
}

TEST(SfpDecoderBounds, ShortImagesPrintOnlyWhatTheyHold) {
  SfpPageBuilder page = fixtures::sfp16GFcWithDiagnostics();
  std::string full, a0Only, tiny;
  {
    TextBuffer buffer;
    sfp::PrintSFP(page.data(), 512);
    full = buffer.text();
  }
  {
    TextBuffer buffer;
    sfp::PrintSFP(page.data(), 256);
    a0Only = buffer.text();
  }
  {
    TextBuffer buffer;
    sfp::PrintSFP(page.data(), 100);
    tiny = buffer.text();
  }
  // The A0h part is the same; the A2h section is opened and stays empty.
  const size_t a2 = full.find("\nAddress A2\n");
  ASSERT_NE(a2, std::string::npos);
  EXPECT_EQ(a0Only, full.substr(0, a2) + "\nAddress A2\n");
  // "Vendor Specific" (96-127) runs past 100 bytes and prints nothing, the
  // rows before it do.
  EXPECT_EQ(tiny.find("Vendor Specific"), std::string::npos);
  EXPECT_NE(tiny.find("SFF-8472 Compliance"), std::string::npos);
  EXPECT_EQ(tiny.find("Firmware Version"), std::string::npos);
}

TEST(SfpDecoderBuffer, PieceThatDoesNotFitIsDropped) {
  TextBuffer buffer(16);
  EXPECT_EQ(sfp::SfpAppendText("0123456789"), 0);
  EXPECT_EQ(sfp::SfpAppendText("abcdef"), 34);  // 16 with its terminator: no room
  EXPECT_EQ(sfp::SfpAppendText("abcde"), 0);
  EXPECT_EQ(buffer.text(), "0123456789abcde");
  EXPECT_EQ(sfp::SfpAppendText("x"), 34);
}

TEST(SfpDecoderBuffer, NoBufferNoOutput) {
  ASSERT_EQ(sfp::SfpTextBuffer, nullptr);
  EXPECT_EQ(sfp::SfpAppendText("x"), 22);
  SfpPageBuilder page = fixtures::sfp16GFcWithDiagnostics();
  sfp::PrintSFP(page.data(), 512);  // must not crash
}

TEST(SfpDecoderBuffer, EveryBitSetStaysBelowCapacity) {
  SfpPageBuilder b;
  b.fill(0, 512, 0xFF).byte(0, 0x03);
  const std::string text = sfptest::dmiText(b.data());
  EXPECT_LT(text.size(), 16384u);
  EXPECT_GT(text.size(), 12000u);
  // With a small buffer later pieces that fit are still appended and the
  // text never runs past the buffer.
  TextBuffer small(2000);
  sfp::PrintSFP(b.data(), 512);
  EXPECT_LT(small.text().size(), 2000u);
  EXPECT_EQ(small.text().compare(0, 200, text.substr(text.find("\nOptical"), 200)), 0);
}

}  // namespace
