#include "tests/e2e/fwupdate/update_hosts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/fixtures/vpd_images.h"

namespace updatehosts {

using namespace hbatest::flash;

const char kVarekLayout[] =
    "flash_layout = 0x01:0x2000, 0x02:0x2000, 0x07:0x4000, 0x09:0x4000, 0x9E:0x1000, 0x9F:0x1000, 0xE1:0x1000, "
    "0xE5:0x1000, 0xD3:0x1000, 0xF0:0x1000, 0xD1:0x1000, 0xF1:0x1000, 0xD2:0x1000, 0x95:0x1000, 0x96:0x1000, "
    "0xDF:0x1000, 0x82:0x1000\n";
const Args kVarekUpdate = {"-t", "adapter", "updatecli", "Adapter_HX32_SV", "mbi.bin", "MBI"};
const Args kDovoUpdate = {"-t", "adapter", "updatecli", "Adapter_HX77_SD", "mbi.bin", "MBI"};

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const Bytes &b) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string UpdateDoc(bool reboot, const std::string &message) {
  return std::string(kStars) + "FlashUpdate:\nReboot Required: " + (reboot ? "true" : "false") + "\nMessage: " +
         message + "\n" + kStars;
}

bool Succeeded(const RunResult &r) { return r.status == 0 && r.out.find("Message: Success\n") != std::string::npos; }

// Whether a record of an update is left in the installation's tmp folder.
bool RecordLeft(const Sandbox &sb) {
  DIR *dir = opendir((sb.workDir() + "/opt-tmp").c_str());
  if (!dir) return false;
  bool left = false;
  while (const struct dirent *e = readdir(dir)) {
    const std::string name = e->d_name;
    left = left || (name.size() > 8 && name.compare(name.size() - 8, 8, ".pending") == 0);
  }
  closedir(dir);
  return left;
}

// What the adapter's region holds: its blob once written, else the bytes
// the fleet seeded it with.
std::string Region(const Sandbox &sb, const std::string &adapter, uint32_t code) {
  char name[32];
  snprintf(name, sizeof name, "region.%s.%x", adapter.c_str(), code);
  std::ifstream blob(sb.stateDir() + "/blobs/" + name, std::ios::binary);
  if (blob) return std::string(std::istreambuf_iterator<char>(blob), std::istreambuf_iterator<char>());
  snprintf(name, sizeof name, "\nregion.0x%x = ", code);
  const std::string state = ReadFile(sb.stateDir() + "/state.conf");
  const size_t at = state.find(name);
  std::string bytes;
  for (size_t i = at == std::string::npos ? state.size() : at + strlen(name); i + 1 < state.size() && state[i] != '\n';
       i += 2)
    bytes += static_cast<char>(strtoul(state.substr(i, 2).c_str(), nullptr, 16));
  return bytes;
}

// The whole region of `size` bytes: what Region gives, the rest 0xFF.
std::string Whole(const Sandbox &sb, const std::string &adapter, uint32_t code, size_t size) {
  std::string r = Region(sb, adapter, code);
  if (r.size() < size) r.append(size - r.size(), '\xFF');
  return r;
}

// The adapter's two image status headers, primary first.
std::string Headers(const Sandbox &sb, const std::string &adapter) {
  return Region(sb, adapter, 0x95).substr(0, 16) + Region(sb, adapter, 0x96).substr(0, 16);
}

// The set the adapter starts from by its two image status headers: the
// active flag, then the newer generation, the primary on a tie.
int RunningSet(const Sandbox &sb, const std::string &adapter) {
  const std::string p = Region(sb, adapter, 0x95), s = Region(sb, adapter, 0x96);
  if (p.size() < 16 || s.size() < 16) return 0;
  const bool pa = p[0] & 1, sa = s[0] & 1;
  if (pa != sa) return sa ? 2 : 1;
  const int pg = static_cast<uint8_t>(p[1]) | static_cast<uint8_t>(p[2]) << 8;
  const int sg = static_cast<uint8_t>(s[1]) | static_cast<uint8_t>(s[2]) << 8;
  return sg > pg ? 2 : 1;
}

Bytes Header(bool active, uint16_t generation, uint32_t signature) {
  StatusHeaderSpec h;
  h.mask = active ? 1 : 0;
  h.generation = generation;
  h.signature = signature;
  return BuildImageStatusHeader(h);
}

// The first dual-bank family's board running its primary set; online with
// the library version of the online flow.
void VarekHost(Sandbox &sb, bool online, const std::string &keys) {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kVarek, 0x2261);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2261, 0x1D7A, 0x0432}}}};
  WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootImage(spec));
  sb.writeFleet(std::string("[adapter V]\ndevice = 0x2261\nmodel = HX32\nserial = SV\nsubsystem = 0x0432\n") +
                kVarekLayout + "flash_update_capability = 2\n" + (online ? "library_version = 6.04\n" : "") +
                RegionKey(0x95, Header(true, 1, kVarekStatusSignature)) +
                RegionKey(0x96, Header(false, 1, kVarekStatusSignature)) +
                RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec())) + keys);
  sb.plugin({"-t", "adapter", "list"});
}

IltSpec DovoSpec() {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kDovo, 0x2281);
  spec.regions.at(size_t(IltRegionIndex(spec, 0x13))).payload = StampableConfigTable(0x444F564A);
  spec.regions.at(size_t(IltRegionIndex(spec, 0xCF))).payload = StampableConfigTable(0x444F5649);
  spec.regions.at(size_t(IltRegionIndex(spec, 0xBA))).payload = DovoBoardConfigRegion(0x4000, 0x11, 13);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2281, 0x1D7A, 0x0464}}}};
  return spec;
}

// The second dual-bank family's board (every set region 16 KiB).
void DovoHost(Sandbox &sb, const std::string &keys, bool listed) {
  static const uint32_t kSets[] = {0x9E, 0x07, 0x11, 0xD2, 0xD1, 0xCF, 0x13, 0x101, 0xD3, 0x102, 0x103, 0xBA, 0x01,
                                   0x9F, 0x09, 0x0A, 0x105, 0xF1, 0x106, 0x107, 0x108, 0xF0, 0x109, 0x10A, 0x10B, 0x02};
  sb.setEnv("HBACORE_NO_SLEEP=1");
  std::string layout = "flash_layout = ";
  char b[32];
  for (uint32_t code : kSets) {
    snprintf(b, sizeof b, "0x%X:0x4000, ", code);
    layout += b;
  }
  layout += "0x95:0x10000, 0x96:0x10000, 0x125:0x10000, 0x126:0x10000, 0xDF:0x1000, 0x124:0x1000, 0x1C:0x1000\n";
  WriteBytes(sb.workDir() + "/board.bin", DovoBoardConfigRegion(0x4000, 0x5A, 7));
  WriteBytes(sb.workDir() + "/mbi.bin", BuildMultibootImage(DovoSpec()));
  sb.writeFleet("[adapter D]\ndevice = 0x2281\nmodel = HX77\nserial = SD\nsubsystem = 0x0464\n" + layout +
                "flash_update_capability = 2\nregion.0xBA.file = board.bin\n" + keys);
  if (listed) sb.plugin({"-t", "adapter", "list"});
}

// The auxiliary image status headers of a board whose first copy of the
// board configuration is in use, as fleet keys.
std::string FirstBoardConfigCopy() {
  StatusHeaderSpec primary, secondary;
  primary.mask = 1;
  primary.generation = secondary.generation = 0;
  primary.signature = secondary.signature = kAuxStatusSignature;
  return RegionKey(0x125, BuildImageStatusHeader(primary)) + RegionKey(0x126, BuildImageStatusHeader(secondary));
}

// The second family's board's two auxiliary image status headers.
std::string AuxHeaders(const Sandbox &sb) {
  return Region(sb, "D", 0x125).substr(0, 16) + Region(sb, "D", 0x126).substr(0, 16);
}

void InPlaceHost(Sandbox &sb, const InPlaceBoard &board, const std::string &keys) {
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const std::string stage = sb.workDir() + "/stage";
  if (!board.preferences.empty() && access(stage.c_str(), F_OK) != 0) {
    ASSERT_EQ(hbatest::runCommand({"/bin/cp", "-a", hbatest::stageDir(), stage}).status, 0);
    std::ofstream(stage + "/pfadm.properties", std::ios::trunc) << board.preferences;
    std::ofstream(stage + "/data/adapters_adapter_provider.properties", std::ios::app) << board.supported;
    sb.setStageDir(stage);
  }
  WriteBytes(sb.workDir() + "/mbi.bin", board.image);
  std::string layout = "flash_layout = ", files;
  char b[96];
  for (const auto &r : board.regions) {
    snprintf(b, sizeof b, "%s0x%X:0x%zX", &r == &board.regions.front() ? "" : ", ", r.first, r.second.size());
    layout += b;
    snprintf(b, sizeof b, "region%X.bin", r.first);
    WriteBytes(sb.workDir() + "/" + b, r.second);
    files += "region.0x" + std::string(b + 6, strchr(b, '.')) + ".file = " + b + "\n";
  }
  sb.writeFleet("[adapter " + board.adapter + "]\n" + board.ids + layout + board.otherRegions + "\n" + files + keys +
                board.ports);
}

// What each region the update writes holds: its blob once written, else
// what it was seeded with.
std::vector<std::string> Regions(const Sandbox &sb, const InPlaceBoard &board) {
  std::vector<std::string> all;
  char name[32];
  for (const auto &r : board.regions) {
    snprintf(name, sizeof name, "region.%s.%x", board.adapter.c_str(), r.first);
    std::ifstream blob(sb.stateDir() + "/blobs/" + name, std::ios::binary);
    all.push_back(blob ? std::string(std::istreambuf_iterator<char>(blob), std::istreambuf_iterator<char>())
                       : std::string(r.second.begin(), r.second.end()));
  }
  return all;
}

// The regions without what the clock writes: the time and checksum of the
// flash memo block (region 0x89) and of every image layout table ("ZILT")
// behind boot code.
std::vector<std::string> WithoutClock(std::vector<std::string> regions, const InPlaceBoard &board) {
  for (size_t i = 0; i < regions.size(); ++i) {
    std::string &b = regions[i];
    auto clear = [&b](size_t from, size_t n) {
      for (size_t k = from; k < from + n && k < b.size(); ++k) b[k] = '\0';
    };
    if (board.regions[i].first == 0x89) clear(12, 4), clear(36, 7);
    for (size_t t = b.find("ZILT"); t != std::string::npos && t + 32 <= b.size(); t = b.find("ZILT", t + 4)) {
      const size_t entries = static_cast<uint8_t>(b[t + 10]) | static_cast<uint8_t>(b[t + 11]) << 8;
      clear(t + 8, 2);
      clear(t + 32 * entries + 6, 8);
    }
  }
  return regions;
}

// Bytes of a region before an update: size bytes of fill.
Bytes Filled(size_t size, uint8_t fill) { return Bytes(size, fill); }

// Contents at the start of a region, the rest of its size filled.
Bytes Padded(Bytes start, size_t size, uint8_t fill) {
  start.resize(size, fill);
  return start;
}

// The second converged family's board (0x8031): its components, then the
// flash memo block, the converged VPD and both FC VPD copies, each written
// in place. Every fault on the first, a middle and the last component, on
// the memo block, the first and the last VPD.
InPlaceBoard ConvergedBoard() {
  const Bytes fcVpd = fixtures::VersionVpd("FCoE CNA");
  const Bytes cnaVpd =
      fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "000000").keyword("VV", "FFV00.00.00").rv(2).end().bytes();
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia, 0x8031);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x8031, 0x1D7A, 0x0410}}}};
  return InPlaceBoard{"converged",
                      "C",
                      {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"},
                      "model = HX80\nserial = SC\nsubsystem = 0x0410\ndevice = 0x8031\nchip_revision = 0x58\n",
                      BuildMultibootImage(spec),
                      {{0x07, Filled(0x8000, 0x5A)},
                       {0x2E, Filled(0x4000, 0x5A)},
                       {0xA2, Filled(0x8000, 0x5A)},
                       {0x4F, Filled(0x4000, 0x5A)},
                       {0x70, Filled(0x4000, 0x5A)},
                       {0x72, Filled(0x4000, 0x5A)},
                       {0x73, Filled(0x4000, 0x5A)},
                       {0xA4, Filled(0x4000, 0x5A)},
                       {0x01, Filled(0x4000, 0x5A)},
                       {0x97, Filled(0x4000, 0x5A)},
                       {0x89, Padded(BuildFlashMemoBlock(FlashMemoSpec()), 0x1000, 0xFF)},
                       {0x81, Padded(cnaVpd, 0x400, 0xFF)},
                       {0x14, Padded(fcVpd, 0x200, 0xFF)},
                       {0x16, Padded(fcVpd, 0x200, 0xFF)}}};
}

// The 8 Gb board's region update: the firmware region, then the boot code.
InPlaceBoard Hx8Board() {
  return InPlaceBoard{"hx8",
                      "P",
                      {"-t", "adapter", "updatecli", "Adapter_HX8_SP", "mbi.bin", "MBI"},
                      "device = 0x2532\nmodel = HX8\nserial = SP\nsubsystem = 0x0412\n",
                      BuildMultibootFile(),
                      {{0x01, Filled(0x40000, 0x5A)}, {0x07, Filled(0x40000, 0x5A)}},
                      ", 0x82:0x1000, 0x18:0x1000, 0xFF:0x100000"};
}

// The earliest converged board (0x8001) and the first converged family's
// (0x8021, updated through its second port, the first being its FCoE
// function): their components written in place, then the VPD. Every fault
// on the first, a middle and the last component.
std::vector<InPlaceBoard> FirstConvergedBoards() {
  const Bytes fcVpd = fixtures::VersionVpd("FCoE CNA");
  const Bytes nicVpd = fixtures::VpdBuilder().id("NIC").readOnly().keyword("RM", "000000").rv(2).end().bytes();
  const Bytes cnaVpd =
      fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "000000").keyword("VV", "FFV00.00.00").rv(2).end().bytes();
  IltSpec earliest = ComponentFamilySpec(ComponentFamily::kEarliest, 0x8001);
  earliest.cardLists = {IltCardList{0, {{0x1D7A, 0x8001, 0x1D7A, 0x0410}}}};
  IltSpec k9t = ComponentFamilySpec(ComponentFamily::kK9T, 0x8021);
  k9t.cardLists = {IltCardList{0, {{0x1D7A, 0x8021, 0x1D7A, 0x0410}}}};
  k9t.regions.erase(k9t.regions.begin() + IltRegionIndex(k9t, 0x81));  // the adapter's own VPD
  std::vector<InPlaceBoard> boards = {
      {"earliest",
       "C",
       {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"},
       "model = HX80\nserial = SC\nsubsystem = 0x0410\ndevice = 0x8001\n",
       BuildMultibootImage(earliest),
       {{0x2E, Filled(0x4000, 0x5A)},
        {0x41, Filled(0x4000, 0x5A)},
        {0x40, Filled(0x4000, 0x5A)},
        {0x07, Filled(0x4000, 0x5A)},
        {0x01, Filled(0x4000, 0x5A)},
        {0x14, Padded(fcVpd, 0x200, 0xFF)},
        {0x16, Padded(fcVpd, 0x200, 0xFF)},
        {0x2C, Padded(nicVpd, 0x200, 0xFF)},
        {0x2D, Padded(nicVpd, 0x200, 0xFF)}},
       ", 0x45:0x4000"},  // the EDC firmware, which this board does not take
      {"k9t",
       "C",
       {"-t", "adapter", "updatecli", "Adapter_HX80_SC", "mbi.bin", "MBI"},
       "model = HX80\nserial = SC\nsubsystem = 0x0410\ndevice = 0x8021\nchip_revision = 0x58\n",
       BuildMultibootImage(k9t),
       {{0x07, Filled(0x4000, 0x5A)},
        {0x4F, Filled(0x4000, 0x5A)},
        {0x2E, Filled(0x4000, 0x5A)},
        {0x70, Filled(0x4000, 0x5A)},
        {0x72, Filled(0x20000, 0x5A)},
        {0x73, Filled(0x20000, 0x5A)},
        {0x97, Filled(0x4000, 0x5A)},
        {0x81, Padded(cnaVpd, 0x400, 0xFF)}},
       ", 0x74:0x4000",
       "[port C/0]\nkind = fcoe\n[port C/1]\n"},
  };
  boards[0].recorded = 5;  // its FC and NIC VPD copies follow
  boards[1].recorded = 7;  // its converged VPD follows
  return boards;
}

// The 16 Gb board (0x2031) runs the converged family's flow over the
// regions its layout holds: both boot codes, the CRB initialisation, both
// firmware regions and the flash memo block.
InPlaceBoard SixteenBoard() {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kOrvia, 0x2031);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x2031, 0x1D7A, 0x0416}}}};
  return InPlaceBoard{"sixteen",
                      "S",
                      {"-t", "adapter", "updatecli", "Adapter_HX1622_SS", "mbi.bin", "MBI"},
                      "model = HX1622\nserial = SS\nsubsystem = 0x0416\ndevice = 0x2031\nchip_revision = 0x58\n",
                      BuildMultibootImage(spec),
                      {{0x07, Filled(0x40000, 0x5A)},
                       {0xA2, Filled(0x40000, 0x5A)},
                       {0x70, Filled(0x4000, 0x5A)},
                       {0xA4, Filled(0x10000, 0x5A)},
                       {0x01, Filled(0x10000, 0x5A)},
                       {0x89, Padded(BuildFlashMemoBlock(FlashMemoSpec()), 0x1000, 0xFF)}},
                      ", 0x82:0x1000"};
}

// The third converged family's board (0x8041), which the installation
// lets the tool update: its components, then the converged VPD.
InPlaceBoard TamraBoard() {
  IltSpec spec = ComponentFamilySpec(ComponentFamily::kTamra, 0x8041);
  spec.cardLists = {IltCardList{0, {{0x1D7A, 0x8041, 0x1D7A, 0x0426}}}};
  const Bytes cnaVpd =
      fixtures::VpdBuilder().id("CNA").readOnly().keyword("RM", "000000").keyword("VV", "FFV00.00.00").rv(2).end().bytes();
  InPlaceBoard board{"tamra",
                     "C",
                     {"-t", "adapter", "updatecli", "Adapter_CX25_SC", "mbi.bin", "MBI"},
                     "model = CX25\nserial = SC\nsubsystem = 0x0426\ndevice = 0x8041\nchip_revision = 0x58\n",
                     BuildMultibootImage(spec),
                     {{0x2E, Filled(0x4000, 0x5A)},
                      {0xA2, Filled(0x40000, 0x5A)},
                      {0x4F, Filled(0x4000, 0x5A)},
                      {0x70, Filled(0x4000, 0x5A)},
                      {0x72, Filled(0x4000, 0x5A)},
                      {0x73, Filled(0x4000, 0x5A)},
                      {0xB1, Filled(0x4000, 0x5A)},
                      {0xA3, Filled(0x4000, 0x5A)},
                      {0x97, Filled(0x4000, 0x5A)},
                      {0xA4, Filled(0x4000, 0x5A)},
                      {0x81, Padded(cnaVpd, 0x400, 0xFF)}}};
  board.preferences = "node.hba.utility.flash.enable=1\n";
  board.supported = "0x0426,0x1D7A,VCX8041,CX2522 25Gb Dual-port Converged Network Adapter,TRUE,FALSE,FALSE\n";
  return board;
}

}  // namespace updatehosts
