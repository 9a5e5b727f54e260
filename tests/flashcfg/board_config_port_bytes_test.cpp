// The per-port FEC and credit recovery bytes of the FC board configuration
// region, reached through a board configuration template of the tests' own,
// and the checksum routine of the region.
#include "core/PadmPreference.h"
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/BoardConfigPortBytes.h"
#include "flashcfg/BoardConfigSurvey.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/flashcfg_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace flashcfgtest;

namespace {

struct Port {
  uint32_t e, f;
};
const Port kFourPorts[] = {{818, 822}, {1778, 1782}, {2738, 2742}, {3698, 3702}};
const Port kOrviaPorts[] = {{130, 1018}, {1154, 2042}};

// A template of the family: signature and checksum, per port a credit
// recovery field at the enable byte and a FEC field at the FEC byte, then
// the SerDes part.
// With withoutPort1Fec, port 1's FEC byte is a plain field behind an
// earlier FEC field, which does not reach it (a template of the same length).
BoardConfigFile MakeTemplate(const BoardConfigFamily &f, uint32_t serdesSignature, bool checksums = true,
                             bool withoutPort1Fec = false) {
  BoardConfigFile b;
  b.text = "; board configuration template\r\n";
  b.Field("Signature", 32, f.boardSignature);
  if (checksums) b.BoardChecksum();
  b.Field("Subsystem vendor id", 16, 0).Field(withoutPort1Fec ? "HostFECsupport lane" : "Subsystem device id", 16, 0);
  const bool orvia = f.vcx == 24;
  const Port *ports = orvia ? kOrviaPorts : kFourPorts;
  for (int i = 0; i < (orvia ? 2 : 4); ++i) {
    b.PadTo(ports[i].e).Field(orvia ? "Training enable" : "BB_SC_N enable", 8, 0);
    b.PadTo(ports[i].f).Field(i == 0 && withoutPort1Fec ? "Plain option  " : "HostFECsupport", 8, 0);
  }
  b.PadTo(f.serdesStart).Field("Serdes Signature", 32, serdesSignature);
  b.Field("Reserved", 32, 0);
  if (checksums) b.SerdesChecksum();
  for (uint32_t i = 0; i < 4; ++i) b.Field("Lane tuning", 32, 0);
  return b;
}

// The adapter's copy: a recognisable pattern, the family signature at 0.
std::vector<uint8_t> Region(const BoardConfigFamily &f) {
  std::vector<uint8_t> r(f.regionSize);
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i * 13 + 5);
  for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(f.boardSignature >> (8 * i));
  return r;
}

uint32_t WordSum(const std::vector<uint8_t> &b, size_t from, size_t to) {
  uint32_t s = 0;
  for (size_t i = from; i < to; i += 4) s += Le32At(b, i);
  return s;
}

FwAreaAdapterInfo Adapter(const BoardConfigFamily &f) { return {f.vcx, 1, 0x0E21, 0x1D7A, 0}; }

struct Fixture {
  TempDir dir;
  std::string path;
  size_t end;  // end of the template's last field
  Fixture(const BoardConfigFamily &f, uint32_t serdesSignature, bool checksums = true) {
    BoardConfigFile t = MakeTemplate(f, serdesSignature, checksums);
    path = dir.Write("fbc.dat", t.text);
    end = t.bytes.size();
  }
};

// The FEC byte a read of every port gives for port 1 (0xFE: not reached).
int ReadPort1(const std::string &path, const std::vector<uint8_t> &region) {
  FwAreaAdapterInfo a = Adapter(kVarekFamily);
  std::vector<uint8_t> copy = region;
  FecDataInfo info{};
  info.FECPort1 = info.FECPort2 = info.FECPort3 = info.FECPort4 = 0xFE;
  const uint32_t st = AccessBoardConfigFECWithTemplate(&a, path.c_str(), &info, copy.data(), copy.size());
  return st == 0 ? info.FECPort1 : -static_cast<int>(st);
}

// An installation folder of the test's own with its tmp folder, in use for
// the test's lifetime; no survey of this process is kept before or after.
struct Installation {
  TempDir dir;
  std::string previous = PADMGetInstallationDir();
  Installation() {
    mkdir(dir.Path("tmp").c_str(), 0755);
    mkdir(dir.Path("data").c_str(), 0755);
    const std::string root = dir.Path("tmp").substr(0, dir.Path("tmp").size() - 4);
    PADMSetInstallationDir(root.c_str(), static_cast<int>(root.size() + 1));
    fwarea::ForgetBoardConfigSurveys();
  }
  ~Installation() {
    PADMSetInstallationDir(previous.c_str(), static_cast<int>(previous.size() + 1));
    fwarea::ForgetBoardConfigSurveys();
  }
};

fwarea::BoardConfigSurveyKey KeyOf(const std::string &path) {
  const std::string text = ReadFile(path);
  return {path.substr(path.rfind('/') + 1), text.size(), fwarea::Digest64(text.data(), text.size()),
          kVarekFamily.vcx, kVarekFamily.regionSize};
}

void WriteRecord(const std::string &path, const std::string &bytes, mode_t mode) {
  unlink(path.c_str());
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

TEST(BoardConfigFec, ReadsEnableAndFecBitsOfEachPort) {
  Fixture fx(kVarekFamily, kVarekFamily.serdesSignature);
  std::vector<uint8_t> region = Region(kVarekFamily);
  // Port 1 on; port 2 enable bit clear (FEC bit set): off; port 3 FEC bit
  // clear: off; port 4 on among other bits.
  const uint8_t e[4] = {0x01, 0xFE, 0x01, 0xF9}, fb[4] = {0x02, 0xFF, 0xFD, 0x06};
  for (int i = 0; i < 4; ++i) region[kFourPorts[i].e] = e[i], region[kFourPorts[i].f] = fb[i];
  const std::vector<uint8_t> before = region;
  FwAreaAdapterInfo a = Adapter(kVarekFamily);
  FecDataInfo info{};
  info.FECPort1 = info.FECPort2 = info.FECPort3 = info.FECPort4 = 0xFE;
  ASSERT_EQ(AccessBoardConfigFECWithTemplate(&a, fx.path.c_str(), &info, region.data(), region.size()), 0u)
      << GetFwAreaLastError();
  EXPECT_EQ(std::vector<int>({info.FECPort1, info.FECPort2, info.FECPort3, info.FECPort4}),
            std::vector<int>({1, 0, 0, 1}));
  EXPECT_EQ(region, before);  // a read changes nothing, checksums included

  // One port selected: only its byte of the record is filled.
  FecDataInfo one{};
  one.PortNumber = 4;
  one.FECPort1 = one.FECPort2 = one.FECPort3 = 0xFE;
  ASSERT_EQ(AccessBoardConfigFECWithTemplate(&a, fx.path.c_str(), &one, region.data(), region.size()), 0u);
  EXPECT_EQ(std::vector<int>({one.FECPort1, one.FECPort2, one.FECPort3, one.FECPort4}),
            std::vector<int>({0xFE, 0xFE, 0xFE, 1}));
}

TEST(BoardConfigFec, SetChangesOnlyTheTwoBitsAndRedoesBothChecksums) {
  struct Case {
    const char *what;
    const BoardConfigFamily *family;
    uint8_t portNumber;
    uint8_t value;
    bool twoPortBoard;  // FEC bytes of ports 3 and 4 read 0xFF
    std::vector<int> changed;
  } cases[] = {
      {"all ports on, two-port board", &kDovoFamily, 0, 2, true, {1, 2}},
      {"all ports off", &kVarekFamily, 0, 0, false, {1, 2, 3, 4}},
      {"port 3 alone on", &kVarekFamily, 3, 1, false, {3}},
      {"port 3 of a two-port board", &kDovoFamily, 3, 1, true, {}},
      {"port 1 of the oldest family with a board configuration", &kOrviaFamily, 1, 1, false, {1}},
      {"all ports of that family: ports 3 and 4 never touched", &kOrviaFamily, 0, 0, false, {1, 2}},
  };
  for (const Case &c : cases) {
    const BoardConfigFamily &f = *c.family;
    Fixture fx(f, f.serdesSignature);
    std::vector<uint8_t> region = Region(f);
    const Port *ports = f.vcx == 24 ? kOrviaPorts : kFourPorts;
    const int count = f.vcx == 24 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
      region[ports[i].e] = c.value ? 0xA4 : 0xAD;  // the bits start the other way round
      region[ports[i].f] = c.value ? 0x51 : 0x53;
      if (c.twoPortBoard && i >= 2) region[ports[i].f] = 0xFF;
    }
    std::vector<uint8_t> want = region;
    for (int port : c.changed) {
      want[ports[port - 1].e] = c.value ? 0xA5 : 0xAC;
      want[ports[port - 1].f] = c.value ? 0x53 : 0x51;
    }
    FwAreaAdapterInfo a = Adapter(f);
    FecDataInfo info{};
    info.PortNumber = c.portNumber;
    info.Command = 1;
    info.FECPort1 = info.FECPort2 = info.FECPort3 = info.FECPort4 = c.value;
    ASSERT_EQ(AccessBoardConfigFECWithTemplate(&a, fx.path.c_str(), &info, region.data(), region.size()), 0u)
        << c.what << ": " << GetFwAreaLastError();
    // Both checksum words (bytes 4 and the SerDes start + 8 of the template)
    // make their parts add up to 0; every other byte is as wanted.
    EXPECT_EQ(WordSum(region, 0, f.serdesStart), 0u) << c.what;
    EXPECT_EQ(WordSum(region, f.serdesStart, fx.end), 0u) << c.what;
    for (size_t at : {size_t(4), size_t(f.serdesStart + 8)})
      for (size_t i = 0; i < 4; ++i) want[at + i] = region[at + i];
    EXPECT_EQ(region, want) << c.what;
  }
}

TEST(BoardConfigFec, RefusalsLeaveRecordAndBufferAlone) {
  struct Case {
    const char *what;
    uint32_t serdesSignature;
    bool checksums;
    uint32_t size;
    uint32_t status;
  } cases[] = {
      {"SerDes signature of another family", kDovoFamily.serdesSignature, true, 0x20000, 35},
      {"template without checksum fields", kVarekFamily.serdesSignature, false, 0x20000, 15},
      {"buffer shorter than the template's fields", kVarekFamily.serdesSignature, true, 0x1000, 15},
  };
  for (const Case &c : cases) {
    Fixture fx(kVarekFamily, c.serdesSignature, c.checksums);
    std::vector<uint8_t> region = Region(kVarekFamily);
    region.resize(c.size);
    const std::vector<uint8_t> before = region;
    FwAreaAdapterInfo a = Adapter(kVarekFamily);
    FecDataInfo info{};
    info.Command = 1;
    info.FECPort1 = 1;
    ASSERT_EQ(AccessBoardConfigFECWithTemplate(&a, fx.path.c_str(), &info, region.data(), c.size), c.status)
        << c.what;
    EXPECT_EQ(region, before) << c.what;
    AdapterBBCRInfo bbcr{};
    bbcr.Command = 1;
    bbcr.BBCR_Port1_Enable = 1;
    EXPECT_EQ(AccessBoardConfigBBCRWithTemplate(&a, fx.path.c_str(), &bbcr, region.data(), c.size), c.status)
        << c.what;
    EXPECT_EQ(region, before) << c.what;
  }
  FwAreaAdapterInfo a = Adapter(kVarekFamily);
  std::vector<uint8_t> region = Region(kVarekFamily);
  EXPECT_EQ(AccessBoardConfigFECWithTemplate(&a, "/nonexistent/fbc.dat", nullptr, region.data(), 16), 364u);
  EXPECT_EQ(AccessAdapterFECSettings(nullptr, nullptr, region.data(), 16, 0xBA), 8u);
}

TEST(BoardConfigBbcr, ReadsAndWritesEnableAndBbScN) {
  Fixture fx(kVarekFamily, kVarekFamily.serdesSignature);
  FwAreaAdapterInfo a = Adapter(kVarekFamily);
  std::vector<uint8_t> region = Region(kVarekFamily);
  region[818] = 0x58;  // enable, BB_SC_N 5
  region[1778] = 0x9B;  // enable, BB_SC_N 9, bits 0-2 set
  region[2738] = 0x00;
  region[3698] = 0xF7;  // disabled, BB_SC_N 15
  const std::vector<uint8_t> before = region;
  AdapterBBCRInfo info{};
  ASSERT_EQ(AccessBoardConfigBBCRWithTemplate(&a, fx.path.c_str(), &info, region.data(), region.size()), 0u)
      << GetFwAreaLastError();
  EXPECT_EQ(region, before);
  const int want[4][2] = {{1, 5}, {1, 9}, {0, 0}, {0, 15}};
  for (unsigned p = 1; p <= 4; ++p) {
    EXPECT_EQ(AdapterBBCRInfoPort(&info, p)->Enable, want[p - 1][0]) << p;
    EXPECT_EQ(AdapterBBCRInfoPort(&info, p)->Configured, want[p - 1][1]) << p;
  }

  // Write port 2: disabled with BB_SC_N 5 keeps bits 0-2 (0x9B -> 0x53); a
  // BB_SC_N of 17 keeps its low four bits.
  AdapterBBCRInfo set{};
  set.Command = 1;
  set.PortNumber = 2;
  set.BBCR_Port2_Enable = 0;
  set.BBCR_Port2_Configured = 5;
  ASSERT_EQ(AccessBoardConfigBBCRWithTemplate(&a, fx.path.c_str(), &set, region.data(), region.size()), 0u);
  EXPECT_EQ(region[1778], 0x53);
  EXPECT_EQ(region[818], 0x58);
  set.PortNumber = 0;
  for (unsigned p = 1; p <= 4; ++p) AdapterBBCRInfoPort(&set, p)->Enable = 1, AdapterBBCRInfoPort(&set, p)->Configured = 17;
  ASSERT_EQ(AccessBoardConfigBBCRWithTemplate(&a, fx.path.c_str(), &set, region.data(), region.size()), 0u);
  EXPECT_EQ(std::vector<int>({region[818], region[1778], region[2738], region[3698]}),
            std::vector<int>({0x18, 0x1B, 0x18, 0x1F}));
  EXPECT_EQ(WordSum(region, 0, 0x1200), 0u);
  EXPECT_EQ(WordSum(region, 0x1200, fx.end), 0u);
}

// A walk's survey is kept as a record that later commands use for the same
// template bytes, and only a whole record of the program's own.
TEST(BoardConfigSurvey, RecordsServeTheSameTemplateOnlyWholeAndOwn) {
  Installation inst;
  Fixture fx(kVarekFamily, kVarekFamily.serdesSignature);
  std::vector<uint8_t> region = Region(kVarekFamily);
  region[818] = 0x01, region[822] = 0x02;  // port 1 on
  ASSERT_EQ(ReadPort1(fx.path, region), 1) << GetFwAreaLastError();
  const fwarea::BoardConfigSurveyKey key = KeyOf(fx.path);
  const std::string record = fwarea::BoardConfigSurveyPath(key);
  ASSERT_EQ(record, inst.dir.Path("tmp/fbc.dat.walk-25"));
  struct stat st;
  ASSERT_EQ(lstat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const std::string written = ReadFile(record);
  fwarea::BoardConfigSurvey walked;
  ASSERT_TRUE(fwarea::DecodeBoardConfigSurvey(written, key, &walked));
  EXPECT_EQ(walked.fecPorts, 0x0F);
  EXPECT_EQ(walked.bbcrPorts, 0x0F);
  EXPECT_EQ(walked.boardChecksumAt, 4u);

  // A later command takes the record as it is: one that says no field
  // reaches port 1 leaves port 1 unread.
  fwarea::BoardConfigSurvey other = walked;
  other.fecPorts = 0x0E;
  WriteRecord(record, fwarea::EncodeBoardConfigSurvey(key, other), 0600);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 0xFE);

  // Any byte changed, a record anyone may write, or one reached through a
  // link: the template is walked again, and the record made whole again.
  const std::string forged = fwarea::EncodeBoardConfigSurvey(key, other);
  for (size_t i = 0; i < forged.size(); ++i) {
    std::string flipped = forged;
    flipped[i] = static_cast<char>(flipped[i] ^ (i % 2 ? 0x01 : 0x80));
    WriteRecord(record, flipped, 0600);
    fwarea::ForgetBoardConfigSurveys();
    ASSERT_EQ(ReadPort1(fx.path, region), 1) << "byte " << i;
    ASSERT_EQ(ReadFile(record), written) << "byte " << i;
  }
  WriteRecord(record, forged, 0622);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 1);
  unlink(record.c_str());
  WriteRecord(inst.dir.Path("forged"), forged, 0600);
  ASSERT_EQ(symlink(inst.dir.Path("forged").c_str(), record.c_str()), 0);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 1);
  EXPECT_EQ(ReadFile(inst.dir.Path("forged")), forged);  // the link's target is left alone

  // A record of the installation's data folder (as the build writes those
  // of its own templates) serves as well, before one of the tmp folder;
  // not one others may write.
  const std::string shipped = inst.dir.Path("data/fbc.dat.walk-25");
  unlink(record.c_str());
  WriteRecord(record, written, 0600);
  WriteRecord(shipped, forged, 0600);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 0xFE);
  chmod(shipped.c_str(), 0666);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 1);
  unlink(shipped.c_str());

  // The template changed: its bytes have no record yet, whatever the old
  // record says.
  unlink(record.c_str());
  WriteRecord(record, written, 0600);
  const BoardConfigFile changed = MakeTemplate(kVarekFamily, kVarekFamily.serdesSignature, true, true);
  fx.dir.Write("fbc.dat", changed.text);
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 0xFE);

  // A tmp folder others may write gets no record and none of it is used.
  chmod(inst.dir.Path("tmp").c_str(), 0777);
  unlink(record.c_str());
  fwarea::ForgetBoardConfigSurveys();
  EXPECT_EQ(ReadPort1(fx.path, region), 0xFE);
  EXPECT_NE(lstat(record.c_str(), &st), 0);
  EXPECT_EQ(fwarea::BoardConfigSurveyPath(key), "");
}

// Within one process a template rewritten in place, to the same length and
// in the same second, is not taken for the one walked before.
TEST(BoardConfigSurvey, ATemplateRewrittenInPlaceIsWalkedAgain) {
  Fixture fx(kVarekFamily, kVarekFamily.serdesSignature);
  std::vector<uint8_t> region = Region(kVarekFamily);
  region[818] = 0x01, region[822] = 0x02;
  ASSERT_EQ(ReadPort1(fx.path, region), 1);
  const BoardConfigFile changed = MakeTemplate(kVarekFamily, kVarekFamily.serdesSignature, true, true);
  ASSERT_EQ(changed.text.size(), ReadFile(fx.path).size());
  std::ofstream(fx.path, std::ios::binary | std::ios::in | std::ios::out) << changed.text;
  EXPECT_EQ(ReadPort1(fx.path, region), 0xFE);

  // Record and key: a record of other bytes, family or size, or cut short,
  // is no survey of this template.
  const fwarea::BoardConfigSurveyKey key = KeyOf(fx.path);
  fwarea::BoardConfigSurvey s;
  s.boardChecksumAt = 4, s.serdesChecksumAt = 0x1208, s.serdesStart = 0x1200, s.endOffset = 0x1220, s.fecPorts = 3;
  const std::string record = fwarea::EncodeBoardConfigSurvey(key, s);
  fwarea::BoardConfigSurvey back;
  ASSERT_TRUE(fwarea::DecodeBoardConfigSurvey(record, key, &back));
  EXPECT_EQ(back.endOffset, 0x1220u);
  EXPECT_EQ(back.fecPorts, 3);
  for (int i = 0; i < 4; ++i) {
    fwarea::BoardConfigSurveyKey other = key;
    if (i == 0) other.digest ^= 1;
    if (i == 1) other.vcxType = 27;
    if (i == 2) other.regionSize = 0x3000;
    if (i == 3) other.length += 1;
    EXPECT_FALSE(fwarea::DecodeBoardConfigSurvey(record, other, &back)) << i;
  }
  EXPECT_FALSE(fwarea::DecodeBoardConfigSurvey(record.substr(0, record.size() - 1), key, &back));
  s.serdesChecksumAt = key.regionSize - 2;  // a word that would end beyond the region
  EXPECT_FALSE(fwarea::DecodeBoardConfigSurvey(fwarea::EncodeBoardConfigSurvey(key, s), key, &back));
}

TEST(BoardConfigChecksum, RewritesBothWordsAndAnswersTheSerdesWord) {
  std::vector<uint8_t> region = Region(kVarekFamily);
  const uint32_t serdes = ComputeFCBoardConfigAreaChecksum(region.data(), region.size(), 8, 0x1200, 0x1208, 0xEE00);
  EXPECT_EQ(WordSum(region, 0, 0x1200), 0u);
  EXPECT_EQ(WordSum(region, 0x1200, 0xEE00), 0u);
  EXPECT_EQ(serdes, Le32At(region, 0x1208));

  // Already consistent: nothing changes.
  const std::vector<uint8_t> consistent = region;
  EXPECT_EQ(ComputeFCBoardConfigAreaChecksum(region.data(), region.size(), 8, 0x1200, 0x1208, 0xEE00), serdes);
  EXPECT_EQ(region, consistent);

  // Empty parts store 0.
  EXPECT_EQ(ComputeFCBoardConfigAreaChecksum(region.data(), region.size(), 8, 0, 0x1208, 0), 0u);
  EXPECT_EQ(Le32At(region, 8), 0u);
  EXPECT_EQ(Le32At(region, 0x1208), 0u);

  // A position or an end outside the buffer changes nothing.
  region = consistent;
  EXPECT_EQ(ComputeFCBoardConfigAreaChecksum(region.data(), 0x1000, 8, 0x1200, 0x1208, 0xEE00), 0u);
  EXPECT_EQ(ComputeFCBoardConfigAreaChecksum(region.data(), region.size(), region.size() - 2, 0x1200, 0x1208,
                                             0xEE00),
            0u);
  EXPECT_EQ(region, consistent);
}

}  // namespace
