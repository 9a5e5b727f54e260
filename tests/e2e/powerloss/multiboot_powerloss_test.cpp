// The power lost on each region write of a multiboot update: the dual-bank
// families keep the running set and start from a valid one, and the
// update run again ends as one never interrupted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/powerloss/power_walk.h"
#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/flashcfg/board_config_builder.h"
#include "tests/flashcfg/table_file_builder.h"

namespace {

using namespace hbatest::flash;
using powerwalk::Cut;
using powerwalk::CutsAfter;
using powerwalk::CutsAt;
using powerwalk::DualBank;
using powerwalk::Sandbox;
using powerwalk::UpdateKind;
using powerwalk::WriteBytes;

const char kStars[] = "****************************************************\n";

std::string UpdatedDoc(bool reboot) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") +
         "\nMessage: Success\n" + kStars;
}

const std::string kFlashUpdateError =
    std::string(kStars) + "FlashUpdate:\nReboot Required: false\nMessage: Failed, Flash Update Error\n" + kStars;

// Scripts on the writes of an update, each run on a host of its own: the
// update prints `doc`, the adapter still lists and reads, and the set the
// adapter starts from is still `set` (0: either).
struct Scripted {
  const char *what, *keys;
  std::string doc;
  int set;
};
void CheckScripts(const UpdateKind &kind, const DualBank &bank, const std::vector<Scripted> &scripts) {
  for (const Scripted &c : scripts) {
    SCOPED_TRACE(c.what);
    Sandbox sb(kind.name + "_script");
    kind.setUp(sb, c.keys);
    const hbatest::RunResult r = sb.plugin(kind.update);
    EXPECT_EQ(r.out, c.doc) << r.err;
    for (const powerwalk::Args &view : kind.views) EXPECT_EQ(sb.plugin(view).status, 0) << view.back();
    const powerwalk::Store store = powerwalk::ReadStore(sb);
    if (c.set) {
      EXPECT_EQ(powerwalk::ActiveSet(powerwalk::StatusHeader(store, bank.adapter, 0x95, bank.seededPrimary),
                                     powerwalk::StatusHeader(store, bank.adapter, 0x96, bank.seededSecondary),
                                     bank.signature),
                c.set);
    }
  }
}

std::string Bin(const Bytes &b) { return std::string(b.begin(), b.end()); }

std::string Layout(const std::vector<uint32_t> &codes, const char *size, const std::string &rest) {
  std::string s = "flash_layout = ";
  char b[32];
  for (uint32_t code : codes) {
    snprintf(b, sizeof b, "0x%X:%s, ", code, size);
    s += b;
  }
  return s + rest + "\n";
}

Bytes Header(bool active, uint16_t generation, uint32_t signature) {
  StatusHeaderSpec h;
  h.mask = active ? 1 : 0;
  h.generation = generation;
  h.signature = signature;
  return BuildImageStatusHeader(h);
}

// The second dual-bank family: every set region 16 KiB, the memo block of
// each set holding an older multiboot version.
const std::vector<uint32_t> kDovoPrimary = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13,
                                            0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01, 0xDF};
const std::vector<uint32_t> kDovoSecondary = {0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107,
                                              0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02, 0x124};

IltSpec DovoImage() {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, 0x2281);
  spec.regions.at(size_t(IltRegionIndex(spec, 0x13))).payload = StampableConfigTable(0x444F564A);
  // The PEP board configuration fills its region: its version reads back
  // (the check sums the whole region).
  spec.regions.at(size_t(IltRegionIndex(spec, 0xCF))).payload = StampableConfigTable(0x444F5649, 0x1000);
  spec.regions.at(size_t(IltRegionIndex(spec, 0xBA))).payload = DovoBoardConfigRegion(0x4000, 0x11, 13);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0464}}}};
  return spec;
}

std::vector<Cut> operator+(std::vector<Cut> a, const std::vector<Cut> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The keys of a walk in the adapter's section (ports null), or on a
// four-port board in the section of each port the digits of `ports` name.
std::string PortKeys(const std::string &adapter, const char *ports, const std::string &keys) {
  if (!ports) return keys;
  std::string s;
  for (char port : std::string("0123"))
    s += "[port " + adapter + "/" + port + "]\n" + (strchr(ports, port) ? keys : "");
  return s;
}

// On a four-port dual-bank board the update runs once, through the first
// port: the power lost on any write through another port is never
// reached, and the secondary set seeded inactive comes out active one
// generation on.
void CheckOnePass(const UpdateKind &kind, const DualBank &bank, const char *&ports) {
  SCOPED_TRACE("the power lost on the other ports' writes");
  ports = "123";
  Sandbox sb(kind.name + "_others");
  kind.setUp(sb, "fault.SDUpdateOptionRomEx = poweroff x1\nfault.SDUpdateOptionRomEx2 = poweroff x1\n"
                 "fault.SDUpdateOptionRomOffset = poweroff x1\n");
  const hbatest::RunResult r = sb.plugin(kind.update);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Message: Success"), std::string::npos) << r.out;
  const powerwalk::Store store = powerwalk::ReadStore(sb);
  const std::string secondary = powerwalk::StatusHeader(store, bank.adapter, 0x96, bank.seededSecondary);
  EXPECT_EQ(powerwalk::ActiveSet(powerwalk::StatusHeader(store, bank.adapter, 0x95, bank.seededPrimary), secondary,
                                 bank.signature),
            2);
  EXPECT_EQ(static_cast<uint8_t>(secondary[1]) | static_cast<uint8_t>(secondary[2]) << 8, 2);
}

UpdateKind MultibootKind(const std::string &name, const std::string &id) {
  UpdateKind kind;
  kind.name = "powerloss_" + name;
  kind.update = {"-t", "adapter", "updatecli", id, "mbi.bin", "MBI"};  // read from the host's work directory
  kind.views = {{"-t", "adapter", "list"}, {"-t", "adapter", "-s", "flashinfo", "get", id}};
  return kind;
}

// The board configuration's copy in use is the first one (the auxiliary
// status as seeded), whichever set runs: with the secondary set running, the
// update writes the primary set and the other copy of the board
// configuration.
std::vector<uint32_t> WithCopy(std::vector<uint32_t> set, uint32_t from, uint32_t to) {
  for (uint32_t &code : set)
    if (code == from) code = to;
  return set;
}

TEST(PowerLossE2E, DovoMultibootUpdate) {
  const std::vector<uint32_t> primaryWritten = WithCopy(kDovoPrimary, 0xBA, 0x10B);
  const std::vector<uint32_t> secondaryRunning = WithCopy(kDovoSecondary, 0x10B, 0xBA);
  struct Row {
    const char *name;
    Bytes primary, secondary;
    std::vector<uint32_t> primarySet, secondarySet;
    std::vector<Cut> cuts;
    const char *ports;  // a four-port board: the ports whose writes are cut
  } rows[] = {
      // The running primary set stays; the secondary set with its memo
      // block, the board's newer preload table and PEP board configuration
      // over the image's in that set, then the header that makes it
      // active, the old header, the auxiliary headers.
      {"dovo", Header(true, 1, kDovoStatusSignature), Header(false, 1, kDovoStatusSignature), kDovoPrimary,
       kDovoSecondary,
       CutsAt(kDovoSecondary, false) + CutsAfter({0x107, 0x106}, false, 1) +
           CutsAt({0x96, 0x95, 0x125, 0x126}, true),
       nullptr},
      // Two inactive headers, the secondary one newer: the secondary set
      // runs, the primary set and its memo block take the update.
      {"dovo_newer_secondary", Header(false, 1, kDovoStatusSignature), Header(false, 2, kDovoStatusSignature),
       primaryWritten, secondaryRunning,
       CutsAt(primaryWritten, false) + CutsAfter({0x13, 0xCF}, false, 1) + CutsAt({0x95, 0x96, 0x125, 0x126}, true),
       nullptr},
      {"dovo_four_port", Header(true, 1, kDovoStatusSignature), Header(false, 1, kDovoStatusSignature), kDovoPrimary,
       kDovoSecondary, CutsAt(kDovoSecondary, false) + CutsAt({0x96, 0x95, 0x125, 0x126}, true), "0"},
  };
  // Three rows at a time, each walk's cuts a few at a time.
  powerwalk::ForEach(std::size(rows), 3, [&](size_t r) {
    const Row &row = rows[r];
    SCOPED_TRACE(row.name);
    const char *ports = row.ports;
    const Bytes &primary = row.primary, &secondary = row.secondary;
    const DualBank bank{"D", kDovoStatusSignature, Bin(primary), Bin(secondary), row.primarySet, row.secondarySet,
                        {{0, 0xBA, 0x10B}}};
    UpdateKind kind = MultibootKind(row.name, "Adapter_HX77_SD");
    kind.setUp = [&](Sandbox &sb, const std::string &keys) {
      sb.setEnv("HBACORE_NO_SLEEP=1");
      // The board's payload tables, newer than the image's (7.6.5).
      powerwalk::StageWithData(
          sb, {{"x1D7Ax0464_Z77FWA.dat", flashcfgtest::MakePreload(0x444F564A, 0, 0, 8, 0, 0).text},
               {"x1D7Ax0464_PEP75BC.dat", flashcfgtest::MakeDovoPep(0, 0, 8).text}});
      const std::string board = sb.workDir() + "/board.bin", image = sb.workDir() + "/mbi.bin";
      WriteBytes(board, DovoBoardConfigRegion(0x4000, 0x5A, 7));
      WriteBytes(image, BuildMultibootImage(DovoImage()));
      std::vector<uint32_t> sets(kDovoPrimary.begin(), kDovoPrimary.end() - 1);
      sets.insert(sets.end(), kDovoSecondary.begin(), kDovoSecondary.end() - 1);
      const Bytes memo = BuildFlashMemoBlock(FlashMemoSpec());
      sb.writeFleet("[adapter D]\ndevice = 0x2281\nmodel = HX77\nserial = SD\nsubsystem = 0x0464\n" +
                    Layout(sets, "0x4000",
                           "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, "
                           "0x1C:0x1000") +
                    "flash_update_capability = 2\nregion.0xBA.file = board.bin\n" + RegionKey(0x95, primary) +
                    RegionKey(0x96, secondary) + RegionKey(0xDF, memo) + RegionKey(0x124, memo) +
                    PortKeys("D", ports, keys));
    };
    kind.success = UpdatedDoc(true);
    kind.clock = {{"region.D.df", {12, 4}}, {"region.D.df", {36, 7}}, {"region.D.124", {12, 4}},
                  {"region.D.124", {36, 7}}};
    kind.dualBank = &bank;
    powerwalk::Walk(kind, row.cuts);
    if (ports) CheckOnePass(kind, bank, ports);
    if (std::string(row.name) != "dovo") return;
    // A payload table of the written set that fails, or whose write reads
    // back different, fails the update before the switch: the running set
    // stays. Written with the reset held back everywhere, the update asks
    // for the reboot.
    CheckScripts(kind, bank,
                 {{"preload table refused", "fault.SDUpdateOptionRomEx2@0x107 = 0x20000074 x1 after 1\n",
                   kFlashUpdateError, 1},
                  {"PEP board configuration refused", "fault.SDUpdateOptionRomEx2@0x106 = 0x20000074 x1 after 1\n",
                   kFlashUpdateError, 1},
                  {"preload table not stored", "fault.SDUpdateOptionRomEx2@0x107 = 0 x1 after 1\n",
                   kFlashUpdateError, 1},
                  {"reset held back", "flash_reset_disabled = always\n", UpdatedDoc(true), 2}});
  });
}

// The first dual-bank family. Offline (the library's version too old for
// the online flow), running its secondary set: the update writes the
// primary set (and the MPI and PEP firmware, which have one copy each),
// makes it active, then writes the one memo block. Online, running its
// primary set: the secondary set, the single-copy firmware, the headers,
// the memo block.
const std::vector<uint32_t> kVarekPrimary = {0x9E, 0x07, 0xE1, 0x01};
const std::vector<uint32_t> kVarekSecondary = {0x9F, 0x09, 0xE5, 0x02};

Bytes Unsealed(uint16_t generation) {
  StatusHeaderSpec h;
  h.generation = generation;
  h.sealed = false;
  return BuildImageStatusHeader(h);
}

TEST(PowerLossE2E, VarekMultibootUpdates) {
  const char kOnline[] = "library_version = 6.04\n";
  const std::vector<Cut> secondaryOffline =
      CutsAt({0x9F, 0x09, 0xE5, 0xD3, 0xD1, 0x02}, false) + CutsAt({0x96, 0x95, 0xDF}, true);
  const std::vector<Cut> secondaryOnline =
      CutsAt({0x9F, 0x09, 0xE5, 0xD3, 0xD1, 0xD2, 0x02}, false) + CutsAt({0x96, 0x95, 0xDF}, true);
  struct Row {
    const char *name, *keys;
    Bytes primary, secondary;
    std::vector<Cut> cuts;
    const char *ports = nullptr;  // a four-port board: the ports whose writes are cut
    bool tables = false;          // the board has newer payload tables
  } rows[] = {
      {"varek_offline", "", Header(false, 1, kVarekStatusSignature), Header(true, 1, kVarekStatusSignature),
       CutsAt({0x9E, 0x07, 0xE1, 0xD3, 0xD1, 0x01}, false) + CutsAt({0x95, 0x96, 0xDF}, true)},
      // Offline, running its primary set: that set stays whole, the
      // secondary set takes the update and becomes active; then the
      // board's payload tables, one copy of each serving both sets, are
      // written over the old ones (the adapter reads between them).
      {"varek_offline_primary", "", Header(true, 1, kVarekStatusSignature), Header(false, 1, kVarekStatusSignature),
       CutsAt({0x9F, 0x09, 0xE5, 0xD3, 0xD1, 0x02}, false) +
           CutsAfter({0x96, 0x95, 0xDF, 0x13, 0xCF, 0xBA}, true, 0, false),
       nullptr, true},
      // Offline and online, the adapter starting from its primary set by
      // the tie of two inactive headers of one generation, or beside a
      // secondary header that is not valid: the secondary set takes the
      // update.
      {"varek_offline_tie", "", Header(false, 4, kVarekStatusSignature), Header(false, 4, kVarekStatusSignature),
       secondaryOffline},
      {"varek_offline_bad_secondary", "", Header(true, 3, kVarekStatusSignature), Unsealed(7),
       secondaryOffline},
      {"varek_online", kOnline, Header(true, 1, kVarekStatusSignature), Header(false, 1, kVarekStatusSignature),
       secondaryOnline},
      {"varek_online_tie", kOnline, Header(false, 4, kVarekStatusSignature), Header(false, 4, kVarekStatusSignature),
       secondaryOnline},
      {"varek_online_bad_secondary", kOnline, Header(true, 3, kVarekStatusSignature), Unsealed(7), secondaryOnline},
      {"varek_online_four_port", kOnline, Header(true, 1, kVarekStatusSignature),
       Header(false, 1, kVarekStatusSignature), secondaryOnline, "0"},
  };
  // Three rows at a time, each walk's cuts a few at a time.
  powerwalk::ForEach(std::size(rows), 3, [&](size_t r) {
    const Row &row = rows[r];
    SCOPED_TRACE(row.name);
    const char *ports = row.ports;
    const Bytes &primary = row.primary, &secondary = row.secondary;
    const DualBank bank{"V", kVarekStatusSignature, Bin(primary), Bin(secondary), kVarekPrimary, kVarekSecondary, {}};
    UpdateKind kind = MultibootKind(row.name, "Adapter_HX32_SV");
    const std::string extra = row.keys;
    const bool tables = row.tables;
    kind.setUp = [&, extra, tables](Sandbox &sb, const std::string &keys) {
      sb.setEnv("HBACORE_NO_SLEEP=1");
      std::string tableKeys;
      if (tables) {
        using namespace flashcfgtest;
        powerwalk::StageWithData(sb, {{"x1D7Ax0432_Z75FWA.dat", MakePreload(0x54524F56, 0, 0, 1, 0, 16).text},
                                      {"x1D7Ax0432_PEP75BC.dat", MakePep(0x5F4C545F, 0, 0, 1, 2, 0, 0).text},
                                      {"x1D7Ax0432_Z75FBC.dat", MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432).text}});
        WriteBytes(sb.workDir() + "/board.bin",
                   ExpectedRegion(MakeBoardConfig(kVarekFamily, 0x1D7A, 0x0432, 1, 0), kVarekFamily,
                                  Bytes(0x20000, 0xFF)));
        Bytes preload = MakePreload(0x54524F56, 0x1D7A, 0x0432, 1, 0, 9).bytes, pep = MakePep(0x5F4C545F, 0x1D7A,
                                                                                              0x0432, 1, 0, 0, 0).bytes;
        preload.resize(0x40, 0xFF);
        pep.resize(0x40, 0);
        tableKeys = "region.0xBA.file = board.bin\n" + RegionKey(0x13, preload) + RegionKey(0xCF, pep);
      }
      IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
      spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};  // a supported board
      WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootImage(spec));
      sb.writeFleet(std::string("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubsystem = 0x0432\n"
                    "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, "
                    "0xE1:0x1000, 0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, "
                    "0x95:0x1000, 0x96:0x1000, 0xDF:0x1000, 0x82:0x1000") +
                    (tables ? ", 0x13:0x40, 0xCF:0x40, 0xBA:0x20000" : "") + "\n"
                    "flash_update_capability = 2\n" + extra + tableKeys +
                    RegionKey(0x95, primary) + RegionKey(0x96, secondary) +
                    RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec())) + PortKeys("V", ports, keys));
    };
    kind.clock = {{"region.V.df", {12, 4}}, {"region.V.df", {36, 7}}};
    kind.dualBank = &bank;
    powerwalk::Walk(kind, row.cuts);
    if (ports) CheckOnePass(kind, bank, ports);
    if (!tables) return;
    // The tables after the switch: one that fails, or reads back different,
    // is the update's failure; written with the reset held back, the update
    // asks for the reboot.
    CheckScripts(kind, bank,
                 {{"preload table refused", "fault.SDUpdateOptionRomEx2@0x13 = 0x20000074 x1\n", kFlashUpdateError, 2},
                  {"PEP board configuration refused", "fault.SDUpdateOptionRomEx2@0xCF = 0x20000074 x1\n",
                   kFlashUpdateError, 2},
                  {"FC board configuration refused", "fault.SDUpdateOptionRomEx2@0xBA = 0x20000074 x1\n",
                   kFlashUpdateError, 2},
                  {"FC board configuration not stored", "fault.SDUpdateOptionRomEx2@0xBA = 0 x1\n",
                   kFlashUpdateError, 2},
                  {"reset held back", "flash_reset_disabled = always\n", UpdatedDoc(true), 2}});
  });
}

// A board with one set: the option ROM's regions written in place.
TEST(PowerLossE2E, OptionRomRegionUpdate) {
  UpdateKind kind = MultibootKind("optionrom", "Adapter_HX8_SP");
  kind.setUp = [](Sandbox &sb, const std::string &keys) {
    WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootFile());
    sb.writeFleet("[adapter P]\ndevice = 0x2532\nmodel = HX8\nserial = SP\nsubsystem = 0x0412\n"
                  "flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n" + keys);
  };
  powerwalk::Walk(kind, CutsAt({0x07, 0x01}, false));
}

// A four-port board: the update goes through its first port, then again
// through the first port of its second pair; the power lost on the first
// pass and on the second.
TEST(PowerLossE2E, FourPortOptionRomRegionUpdate) {
  for (const char *cutPort : {"0", "2"}) {
    SCOPED_TRACE(std::string("cut on port ") + cutPort);
    UpdateKind kind = MultibootKind(std::string("optionrom_four_port") + cutPort, "Adapter_HX8_SP");
    const std::string at = cutPort;
    kind.setUp = [at](Sandbox &sb, const std::string &keys) {
      WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootFile());
      sb.writeFleet("[adapter P]\ndevice = 0x2532\nmodel = HX8\nserial = SP\nsubsystem = 0x0412\n"
                    "flash_layout = 0x07:0x40000, 0x01:0x40000, 0xFF:0x100000\n" + PortKeys("P", at.c_str(), keys));
    };
    powerwalk::Walk(kind, CutsAt({0x07, 0x01}, false));
  }
}

// The oldest family's boards: the whole option ROM written at once.
TEST(PowerLossE2E, StandardBiosUpdate) {
  UpdateKind kind = MultibootKind("bios", "Adapter_HX23_SO");
  kind.setUp = [](Sandbox &sb, const std::string &keys) {
    RomImageSpec bios;
    bios.chipCode = "2312";
    bios.deviceId = 0x2312;
    bios.units = 0x80;  // 64 KB
    WriteBytes(sb.workDir() + "/mbi.bin", BuildRomImage(bios, true));
    sb.writeFleet("[adapter O]\ndevice = 0x2312\nmodel = HX23\nserial = SO\nsubsystem = 0x0412\n" + keys);
  };
  powerwalk::Walk(kind, {{"SDUpdateOptionRom", false}});
}

}  // namespace
