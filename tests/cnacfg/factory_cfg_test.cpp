// Factory configuration data files: the three keyword parsers, the field
// readers and bit packing, the feature configuration compile with its
// subsystem-id and signature rules, and the feature, user-information,
// active and default configuration updates on the simulated host.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/ConfigAreas.h"
#include "cnacfg/FactoryCfgFile.h"
#include "cnacfg/FeatureCfgArea.h"
#include "output/EngineServices.h"
#include "tests/cnacfg/mfg_host.h"

namespace {

using hbafixture::Bytes;
using hbafixture::Word;

TEST(FactoryCfgParser, LineTypesByParser) {
  struct Case {
    uint16_t (*parse)(char *);
    const char *line;
    uint16_t type;
    bool field;  // the result points past '['
  } cases[] = {
      {parseFeatureCfgDataType, "; FCFG Signature  [0-FFh] = 1\r\n", FEATURE_CFG_COMMENT, false},
      {parseFeatureCfgDataType, "  a[0-7]=1\r\n", FEATURE_CFG_COMMENT, false},  // ten characters with the line end
      {parseFeatureCfgDataType, "ab [0-7] = 1\r\n", FEATURE_CFG_NUMBER, true},
      {parseFeatureCfgDataType, "Checksum of FCFG Signature  [0-FFh] = 1\r\n", FEATURE_CFG_CHECKSUM | FEATURE_CFG_NUMBER, true},
      {parseFeatureCfgDataType, "Subminor Version [0-FFh] = 3\r\n", FEATURE_CFG_VERSION_MINOR | FEATURE_CFG_NUMBER, true},
      {parseFeatureCfgDataType, "Update version [0-FFh] = 3\r\n", FEATURE_CFG_VERSION_UPDATE | FEATURE_CFG_NUMBER, true},
      {parseFeatureCfgDataType, "FCFG Signature without a field\r\n", FEATURE_CFG_SIGNATURE, false},
      {parseFeatureCfgDataType, "FCFG Signature  [ \"4\"] = \"FCFG\"\r\n", FEATURE_CFG_SIGNATURE | FEATURE_CFG_STRING, true},
      {parseUserInfoDataType, "File Version Subminor [0-FFh] = 1\r\n", FEATURE_CFG_VERSION_SUBMINOR | FEATURE_CFG_NUMBER, true},
      {parseUserInfoDataType, "Signature checksum [0-FFh] = 1\r\n", FEATURE_CFG_CHECKSUM | FEATURE_CFG_NUMBER, true},
      {parseActiveCfgDataType, "Signature checksum [0-FFh] = 1\r\n", FEATURE_CFG_SIGNATURE | FEATURE_CFG_NUMBER, true},
      {parseActiveCfgDataType, "NPAR VLAN Tag [0-FFFFh] = 5\r\n", ACTIVE_CFG_NPAR_VLAN | FEATURE_CFG_NUMBER, true},
      {parseActiveCfgDataType, "Signature[0-FFh] = 1\r\n", FEATURE_CFG_NUMBER, true},  // the keyword ends in a blank
  };
  for (const Case &c : cases) {
    char line[300];
    snprintf(line, sizeof line, "%s", c.line);
    const uint16_t at = c.parse(line);
    EXPECT_EQ(getFeatureCfgDataType(), c.type) << c.line;
    if (c.field)
      EXPECT_EQ(line[at - 1] == '[' || line[at - 1] == ' ', true) << c.line;
    else
      EXPECT_EQ(at, 0) << c.line;
  }
  char longLine[400];
  memset(longLine, 'x', sizeof longLine);
  longLine[0] = '\t';
  longLine[399] = 0;
  IgnoreFeatureCfgWhiteSpace(longLine);
  EXPECT_EQ(strlen(longLine), 255u);
}

TEST(FactoryCfgParser, WidthsValuesAndPacking) {
  struct Width {
    const char *line;
    int bits;
  } widths[] = {{"x [0-7] = 1", 3},          {"x [0-0FFh] = 1", 8},        {"x [0-0FFFFh] = 1", 16},
                {"x [0-0] = 1", 0},          {"x [0-80000000h] = 1", 32},  {"x [0-4294967295] = 1", 32},
                {"x [7] = 1", 0},            {"x [0- 65535] = 1", 16}};
  for (const Width &w : widths) EXPECT_EQ(getFeatureCfgDataNumSize(w.line, 2), w.bits) << w.line;

  EXPECT_EQ(getFeatureCfgDataNumBufSize("x [0-0FFh] = ", 8, 0, 0), -1);
  struct Pack {
    const char *line;
    int width;
    uint8_t carry;
    int carryBits;
    int bytes, used;
    std::vector<uint8_t> value;
  } packs[] = {
      {"x [0-0Fh] = 5", 4, 0, 0, 1, 4, {0x05}},
      {"x [0-0Fh] = A ; ok", 4, 0x05, 4, 1, 0, {0xA5}},
      {"x [0-0FFFFh] = 1234", 16, 0, 0, 2, 0, {0x34, 0x12}},
      {"x [0-7] = 3", 3, 0x01, 1, 1, 4, {0x07}},
  };
  for (const Pack &p : packs) {
    EXPECT_EQ(getFeatureCfgDataNumBufSize(p.line, p.width, p.carry, p.carryBits), p.bytes) << p.line;
    EXPECT_EQ(getFeatureCfgDataNumBufUsed(), p.used) << p.line;
    uint8_t out[8] = {};
    getFeatureCfgDataNum(out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + p.bytes), p.value) << p.line;
  }
  const char *text = "Name [\"5\"] = \"ABCDE\"";
  EXPECT_EQ(getFeatureCfgDataCharSize(text, 6), 5);
  char dest[8] = "zzzzzzz";
  getFeatureCfgDataChar(text, 4, dest);
  EXPECT_STREQ(dest, "zzzzzzz");
  getFeatureCfgDataChar(text, 5, dest);
  EXPECT_EQ(std::string(dest, 5), "ABCDE");
  EXPECT_EQ(isOrviaFeatureCfgSignature(0x47434647), 1);
  EXPECT_EQ(isOrviaUserInfoAreaSignature(0x5A5A5A5A), 1);
  EXPECT_EQ(isOrviaActiveConfigAreaSignature(0xFADEFADF), 0);
}

// A feature configuration file of 256 bytes: signature, control word, ids,
// versions, padding to the checksum at 252.
std::string FeatureFile(const char *ssvid = "1D7A", const char *ssdid = "412", const char *signature = "47434647",
                        bool checksum = true) {
  std::string t = "; Feature configuration\r\n";
  t += std::string("FCFG Signature  [0-FFFFFFFFh] = ") + signature + "\r\n";
  t += "Personality Control [0-FFFFFFFFh] = 2\r\n";
  t += std::string("subsystem vendor ID [0-FFFFh] = ") + ssvid + "\r\n";
  t += std::string("subsystem device ID [0-FFFFh] = ") + ssdid + "\r\n";
  t += "Major version [0-FFh] = 1\r\nMinor Version [0-FFh] = 2\r\nSubminor Version [0-FFh] = 3\r\n";
  t += "Update version [0-FFh] = 4\r\nReserved bytes [\"236\"] = \"\"\r\n";
  if (checksum) t += "Feature checksum [0-FFFFFFFFh] = 0\r\n";
  return t;
}

uint32_t Compile(const std::string &text, int32_t vcx, Bytes &area, uint32_t region = 0xA6, uint16_t ssdid = 0x0412) {
  FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
  const uint32_t st = FeatureCfgCompileStream(f, vcx, 0x1D7A, ssdid, area.data(), static_cast<uint32_t>(area.size()),
                                              region);
  fclose(f);
  return st;
}

TEST(FeatureCfgCompile, AreaLayoutAndChecksum) {
  Bytes area(256, 0xEE);
  ASSERT_EQ(Compile(FeatureFile(), 21, area), 0u);
  EXPECT_EQ(Word(area, 0), 0x47434647u);
  EXPECT_EQ(Word(area, 4), 2u);
  EXPECT_EQ(Word(area, 8), 0x04121D7Au);
  EXPECT_EQ(Word(area, 12), 0x04030201u);
  EXPECT_EQ(area[16], 0);  // the declared string length in zero bytes
  EXPECT_EQ(hbafixture::WordSum(area, 256), 0u);
  // Bit fields pack from the low bits of one byte.
  Bytes packed(16, 0);
  ASSERT_EQ(Compile("FCFG Signature  [0-FFFFFFFFh] = 47434647\r\nLow nibble [0-0Fh] = 5\r\nHigh nibble [0-0Fh] = A\r\n"
                    "Whole byte [0-0FFh] = 3C\r\nchecksum [0-FFFFFFFFh] = 0\r\n",
                    21, packed),
            0u);
  EXPECT_EQ(packed[4], 0xA5);
  EXPECT_EQ(packed[5], 0x3C);
  // A zero device id takes the adapter's.
  Bytes own(256);
  ASSERT_EQ(Compile(FeatureFile("1D7A", "0"), 21, own, 0xA6, 0x0A5F), 0u);
  EXPECT_EQ(own[10], 0x5F);
  EXPECT_EQ(own[11], 0x0A);
}

TEST(FeatureCfgCompile, Refusals) {
  struct Case {
    const char *name;
    std::string text;
    int32_t vcx;
    uint32_t region, size, status;
  } cases[] = {
      {"no signature line", FeatureFile("1D7A", "412", "12345678"), 21, 0xA6, 256, 35},
      {"signature on another family", FeatureFile(), 16, 0xA6, 256, 35},
      {"signature found later on 25", FeatureFile(), 25, 0xA6, 256, 0},
      {"zero device id on another family", FeatureFile("1D7A", "0"), 16, 0xA6, 256, 11},
      {"other device id", FeatureFile("1D7A", "413"), 21, 0xA6, 256, 11},
      {"other vendor id", FeatureFile("1077"), 21, 0xA6, 256, 11},
      {"other vendor, no device line", "FCFG Signature  [0-FFFFFFFFh] = 47434647\r\nsubsystem vendor ID [0-FFFFh] = 1077\r\n"
                                       "checksum [0-FFFFFFFFh] = 0\r\n", 21, 0xA6, 256, 11},
      {"other vendor on 0x13", "subsystem vendor ID [0-FFFFh] = 1077\r\n", 21, 0x13, 256, 11},
      {"no checksum line", FeatureFile("1D7A", "412", "47434647", false), 21, 0xA6, 256, 15},
      {"beyond the area", FeatureFile(), 21, 0xA6, 200, 15},
      {"long line", "; " + std::string(300, 'x') + "\r\n", 21, 0xA6, 256, 15},
      {"string over 512 bytes", "Text [\"600\"] = \"\"\r\n", 21, 0xA6, 1024, 15},
      {"number without a value", "Number field [0-FFh] = \r\n", 21, 0xA6, 256, 15},
      {"empty file", "", 21, 0xA6, 256, 13},
  };
  for (const Case &c : cases) {
    Bytes area(c.size, 0);
    EXPECT_EQ(Compile(c.text, c.vcx, area, c.region), c.status) << c.name;
  }
}

using cnacfgtest::K0;
using cnacfgtest::MfgPort;
using cnacfgtest::O0;
using cnacfgtest::T0;

class FactoryCfgHost : public cnacfgtest::MfgHost {
 protected:
  void TearDown() override {
    StopHost();
    uOEMType = 0;
  }
};

TEST_F(FactoryCfgHost, FeatureConfigurationUpdates) {
  Start("", "fault.SDUpdateOptionRomEx2@0xA6 = 0x20000100 x1\n");
  const std::string good = dir_.Write("f.dat", FeatureFile()), other = dir_.Write("o.dat", FeatureFile("1D7A", "413")),
                    unsigned_ = dir_.Write("u.dat", FeatureFile("1D7A", "412", "0"));
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToHBAPort(record(T0), good.c_str(), 6), 0u);
  Bytes area = Region(T0, 0xA6);
  EXPECT_EQ(Word(area, 0), 0x47434647u);
  EXPECT_EQ(hbafixture::WordSum(area, 256), 0u);
  EXPECT_EQ(UpdateOrviaAdapterFeatureConfigAreaFromFile(record(O0), good.c_str()), 201u);  // the scripted answer
  struct Case {
    const char *name;
    uint32_t (*fn)(SDMDevice *, const char *, uint32_t);
    MfgPort port;
    std::string path;
    uint32_t family, status;
  } cases[] = {
      {"other device id", ZMFGUpdateFeatureConfigAreaFromFileToHBAPort, O0, other, 3, 11},
      {"no signature", ZMFGUpdateFeatureConfigAreaFromFileToHBAPort, O0, unsigned_, 3, 35},
      {"orvia fn on tamra", ZMFGUpdateFeatureConfigAreaFromFileToOrviaHBAPort, T0, good, 3, 1802},
      {"first family", ZMFGUpdateFeatureConfigAreaFromFileToHBAPort, K0, good, 3, 1802},
      {"unknown family code", ZMFGUpdateFeatureConfigAreaFromFileToHBAPort, O0, good, 4, 1802},
      {"missing file", ZMFGUpdateFeatureConfigAreaFromFileToHBAPort, O0, "/nonexistent", 3, 1},
  };
  for (const Case &c : cases) {
    const std::vector<Bytes> before = Flash(c.port);
    EXPECT_EQ(c.fn(record(c.port), c.path.c_str(), c.family), c.status) << c.name;
    EXPECT_EQ(Flash(c.port), before) << c.name;
  }
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToHBAPort(nullptr, good.c_str(), 3), 1802u);
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(good.c_str(), 4, 0xFFFF), 8u);
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(other.c_str(), 3, 0xFFFF), 1802u);
  uOEMType = 3;  // the mismatch does not count as a failure in this OEM mode
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(other.c_str(), 3, 0xFFFF), 11u);
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToAllHBAs(good.c_str(), 6, 0x0412), 0u);
  EXPECT_EQ(ZMFGUpdateFeatureConfigAreaFromFileToAllTamraHBAPort(other.c_str(), 6, 0xFFFF), 1803u);
}

std::string UserInfoFile(const char *signature = "5A5A5A5A", const char *ssvid = "1D7A", bool checksum = true) {
  std::string t = std::string("Signature  [0-FFFFFFFFh] = ") + signature + "\r\n";
  if (checksum) t += "Checksum [0-FFFFFFFFh] = 0\r\n";
  t += std::string("Subsystem vendor ID [0-FFFFh] = ") + ssvid + "\r\nSubsystem device ID [0-FFFFh] = 412\r\n";
  t += "File Version Major [0-FFh] = 1\r\nOwner [\"11\"] = \"ABCDEFGHIJK\"\r\n";
  return t;
}

uint32_t Sum32(const Bytes &b, uint32_t bytes) { return hbafixture::WordSum(b, bytes); }
uint32_t Sum16(const Bytes &b, uint32_t bytes) {
  uint32_t s = 0;
  for (uint32_t i = 0; i + 2 <= bytes; i += 2) s += b[i] | b[i + 1] << 8;
  return s & 0xFFFF;
}

TEST_F(FactoryCfgHost, UserInformationAreas) {
  // S/0: an Orvia adapter whose user-information region is smaller than the
  // 3072 bytes the area takes.
  Start("", "", "", "", "[adapter S]\ndevice = 0x8031\nsubvendor = 0x1D7A\nsubsystem = 0x0412\nflash_layout = 0x80:0x400\n",
        1);
  const std::string good = dir_.Write("u.dat", UserInfoFile()), zero = dir_.Write("z.dat", UserInfoFile("5A5A5A5A", "0")),
                    foreign = dir_.Write("f.dat", UserInfoFile("5A5A5A5A", "1077")),
                    unsigned_ = dir_.Write("n.dat", UserInfoFile("12345678")),
                    noChecksum = dir_.Write("c.dat", UserInfoFile("5A5A5A5A", "1D7A", false));
  EXPECT_EQ(ZMFGUpdateUserInfoRegionFromFileToHBAPort(record(O0), good.c_str(), 3), 0u);
  Bytes area = Region(O0, 0x80);
  EXPECT_EQ(Word(area, 0), 0x5A5A5A5Au);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(area.data() + 13), 11), "ABCDEFGHIJK");
  EXPECT_EQ(Sum32(area, 24), 0u);
  EXPECT_EQ(UpdateAdapterUserInfoAreaFromFile(record(T0), zero.c_str()), 0u);
  EXPECT_EQ(UpdateAdapterUserInfoAreaFromFile(record(static_cast<MfgPort>(4)), noChecksum.c_str()), 0u);
  Bytes small = Region(static_cast<MfgPort>(4), 0x80);
  EXPECT_EQ(Sum32(small, 20), 0u);  // the checksum at 4, over the file's 17 bytes
  EXPECT_NE(Word(small, 4), 0u);
  // First family: no ids or signature checked, texts skipped, checksum at 0.
  EXPECT_EQ(ZMFGUpdateUserInfoRegionFromFileToK9THBAPort(record(K0), foreign.c_str(), 2), 0u);
  Bytes k9t = Region(K0, 0x80);
  EXPECT_EQ(Sum32(k9t, 12), 0u);  // words below the 17 bytes written less four
  EXPECT_EQ(k9t[17], 0xFF);
  struct Case {
    const char *name;
    std::string path;
    uint32_t family, status;
  } cases[] = {{"foreign vendor", foreign, 3, 11}, {"no signature", unsigned_, 3, 35}, {"wrong family", good, 6, 1600}};
  for (const Case &c : cases) {
    const std::vector<Bytes> before = Flash(O0);
    EXPECT_EQ(ZMFGUpdateUserInfoRegionFromFileToOrviaHBAPort(record(O0), c.path.c_str(), c.family), c.status)
        << c.name;
    EXPECT_EQ(Flash(O0), before) << c.name;
  }
  EXPECT_EQ(ZMFGUpdateUserInfoRegionFromFileToAllHBAs(foreign.c_str(), 3, 0xFFFF), 1600u);
  EXPECT_EQ(ZMFGUpdateUserInfoRegionFromFileToAllHBAs(good.c_str(), 3, 0x0999), 0u);
}

std::string ActiveFile(bool signature = true, const std::string &checksum = "0") {
  std::string t = signature ? "Signature  [0-FFFFFFFFh] = FADEFADE\r\n"
                            : "First byte [0-0FFh] = DE\r\nSecond byte [0-0FFh] = FA\r\nThird byte [0-0FFh] = DE\r\n"
                              "Fourth byte [0-0FFh] = FA\r\n";
  t += "Config Bit Mask [0-FFFFh] = 3\r\nMax Bandwidth [0-FFh] = 64\r\nMin Bandwidth [0-FFh] = 0A\r\n";
  t += "Checksum [0-FFFFh] = " + checksum + "\r\n";
  return t;
}

TEST_F(FactoryCfgHost, ActiveAndDefaultConfigurationAreas) {
  Start("", "", "fault.SDUpdateOptionRomEx2@0x91 = 0x20000064 x1\n");
  const std::string good = dir_.Write("a.dat", ActiveFile()), fallback = dir_.Write("b.dat", ActiveFile(false)),
                    nonzero = dir_.Write("c.dat", ActiveFile(true, "1234"));
  struct Case {
    const char *name;
    uint32_t (*fn)(SDMDevice *, const char *, uint32_t);
    MfgPort port;
    std::string path;
    uint32_t family, region, status;
  } cases[] = {
      {"active, orvia", ZMFGUpdateActiveCfgFromFileToHBAPort, O0, good, 3, 0x93, 0},
      {"default, first family", ZMFGUpdateDefaultCfgFromFileToHBAPort, K0, good, 2, 0x91, 0},
      {"fallback signature, orvia", ZMFGUpdateDefaultCfgFromFileToOrviaHBAPort, O0, fallback, 3, 0x91, 0},
      {"checksum field not zero", ZMFGUpdateActiveCfgFromFileToK9THBAPort, K0, nonzero, 2, 0x93, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.fn(record(c.port), c.path.c_str(), c.family), c.status) << c.name;
    Bytes area = Region(c.port, c.region);
    EXPECT_EQ(Sum16(area, 10), 0u) << c.name;  // the checksum ends the fields at 10
    EXPECT_EQ(area[4], 3) << c.name;
  }
  struct Refusal {
    const char *name;
    uint32_t (*fn)(SDMDevice *, const char *, uint32_t);
    MfgPort port;
    std::string path;
    uint32_t family, status;
  } refusals[] = {
      {"fallback signature, tamra", ZMFGUpdateActiveCfgFromFileToTamraHBAPort, T0, fallback, 6, 35},
      {"write fails", ZMFGUpdateDefaultCfgFromFileToTamraHBAPort, T0, good, 6, 1804},
      {"wrong family", ZMFGUpdateActiveCfgFromFileToHBAPort, T0, good, 2, 1803},
      {"unknown code", ZMFGUpdateDefaultCfgFromFileToHBAPort, T0, good, 9, 1804},
  };
  for (const Refusal &c : refusals) {
    const std::vector<Bytes> before = Flash(c.port);
    EXPECT_EQ(c.fn(record(c.port), c.path.c_str(), c.family), c.status) << c.name;
    EXPECT_EQ(Flash(c.port), before) << c.name;
  }
  EXPECT_EQ(ZMFGUpdateActiveCfgFromFileToAllHBAs(fallback.c_str(), 6, 0xFFFF), 1803u);
  EXPECT_EQ(ZMFGUpdateActiveCfgFromFileToAllHBAs(good.c_str(), 2, 0xFFFF), 0u);
  EXPECT_EQ(ZMFGUpdateDefaultCfgFromFileToAllHBAs(good.c_str(), 5, 0xFFFF), 8u);
}

}  // namespace
