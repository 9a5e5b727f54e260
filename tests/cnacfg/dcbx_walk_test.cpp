// The DCBX template walks over builder-made tables: the earliest family's
// port blocks (read and update), the K9T and Orvia blocks with their masks
// and priority groups, field ranges, table signatures, and the set path's
// validation of the user table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/DcbxWalk.h"
#include "cnacfg/MpiDataFile.h"
#include "cnacfg/MpiTableParams.h"
#include "core/SdmDevice.h"
#include "nvram/UserParamTables.h"
#include "tests/flashcfg/flashcfg_test_util.h"

namespace {

using flashcfgtest::ReadFile;

// Checks the code that walks a DCBX template text line by line and moves values between a binary
// table and a parameter record. Templates come from the shipped data files, sometimes with one
// line altered, and are opened as in-memory streams. Tables are either compiled from such text by
// Region or laid out by hand by Block, and Walk then runs the template over them in read or update
// mode. The last test leaves the walks aside and drives the set path, which takes its input from
// the global User_MpiParam_Entry, so that table must go back to -1 afterwards.
const uint16_t kVendor = 0x1D7A, kDevice = 0x0412;

std::string Shipped(const char *name) { return ReadFile(std::string(HBA_SOURCE_DIR) + "/data/" + name); }

// The stream reads the string's own buffer without copying it, so text must outlive the returned
// FILE. The const_cast only satisfies fmemopen's signature, as mode "rb" never writes.
FILE *Open(const std::string &text) { return fmemopen(const_cast<char *>(text.data()), text.size(), "rb"); }

// rec is input as well as output: PortAccessNo picks the port block for the earliest family, and
// with update set to 1 the values flow from rec into buf.
uint32_t Walk(const std::string &tmpl, int family, int update, std::vector<uint8_t> &buf, MpiConfigTableParams &rec) {
  FILE *f = Open(tmpl);
  uint32_t st = DcbxWalkStream(f, family, update, buf.data(), static_cast<uint32_t>(buf.size()), kVendor, kDevice,
                               &rec);
  fclose(f);
  return st;
}

// The earliest family's region compiled from a data file (the shipped
// template with the ids and values of the case).
std::vector<uint8_t> Region(const std::string &data) {
  std::vector<uint8_t> buf(MPI_CFG_MIN_SIZE);
  FILE *f = Open(data);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do not
  // compile in a function that returns one.
  EXPECT_EQ(MpiCompileStream(f, buf.data(), static_cast<uint32_t>(buf.size()), kVendor, kDevice, 0), 0u);
  fclose(f);
  return buf;
}

// nth counts from zero, so 1 changes the second occurrence. When the text is missing the test is
// marked failed and the template comes back unchanged.
std::string Replace(std::string text, const std::string &from, const std::string &to, size_t nth = 0) {
  size_t at = text.find(from);
  for (size_t i = 0; i < nth && at != std::string::npos; ++i) at = text.find(from, at + 1);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A top value that fills whole bytes gives a byte size, and a smaller one a bit count: FFFFh gives
// 2 bytes, 3 gives 2 bits, and 64h (100) gives 7 bits. A quoted value is measured by its
// characters, so "ABCDEF" gives 6 bytes.
TEST(DcbxRange, FieldSizes) {
  struct Case {
    const char *line;
    uint32_t status, bytes, bits;
  } cases[] = {
      {"Word [0-FFFFh] = 1", 0, 2, 0},    {"Pause [0-3] = 1", 0, 0, 2},     {"Share [0-64h] = 1", 0, 0, 7},
      {"Backwards [5-3] = 1", 15, 9, 9},  {"No dash [7] = 1", 15, 9, 9},    {"Model [\"6\"] = \"ABCDEF\"", 0, 6, 0},
      {"; comment [0-1]", 0, 9, 9},       {"Big [0-FFFFFFFFh] = 1", 0, 4, 0},
  };
  for (const Case &c : cases) {
    // Starting from 9, which no measured field here yields, shows that a comment line succeeds
    // without touching either size.
    uint32_t bytes = 9, bits = 9;
    EXPECT_EQ(FindDataRange(c.line, &bytes, &bits), c.status) << c.line;
    if (c.status == 0) {
      EXPECT_EQ(bytes, c.bytes) << c.line;
      EXPECT_EQ(bits, c.bits) << c.line;
    }
  }
}

// The template is read on to the first line whose range cannot be read.
TEST(DcbxRange, DataLenStopsAtABadRange) {
  const std::string tmpl = "; head\nDCBX Enable [0-1] = 1\nFCoE % Link BW [0-64h] = 32\nBackwards [5-3] = 1\n";
  FILE *f = Open(tmpl);
  uint32_t bytes = 9, bits = 9;
  const char *line = GetDataLen(f, &bytes, &bits);
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line, "Backwards [5-3] = 1\n");
  EXPECT_EQ(bytes, 0u);  // of the last field measured
  EXPECT_EQ(bits, 7u);
  EXPECT_EQ(GetDataLen(f, &bytes, &bits), nullptr);  // the end: the file is closed
  // A number field without a value is a line error.
  const std::string bad = "DCBX Enable [0-1] = \nBackwards [5-3] = 1\n";
  EXPECT_EQ(GetDataLen(Open(bad), &bytes, &bits), nullptr);
}

TEST(DcbxEarliest, ReadSelectsTheAccessPortsBlock) {
  const std::string tmpl = Shipped("mpicfg1.dat");
  // Port 1 differs from port 0: pause 2, class 5, link share 0x28, NIC refresh.
  std::string data = Replace(tmpl, "Pause configuration [0-3] = 1", "Pause configuration [0-3] = 2", 1);
  // The tag is a hexadecimal one-bit mask: 20 sets bit 5 and must read back as class 5, while port
  // 0 keeps 8, bit 3, for class 3.
  data = Replace(data, "CoS Tags in FCOE FIFO [0-FFh] = 8", "CoS Tags in FCOE FIFO [0-FFh] = 20", 1);
  data = Replace(data, "FCoE % Link BW [0-64h] = 32", "FCoE % Link BW [0-64h] = 28", 1);
  data = Replace(data, "NIC BW Refresh [0-1] = 0", "NIC BW Refresh [0-1] = 1", 1);
  struct Case {
    uint32_t port, pause, cos, share, nic;
  } cases[] = {{0, 1, 3, 0x32, 0}, {1, 2, 5, 0x28, 1}};
  for (const Case &c : cases) {
    std::vector<uint8_t> buf = Region(data);
    MpiConfigTableParams rec{};
    rec.PortAccessNo = c.port;
    // The walk gets the unaltered template. It supplies only the layout, so the values of port 1
    // can come from nowhere but the compiled table.
    ASSERT_EQ(Walk(tmpl, DCBX_FAMILY_EARLIEST, 0, buf, rec), 0u) << c.port;
    EXPECT_EQ(rec.DCBXEnable, 1u);
    EXPECT_EQ(rec.PortPauseType, c.pause) << c.port;
    EXPECT_EQ(rec.SANPriorityCoS, c.cos) << c.port;
    EXPECT_EQ(rec.SANBandwidthPerc, c.share) << c.port;
    EXPECT_EQ(rec.LANUnusedBwToSAN, c.nic) << c.port;
  }
}

TEST(DcbxEarliest, UpdateWritesOnlyTheAccessPortsBlock) {
  const std::string tmpl = Shipped("mpicfg1.dat");
  std::vector<uint8_t> buf = Region(tmpl);
  std::vector<uint8_t> before = buf;
  MpiConfigTableParams rec{};
  rec.PortAccessNo = 1;
  rec.DCBXEnable = 0;
  rec.PortPauseType = 2;
  rec.SANPriorityCoS = 3;
  rec.SANBandwidthPerc = 100;
  rec.LANUnusedBwToSAN = 1;
  ASSERT_EQ(Walk(tmpl, DCBX_FAMILY_EARLIEST, 1, buf, rec), 0u);
  // Port 0's block (0x20-0x25) is untouched, port 1's (0x26-0x2B) rewritten.
  EXPECT_TRUE(std::equal(before.begin() + 0x20, before.begin() + 0x26, buf.begin() + 0x20));
  // Pause 2 sits one bit up in its byte, 2 << 1 = 0x04.
  EXPECT_EQ(buf[0x27], 0x04);  // DCBX off, pause 2
  EXPECT_EQ(buf[0x28], 0x08);  // class 3 as a one-bit mask
  // The range 0-64h takes seven bits, so the top bit of this byte is left out of the comparison.
  EXPECT_EQ(buf[0x2A] & 0x7F, 100);
  EXPECT_EQ(buf[0x2B] & 0x01, 1);
  MpiConfigTableParams back{};
  back.PortAccessNo = 1;
  ASSERT_EQ(Walk(tmpl, DCBX_FAMILY_EARLIEST, 0, buf, back), 0u);
  EXPECT_EQ(back.SANPriorityCoS, 3u);
  EXPECT_EQ(back.SANBandwidthPerc, 100u);
  EXPECT_EQ(back.PortPauseType, 2u);
  uint32_t sum = 0;
  // The update has to keep the region's checksum right: the first 0x500 bytes, added as
  // little-endian 32-bit words, must wrap to zero. The top byte is cast first because shifting it
  // by 24 as an int could reach the sign bit.
  for (uint32_t i = 0; i < 0x500; i += 4) sum += buf[i] | buf[i + 1] << 8 | buf[i + 2] << 16 | uint32_t(buf[i + 3]) << 24;
  EXPECT_EQ(sum, 0u);
}

// A DCBX block of the later families: the signature, then the values of the
// template's fields in order (one byte each after the header).
std::vector<uint8_t> Block(const std::vector<uint8_t> &fields) {
  std::vector<uint8_t> b(1024);
  const uint8_t header[] = {0x44, 0x43, 0x42, 0x58, 0, 0, 0, 0, 1, 0, 0x7A, 0x1D, 0, 0};
  memcpy(b.data(), header, sizeof header);
  // Fields start at offset 14, right after the header, and the rest of the 1024 bytes stays zero.
  std::copy(fields.begin(), fields.end(), b.begin() + sizeof header);
  return b;
}

TEST(DcbxLater, K9TAndOrviaBlocks) {
  const std::string k9t = Shipped("k9tcfg1.dat"), orvia = Shipped("orviacfg1.dat");
  struct Case {
    const char *name;
    std::string tmpl;
    int family;
    std::vector<uint8_t> fields;  // Port, Willing, DCBX, Pause, then the family's own
    uint32_t dcbx, willing, strict, cos, lanToSan, sanToLan, share;
    uint8_t iscsi;
    std::vector<uint8_t> groups;
  } cases[] = {
      // K9T: strict Cos, Pri Group, Allow FCoE, Allow NIC, BW group 1.
      {"k9t", k9t, DCBX_FAMILY_K9T, {0, 1, 1, 2, 1, 4, 1, 0, 60}, 1, 1, 1, 3, 1, 0, 60, 0, {}},
      {"k9t no group", k9t, DCBX_FAMILY_K9T, {0, 0, 0, 1, 0, 0, 0, 1, 40}, 0, 0, 0, 0, 0, 1, 40, 0, {}},
      // Orvia: strict Cos, iSCSI CoS, Pri Group, Allow FCoE, Allow NIC, groups 0-7.
      {"orvia", orvia, DCBX_FAMILY_ORVIA, {0, 1, 1, 2, 1, 5, 0, 1, 1, 10, 20, 30, 40, 0, 0, 0, 0}, 1, 1, 0, 3, 1, 1,
       0, 5, {10, 20, 30, 40, 0, 0, 0, 0}},
      {"orvia class 9", orvia, DCBX_FAMILY_ORVIA, {0, 0, 1, 0, 0, 9, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 7}, 1, 0, 0, 0,
       0, 0, 0, 0, {100, 0, 0, 0, 0, 0, 0, 7}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> buf = Block(c.fields);
    MpiConfigTableParams rec{};
    ASSERT_EQ(Walk(c.tmpl, c.family, 0, buf, rec), 0u) << c.name;
    EXPECT_EQ(rec.DCBXEnable, c.dcbx) << c.name;
    EXPECT_EQ(rec.Willing, c.willing) << c.name;
    EXPECT_EQ(rec.PortPauseType, c.fields[3]) << c.name;
    // In these rows a strict Cos of 1 goes with class 3 and a 0 with class 0.
    EXPECT_EQ(rec.SANPriorityCoS, c.cos) << c.name;
    // Allow FCoE lands in LANUnusedBwToSAN and Allow NIC in SANUnusedBwToLAN. The first K9T row
    // has 1 and 0, the second 0 and 1, so swapping the two would fail.
    EXPECT_EQ(rec.LANUnusedBwToSAN, c.lanToSan) << c.name;
    EXPECT_EQ(rec.SANUnusedBwToLAN, c.sanToLan) << c.name;
    if (c.family == DCBX_FAMILY_K9T) {
      EXPECT_EQ(rec.PriorityTxtMode, c.strict) << c.name;
      EXPECT_EQ(rec.SANBandwidthPerc, c.share) << c.name;
    } else {
      // Class 5 is passed through, while 9 lies outside the classes 0-7 and leaves 0.
      EXPECT_EQ(rec.iSCSIPriorityCoS, c.iscsi) << c.name;
      EXPECT_EQ(std::vector<uint8_t>(rec.PriorityGroupBw, rec.PriorityGroupBw + 8), c.groups) << c.name;
    }
  }
}

TEST(DcbxLater, OnlyWholeByteFieldsAreDecoded) {
  // The narrowed fields take 1 and 7 bits, together one byte.
  std::string tmpl = Replace(Shipped("k9tcfg1.dat"), "DCBX Enable [0-FFh] = 1", "DCBX Enable [0-1] = 1");
  tmpl = Replace(tmpl, "Pause configuration [0-FFh] = 1", "Pause configuration [0-7Fh] = 1");
  std::vector<uint8_t> buf = Block({0, 1, 0xFF, 0, 0, 0, 0, 0});
  MpiConfigTableParams rec{};
  // The block holds 0xFF where the flag would be, so a decoded flag would replace this 7.
  rec.DCBXEnable = 7;
  ASSERT_EQ(Walk(tmpl, DCBX_FAMILY_K9T, 0, buf, rec), 0u);
  EXPECT_EQ(rec.DCBXEnable, 7u);
}

// A table or template without the expected signature gives 35. A range that cannot be read, or a
// field past the end of the table, gives 15.
TEST(DcbxWalks, BlankForeignAndBadTemplatesRefused) {
  const std::string k9t = Shipped("k9tcfg1.dat"), early = Shipped("mpicfg1.dat");
  std::vector<uint8_t> shortBlock = Block({});
  // Twelve bytes keep the signature but end inside the 14-byte header, so the walk starts and then
  // runs out of table.
  shortBlock.resize(12);
  struct Case {
    const char *name;
    std::string tmpl;
    int family;
    std::vector<uint8_t> table;
    uint32_t status;
  } cases[] = {
      {"blank block", k9t, DCBX_FAMILY_K9T, std::vector<uint8_t>(1024, 0xFF), 35},
      {"MPI table for K9T", k9t, DCBX_FAMILY_K9T, Region(early), 35},
      {"DCBX block for earliest", early, DCBX_FAMILY_EARLIEST, Block({}), 35},
      {"bad range", Replace(k9t, "Willing [0-FFh]", "Willing [9-3]"), DCBX_FAMILY_K9T, Block({}), 15},
      {"beyond the table", k9t, DCBX_FAMILY_K9T, shortBlock, 15},
      {"no signature", Replace(k9t, "Signature [0-FFFFFFFFh] = 58424344\r\n", ""), DCBX_FAMILY_K9T, Block({}), 35},
  };
  for (Case &c : cases) {
    MpiConfigTableParams rec{};
    EXPECT_EQ(Walk(c.tmpl, c.family, 0, c.table, rec), c.status) << c.name;
  }
}

TEST(DcbxSet, UserTableValidation) {
  SDMDevice device{};
  struct Case {
    const char *name;
    std::vector<std::pair<int, int>> given;  // row, value
    uint32_t status;
  } cases[] = {
      {"share 100", {{6, 100}, {9, 1}}, 0},
      {"share 101", {{6, 101}, {9, 1}}, 1129},
      {"negative class", {{2, -2}, {9, 0}}, 1129},
      {"pause 3", {{4, 3}, {9, 0}}, 1129},
      {"no willing", {{1, 1}}, 1130},
      {"all given", {{0, 1}, {1, 1}, {2, 7}, {3, 7}, {4, 2}, {5, 1}, {6, 0}, {7, 1}, {8, 1}, {9, 1}}, 0},
  };
  for (const Case &c : cases) {
    // -1 marks a row as not given, which is why the negative class case uses -2. Row 9 is the
    // willing setting, and leaving it out gives 1130 instead of the 1129 for a bad value.
    for (UserParamEntry &row : User_MpiParam_Entry) row.Value = -1;
    for (auto [row, value] : c.given) User_MpiParam_Entry[row].Value = value;
    MpiConfigTableParams rec{};
    rec.SANBandwidthPerc = 55;  // the adapter's value
    rec.PortPauseType = 1;
    EXPECT_EQ(UpdateUserDataCenterBridgingParams(&device, &rec, 0), c.status) << c.name;
    // Of the accepted cases only "share 100" gives two rows, so the check for kept values is
    // limited to it: the share goes from 55 to 100 and the pause stays 1.
    if (c.status == 0 && c.given.size() == 2) {
      EXPECT_EQ(rec.SANBandwidthPerc, 100u) << c.name;
      EXPECT_EQ(rec.PortPauseType, 1u) << c.name;  // not given: kept
    }
  }
  for (UserParamEntry &row : User_MpiParam_Entry) row.Value = -1;
}

}  // namespace
