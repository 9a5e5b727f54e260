// The data folder's flash table templates on the built-in simulated host:
// the FEC setting of a port read and changed through the board
// configuration template (exact documents), the credit recovery bits found
// by the same walk, and the preload, SerDes and board configuration saves,
// whose files are the installed template with the adapter's values.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

// Ports of the library's adapter list tree on the built-in fleet.
const char *const kHx8 = "0";   // HX0822 port 0, 8 Gb family
const char *const kHx32 = "4";  // HX3222 port 0, 32 Gb family
const char *const kHx64 = "6";  // HX6422 port 0, 64 Gb family

std::string Read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string StagedTemplate(const std::string &name) { return Read(hbatest::stageDir() + "/data/" + name); }

// The template's text with the given values in the named fields (a field
// line "NAME [range] = 0"); every other field keeps the template's value.
std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>> &values) {
  for (const auto &v : values) {
    const size_t at = text.find("\n" + v.first + " [");
    EXPECT_NE(at, std::string::npos) << "no field " << v.first;
    if (at == std::string::npos) continue;
    const size_t eq = text.find(" = ", at);
    const size_t end = text.find("\r\n", eq);
    text.replace(eq + 3, end - eq - 3, v.second);
  }
  return text;
}

// "" when the two texts are the same, else their first differing line (the
// saved files run to thousands of lines).
std::string FirstDifference(const std::string &got, const std::string &want) {
  std::istringstream a(got), b(want);
  std::string x, y;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
    if (!moreA && !moreB) return "";
    if (moreA != moreB || x != y)
      return "line " + std::to_string(line) + ": got [" + (moreA ? x : "(end)") + "], want [" +
             (moreB ? y : "(end)") + "]";
  }
}

std::string Hex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%X", v);
  return b;
}

// The two's complement of the little-endian word sum of bytes [from, to).
uint32_t Checksum(const std::vector<uint8_t> &b, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t i = from; i < to; i += 4)
    sum += b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<uint32_t>(b[i + 3]) << 24);
  return 0u - sum;
}

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

class DefaultTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    box_ = std::make_unique<hbatest::Sandbox>(std::string("default-templates-") + info->name());
    ASSERT_TRUE(box_->useStageWithProgram("test_e2e_fwtable_client"));
    box_->setEnv("HBACORE_NO_SLEEP=1");
  }
  hbatest::RunResult client(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {"/opt/PelgFcEsxcliPlugin/bin/test_e2e_fwtable_client"};
    argv.insert(argv.end(), args.begin(), args.end());
    return box_->run(argv);
  }
  std::string file(const std::string &name) const { return box_->workDir() + "/" + name; }
  std::unique_ptr<hbatest::Sandbox> box_;
};

const std::string kStars = "****************************************************\n";

std::string FecText(bool status, bool set) {
  return kStars + "FECInfo:\nMessage: Success\n" + (set ? "Reboot Required: true\n" : "") +
         "FEC: FECList:\nFEC_Status: " + (status ? "true" : "false") +
         "\nCorrectable FEC errors: 0\nUncorrectable FEC errors: 0\n" + kStars;
}

std::string FecXml(bool status) {
  return std::string("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FECInfo\">\n"
                     "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"FEC\">\n"
                     "<list type=\"structure\">\n<structure typeName=\"FECList\">\n<field name=\"FEC_Status\">\n"
                     "<string>") +
         (status ? "true" : "false") +
         "</string></field>\n<field name=\"Correctable FEC errors\">\n<int>0</int></field>\n"
         "<field name=\"Uncorrectable FEC errors\">\n<int>0</int></field>\n</structure>\n</list>\n</field>\n"
         "</structure>\n</output>\n";
}

// FEC of the 32 Gb board's offline port 2 comes from the board
// configuration through the template: off as shipped, on after a set; the
// set changes the port's two bits and both checksum words, which the board
// configuration save then shows beside the credit recovery bits of port 1.
TEST_F(DefaultTemplates, FecAndCreditRecoveryThroughTheBoardConfigurationTemplate) {
  const std::string port2 = "FC_21:00:00:1d:7a:32:00:01";
  auto r = box_->plugin({"-t", "port", "-s", "fec", "getcli", port2});
  EXPECT_EQ(r.out, FecText(false, false)) << r.err;
  r = box_->plugin({"-t", "port", "-s", "fec", "get", port2});
  EXPECT_EQ(r.out, FecXml(false)) << r.err;
  EXPECT_TRUE(hbatest::xmlWellFormed(r.out));
  r = box_->plugin({"-t", "port", "-s", "fec", "setcli", port2, "-f", "true"});
  EXPECT_EQ(r.out, FecText(true, true)) << r.err;
  r = box_->plugin({"-t", "port", "-s", "fec", "get", port2});
  EXPECT_EQ(r.out, FecXml(true)) << r.err;
  // The 64 Gb board's port at 64 Gb: the template walk reads, the speed
  // decides what is shown.
  r = box_->plugin({"-t", "port", "-s", "fec", "get", "FC_21:00:00:1d:7a:64:00:00"});
  EXPECT_EQ(r.out, FecXml(true)) << r.err;

  // Credit recovery of port 1 (enable, BB_SC_N 5), read back by the walk of
  // the installed template; the library's get reports the BB_SC_N that the
  // adapter's live record says is in use (0 on the built-in fleet).
  const std::string saved = file("board.dat");
  r = client({"bbcrwalk", kHx32, "0xBA", "bbcrset", kHx32, "1", "5", "bbcrget", kHx32, "bbcrwalk", kHx32, "0xBA",
              "bbcrwalk", kHx64, "0xBA", "serdessave", kHx32, saved});
  EXPECT_EQ(r.out,
            "bbcrwalk 0 0/0 0/0 0/0 0/0\nbbcrset 0\nbbcrget 0 1/0\nbbcrwalk 0 1/5 0/0 0/0 0/0\n"
            "bbcrwalk 0 0/0 0/0 0/0 0/0\nserdessave 0\n")
      << r.err;

  // What the region now holds: the shipped signatures, port 1's credit
  // recovery byte 0x58, port 2's FEC bits, both checksum words.
  std::vector<uint8_t> region(0xEE00, 0);
  Put32(region, 0, 0x75464243);
  Put32(region, 0x100, 0x4D50493A);
  Put32(region, 0x1200, 0x75534C55);
  region[818] = 0x58;
  region[1778] = 0x01;
  region[1782] = 0x02;
  const uint32_t board = Checksum(region, 0, 0x1200), serdes = Checksum(region, 0x1200, 0xEE00);
  const std::string shipped = StagedTemplate("fbc75xx.dat");
  EXPECT_EQ(FirstDifference(Read(saved), Filled(shipped, {{"Board configuration checksum", Hex(board)},
                                                          {"Port 1 BB_SC_N enable", "1"},
                                                          {"Port 1 BB_SC_N", "5"},
                                                          {"Port 2 FEC enable", "1"},
                                                          {"Port 2 HostFECsupport", "1"},
                                                          {"SerDes checksum", Hex(serdes)}})),
            "");
  // The saved file goes back as the board configuration update; the update
  // gives the board part the adapter's own subsystem ids (the file has 0).
  r = box_->plugin({"-t", "adapter", "updatecli", "Adapter_HX3222_ZSA32C0003", saved, "BrdCfg"});
  EXPECT_EQ(r.out, kStars + "FlashUpdate:\nReboot Required: true\nMessage: Success\n" + kStars) << r.err;
  const std::string again = file("board-again.dat");
  r = client({"serdessave", kHx32, again});
  EXPECT_EQ(r.out, "serdessave 0\n") << r.err;
  Put32(region, 0xC, 0x04321D7A);
  EXPECT_EQ(FirstDifference(Read(again), Filled(Read(saved), {{"Board configuration checksum",
                                                              Hex(Checksum(region, 0, 0x1200))},
                                                             {"Subsystem vendor id", "1D7A"},
                                                             {"Subsystem device id", "432"}})),
            "");
}

// The preload table saves of the 8 Gb and 32 Gb boards, through their
// families' templates; a saved table goes back as it came.
TEST_F(DefaultTemplates, PreloadTableSaves) {
  const std::string p8 = file("preload8.dat"), p32 = file("preload32.dat");
  auto r = client({"fwsave", kHx8, p8, "fwsave", kHx32, p32, "fwupdate", kHx32, p32, "fwversion", kHx32});
  EXPECT_EQ(r.out, "fwsave 0\nfwsave 0\nfwupdate 0\nfwversion 0 64 [1.2.0]\n") << r.err;
  // The checksum words make each table's words sum to 0 over its length.
  std::vector<uint8_t> t8(0x120, 0), t32(0x1560, 0);
  Put32(t8, 0, 0xCABA3821);
  Put32(t8, 8, 0x04121D7A);
  t8[0x19] = 2;
  t8[0x1A] = 1;
  Put32(t8, 0x1C, 0x7C00);
  Put32(t8, 0x20, 0x10001);
  Put32(t32, 0, 0x54524F56);
  t32[6] = 2;
  t32[7] = 1;
  Put32(t32, 0x10, 0x04321D7A);
  Put32(t32, 0x40, 0x7C00);
  Put32(t32, 0x44, 0x10001);
  const std::vector<std::pair<std::string, std::string>> entry = {{"Preload entry 1 Address", "7C00"},
                                                                  {"Preload entry 1 Value", "10001"}};
  auto with = [&](std::vector<std::pair<std::string, std::string>> v) {
    v.insert(v.end(), entry.begin(), entry.end());
    return v;
  };
  EXPECT_EQ(FirstDifference(Read(p8), Filled(StagedTemplate("fwarea.dat"),
                             with({{"Preload table checksum", Hex(Checksum(t8, 0, t8.size()))},
                                   {"Subsystem vendor id", "1D7A"},
                                   {"Subsystem device id", "412"},
                                   {"File version minor", "2"},
                                   {"File version major", "1"}}))),
            "");
  EXPECT_EQ(FirstDifference(Read(p32), Filled(StagedTemplate("pfwa75xx.dat"),
                              with({{"File version minor", "2"},
                                    {"File version major", "1"},
                                    {"Preload table checksum", Hex(Checksum(t32, 0, t32.size()))},
                                    {"Subsystem vendor id", "1D7A"},
                                    {"Subsystem device id", "432"}}))),
            "");
}

// The SerDes table of the 8 Gb board (region 0x2B) saved through the
// template of tables of up to 16 entries.
TEST_F(DefaultTemplates, SerdesTableSave) {
  const std::string s8 = file("serdes8.dat");
  auto r = client({"serdessave", kHx8, s8});
  EXPECT_EQ(r.out, "serdessave 0\n") << r.err;
  EXPECT_EQ(FirstDifference(Read(s8), Filled(StagedTemplate("serdes_table.dat"), {{"File version minor", "2"},
                                                                 {"File version major", "1"},
                                                                 {"No of Serdes Entries", "2"},
                                                                 {"SerDes entry 1 Speed", "8"},
                                                                 {"SerDes entry 1 Parameter", "1"},
                                                                 {"SerDes entry 1 Setting", "14"},
                                                                 {"SerDes entry 2 Speed", "8"},
                                                                 {"SerDes entry 2 Lane", "1"},
                                                                 {"SerDes entry 2 Parameter", "1"},
                                                                 {"SerDes entry 2 Setting", "16"}})),
            "");
}

}  // namespace
