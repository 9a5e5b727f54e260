// Code tables: size and default of every table, one hit and one unknown code
// per table, and the texts of the decoder's edge cases (misspellings kept).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "diag/SfpCodeTables.h"
#include "plugin/port/SfpDecoder.h"
#include "tests/fixtures/sfp_pages.h"
#include "tests/plugin/port/sfp_test_util.h"

namespace {

using sfp::SfpDataTableEntry;

// Checks the decoder's code tables in two ways: directly, through one parameterized test per
// table, and through the text printed for whole pages. Each row of kTables names a table and how
// its field is read: an exact match on the byte, or a list of the texts of its set bits. lookUp
// passes a byte to the matching decoder function, and the test compares the answer for a known and
// an unknown code. The later tests set bytes in a built page and read the decoder's output.
enum Lookup { kExact, kBits };

// One table's expectations. For an exact table the unknown byte must give defaultText; for a bit
// table it must hold no named bit and gives an empty text, so defaultText is there compared just
// with the table's own default.
struct TableCase {
  const char *name;
  const SfpDataTableEntry *table;
  size_t rows;
  const char *defaultText;
  Lookup lookup;
  uint8_t hit;
  const char *hitText;
  int unknown;  // a byte no row names, -1 when every bit is named
};

// The first column becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores. The bit tables with eight rows name every bit and so have -1 as their
// unknown byte.
const TableCase kTables[] = {
    {"LsnControl", sfp::SfpLsnControlBits, 8, " ", kBits, 0x40, "Client Rx Adaptation Reset", -1},
    {"ExtCompliance", sfp::SfpExtComplianceCodes, 4, "Reserved", kExact, 0x7F,
     "256GFC-SW4 (FC-PI-7P)", 0x51},
    {"RateIdentifiers", sfp::SfpRateIdentifiers, 19, "Reserved", kExact, 0x20,
     "Rate select based on PMDs as defined by A0h, byte 36 and A2h, byte 67 (Rx, Tx Rate Select)",
     0x12},
    {"QsfpEncodings", sfp::QsfpEncodings, 9, "Reserved", kExact, 0x07, "256B257B", 0x09},
    {"SfpEncodings", sfp::SfpEncodings, 9, "Reserved", kExact, 0x04, "Manchester", 0x10},
    {"Connectors", sfp::SfpConnectorTypes, 23, "Reserved or Vendor specific", kExact, 0x26,
     "SN optical connector", 0x0E},
    {"QsfpExtIdentifiers", sfp::QsfpExtIdentifiers, 80, " ", kExact, 0x1F,
     "CLEI code, CDR in Rx, CDR in Tx, Power Class 7", 0x41},
    {"SfpExtIdentifiers", sfp::SfpExtIdentifiers, 8, "Reserved", kExact, 0x04,
     "GBIC/SFP defined by serial ID only", 0x08},
    {"Identifiers", sfp::SfpIdentifiers, 25, "Reserved or Vendor specific", kExact, 0x17,
     "microQSFP", 0x19},
    {"Sff8472Compliance", sfp::Sff8472ComplianceLevels, 10, "Not Defined", kExact, 0x09,
     "Includes functionality described in Rev 12.4 of SFF-8472", 0x0A},
    {"QsfpEnhanced", sfp::QsfpEnhancedOptions, 3, " ", kBits, 0x10,
     "Initialization Complete Flag implemented", 0x03},
    {"SfpEnhanced", sfp::SfpEnhancedOptions, 7, " ", kBits, 0x80, "Optional Alarm/warning flags",
     0x01},
    {"Owrap", sfp::SfpOwrapControl, 2, " ", kBits, 0x02, "OWRAP Enable", 0x04},
    {"Ewrap", sfp::SfpEwrapControl, 2, " ", kBits, 0x01, "EWRAP Disable", 0x80},
    {"ExtStatus", sfp::SfpExtStatusBits, 7, " ", kBits, 0x04, "64GFC Mode", 0x01},
    {"ExtModuleControl", sfp::SfpExtModuleControlBits, 8, " ", kBits, 0x08, "Soft RS(1) Select",
     -1},
    {"Warnings373", sfp::SfpWarningFlags373, 8, " ", kBits, 0x80, "RX Signal Power High Warning",
     -1},
    {"Warnings372", sfp::SfpWarningFlags372, 8, " ", kBits, 0x10, "Vcc Low Warning", -1},
    {"Alarms369", sfp::SfpAlarmFlags369, 2, " ", kBits, 0x40, "RX Signal Power Low Alarm", 0x3F},
    {"Alarms368", sfp::SfpAlarmFlags368, 8, " ", kBits, 0x02, "TX Signal Power High Alarm", -1},
    {"WrapControl", sfp::SfpWrapControlBits, 4, " ", kBits, 0x08, "OWRAP FORWARD Control Bit",
     0xF0},
    {"StatusControl", sfp::SfpStatusControlBits, 7, " ", kBits, 0x02, "LOS", 0x20},
    {"QsfpDiagType", sfp::QsfpDiagMonitoringType, 2, " ", kBits, 0x08,
     "Received Power Measurement", 0x01},
    {"SfpDiagType", sfp::SfpDiagMonitoringType, 6, " ", kBits, 0x40, "Digital diag monitoring",
     0x03},
    {"QsfpOptions195", sfp::QsfpOptions195, 7, " ", kBits, 0x40, "Memory Page 01h provided",
     0x01},
    {"QsfpOptions194", sfp::QsfpOptions194, 8, " ", kBits, 0x04, "Rx Output Disable capable", -1},
    {"QsfpOptions193", sfp::QsfpOptions193, 4, " ", kBits, 0x08,
     "Tx Input Equalization Auto Adaptive Capable", 0x10},
    {"SfpOptions65", sfp::SfpOptions65, 7, " ", kBits, 0x02, "Signal Loss, as defined in SFP MSA",
     0x01},
    {"SfpOptions64", sfp::SfpOptions64, 8, " ", kBits, 0x40,
     "High Power Level Declaration by bits 1 and 5", -1},
    {"QsfpExtEthernet", sfp::QsfpExtEthernetCompliance, 28, " ", kExact, 0x13, "G959.1", 0x1C},
    {"QsfpEthernetSpeeds", sfp::QsfpEthernetSpeeds, 8, " ", kBits, 0x80, "Extended", -1},
    {"SfpEthernetSpeeds", sfp::SfpEthernetSpeeds, 4, " ", kExact, 0x40, "10 Gbits/Sec", 0x01},
    {"FcSpeed2Codes", sfp::FcSpeed2Codes, 2, " ", kBits, 0x02, "12800", 0x04},
    {"FcSpeed2Texts", sfp::FcSpeed2Texts, 2, " ", kBits, 0x01, "6400 MBytes/Sec", 0x80},
    {"FcSpeedCodes", sfp::FcSpeedCodes, 7, " ", kBits, 0x08, "3200", 0x02},
    {"FcSpeedTexts", sfp::FcSpeedTexts, 7, " ", kBits, 0x80, "1200 MBytes/Sec", 0x02},
    {"FcMediaCodes", sfp::FcMediaCodes, 8, " ", kBits, 0x20, "MI", -1},
    {"FcMediaTexts", sfp::FcMediaTexts, 7, " ", kBits, 0x20, "Minimiature Coax (MI)", 0x02},
    {"FcTechnologyCodes", sfp::FcTechnologyCodes, 8, " ", kBits, 0x80, "EL", -1},
    {"FcTechnologyTexts", sfp::FcTechnologyTexts, 8, " ", kBits, 0x02,
     "Copper FC-BaseT (LR1/LR2/LR3)", -1},
    {"FcLengthCodes", sfp::FcLengthCodes, 8, " ", kBits, 0x04, "SA", -1},
    {"FcLengthTexts", sfp::FcLengthTexts, 8, " ", kBits, 0x08, "Medium distance (M))", -1},
};
// The count is of the list above: adding or dropping a row stops the build until this number
// changes too.
static_assert(sizeof kTables / sizeof kTables[0] == 42, "every code table");

class SfpCodeTable : public ::testing::TestWithParam<TableCase> {};

// Looks `byte` up the way the decoder does for the table's kind of field.
std::string lookUp(const TableCase &c, uint8_t byte) {
  // The byte goes to offset 1, which keeps it clear of the identifier in byte 0, and the hand-made
  // row below refers to it. Every table can thus be tried without knowing where its real field
  // lies in a page.
  fixtures::SfpPageBuilder b;
  b.byte(1, byte);
  sfp::SfpIndexEntry row{1, "field", c.table, 1,
                         c.lookup == kExact ? sfp::kFieldValueText : sfp::kFieldBitList};
  // Starts out empty, so a bit list with nothing to add reads as an empty string.
  char out[256] = {0};
  if (c.lookup == kExact)
    sfp::GetByteTableDataCode(&row, b.data(), 512, c.table, out, sizeof out);
  else
    sfp::GetBitDataCodeTable(&row, b.data(), 512, c.table, out, sizeof out, true);
  // The conversion to a string copies the text before the local buffer goes away.
  return out;
}

TEST_P(SfpCodeTable, SizeDefaultHitAndUnknown) {
  const TableCase &c = GetParam();
  EXPECT_EQ(sfp::SfpCodeTableRows(c.table), c.rows);
  EXPECT_STREQ(sfp::SfpCodeTableDefault(c.table), c.defaultText);
  // Bit lists read as "text, " with every comma then removed.
  std::string hit = c.hitText;
  // The expected text gets the same treatment as a bit list: "Signal Loss, as defined in SFP MSA"
  // becomes "Signal Loss as defined in SFP MSA" plus a trailing space. Exact texts keep their
  // commas, as in "CLEI code, CDR in Rx, CDR in Tx, Power Class 7".
  if (c.lookup == kBits) {
    hit.erase(std::remove(hit.begin(), hit.end(), ','), hit.end());
    hit += " ";
  }
  EXPECT_EQ(lookUp(c, c.hit), hit);
  if (c.unknown >= 0) {
    // The two kinds differ on an unknown byte: an exact lookup falls back to the table's default,
    // while a bit list stays empty and does not use the default " ".
    EXPECT_EQ(lookUp(c, static_cast<uint8_t>(c.unknown)), c.lookup == kExact ? c.defaultText : "");
  }
}

INSTANTIATE_TEST_SUITE_P(All, SfpCodeTable, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase> &info) {
                           // Names each instance after its table, so a failure shows which table
                           // is wrong instead of an index.
                           return info.param.name;
                         });

// The top two bits give classes 1 to 4; with them zero, the low two bits 1 to 3 give classes 5 to
// 7. Bits 4, 3 and 2 add CLEI, CDR in Tx and CDR in Rx: 0xD4 is 11 01 01 00, hence class 4 with
// CLEI and CDR in Rx. Mixing both class fields (0x41) gives the default. Bit 5 is ignored in 0x60
// but gives the default in 0x20 and 0x3F, where the top bits are zero.
TEST(SfpCodeTables, QsfpExtendedIdentifierRule) {
  const struct {
    uint8_t value;
    const char *text;
  } cases[] = {
      {0x00, "Power Class 1"},
      {0x01, "Power Class 5"},
      {0x1F, "CLEI code, CDR in Rx, CDR in Tx, Power Class 7"},
      {0xD4, "CLEI code, CDR in Rx, Power Class 4"},
      {0x40, "Power Class 2"},
      {0x60, "Power Class 2"},
      {0x88, "CDR in Tx, Power Class 3"},
      {0x41, " "},
      {0x20, " "},
      {0x3F, " "},
  };
  for (const auto &c : cases) {
    fixtures::SfpPageBuilder b;
    // Identifier 0x11 has to be in the page before GetFieldEntry is called, since the entry is
    // looked up from the page itself and must lead to byte 129.
    b.byte(0, 0x11).byte(129, c.value);
    char out[64];
    sfp::GetByteTableDataCode(sfp::GetFieldEntry(b.data(), 512, "Extended Identifier"), b.data(),
                              512, sfp::QsfpExtIdentifiers, out, sizeof out);
    EXPECT_STREQ(out, c.text) << std::hex << int(c.value);
  }
  // Ascending values.
  for (size_t i = 1; i < sfp::SfpCodeTableRows(sfp::QsfpExtIdentifiers); ++i)
    EXPECT_LT(sfp::QsfpExtIdentifiers[i - 1].Value, sfp::QsfpExtIdentifiers[i].Value);
}

// Option bits printed one per line keep the comma that a bit list would lose, and are followed by
// the bit's value, here 0x1.
TEST(SfpCodeTables, BitFlagEntriesKeepTheirText) {
  fixtures::SfpPageBuilder b;
  b.byte(0, 0x03).byte(65, 0x02);
  // PrintSFP is given no destination, so the buffer must exist before the call for its text to be
  // read afterwards.
  sfptest::TextBuffer buffer;
  sfp::PrintSFP(b.data(), 512);
  // The leading line feed pins the match to the start of a line, which makes the indent part of
  // the check.
  EXPECT_NE(buffer.text().find("\n" + std::string(31, ' ') +
                               " -Signal Loss, as defined in SFP MSA: 0x1\n"),
            std::string::npos);
}

// The identifier decides which table and offset apply: 0x04 as the encoding is Manchester at byte
// 11 under identifier 0x03, but SONET Scrambled at byte 139 under 0x0D.
TEST(SfpCodeTables, PrintedTextsOfEdgeCases) {
  struct {
    uint8_t identifier;
    size_t offset;
    uint8_t value;
    const char *label;
    const char *line;
  } cases[] = {
      {0x03, 0, 0x18, "Identifier", "QSFP-DD Duoble Density 8X Pluggable Transceiver"},
      {0x03, 13, 0x0A, "Rate Identifier", "FC-PI-5 (16/8/4G Independent Rx, Tx Rate_select"},
      {0x03, 7, 0x08, "FC Link Length", "Medium distance (M)) "},
      {0x03, 11, 0x04, "Encoding", "Manchester"},
      {0x0D, 139, 0x04, "Encoding", "SONET Scrambled"},
      {0x03, 36, 0x81, "Extended Compliance Codes", "128GFC (FC-PI-8)"},
      {0x03, 3, 0x20, "Ethernet Speed", "10 Gbits/Sec"},
      {0x03, 3, 0x30, "Ethernet Speed", " "},  // exact lookup: no row for two bits
      {0x03, 7, 0x04, "FC Link Length", "Shortwave Laser linear Rx (SA) "},  // commas go
  };
  for (const auto &c : cases) {
    fixtures::SfpPageBuilder b;
    // The order matters for the first row, whose offset is 0: the second write replaces the
    // identifier 0x03 with 0x18, the value whose text is expected.
    b.byte(0, c.identifier).byte(c.offset, c.value);
    sfptest::TextBuffer buffer;
    sfp::PrintSFP(b.data(), 512);
    // Labels are right-aligned to 30 columns: "Encoding" has 8 letters and gets 22 spaces. A label
    // in this table must not be longer than 30 characters, because the unsigned subtraction would
    // wrap round; the longest here has 25.
    EXPECT_EQ(sfptest::labelLine(buffer.text(), c.label),
              std::string(30 - std::strlen(c.label), ' ') + c.label + ": " + c.line);
  }
}

}  // namespace
