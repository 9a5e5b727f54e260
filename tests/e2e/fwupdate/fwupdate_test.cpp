// The adapter firmware update verbs as whole program runs: a multiboot image
// written through the dual-bank flow and shown by flashinfo afterwards, and
// every refusal in both forms with the adapter's flash compared before and
// after.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/table_file_builder.h"
#include "tests/support/sandbox.h"

namespace {

// The usage line of updatecli, which names the image kinds.
const char kUpdateUsage[] = "Usage: [identifier] [flashfile] [MBI|BrdCfg|FWPreload|PEPCfg]\r\n";

using hbatest::Sandbox;
using namespace hbatest::flash;

constexpr uint16_t kDovoDevice = 0x2281;
const char kStars[] = "****************************************************\n";
const uint32_t kPrimary[] = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01};
const uint32_t kSecondary[] = {0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02};

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()),
                                              static_cast<std::streamsize>(b.size()));
}

std::string Layout() {
  std::string s = "flash_layout = ";
  char b[32];
  for (const uint32_t *set : {kPrimary, kSecondary})
    for (size_t i = 0; i < 13; ++i) {
      snprintf(b, sizeof b, "0x%X:0x4000, ", set[i]);
      s += b;
    }
  return s + "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n";
}

// The flash the simulated host holds: every region blob and region key.
std::map<std::string, std::string> Flash(const Sandbox &sb) {
  std::map<std::string, std::string> all;
  const std::string blobs = sb.stateDir() + "/blobs";
  if (DIR *d = opendir(blobs.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name).rfind("region.", 0) == 0) all[e->d_name] = ReadFile(blobs + "/" + e->d_name);
    closedir(d);
  }
  std::string state = ReadFile(sb.stateDir() + "/state.conf");
  size_t pos = 0;
  while (pos < state.size()) {
    size_t end = state.find('\n', pos);
    if (end == std::string::npos) end = state.size();
    const std::string line = state.substr(pos, end - pos);
    if (line.rfind("region.", 0) == 0 || line.rfind("[adapter", 0) == 0) all["conf " + line] = line;
    pos = end + 1;
  }
  return all;
}

// The size a flash layout text ("0xCODE:0xSIZE, ...") gives the region.
size_t RegionSize(const std::string &layout, uint32_t code) {
  for (size_t at = 0; at < layout.size();) {
    char *end = nullptr;
    const unsigned long c = strtoul(layout.c_str() + at, &end, 16);
    const unsigned long size = strtoul(end + 1, &end, 16);
    if (c == code) return size;
    at = size_t(end - layout.c_str()) + 1;
  }
  return 0;
}

class FwUpdateE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    spec_ = ComponentFamilySpec(ComponentFamily::kDovo, kDovoDevice);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0x13))).payload = StampableConfigTable(0x444F564A);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0xCF))).payload = StampableConfigTable(0x444F5649);
    spec_.regions.at(size_t(IltRegionIndex(spec_, 0xBA))).payload = DovoBoardConfigRegion(0x4000, 0x11, 13);
    spec_.cardLists = {IltCardList{0, {{0x1D7A, kDovoDevice, 0x1D7A, 0x0464}}}};  // the supported board
  }
  // Adapter D of the Dovo family (every set region 16 KiB); O of an older family.
  void fleet(Sandbox &sb, const std::string &dovoKeys = "") {
    const std::string board = sb.workDir() + "/board.bin";
    WriteFile(board, DovoBoardConfigRegion(0x4000, 0x5A, 7));
    sb.writeFleet("[adapter D]\ndevice = 0x2281\nmodel = HX77\nserial = SD\nsubsystem = 0x0464\n" + Layout() +
                  "flash_update_capability = 2\nregion.0xBA.file = " + board + "\n" + dovoKeys +
                  "[adapter O]\ndevice = 0x2432\nmodel = HX24\nserial = SO\n");
  }
  std::string image(Sandbox &sb, const std::string &name, const Bytes &b) {
    const std::string path = sb.workDir() + "/" + name;
    WriteFile(path, b);
    return path;
  }
  IltSpec spec_;
};

std::vector<std::string> Update(const std::string &verb, const std::string &id, const std::string &file,
                                const std::string &kind) {
  std::vector<std::string> w = {"-t", "adapter", verb, id, file};
  if (!kind.empty()) w.push_back(kind);
  return w;
}

std::string TextDoc(bool reboot, const std::string &message) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") +
         "\nMessage: " + message + "\n" + kStars;
}

std::string XmlDoc(bool reboot, const std::string &message) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"FlashUpdate\">\n"
         "<field name=\"Reboot Required\">\n<bool>" + std::string(reboot ? "true" : "false") +
         "</bool></field>\n<field name=\"Message\">\n<string>" + message +
         "</string></field>\n</structure>\n</output>\n";
}

// The MBI update of adapter D refused in both output forms, the flash as it
// was.
void ExpectRefusedMbi(Sandbox &sb, const std::string &file, const std::string &message) {
  sb.plugin({"-t", "adapter", "list"});
  const auto before = Flash(sb);
  EXPECT_EQ(sb.plugin(Update("updatecli", "Adapter_HX77_SD", file, "MBI")).out, TextDoc(false, message));
  auto xml = sb.plugin(Update("update", "Adapter_HX77_SD", file, "MBI"));
  EXPECT_EQ(xml.out, XmlDoc(false, message));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  EXPECT_EQ(Flash(sb), before);
}

TEST_F(FwUpdateE2E, RefusalsLeaveTheFlashUnchanged) {
  Sandbox sb("fwupdate_refusals");
  fleet(sb);
  const std::string good = image(sb, "good.bin", BuildMultibootImage(spec_));
  IltSpec other = spec_;
  other.cardLists = {IltCardList{0, {{0x1D7A, kDovoDevice, 0x1D7A, 0x0999}}}};
  const std::string otherBoard = image(sb, "other.bin", BuildMultibootImage(other));
  const std::string noImage = image(sb, "plain.bin", Bytes(4096, 0x5A));
  const std::string missing = sb.workDir() + "/missing.bin";
  const std::string dovo = "Adapter_HX77_SD";
  struct Case {
    std::string id, file, kind, message;
  } cases[] = {
      {dovo, missing, "MBI", "Failed, File not found"},
      {dovo, good, "XYZ", "Failed, Invalid parameter"},  // no such kind
      {dovo, good, "BrdCfg", "Failed, Feature not supported for this adapter"},
      {dovo, good, "PEPCfg", "Failed, Feature not supported for this adapter"},
      {"Adapter_HX24_SO", good, "FWPreload", "Failed, Feature not supported for this adapter"},
      // Refused by the family's image checks (unknown signature, another
      // board) with the message of an image that is not valid here.
      {dovo, noImage, "MBI", "Failed, File not Valid"},
      {dovo, otherBoard, "mbi", "Failed, File not Valid"},
      {"Adapter_HX99_SX", good, "MBI", "Failed, Invalid parameter"},
  };
  sb.plugin({"-t", "adapter", "list"});  // seeds the simulated host
  const auto before = Flash(sb);
  ASSERT_FALSE(before.empty());
  for (const Case &c : cases) {
    auto text = sb.plugin(Update("updatecli", c.id, c.file, c.kind));
    auto xml = sb.plugin(Update("update", c.id, c.file, c.kind));
    const std::string usage = c.message == "Failed, Invalid parameter" ? kUpdateUsage : "";
    EXPECT_EQ(text.out, TextDoc(false, c.message) + usage) << c.file << " " << c.kind;
    EXPECT_EQ(xml.out, XmlDoc(false, c.message)) << c.file << " " << c.kind;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
    EXPECT_EQ(Flash(sb), before) << c.file << " " << c.kind;
  }
  EXPECT_EQ(sb.plugin({"-t", "adapter", "updatecli", dovo}).out,
            TextDoc(false, "Failed, Invalid Number of parameters") + kUpdateUsage);
  EXPECT_EQ(sb.plugin({"-t", "adapter", "updatecli", dovo, good}).out,
            TextDoc(false, "Failed, Invalid Number of parameters") + kUpdateUsage);
  EXPECT_EQ(Flash(sb), before);
}

// The end of the flash session failing once is tried again, so the next
// update finds no session open; a session another update holds refuses the
// update with its own message and writes nothing.
TEST_F(FwUpdateE2E, TheFlashSessionIsEndedAndAnOpenOneIsShown) {
  {
    Sandbox sb("fwupdate_session_end");
    fleet(sb, "fault.SDEndFlashUpdate = 0x20000065 x1\n");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    const std::string good = image(sb, "good.bin", BuildMultibootImage(spec_));
    // The first update changes components that need a reboot, the second
    // writes the same ones again and is activated online.
    for (int run = 0; run < 2; ++run)
      EXPECT_EQ(sb.plugin(Update("updatecli", "Adapter_HX77_SD", good, "MBI")).out, TextDoc(run == 0, "Success"))
          << run;
  }
  Sandbox sb("fwupdate_session_open");
  fleet(sb, "flash_update_session = 0x5E550007\n");
  const std::string good = image(sb, "good.bin", BuildMultibootImage(spec_));
  ExpectRefusedMbi(sb, good, "Failed, Another flash update of this adapter is in progress");
}

TEST_F(FwUpdateE2E, DispatcherRefusalsLeaveTheFlashUnchanged) {
  struct Case {
    const char *keys, *message;
  } cases[] = {
      {"driver_status_flags = 1\n", "Failed, Command not supported when adapter port in maintenance mode"},
      {"optionrom_flags = 0x21\nmpi_version = 2.1.3\ndriver_attributes = 0x02000000\nlockdown_support = 2\n"
       "lockdown_config = 0x01000001\nlockdown_fw = 0x08000008\n",
       "Failed, Flash Update disabled as FW lockdown mode enabled"},
      // The lockdown state cannot be told: the update does not go on.
      {"optionrom_flags = 0x21\nmpi_version = 255.255.255\ndriver_attributes = 0x02000000\n",
       "Failed, Flash Update disabled as FW lockdown mode enabled"},
      {"driver_version = 7.08.0033.1-1vmw\n", "Failed, Flash Update Error"},  // the hypervisor's inbox driver
  };
  for (const Case &c : cases) {
    Sandbox sb("fwupdate_dispatch");
    fleet(sb, c.keys);
    const std::string good = image(sb, "good.bin", BuildMultibootImage(spec_));
    sb.plugin({"-t", "adapter", "list"});
    const auto before = Flash(sb);
    auto text = sb.plugin(Update("updatecli", "Adapter_HX77_SD", good, "MBI"));
    EXPECT_EQ(text.out, TextDoc(false, c.message)) << c.keys;
    EXPECT_EQ(Flash(sb), before) << c.keys;
  }
}

// With the secured-firmware preference the image is only analysed: nothing
// is written and the update is refused.
TEST_F(FwUpdateE2E, SecuredFirmwarePreferenceOnlyAnalyses) {
  Sandbox sb("fwupdate_secured");
  const std::string stage = sb.workDir() + "/stage";
  ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
  std::ofstream(stage + "/pfadm.properties") << "node.hba.securedfw.flash.enable=1\n";
  sb.setStageDir(stage);
  fleet(sb);
  const std::string good = image(sb, "good.bin", BuildMultibootImage(spec_));
  ExpectRefusedMbi(sb, good, "Failed, Feature not supported for this adapter");
}

// The firmware preload table and the PEP board configuration of a board
// from their data files: the region holds the new table stamped for the
// board, in both forms of the verb.
TEST_F(FwUpdateE2E, PreloadAndPepTablesFromDataFiles) {
  using flashcfgtest::MakePep;
  using flashcfgtest::MakePreload;
  const uint32_t kPreload = 0x54524F56, kPep = 0x5F4C545F;
  auto hex = [](const std::vector<uint8_t> &b) {
    std::string t;
    char c[4];
    for (uint8_t v : b) snprintf(c, sizeof c, "%02x", v), t += c;
    return t;
  };
  struct Case {
    const char *verb, *kind;
    uint32_t region;
    flashcfgtest::TableFile file, written;
    uint8_t fill;
  } cases[] = {
      {"updatecli", "FWPreload", 0x13, MakePreload(kPreload, 0xFFFF, 0, 1, 0, 16),
       MakePreload(kPreload, 0x1D7A, 0x0432, 1, 0, 16), 0xFF},
      {"update", "fwpreload", 0x13, MakePreload(kPreload, 0xFFFF, 0, 1, 0, 16),
       MakePreload(kPreload, 0x1D7A, 0x0432, 1, 0, 16), 0xFF},
      {"updatecli", "PEPCfg", 0xCF, MakePep(kPep, 0, 0xFFFF, 1, 0, 0, 1), MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 1), 0},
      {"update", "PEPCfg", 0xCF, MakePep(kPep, 0, 0xFFFF, 1, 0, 0, 1), MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 1), 0},
  };
  for (const Case &c : cases) {
    Sandbox sb("fwupdate_tables");
    std::vector<uint8_t> pep = MakePep(kPep, 0x1D7A, 0x0432, 1, 0, 0, 0).bytes;
    pep.resize(0x40, 0);
    sb.writeFleet("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
                  "flash_layout = 0x13:0x40, 0xCF:0x40\nregion.0x13 = " +
                  hex(MakePreload(kPreload, 0x1D7A, 0x0432, 1, 0, 9).bytes) + "\nregion.0xCF = " + hex(pep) + "\n");
    const std::string path = sb.workDir() + "/table.dat";
    std::ofstream(path, std::ios::binary) << c.file.text;
    sb.plugin({"-t", "adapter", "list"});
    auto r = sb.plugin(Update(c.verb, "Adapter_HX32_SV", path, c.kind));
    EXPECT_EQ(r.out, std::string(c.verb) == "update" ? XmlDoc(true, "Success") : TextDoc(true, "Success"))
        << c.kind << r.err;
    std::vector<uint8_t> expect = c.written.bytes;
    expect.resize(0x40, c.fill);
    char blob[64];
    snprintf(blob, sizeof blob, "/blobs/region.V.%x", c.region);
    const std::string got = ReadFile(sb.stateDir() + blob);
    EXPECT_EQ(got, std::string(expect.begin(), expect.end())) << c.kind;
  }
}

// The board configuration of a board from its data file: the region holds
// the file's fields with both checksums made right.
TEST_F(FwUpdateE2E, BoardConfigFromADataFile) {
  using namespace flashcfgtest;
  for (const char *verb : {"updatecli", "update"}) {
    Sandbox sb("fwupdate_brdcfg");
    sb.writeFleet("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubvendor = 0x1D7A\nsubsystem = 0x0432\n"
                  "flash_layout = 0xBA:0x20000\n");
    const BoardConfigFile f = MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 2, 1);
    const std::string path = sb.workDir() + "/brdcfg.dat";
    std::ofstream(path, std::ios::binary) << f.text;
    sb.plugin({"-t", "adapter", "list"});
    auto r = sb.plugin(Update(verb, "Adapter_HX32_SV", path, "BrdCfg"));
    EXPECT_EQ(r.out, std::string(verb) == "update" ? XmlDoc(true, "Success") : TextDoc(true, "Success")) << r.err;
    const std::vector<uint8_t> expect = ExpectedRegion(f, kVarekFamily, std::vector<uint8_t>(0x20000, 0xFF));
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/region.V.ba"), std::string(expect.begin(), expect.end())) << verb;
  }
}

TEST_F(FwUpdateE2E, MultibootImageIsWrittenAndShownByFlashInfo) {
  for (bool package : {false, true}) {
    Sandbox sb("fwupdate_mbi");
    sb.setEnv("HBACORE_NO_SLEEP=1");  // the activation's waits
    fleet(sb);
    const Bytes plain = BuildMultibootImage(spec_);
    const std::string path = image(sb, "mbi.bin", package ? WrapInPldmPackage(plain) : plain);
    sb.plugin({"-t", "adapter", "list"});
    const auto before = Flash(sb);
    // The flow asks for a reboot before the new images run (the packaged
    // image through the XML form).
    auto r = sb.plugin(Update(package ? "update" : "updatecli", "Adapter_HX77_SD", path, "MBI"));
    EXPECT_EQ(r.out, package ? XmlDoc(true, "Success") : TextDoc(true, "Success")) << r.err;
    const auto after = Flash(sb);
    EXPECT_NE(after, before);
    // The set that was not running now holds the image's firmware.
    const Bytes &fw = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x01))).payload;
    const std::string written = ReadFile(sb.stateDir() + "/blobs/region.D.2");
    ASSERT_GE(written.size(), fw.size());
    EXPECT_EQ(written.substr(0, fw.size()), std::string(fw.begin(), fw.end()));
    // The memo block now tells of the image and this tool; the update time
    // is the write's.
    auto info = sb.plugin({"-t", "adapter", "-s", "flashinfo", "getcli", "Adapter_HX77_SD"});
    const std::string label = "Last Update Time: ";
    const size_t at = info.out.find(label);
    ASSERT_NE(at, std::string::npos) << info.out;
    const std::string when = info.out.substr(at + label.size(), 19);
    EXPECT_TRUE(std::regex_match(when, std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << when;
    const std::string data = "MBI Version: 12.08.51\n      MBI Build Date: 2024-03-14\n"
                             "      Flash Tool ID: ESX CLI Plugin\n      Flash Tool Version: 01.05.05.00\n"
                             "      Last Update Time: " + when + "\n      Family Firmware Version: 14.02.00\n";
    EXPECT_EQ(info.out, std::string(kStars) + "AdapterFlashInformation:\nMessage: Success\nFlash Info: FlashInfoList:\n"
                            "Data: " + data + kStars);
    auto xmlInfo = sb.plugin({"-t", "adapter", "-s", "flashinfo", "get", "Adapter_HX77_SD"});
    EXPECT_EQ(xmlInfo.out,
              "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"AdapterFlashInformation\">\n"
              "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"Flash Info\">\n"
              "<list type=\"structure\">\n<structure typeName=\"FlashInfoList\">\n<field name=\"Data\">\n<string>" +
                  data + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n");
    EXPECT_TRUE(hbatest::xmlWellFormed(xmlInfo.out));
  }
}

}  // namespace

namespace {

// The cost of a 32 MiB multiboot update with the waits skipped; run on demand
// with --gtest_also_run_disabled_tests (the time is printed).
TEST_F(FwUpdateE2E, DISABLED_LargeImageUpdateTime) {
  Sandbox sb("fwupdate_large");
  fleet(sb);
  sb.setEnv("HBACORE_NO_SLEEP=1");
  Bytes big = BuildMultibootImage(spec_);
  big.resize(32u << 20, 0xA5);
  const std::string path = image(sb, "big.bin", big);
  const auto start = std::chrono::steady_clock::now();
  auto r = sb.plugin(Update("updatecli", "Adapter_HX77_SD", path, "MBI"));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.out, TextDoc(true, "Success")) << r.err;
  printf("32 MiB multiboot update: %lld ms\n", static_cast<long long>(ms));
}

}  // namespace

namespace {

// Multiboot updates of the converged adapters through the dispatcher's rows
// of their families, with the flash compared before and after.
class ConvergedUpdateE2E : public ::testing::Test {
 protected:
  struct Family {
    const char *name;
    ComponentFamily family;
    uint16_t device, subsystem;
    std::string layout;
    IltSpec spec() const {
      IltSpec s = ComponentFamilySpec(family, device);
      s.cardLists = {IltCardList{0, {{0x1D7A, device, 0x1D7A, subsystem}}}};
      // The first family's flow keeps the adapter's VPD, which a blank
      // simulated flash does not hold: its image carries none.
      if (family == ComponentFamily::kK9T) s.regions.erase(s.regions.begin() + IltRegionIndex(s, 0x81));
      return s;
    }
  };
  static Family Earliest() {
    return {"earliest", ComponentFamily::kEarliest, 0x8001, 0x0401,
            "0x2E:0x4000, 0x41:0x4000, 0x45:0x4000, 0x40:0x4000, 0x07:0x4000, 0x01:0x4000, 0x14:0x200, 0x16:0x200, "
            "0x2C:0x200, 0x2D:0x200"};
  }
  static Family K9T() {
    return {"k9t", ComponentFamily::kK9T, 0x8021, 0x0420,
            "0x07:0x4000, 0x4F:0x4000, 0x2E:0x4000, 0x70:0x4000, 0x72:0x20000, 0x73:0x20000, 0x97:0x4000, "
            "0x74:0x4000, 0x81:0x400"};
  }
  static Family Orvia() {
    return {"orvia", ComponentFamily::kOrvia, 0x8031, 0x0410,
            "0x07:0x40000, 0x2E:0x4000, 0xA2:0x40000, 0x4F:0x4000, 0x70:0x4000, 0x72:0x4000, 0x73:0x4000, "
            "0xA4:0x4000, 0x01:0x4000, 0x97:0x4000, 0x81:0x400, 0x14:0x200, 0x16:0x200"};
  }
  static Family Tamra() {
    return {"tamra", ComponentFamily::kTamra, 0x8041, 0x0426,
            "0x2E:0x4000, 0xA2:0x40000, 0x4F:0x4000, 0x70:0x4000, 0x72:0x4000, 0x73:0x4000, 0xB1:0x4000, "
            "0xA3:0x4000, 0x97:0x4000, 0xA4:0x4000, 0x81:0x400"};
  }
  // One adapter C of the family in a private copy of the installation that
  // supports an earliest-, a first- and a third-family board too, with the
  // given preferences.
  void host(Sandbox &sb, const Family &f, const std::string &preferences = "", const std::string &keys = "",
            const char *chipRevision = "0x58") {
    const std::string stage = sb.workDir() + "/stage";
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    std::ofstream(stage + "/pfadm.properties", std::ios::trunc) << preferences;
    std::ofstream(stage + "/data/adapters_adapter_provider.properties", std::ios::app)
        << "0x0426,0x1D7A,VCX8041,CX2522 25Gb Dual-port Converged Network Adapter,TRUE,FALSE,FALSE\n"
        << "0x0401,0x1D7A,VCX8001,CX0812 10Gb Dual-port Converged Network Adapter,TRUE,FALSE,FALSE\n"
        << "0x0420,0x1D7A,VCX8021,CX1012 10Gb Dual-port Converged Network Adapter,TRUE,FALSE,FALSE\n"
        << "0x0460,0x1D7A,VCX8021,CX1014 10Gb Dual-port Converged Network Adapter,TRUE,FALSE,FALSE\n";
    sb.setStageDir(stage);
    char ids[64];
    snprintf(ids, sizeof ids, "device = 0x%04X\nsubsystem = 0x%04X\n", f.device, f.subsystem);
    sb.writeFleet(std::string("[adapter C]\n") + ids +
                  "model = CX10\nserial = SC\nchip_revision = " + chipRevision + "\nflash_layout = " + f.layout + "\n" +
                  keys);
    sb.setEnv("HBACORE_NO_SLEEP=1");
    sb.plugin({"-t", "adapter", "list"});
  }
  std::string image(Sandbox &sb, const IltSpec &spec) {
    const std::string path = sb.workDir() + "/mbi.bin";
    WriteFile(path, BuildMultibootImage(spec));
    return path;
  }
};

TEST_F(ConvergedUpdateE2E, ImagesWrittenThroughTheirFamiliesFlows) {
  struct Case {
    const char *name;
    Family family;
    std::string preferences, keys;
    std::vector<const char *> firmware;  // regions that must hold the image's component
  } cases[] = {
      {"earliest family", Earliest(), "", "", {"1", "40"}},
      // Written with the adapter's reset held back: done, effective after a
      // reboot.
      {"earliest family, reset held back", Earliest(), "", "flash_reset_disabled = yes\n", {"1", "40"}},
      {"second family", Orvia(), "", "", {"1", "97", "a4"}},
      // Chips of two ports take the update on the first port of the pair.
      {"first family", K9T(), "", "", {"97"}},
      {"third family", Tamra(), "node.hba.utility.flash.enable=1\n", "", {"97"}},
  };
  for (const Case &c : cases) {
    const Family &f = c.family;
    Sandbox sb(std::string("fwupdate_converged_") + f.name);
    host(sb, f, c.preferences, c.keys);
    const IltSpec spec = f.spec();
    const std::string path = image(sb, spec);
    const auto before = Flash(sb);
    auto text = sb.plugin(Update("updatecli", "Adapter_CX10_SC", path, "MBI"));
    EXPECT_EQ(text.out, TextDoc(true, "Success")) << c.name << text.err;
    EXPECT_NE(Flash(sb), before) << c.name;
    for (const char *code : c.firmware) {
      const uint32_t region = uint32_t(strtoul(code, nullptr, 16));
      const Bytes &fw = spec.regions.at(size_t(IltRegionIndex(spec, uint16_t(region)))).payload;
      const std::string written = ReadFile(sb.stateDir() + "/blobs/region.C." + code);
      // The component, then the region's erased rest.
      std::string expect(fw.begin(), fw.end());
      expect.resize(RegionSize(f.layout, region), '\xFF');
      EXPECT_TRUE(written == expect) << c.name << " " << code << ": " << written.size() << " bytes, first difference at "
                                     << std::mismatch(written.begin(), written.end(), expect.begin(), expect.end())
                                                .first -
                                            written.begin();
    }
    auto xml = sb.plugin(Update("update", "Adapter_CX10_SC", path, "MBI"));
    EXPECT_EQ(xml.out, XmlDoc(true, "Success")) << f.name;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  }
}

// The first family of chip revision 0x54 takes its firmware in region
// 0x74: a firmware of 0x800 bytes for a region of 0x1000 is written at the
// region's start, its rest erased.
TEST_F(ConvergedUpdateE2E, AFirmwareShorterThanItsRegionIsWrittenWithTheRestErased) {
  Family f = K9T();
  f.layout.replace(f.layout.find("0x74:0x4000"), 11, "0x74:0x1000");
  Sandbox sb("fwupdate_converged_k9t_short_firmware");
  host(sb, f, "", "region.0x74 = " + std::string(0x1000 * 2, '5') + "\n", "0x54");
  IltSpec spec = f.spec();
  const uint8_t version[3] = {0x74, 3, 1};
  spec.regions.at(size_t(IltRegionIndex(spec, 0x74))).payload = BuildK9TFirmwareBlock(version, 0x800);
  const std::string path = image(sb, spec);
  const auto r = sb.plugin(Update("updatecli", "Adapter_CX10_SC", path, "MBI"));
  EXPECT_EQ(r.out, TextDoc(true, "Success")) << r.err;
  const Bytes &fw = spec.regions.at(size_t(IltRegionIndex(spec, 0x74))).payload;
  std::string expect(fw.begin(), fw.end());
  expect.resize(0x1000, '\xFF');
  EXPECT_TRUE(ReadFile(sb.stateDir() + "/blobs/region.C.74") == expect);
}

// A first-family image of some of the family's regions updates those and
// leaves the rest as they were: the firmware of chip revision 0x54 alone
// (0x800 bytes, version 4.5.6, written at the region's start, its rest
// erased), or the boot loader and pegtune tables alone.
TEST_F(ConvergedUpdateE2E, AFirstFamilyImageOfSomeOfItsRegionsUpdatesThose) {
  const Family f = {"k9t", ComponentFamily::kK9T, 0x8021, 0x0460,
                    "0x07:0x40000,0x2E:0x40000,0x4F:0x40000,0x70:0x4000,0x72:0x20000,0x73:0x20000,0x74:0x1000,"
                    "0x81:0x400"};
  const uint8_t version[3] = {4, 5, 6};
  IltSpec firmware;
  firmware.regions = {IltRegionSpec{0x74, {4, 5, 6}, BuildK9TFirmwareBlock(version, 0x800)}};
  IltSpec tables = f.spec();
  tables.regions = {tables.regions.at(size_t(IltRegionIndex(tables, 0x72))),
                    tables.regions.at(size_t(IltRegionIndex(tables, 0x73)))};
  const struct {
    const char *name;
    IltSpec spec;
    std::vector<const char *> written;
  } kCases[] = {
      {"the firmware alone", firmware, {"74"}},
      {"the boot loader and pegtune", tables, {"72", "73"}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("fwupdate_converged_k9t_some_regions");
    host(sb, f, "", "", "0x54");
    IltSpec spec = c.spec;
    spec.cardLists = {IltCardList{0, {{0x1D7A, 0x8021, 0x1D7A, 0x0460}}}};
    const std::string path = image(sb, spec);
    auto before = Flash(sb);
    const auto r = sb.plugin(Update("updatecli", "Adapter_CX10_SC", path, "MBI"));
    EXPECT_EQ(r.out, TextDoc(true, "Success")) << r.err;
    auto after = Flash(sb);
    for (const char *code : c.written) {
      const uint32_t region = uint32_t(strtoul(code, nullptr, 16));
      const Bytes &component = spec.regions.at(size_t(IltRegionIndex(spec, uint16_t(region)))).payload;
      std::string expect(component.begin(), component.end());
      expect.resize(RegionSize(f.layout, region), '\xFF');
      const std::string blob = std::string("region.C.") + code;
      EXPECT_TRUE(after[blob] == expect) << code;
      before.erase(blob);
      after.erase(blob);
    }
    EXPECT_EQ(after, before) << "a region the image does not carry was written";
    const auto xml = sb.plugin(Update("update", "Adapter_CX10_SC", path, "MBI"));
    EXPECT_EQ(xml.out, XmlDoc(true, "Success"));
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  }
}

TEST_F(ConvergedUpdateE2E, RefusalsLeaveTheFlashUnchanged) {
  struct Case {
    const char *name;
    Family family;
    std::string preferences;
    uint16_t oversized;        // the component made one byte longer than its region; 0: none
    const char *chipRevision;
    bool thirdFamilyImage;     // an image of the third family with the adapter's ids
    std::string message;
  } cases[] = {
      {"second family, component larger than its region", Orvia(), "", 0x97, "0x58", false,
       "Failed, Flash Update Error"},
      // The firmware of chip revision 0x54 is refused as well, not cut.
      {"first family of chip revision 0x54, firmware larger than its region", K9T(), "", 0x74, "0x54", false,
       "Failed, Flash Update Error"},
      {"second family, an image of the third family", Orvia(), "", 0, "0x58", true, "Failed, Flash Update Error"},
      {"third family without the preference", Tamra(), "", 0, "0x58", false,
       "Failed, Feature not supported for this adapter"},
      {"third family, preference 2", Tamra(), "node.hba.utility.flash.enable=2\n", 0, "0x58", false,
       "Failed, Feature not supported for this adapter"},
  };
  for (const Case &c : cases) {
    Sandbox sb("fwupdate_converged_refusal");
    host(sb, c.family, c.preferences, "", c.chipRevision);
    IltSpec spec = c.family.spec();
    if (c.thirdFamilyImage) {
      Family other = Tamra();
      other.subsystem = c.family.subsystem;
      spec = other.spec();
    }
    if (c.oversized) spec.regions.at(size_t(IltRegionIndex(spec, c.oversized))).payload.resize(0x4001, 0x97);
    const std::string path = image(sb, spec);
    const auto before = Flash(sb);
    EXPECT_EQ(sb.plugin(Update("updatecli", "Adapter_CX10_SC", path, "MBI")).out, TextDoc(false, c.message))
        << c.name;
    auto xml = sb.plugin(Update("update", "Adapter_CX10_SC", path, "MBI"));
    EXPECT_EQ(xml.out, XmlDoc(false, c.message)) << c.name;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
    EXPECT_EQ(Flash(sb), before) << c.name;
  }
}

}  // namespace

namespace {

// The update through the API with the handle of a port that must not carry
// it: a virtual port, and the second port of a dual-port chip. Both are
// refused and the flash is left alone; the first port's handle writes it.
TEST_F(ConvergedUpdateE2E, PortsThatDoNotCarryTheUpdateThroughTheApi) {
  struct Case {
    const char *name;
    Family family;
    const char *preferences;
  } cases[] = {
      {"first family", K9T(), ""},
      {"third family", Tamra(), "node.hba.utility.flash.enable=1\n"},
  };
  for (const Case &c : cases) {
    Sandbox sb(std::string("fwupdate_api_ports_") + c.family.name);
    host(sb, c.family, c.preferences,
         "[port C/0]\nwwpn = 21:00:00:1d:7a:0c:00:00\n[port C/1]\nwwpn = 21:00:00:1d:7a:0c:00:01\n"
         "[port C/2]\nkind = npiv\nwwpn = 21:04:00:1d:7a:0c:00:00\n");
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", std::string(HBA_TEST_BIN_DIR) + "/test_e2e_fwupdate_client",
                                   sb.workDir() + "/stage/bin/"})
                  .status,
              0);
    const std::string path = image(sb, c.family.spec());
    const std::string client = "/opt/PelgFcEsxcliPlugin/bin/test_e2e_fwupdate_client";
    const auto before = Flash(sb);
    auto r = sb.run({client, "ports", "update", "2", path, "update", "1", path});
    EXPECT_EQ(r.out,
              "port 0 2100001d7a0c0000 vp 0\nport 1 2104001d7a0c0000 vp 1\nport 2 2100001d7a0c0001 vp 0\n"
              "update 2 6\nupdate 1 6\n")
        << c.name << r.err;
    EXPECT_EQ(Flash(sb), before) << c.name;
    // The dispatcher itself refuses both, with its messages.
    r = sb.run({client, "dispatch", "1", path, "dispatch", "2", path});
    EXPECT_EQ(r.out,
              "line Option not supported with NPIV port (WWPN 21:04:00:1d:7a:0c:00:00)!\ndispatch 1 286\n"
              "line Flash update is unsupported or disabled with current HBA 1 (CX10)!\ndispatch 2 16\n")
        << c.name << r.err;
    EXPECT_EQ(Flash(sb), before) << c.name;
    EXPECT_EQ(sb.run({client, "update", "0", path}).out, "update 0 0\n") << c.name;
    EXPECT_NE(Flash(sb), before) << c.name;
  }
}

}  // namespace

namespace {

// The dispatcher's Fibre Channel model types through the plug-in: each board
// a fleet can make, its family's flow, the exact document and the flash
// (the region the flow writes, or every region when it refuses).
TEST_F(FwUpdateE2E, ModelTypesRunTheirFlows) {
  const Bytes whole = BuildMultibootFile();
  // A 2322 takes a common BIOS image only with its own type codes.
  MultibootFileSpec for2322;
  for2322.deviceId = 0x2322;
  const Bytes other2322 = BuildMultibootFile(for2322);
  for2322.biosTypeCode = 0x1D;
  const Bytes whole2322 = BuildMultibootFile(for2322);
  RomImageSpec bios;
  bios.chipCode = "2312";
  bios.deviceId = 0x2312;
  bios.units = 0x80;  // 64 KiB
  const Bytes standardBios = BuildRomImage(bios, true);
  auto biosFor = [&](const char *chip, uint16_t device) {
    RomImageSpec b = bios;
    b.chipCode = chip;
    b.deviceId = device;
    return BuildRomImage(b, true);
  };
  const Bytes bios6322 = biosFor("6322", 0x6322), bios2200 = biosFor("2200", 0x2200);
  IltSpec varek = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  varek.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  const Bytes &varekFw = varek.regions.at(size_t(IltRegionIndex(varek, 0x01))).payload;
  const Bytes &dovoFw = spec_.regions.at(size_t(IltRegionIndex(spec_, 0x01))).payload;
  auto padded = [](const Bytes &b, size_t size, uint8_t fill) {
    Bytes p = b;
    p.resize(size, fill);
    return p;
  };
  const std::string plainLayout = "flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n";
  const std::string varekLayout =
      "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
      "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
      "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000\n";
  struct Case {
    const char *name;
    std::string keys;
    Bytes image;
    bool reboot;
    std::string message;
    const char *region;  // the blob the flow writes; empty: nothing may change
    Bytes written;
  } cases[] = {
      {"region update (1)", "device = 0x2532\nsubsystem = 0x0412\n" + plainLayout, whole, true, "Success", "1",
       Bytes(whole.begin() + 0x80000, whole.begin() + 0xC0000)},
      {"standard BIOS (2)", "device = 0x2312\nsubsystem = 0x0132\n", standardBios, true, "Success", "0",
       padded(standardBios, 0x20000, 0)},
      {"standard BIOS of the 6322 (3)", "device = 0x6322\nsubsystem = 0x0400\n", bios6322, true, "Success", "0",
       padded(bios6322, 0x20000, 0)},
      {"standard BIOS of the 2200 (4)", "device = 0x2200\nsubsystem = 0x0400\n", bios2200, true, "Success", "0",
       padded(bios2200, 0x20000, 0)},
      {"BIOS update not on this board (5)", "device = 0x2312\nsubsystem = 0x0131\n", standardBios, false,
       "Failed, Flash Update Error", "", {}},
      {"unknown adapter type (6)", "device = 0x8020\nsubsystem = 0x0400\n", whole, false, "Failed, Invalid SSID", "",
       {}},
      {"region update of the 2322 (8)", "device = 0x2322\nsubsystem = 0x0400\n" + plainLayout, whole2322, true,
       "Success", "1", Bytes(whole2322.begin() + 0x80000, whole2322.begin() + 0xC0000)},
      {"BIOS of another type code on the 2322 (8)", "device = 0x2322\nsubsystem = 0x0400\n" + plainLayout,
       other2322, false, "Failed, Flash Update Error", "", {}},
      {"no update on this family (7)", "device = 0x8000\nsubsystem = 0x0400\n", whole, false,
       "Failed, Feature not supported for this adapter", "", {}},
      // The primary set is running: the offline update writes the secondary.
      {"first dual-bank family (13)", "device = 0x2261\nsubsystem = 0x0432\n" + varekLayout,
       BuildMultibootImage(varek), false, "Success", "2", padded(varekFw, 0x2000, 0xFF)},
      {"second dual-bank family (14)",
       "device = 0x2281\nsubsystem = 0x0464\nflash_update_capability = 2\nregion.0xBA.file = {board}\n" + Layout(),
       BuildMultibootImage(spec_), true, "Success", "2", padded(dovoFw, 0x4000, 0xFF)},
  };
  for (const Case &c : cases) {
    Sandbox sb("fwupdate_model_types");
    const std::string stage = sb.workDir() + "/stage";
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    std::ofstream(stage + "/data/adapters_adapter_provider.properties", std::ios::app)
        << "0x0132,0x1D7A,VCX2312,HX2342 2Gb Dual-port FC PCI-X Adapter,TRUE,FALSE,FALSE\n"
        << "0x0131,0x1D7A,VCX2312,HX2340 2Gb FC PCI-X Adapter,TRUE,FALSE,FALSE\n"
        << "0x0400,0x1D7A,VCX8020,CX0410 Converged Network Adapter,TRUE,FALSE,FALSE\n"
        << "0x0400,0x1D7A,VCX8000,CX0400 Converged Network Adapter,TRUE,FALSE,FALSE\n"
        << "0x0400,0x1D7A,VCX6322,HX6322 2Gb FC PCI Express Adapter,TRUE,FALSE,FALSE\n"
        << "0x0400,0x1D7A,VCX2200,HX2200 1Gb FC PCI Adapter,TRUE,FALSE,FALSE\n"
        << "0x0400,0x1D7A,VCX2322,HX2322 2Gb FC PCI-X Adapter,TRUE,FALSE,FALSE\n";
    sb.setStageDir(stage);
    sb.setEnv("HBACORE_NO_SLEEP=1");
    std::string keys = c.keys;
    const size_t board = keys.find("{board}");
    if (board != std::string::npos) {
      keys.replace(board, 7, sb.workDir() + "/board.bin");
      WriteFile(sb.workDir() + "/board.bin", DovoBoardConfigRegion(0x4000, 0x5A, 7));
    }
    sb.writeFleet("[adapter A]\nmodel = HX10\nserial = SA\n" + keys);
    const std::string path = image(sb, "image.bin", c.image);
    sb.plugin({"-t", "adapter", "list"});
    const auto before = Flash(sb);
    auto r = sb.plugin(Update("updatecli", "Adapter_HX10_SA", path, "MBI"));
    EXPECT_EQ(r.out, TextDoc(c.reboot, c.message)) << c.name << r.err;
    if (*c.region == 0) {
      EXPECT_EQ(Flash(sb), before) << c.name;
      continue;
    }
    const std::string got = ReadFile(sb.stateDir() + "/blobs/region.A." + c.region);
    EXPECT_TRUE(got == std::string(c.written.begin(), c.written.end()))
        << c.name << ": " << got.size() << " bytes, expected " << c.written.size();
  }
}

}  // namespace

namespace {

// The multiboot update on the boards of the built-in fleet (no fleet file):
// each dual-bank board runs its primary set, so the image goes into the
// secondary one.
struct BuiltInBoard {
  const char *id, *section;
  ComponentFamily family;
  uint16_t device, subsystem;
  std::vector<std::pair<uint32_t, uint32_t>> copies;  // image component -> region written with it unchanged
  std::vector<uint32_t> written, running;              // the other regions written; the running set's
};

const BuiltInBoard kBuiltIn64 = {
    "Adapter_HX6422_ZSA64D0004",
    "hx64",
    ComponentFamily::kDovo,
    0x2281,
    0x0464,
    {{0x9E, 0x9F}, {0xD2, 0x105}, {0xD1, 0xF1}, {0x101, 0x108}, {0xD3, 0xF0}, {0x102, 0x109}, {0x103, 0x10A},
     {0x01, 0x02}},
    {0x09, 0x0A, 0x106, 0x107, 0x10B, 0x124, 0x95, 0x96, 0x125, 0x126},
    {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01, 0xDF}};
// The 32 Gb family keeps one copy of its MPI and PEP firmware and PEP
// SoftROM.
const BuiltInBoard kBuiltIn32 = {"Adapter_HX3222_ZSA32C0003",
                                 "hx32",
                                 ComponentFamily::kVarek,
                                 0x2261,
                                 0x0432,
                                 {{0x9E, 0x9F}, {0xE1, 0xE5}, {0xD3, 0xD3}, {0xD1, 0xD1}, {0xD2, 0xD2}, {0x01, 0x02}},
                                 {0x09, 0x95, 0x96, 0xDF},
                                 {0x9E, 0x07, 0xE1, 0x01}};

std::string BlobPath(const Sandbox &sb, const BuiltInBoard &board, uint32_t code) {
  char name[64];
  snprintf(name, sizeof name, "/blobs/region.%s.%x", board.section, code);
  return sb.stateDir() + name;
}

bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

TEST(BuiltInFleetUpdateE2E, MultibootImageOnEachDualBankBoard) {
  for (const BuiltInBoard *board : {&kBuiltIn64, &kBuiltIn32}) {
    for (const char *verb : {"updatecli", "update"}) {
      SCOPED_TRACE(std::string(board->id) + " " + verb);
      Sandbox sb("fwupdate_builtin");
      sb.setEnv("HBACORE_NO_SLEEP=1");
      const IltSpec spec = ShippedBoardImageSpec(board->family, board->device, board->subsystem);
      const std::string path = sb.workDir() + "/mbi.bin";
      WriteFile(path, BuildMultibootImage(spec));
      // Every component differs from the erased flash: the new images run
      // after a reboot.
      auto r = sb.plugin(Update(verb, board->id, path, "MBI"));
      EXPECT_EQ(r.out, std::string(verb) == "update" ? XmlDoc(true, "Success") : TextDoc(true, "Success")) << r.err;
      for (const auto &copy : board->copies) {
        const Bytes &payload = spec.regions.at(size_t(IltRegionIndex(spec, uint16_t(copy.first)))).payload;
        const std::string got = ReadFile(BlobPath(sb, *board, copy.second));
        ASSERT_GE(got.size(), payload.size()) << std::hex << copy.second;
        EXPECT_EQ(got.substr(0, payload.size()), std::string(payload.begin(), payload.end()))
            << std::hex << copy.second;
        EXPECT_EQ(got.find_first_not_of('\xFF', payload.size()), std::string::npos) << std::hex << copy.second;
      }
      for (uint32_t code : board->written) EXPECT_TRUE(Exists(BlobPath(sb, *board, code))) << std::hex << code;
      for (uint32_t code : board->running) EXPECT_FALSE(Exists(BlobPath(sb, *board, code))) << std::hex << code;
      // The written set is the one the adapter starts from, with the image's
      // multiboot version in its memo block.
      auto info = sb.plugin({"-t", "adapter", "-s", "info", "getcli", board->id});
      EXPECT_NE(info.out.find("      Multiboot Version: 12.08.51\n"), std::string::npos) << info.out;
    }
  }
}

}  // namespace

namespace {

// Runs the sandbox's later commands from a copy of the staged tree whose
// data folder also holds the payload file `name` with `text`.
bool StagePayload(Sandbox &sb, const std::string &name, const std::string &text) {
  const std::string stage = sb.workDir() + "/stage";
  if (hbatest::runCommand({"/bin/cp", "-al", hbatest::stageDir(), stage}).status != 0) return false;
  std::ofstream(stage + "/data/" + name, std::ios::binary) << text;
  sb.setStageDir(stage);
  return true;
}

// The PEP board configuration of the 64 Gb board's written set and the
// board's newer payload file from the data folder: the payload is applied
// after the version that the image wrote reads back, which takes the sum of
// the region's words (all 0x20000 bytes) to be 0. An image whose component
// fills the region gets the payload; one whose component is shorter is
// padded with erased bytes, its version does not read back and the update
// fails before the switch, the running set staying active.
TEST(BuiltInFleetUpdateE2E, PepBoardConfigPayloadOverTheWrittenSet) {
  const struct {
    const char *name;
    uint32_t pepWords;  // 0: the shipped image's component
    const char *message;
  } cases[] = {{"component filling its region", 0, "Success"},
               {"component shorter than its region", 0x50, "Failed, Flash Update Error"}};
  const BuiltInBoard &board = kBuiltIn64;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("fwupdate_builtin_pep");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_TRUE(StagePayload(sb, "x1D7Ax0464_PEP75BC.dat", flashcfgtest::MakeDovoPep(0, 0, 8).text));  // 8.0.0.0
    IltSpec spec = ShippedBoardImageSpec(board.family, board.device, board.subsystem);
    if (c.pepWords)
      spec.regions.at(size_t(IltRegionIndex(spec, 0xCF))).payload = StampableConfigTable(0x444F5649, c.pepWords);
    const std::string path = sb.workDir() + "/mbi.bin";
    WriteFile(path, BuildMultibootImage(spec));
    auto r = sb.plugin(Update("updatecli", board.id, path, "MBI"));
    const bool ok = std::string(c.message) == "Success";
    EXPECT_EQ(r.out, TextDoc(ok, c.message)) << r.err;
    const std::string pep = ReadFile(BlobPath(sb, board, 0x106));
    ASSERT_EQ(pep.size(), 0x20000u);
    const Bytes b(pep.begin(), pep.end());
    uint32_t sum = 0;
    for (size_t i = 0; i < b.size(); i += 4) sum += Get32(b, i);
    EXPECT_EQ(sum == 0, ok);
    EXPECT_EQ(b[7], ok ? 8 : 7);  // major version: the payload's, else the image's
    EXPECT_EQ(Get16(b, 16), 0x1D7A);
    EXPECT_EQ(Get16(b, 18), 0x0464);
    // The running set's status header stays the active one on failure.
    EXPECT_EQ(Exists(BlobPath(sb, board, 0x95)), ok);
  }
}

}  // namespace

namespace {

using flashcfgtest::MakePep;

constexpr uint32_t kVarekPep = 0x5F4C545F;

// The default PEP board configuration of the built-in 32 Gb board (version
// 1.03.00.00) with a data file's table over its start: the whole region
// sums to 0 again, the rest of it stays zeros.
std::string PepRegionWith(const flashcfgtest::TableFile &file) {
  std::string region(0x20000, '\0');
  std::copy(file.bytes.begin(), file.bytes.end(), region.begin());
  return region;
}

std::string PepVersionLine(Sandbox &sb, const BuiltInBoard &board) {
  const std::string info = sb.plugin({"-t", "adapter", "-s", "info", "getcli", board.id}).out;
  const std::string label = "Flash PEP Board Config Version: ";
  const size_t at = info.find(label);
  return at == std::string::npos ? info : info.substr(at + label.size(), info.find('\n', at) - at - label.size());
}

// A PEP board configuration update of the built-in 32 Gb board from a data
// file: written only when the file's version is newer than the board's,
// the board's ids stamped for the file's 0 and FFFF; an equal version
// writes nothing and succeeds, an older one or a bad file is refused, the
// flash as it was.
TEST(BuiltInFleetUpdateE2E, PepBoardConfigOfThe32GbBoardFromADataFile) {
  const BuiltInBoard &board = kBuiltIn32;
  flashcfgtest::TableFile noField;
  noField.text = "; PEP board configuration\r\nnot a field\r\n";
  flashcfgtest::TableFile badSignature = MakePep(0x12345678, 0, 0xFFFF, 2, 0, 0, 0);
  const struct {
    const char *name, *verb;
    flashcfgtest::TableFile file;
    bool reboot;
    const char *message;
    bool written;
    flashcfgtest::TableFile stamped;  // the table the region then starts with
    const char *version;              // shown afterwards
  } cases[] = {
      {"newer major", "updatecli", MakePep(kVarekPep, 0, 0xFFFF, 2, 0, 0, 0), true, "Success", true,
       MakePep(kVarekPep, 0x1D7A, 0x0432, 2, 0, 0, 0), "2.00.00"},
      {"newer build", "update", MakePep(kVarekPep, 0x1D7A, 0x0432, 1, 3, 0, 1), true, "Success", true,
       MakePep(kVarekPep, 0x1D7A, 0x0432, 1, 3, 0, 1), "1.03.00"},
      {"equal", "updatecli", MakePep(kVarekPep, 0, 0, 1, 3, 0, 0), true, "Success", false, {}, "1.03.00"},
      {"older", "updatecli", MakePep(kVarekPep, 0, 0, 1, 2, 9, 9), false, "Failed, Flash Update Error", false, {},
       "1.03.00"},
      {"a line of no field", "updatecli", noField, false, "Failed, Invalid data", false, {}, "1.03.00"},
      {"wrong signature", "update", badSignature, false, "Failed, Invalid Signature", false, {}, "1.03.00"},
      {"another board's ids", "updatecli", MakePep(kVarekPep, 0x1D7A, 0x0499, 2, 0, 0, 0), false,
       "Failed, Flash Update Error", false, {}, "1.03.00"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("fwupdate_builtin_pepcfg");
    const std::string path = sb.workDir() + "/pep.dat";
    std::ofstream(path, std::ios::binary) << c.file.text;
    EXPECT_EQ(PepVersionLine(sb, board), "1.03.00");
    const auto before = Flash(sb);
    auto r = sb.plugin(Update(c.verb, board.id, path, "PEPCfg"));
    EXPECT_EQ(r.out, std::string(c.verb) == "update" ? XmlDoc(c.reboot, c.message) : TextDoc(c.reboot, c.message))
        << r.err;
    if (c.written) {
      EXPECT_EQ(ReadFile(BlobPath(sb, board, 0xCF)), PepRegionWith(c.stamped));
    } else {
      EXPECT_EQ(Flash(sb), before);
    }
    EXPECT_EQ(PepVersionLine(sb, board), c.version);
  }
}

// The board's PEP board configuration payload in the data folder is applied
// after a multiboot update of the built-in 32 Gb board when it is newer than
// the board's.
TEST(BuiltInFleetUpdateE2E, PepBoardConfigPayloadAfterAMultibootUpdateOfThe32GbBoard) {
  const BuiltInBoard &board = kBuiltIn32;
  const struct {
    const char *name;
    uint8_t major, minor;
    bool written;
  } cases[] = {{"newer payload", 2, 0, true}, {"payload of the board's version", 1, 3, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sb("fwupdate_builtin_pep32");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_TRUE(
        StagePayload(sb, "x1D7Ax0432_PEP75BC.dat", MakePep(kVarekPep, 0, 0xFFFF, c.major, c.minor, 0, 0).text));
    const std::string path = sb.workDir() + "/mbi.bin";
    WriteFile(path, BuildMultibootImage(ShippedBoardImageSpec(board.family, board.device, board.subsystem)));
    auto r = sb.plugin(Update("updatecli", board.id, path, "MBI"));
    EXPECT_EQ(r.out, TextDoc(true, "Success")) << r.err;
    EXPECT_EQ(Exists(BlobPath(sb, board, 0xCF)), c.written);
    if (c.written) {
      EXPECT_EQ(ReadFile(BlobPath(sb, board, 0xCF)),
                PepRegionWith(MakePep(kVarekPep, 0x1D7A, 0x0432, c.major, c.minor, 0, 0)));
    }
    EXPECT_EQ(PepVersionLine(sb, board), c.written ? "2.00.00" : "1.03.00");
  }
}

}  // namespace
