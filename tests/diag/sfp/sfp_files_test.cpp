// The library's transceiver memory access on a simulated host: the hex text
// dump's layout, the paged reader's checks and pieces, and the two saves
// with their refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "diag/SfpData.h"
#include "tests/diag/sfp/sfp_host.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/fixtures/sfp_pages.h"
#include "zduapi/src/zduapi.h"

namespace {

fixtures::SfpPageBuilder Module() { return fixtures::sfp16GFcWithDiagnostics(); }

std::string Fleet() {
  const auto page = Module().page();
  const std::string hex = fixtures::HexOf(page.data(), page.size());
  return "[adapter D]\ndevice = 0x2261\nserial = SN-D\nmodel = HX3222\n"
         "[port D/0]\nsfp = " + hex + "\n"
         "[port D/1]\nsfp = " + hex + "\nfault.SDReadSFPData = 0x20000074 x1\nfault.SDGetSFPData = 0x20000074 x1\n"
         "[port D/2]\nsfp = none\n"
         "[port D/3]\ndriver_status_flags = 1\n"
         "[port D/4]\nkind = npiv\nparent = 0\n"
         "[adapter O]\ndevice = 0x2312\nserial = SN-O\n[port O/0]\n";
}

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Temp(const std::string &name) { return std::string(HBA_SANDBOX_WORK) + "/sfp-files-" + name; }

struct Tag {
  static constexpr const char *kName = "sfp-files";
  static std::string Fleet() { return ::Fleet(); }
};

class SfpFiles : public sfptest::HostSuite<Tag> {
 protected:
  // Index 4 of D is its virtual port.
  static SDMDevice *Port(const std::string &name, uint32_t index) {
    return HostSuite::Port(name, index, name == "D" && index == 4);
  }
};

// The dump of `n` bytes: header, full lines, a last line padded to the
// character column, the trailer with the offset reached.
TEST(SfpHexDump, LayoutForEmptyShortAndWholeImages) {
  const std::string header = "          00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n";
  ASSERT_EQ(header.size(), 59u);
  struct Case {
    std::vector<uint8_t> data;
    std::string expected;
  } cases[] = {
      {{}, header + "000000  \n"},
      {{'A', 'B', 0x1f, 0x7f, 0x80, 0xff, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'w', 'x', 'y', 0x00},
       ""},
  };
  // The short line: four items, 13 blanks, four characters.
  cases[1].expected = header + "00000000  41 42 1f 7f 80 ff 30 31 32 33 34 35 36 37 38 39  AB.\x7f..0123456789\n" +
                      "00000010  77 78 79 00 " + std::string(13, ' ') + "wxy.\n" + "000020  \n";
  for (const Case &c : cases) {
    const std::string path = Temp("dump-" + std::to_string(c.data.size()));
    ASSERT_EQ(DoRawBinaryDump(c.data.data(), static_cast<uint32_t>(c.data.size()), path.c_str()), 0);
    EXPECT_EQ(Contents(path), c.expected) << c.data.size();
  }
  // The whole image: 34 lines, data lines of 75 characters, trailer 000200.
  const auto page = Module().page();
  const std::string path = Temp("dump-512");
  ASSERT_EQ(DoRawBinaryDump(page.data(), 512, path.c_str()), 0);
  const std::string text = Contents(path);
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 34u);
  for (size_t i = 1; i <= 32; ++i) EXPECT_EQ(lines[i].size(), 75u) << i;
  EXPECT_EQ(lines[33], "000200  ");
  EXPECT_EQ(DoRawBinaryDump(page.data(), 512, "/nonexistent-dir/x"), 1);
}

TEST(SfpHexDump, HexViewRefusesNoPathMissingAndEmptyFiles) {
  EXPECT_EQ(HexViewBinaryFile(nullptr), 135);
  EXPECT_EQ(HexViewBinaryFile("/nonexistent-dir/x"), 1);
  const std::string empty = Temp("empty");
  std::ofstream(empty, std::ios::trunc).close();
  EXPECT_EQ(HexViewBinaryFile(empty.c_str()), 6);
}

TEST_F(SfpFiles, PagedReaderChecksAndReadsInPieces) {
  SDMDevice *d = Port("D", 0);
  uint8_t buffer[256] = {};
  EXPECT_EQ(CoreReadSFPData(nullptr, 0xA0, buffer, 64), -1);
  EXPECT_EQ(CoreReadSFPData(d, 0xA1, buffer, 64), -1);
  EXPECT_EQ(CoreReadSFPData(d, 0xA0, buffer, 96), -1);
  EXPECT_EQ(CoreReadSFPData(d, 0xA0, buffer, 320), -1);
  EXPECT_EQ(CoreReadSFPData(Port("O", 0), 0xA0, buffer, 64), -1);
  const auto page = Module().page();
  ASSERT_EQ(CoreReadSFPData(d, 0xA0, buffer, 256), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 256), std::vector<uint8_t>(page.begin(), page.begin() + 256));
  ASSERT_EQ(CoreReadSFPData(d, 0xA2, buffer, 128), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 128),
            std::vector<uint8_t>(page.begin() + 256, page.begin() + 384));
  // A failed piece leaves the caller's buffer as it was.
  uint8_t untouched[64];
  memset(untouched, 0xEE, sizeof untouched);
  EXPECT_EQ(CoreReadSFPData(Port("D", 1), 0xA0, untouched, 64), -1);
  EXPECT_EQ(untouched[0], 0xEE);
}

TEST_F(SfpFiles, SavesWriteTheImageOrItsDump) {
  const auto page = Module().page();
  const std::string bin = Temp("save.bin"), txt = Temp("save.txt"), ref = Temp("ref.txt");
  ASSERT_EQ(SaveSFPDataToFile(Port("D", 0), bin.c_str()), 0);
  EXPECT_EQ(Contents(bin), std::string(page.begin(), page.end()));
  ASSERT_EQ(SaveSFPDataToTextFile(Port("D", 0), txt.c_str()), 0);
  ASSERT_EQ(DoRawBinaryDump(page.data(), 512, ref.c_str()), 0);
  EXPECT_EQ(Contents(txt), Contents(ref));
  EXPECT_EQ(Take(), (std::vector<std::string>{"SFP raw data exported to binary file " + bin,
                                              "SFP raw data exported to text file " + txt}));
}

TEST_F(SfpFiles, SaveRefusalsByPort) {
  struct Case {
    const char *adapter;
    uint32_t port;
    int binary, text;
  } cases[] = {
      {"D", 3, 66, 66},    // maintenance mode
      {"D", 4, 286, 286},  // virtual port
      {"O", 0, 121, 8},    // chip family below 8
  };
  for (const Case &c : cases) {
    const std::string path = Temp(std::string("refused-") + c.adapter + std::to_string(c.port));
    std::remove(path.c_str());
    EXPECT_EQ(SaveSFPDataToFile(Port(c.adapter, c.port), path.c_str()), c.binary) << c.adapter << c.port;
    EXPECT_EQ(SaveSFPDataToTextFile(Port(c.adapter, c.port), path.c_str()), c.text) << c.adapter << c.port;
    EXPECT_EQ(Contents(path), "") << "nothing written";
  }
  EXPECT_EQ(SaveSFPDataToFile(nullptr, "x"), 8);
  Take();
}

TEST_F(SfpFiles, FailedReadKeepsTheRecordASuccessfulOneReleasesIt) {
  DMIDataRecord *failed = GetDMIData(Port("D", 1));
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->status, 42u);
  EXPECT_STREQ(failed->message, "Unable to retrieve SFP data!");
  EXPECT_EQ(GetDMIData(Port("D", 1)), failed);  // reused (the fault answered once)
  EXPECT_EQ(failed->status, 0u);
  EXPECT_EQ(failed->length, 512u);
  ReleaseDMIData();
}

// The API's back ends: a handle that names no port is refused, never
// answered with success; a port's handle reads and saves its image.
TEST_F(SfpFiles, BackEndsRefuseAHandleOfNoPort) {
  ZDUAPISDMDevice none = {};
  uint8_t buffer[512];
  memset(buffer, 0xEE, sizeof buffer);
  const std::string path = Temp("api-none");
  std::remove(path.c_str());
  EXPECT_EQ(FC_GetSFPData(&none, buffer), 114u);
  EXPECT_EQ(buffer[0], 0xEE);
  EXPECT_EQ(FC_SaveSFPDataToFile(&none, path.c_str()), 114u);
  EXPECT_EQ(FC_SaveSFPDataToTextFile(&none, path.c_str()), 114u);
  EXPECT_EQ(FC_SaveSFPDataToFile(nullptr, path.c_str()), 12u);
  EXPECT_EQ(FC_SfpModuleFirmwareUpdate(nullptr, path.c_str(), 2), 114u);
  EXPECT_EQ(FC_SfpModuleFirmwareUpdate(&none, path.c_str(), 2), 2u);
  EXPECT_EQ(Contents(path), "");

  ZDUAPISDMDevice port = {};
  SDMDevice *d = Port("D", 0);
  memcpy(port.DeviceNodeProperty, sdm::Wwnn(d), 8);
  memcpy(port.DevicePortProperty, sdm::Wwpn(d), 8);
  ASSERT_EQ(ZDUAPI_GetSFPData(&port, buffer), 0u);
  const auto page = Module().page();
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 512), std::vector<uint8_t>(page.begin(), page.end()));
  EXPECT_EQ(ZDUAPI_SaveSFPDataToFile(&port, "/nonexistent-dir/x"), 101u);
  memcpy(port.DevicePortProperty, sdm::Wwpn(Port("D", 3)), 8);
  memcpy(port.DeviceNodeProperty, sdm::Wwnn(Port("D", 3)), 8);
  EXPECT_EQ(ZDUAPI_GetSFPData(&port, buffer), 150u);
  EXPECT_EQ(ZDUAPI_SaveSFPDataToTextFile(&port, path.c_str()), 150u);
  Take();
}

}  // namespace
