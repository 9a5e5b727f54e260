// The rows of the command matrix.
#include "tests/e2e/command_matrix_rows.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "tests/fixtures/flash_images.h"
#include "tests/fixtures/multiboot_components.h"
#include "tests/fixtures/sfp_firmware.h"
#include "tests/flashcfg/table_file_builder.h"

namespace matrix {

namespace {

enum class Kind { Adapter, Port, Target, Lun };

// The built-in fleet: each identifier with the board it belongs to.
struct Entity {
  Kind kind;
  const char *id;
  const char *board;
};

#define PORT(x) "FC_21:00:00:1d:7a:" x
#define TGT(p, t) PORT(p) "_Target_50:0a:1d:00:" t
const Entity kFleet[] = {
    {Kind::Adapter, "Adapter_HX0822_ZSA08A0001", "hx8"},
    {Kind::Adapter, "Adapter_HX1622_ZSA16B0002", "hx16"},
    {Kind::Adapter, "Adapter_HX3222_ZSA32C0003", "hx32"},
    {Kind::Adapter, "Adapter_HX6422_ZSA64D0004", "hx64"},
    {Kind::Adapter, "Adapter_CX1022_ZSC10E0005", "cx10"},
    {Kind::Adapter, "Adapter_HX3212U_ZSE32F0006", "hx32e"},
    {Kind::Port, PORT("08:00:00"), "hx8"},
    {Kind::Port, PORT("08:00:01"), "hx8"},  // link down
    {Kind::Port, PORT("16:00:00"), "hx16"},
    {Kind::Port, PORT("16:00:01"), "hx16"},
    {Kind::Port, PORT("32:00:00"), "hx32"},
    {Kind::Port, PORT("32:00:01"), "hx32"},  // offline
    {Kind::Port, PORT("64:00:00"), "hx64"},  // holds a firmware dump
    {Kind::Port, PORT("64:00:01"), "hx64"},
    {Kind::Port, PORT("10:00:00"), "cx10"},
    {Kind::Port, PORT("10:00:01"), "cx10"},
    {Kind::Port, PORT("99:00:00"), "hx32e"},
    {Kind::Target, TGT("08:00:00", "08:00:00:00"), "hx8"},
    {Kind::Target, TGT("16:00:00", "16:00:00:00"), "hx16"},
    {Kind::Target, TGT("16:00:01", "16:01:00:00"), "hx16"},
    {Kind::Target, TGT("32:00:00", "32:00:00:00"), "hx32"},
    {Kind::Target, TGT("32:00:00", "32:00:00:01"), "hx32"},  // NVMe
    {Kind::Target, TGT("64:00:00", "64:00:00:00"), "hx64"},
    {Kind::Target, TGT("10:00:00", "10:00:00:00"), "cx10"},
    {Kind::Lun, TGT("08:00:00", "08:00:00:00") "_LUN_0", "hx8"},
    {Kind::Lun, TGT("08:00:00", "08:00:00:00") "_LUN_1", "hx8"},
    {Kind::Lun, TGT("16:00:00", "16:00:00:00") "_LUN_0", "hx16"},
    {Kind::Lun, TGT("16:00:01", "16:01:00:00") "_LUN_0", "hx16"},
    {Kind::Lun, TGT("32:00:00", "32:00:00:00") "_LUN_0", "hx32"},
    {Kind::Lun, TGT("32:00:00", "32:00:00:00") "_LUN_5", "hx32"},
    {Kind::Lun, TGT("32:00:00", "32:00:00:01") "_NSID_1", "hx32"},
    {Kind::Lun, TGT("64:00:00", "64:00:00:00") "_LUN_0", "hx64"},
    {Kind::Lun, TGT("10:00:00", "10:00:00:00") "_LUN_0", "cx10"},
};

// An expected refusal: the identifiers it applies to (board names or whole
// identifiers, separated by spaces), the reason in words and the message.
struct Refusal {
  const char *on;
  const char *reason;
  const char *message;
};

// A read verb and its text twin, run on every identifier of its kind, with
// the words that follow the identifier ("@" stands for a fresh file path).
struct ReadCommand {
  Kind kind;
  const char *sub;
  const char *verb, *twin;
  std::vector<std::string> extra;
  std::vector<Refusal> refusals;
};

const char kFamilyGate[] = "Failed, Feature not supported for this adapter";
const char kLinkDown[] = "Failed, Feature requires link up";
const char kNoDump[] = "Failed, FW Dump Not Available";
const Refusal kCongestionGate = {"hx8 hx16 cx10",
                                 "family gate: congestion management on the 32 Gb and 64 Gb families only", kFamilyGate};
const char kNoUefi[] = "Failed, UEFI/NVME boot mode not supported for this adapter";

const std::vector<ReadCommand> kReads = {
    {Kind::Adapter, "info", "get", "getcli", {}, {}},
    {Kind::Adapter, "personality", "get", "getcli", {}, {}},
    {Kind::Adapter,
     "flashinfo",
     "get",
     "getcli",
     {},
     {{"hx8 cx10", "family gate: flash information of the 16 Gb and newer Fibre Channel families only", kFamilyGate},
      {"hx32e", "a board whose flash holds no memo block (no flash tool wrote it)", "Failed, Flash Info read failed"}}},
    {Kind::Port, "info", "get", "getcli", {}, {}},
    {Kind::Port, "stats", "get", "getcli", {"Driver"}, {}},
    {Kind::Port, "stats", "get", "getcli", {"Firmware"}, {}},
    {Kind::Port, "dmi", "get", "getcli", {}, {}},
    {Kind::Port, "dmi", "getraw", "getrawcli", {}, {}},
    {Kind::Port, "vpd", "get", "getcli", {}, {}},
    {Kind::Port, "hbaparams", "get", "getcli", {}, {}},
    {Kind::Port,
     "bbcr",
     "get",
     "getcli",
     {},
     {{"hx8 hx16 cx10", "family gate: credit recovery on the 32 Gb and 64 Gb families only", kFamilyGate}}},
    {Kind::Port,
     "fec",
     "get",
     "getcli",
     {},
     {{"hx8 cx10", "family gate: FEC on the 16 Gb and newer Fibre Channel families only", kFamilyGate},
      {"hx16", "statistics gate: the FEC counters come from firmware statistics the 16 Gb family does not keep",
       "Failed, FEC read failed"}}},
    {Kind::Port, "bootconfig", "get", "getcli", {}, {}},
    {Kind::Port, "bootconfigext", "get", "getcli", {"BIOS"}, {}},
    {Kind::Port,
     "bootconfigext",
     "get",
     "getcli",
     {"UEFI"},
     {{"hx8 hx16 cx10", "family gate: UEFI and NVMe boot configuration on the 32 Gb and 64 Gb families only",
       kNoUefi}}},
    {Kind::Port,
     "bootconfigext",
     "get",
     "getcli",
     {"NVME"},
     {{"hx8 hx16 cx10", "family gate: UEFI and NVMe boot configuration on the 32 Gb and 64 Gb families only", kNoUefi},
      // Read again after a set in the changing matrix.
      {"hx32 hx64 hx32e", "a port whose NVMe boot block was never written", "Failed, NVMe Boot Config not present"}}},
    {Kind::Port,
     "fwdump",
     "get",
     "getcli",
     {"@"},
     {{"hx8", "family gate: firmware dumps of the 16 Gb and newer families only", "Failed, FW Dump read failed"},
      {"hx16 hx32 cx10 hx32e " PORT("64:00:01"), "a port whose firmware kept no dump", kNoDump}}},
    {Kind::Port,
     "beacon",
     "get",
     "getcli",
     {},
     {{"cx10", "family gate: no beacon on the converged adapter's FCoE functions", kFamilyGate}}},
    {Kind::Port, "scmstats", "get", "getcli", {}, {kCongestionGate}},
    {Kind::Port, "scmchk", "get", "getcli", {}, {kCongestionGate}},
    {Kind::Port, "scmprofile", "get", "getcli", {}, {kCongestionGate}},
    {Kind::Port,
     "dportdiag",
     "get",
     "getcli",
     {},
     {{"hx8 cx10", "family gate: diagnostic port on the 16 Gb and newer Fibre Channel families only", kFamilyGate}}},
    {Kind::Port,
     "rdp",
     "get",
     "runcli",
     {},
     {{PORT("08:00:01") " " PORT("32:00:01"), "link gate: the port's link is down", kLinkDown}}},
    {Kind::Target, "info", "get", "getcli", {}, {}},
    {Kind::Target, "scmstats", "get", "getcli", {}, {kCongestionGate}},
    {Kind::Target, "scmchk", "get", "getcli", {}, {kCongestionGate}},
    {Kind::Target, "iidma", "get", "getcli", {}, {}},
    {Kind::Target, "stats", "get", "getcli", {}, {}},
    {Kind::Lun, "info", "get", "getcli", {}, {}},
};

const char *Namespace(Kind k) {
  switch (k) {
    case Kind::Adapter: return "adapter";
    case Kind::Port: return "port";
    case Kind::Target: return "target";
    case Kind::Lun: return "lun";
  }
  return "";
}

// The reads of each board form a sequence of their own.
size_t BoardLane(const Entity &e) {
  const char *boards[] = {"hx8", "hx16", "hx32", "hx64", "cx10", "hx32e"};
  for (size_t i = 0; i < sizeof boards / sizeof boards[0]; ++i)
    if (std::string(boards[i]) == e.board) return i;
  return 0;
}

bool Covers(const char *on, const Entity &e) {
  std::istringstream words(on);
  std::string w;
  while (words >> w)
    if (w == e.board || w == e.id) return true;
  return false;
}

// The board of the first identifier among the words, "" without one.
const char *BoardOf(const std::vector<std::string> &args) {
  for (const std::string &a : args)
    for (const Entity &e : kFleet)
      if (a == e.id) return e.board;
  return "";
}

// The lane of a board's rows ("" the first).
size_t LaneOf(const std::string &board) {
  for (const Entity &e : kFleet)
    if (board == e.board) return BoardLane(e);
  return 0;
}

// Where a row's verb lies: after "-t NS" and "-s SUB" or "-v SUB".
size_t VerbAt(const std::vector<std::string> &args) {
  return args.size() > 3 && (args[2] == "-s" || args[2] == "-v") ? 4 : 2;
}

bool IsIdentifier(const std::string &word) { return word.rfind("FC_", 0) == 0 || word.rfind("Adapter_", 0) == 0; }

// The parts of an identifier between its '_'.
std::vector<std::string> Parts(const std::string &id) {
  std::vector<std::string> parts;
  std::istringstream in(id);
  for (std::string p; std::getline(in, p, '_');) parts.push_back(p);
  return parts;
}

std::string Joined(const std::vector<std::string> &parts) {
  std::string s;
  for (const std::string &p : parts) s += (s.empty() ? "" : "_") + p;
  return s;
}

// Identifiers that name nothing: the same in the other letter case (the
// names' hexadecimal digits in capitals, an adapter's model and serial
// number in small letters), one whose port, target or LUN the host does not
// have, and a word of no identifier's form.
std::vector<std::string> NamingNothing(const std::string &id) {
  std::vector<std::string> out;
  std::vector<std::string> parts = Parts(id);
  if (parts[0] == "Adapter") {
    std::string lower = id;
    for (size_t i = 8; i < lower.size(); ++i) lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(lower[i])));
    out = {lower, "Adapter_HX9999_ZSX0000000"};
  } else {
    std::vector<std::string> upper = parts;
    for (std::string &p : upper)
      if (p.find(':') != std::string::npos)
        for (char &c : p) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    out.push_back(Joined(upper));
    std::vector<std::string> other = parts;
    other[1] = "21:00:00:1d:7a:09:09:09";
    out.push_back(Joined(other));
    if (parts.size() >= 4) {
      other = parts;
      other[3] = "50:0a:1d:00:09:09:09:09";
      out.push_back(Joined(other));
    }
    if (parts.size() >= 6) {
      other = parts;
      other[5] = "77";
      out.push_back(Joined(other));
    }
  }
  out.push_back("Bogus");
  return out;
}

}  // namespace

std::vector<Row> ReadRows(const std::string &files) {
  std::vector<Row> rows;
  for (Kind k : {Kind::Adapter, Kind::Port, Kind::Target, Kind::Lun}) {
    rows.push_back({{"-t", Namespace(k), "help"}, false, nullptr, nullptr});
    rows.push_back({{"-t", Namespace(k), "list"}, true, nullptr, nullptr});
    rows.push_back({{"-t", Namespace(k), "listcli"}, false, nullptr, nullptr});
  }
  // The help of every verb group, the read ones and the ones that only run.
  std::set<std::pair<Kind, std::string>> groups;
  for (const ReadCommand &c : kReads) groups.insert({c.kind, c.sub});
  for (const char *sub : {"ctdiag", "fcping", "fcecho", "loopback", "rwbuffer"}) groups.insert({Kind::Port, sub});
  for (const auto &g : groups) {
    const bool subOption = g.first == Kind::Adapter || g.first == Kind::Port;
    rows.push_back({{"-t", Namespace(g.first), subOption ? "-s" : "-v", g.second, "help"}, false, nullptr, nullptr});
  }
  for (const ReadCommand &c : kReads)
    for (const Entity &e : kFleet) {
      if (e.kind != c.kind) continue;
      const Refusal *refusal = nullptr;
      for (const Refusal &r : c.refusals)
        if (!refusal && Covers(r.on, e)) refusal = &r;
      for (const char *verb : {c.verb, c.twin}) {
        const bool subOption = c.kind == Kind::Adapter || c.kind == Kind::Port;
        Row row{{"-t", Namespace(c.kind), subOption ? "-s" : "-v", c.sub, verb, e.id},
                verb == c.verb,
                refusal ? refusal->message : nullptr,
                refusal ? refusal->reason : nullptr,
                BoardLane(e),
                e.board};
        for (const std::string &x : c.extra)
          row.args.push_back(x == "@" ? files + "/" + std::to_string(rows.size()) + ".out" : x);
        rows.push_back(row);
      }
    }
  return rows;
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<Row> ChangeRows(const std::string &files) {
  {  // Multiboot images for the 64 Gb and the 32 Gb board.
    using namespace hbatest::flash;
    const struct {
      const char *file;
      ComponentFamily family;
      uint16_t device, subsystem;
    } images[] = {{"/mbi.bin", ComponentFamily::kDovo, 0x2281, 0x0464},
                  {"/mbi32.bin", ComponentFamily::kVarek, 0x2261, 0x0432}};
    for (const auto &i : images) {
      const Bytes mb = BuildMultibootImage(ShippedBoardImageSpec(i.family, i.device, i.subsystem));
      WriteFile(files + i.file, std::string(mb.begin(), mb.end()));
    }
  }
  // Firmware for the 64 Gb board's transceiver module.
  fixtures::SfpFirmwareImage module;
  module.partNumber = "KXLV318-240-C-ZP";
  const std::vector<uint8_t> image = module.bytes();
  WriteFile(files + "/module.img", std::string(image.begin(), image.end()));
  // A firmware preload table for the 32 Gb board, stamped by the update.
  WriteFile(files + "/preload.dat", flashcfgtest::MakePreload(0x54524F56, 0xFFFF, 0, 1, 2, 1).text);
  // A PEP board configuration newer than the 32 Gb board's, stamped by the
  // update; the second update finds the board holding its version.
  WriteFile(files + "/pep.dat", flashcfgtest::MakePep(0x5F4C545F, 0, 0xFFFF, 2, 0, 0, 0).text);
  const std::string nvram = "/opt/PelgFcEsxcliPlugin/data/default_nvram71.dat";
  const std::string p8 = PORT("08:00:00"), p32 = PORT("32:00:00"), p32down = PORT("32:00:01"),
                    p64 = PORT("64:00:00"), a32 = "Adapter_HX3222_ZSA32C0003", t32 = TGT("32:00:00", "32:00:00:00"),
                    t64 = TGT("64:00:00", "64:00:00:00");
  const char *w32 = "50:0a:1d:00:32:00:00:00", *w64 = "50:0a:1d:00:64:00:00:00", *nvme32 = "50:0a:1d:00:32:00:00:01";
  using V = std::vector<std::string>;
  auto port = [](const char *sub, V words) {
    V a = {"-t", "port", "-s", sub};
    a.insert(a.end(), words.begin(), words.end());
    return a;
  };
  std::vector<Row> rows = {
      {{"-t", "adapter", "-s", "personality", "setcli", "Adapter_CX1022_ZSC10E0005", "FC"}, false, nullptr, nullptr},
      {{"-t", "adapter", "-s", "personality", "set", "Adapter_CX1022_ZSC10E0005", "CNA"}, true, nullptr, nullptr},
      {{"-t", "adapter", "updatecli", a32, files + "/preload.dat", "FWPreload"}, false, nullptr, nullptr},
      {{"-t", "adapter", "update", a32, files + "/preload.dat", "FWPreload"}, true, nullptr, nullptr},
      {{"-t", "adapter", "updatecli", a32, files + "/pep.dat", "PEPCfg"}, false, nullptr, nullptr},
      {{"-t", "adapter", "update", a32, files + "/pep.dat", "PEPCfg"}, true, nullptr, nullptr},
      {{"-t", "adapter", "updatecli", "Adapter_HX1622_ZSA16B0002", files + "/pep.dat", "PEPCfg"},
       false,
       kFamilyGate,
       "family gate: the PEP board configuration update on the 32 Gb families only"},
      {{"-t", "adapter", "update", "Adapter_HX6422_ZSA64D0004", files + "/pep.dat", "PEPCfg"},
       true,
       kFamilyGate,
       "family gate: the PEP board configuration update on the 32 Gb families only"},
      {{"-t", "adapter", "updatecli", "Adapter_HX6422_ZSA64D0004", files + "/mbi.bin", "MBI"}, false, nullptr, nullptr},
      {{"-t", "adapter", "update", a32, files + "/mbi32.bin", "MBI"}, true, nullptr, nullptr},
      {{"-t", "port", "updatenvramcli", p8, nvram}, false, nullptr, nullptr},
      {{"-t", "port", "updatenvram", p8, nvram}, true, nullptr, nullptr},
      {port("stats", {"resetcli", p32, "Firmware"}), false, nullptr, nullptr},
      {port("stats", {"reset", p64, "Firmware"}), true, nullptr, nullptr},
      {port("dmi", {"savecli", p32, files + "/sfp.bin", "Binary"}), false, nullptr, nullptr},
      {port("dmi", {"save", p64, files + "/sfp.txt", "Text"}), true, nullptr, nullptr},
      {port("dmi", {"updatecli", p32, files + "/module.img", "WTD"}),
       false,
       kFamilyGate,
       "family gate: the transceiver firmware update on the 64 Gb family only"},
      {port("dmi", {"update", p64, files + "/module.img", "WTD"}), true, nullptr, nullptr},
      {port("hbaparams", {"setFilecli", p32, "-u", "12"}), false, nullptr, nullptr},
      {port("hbaparams", {"setcli", p32}), false, nullptr, nullptr},
      {port("hbaparams", {"setFile", p64, "-u", "12"}), true, nullptr, nullptr},
      {port("hbaparams", {"set", p64}), true, nullptr, nullptr},
      {port("hbaparams", {"restoreDefaultscli", p32}), false, nullptr, nullptr},
      {port("hbaparams", {"restoreDefaults", p64}), true, nullptr, nullptr},
      {port("hbaparams", {"savecli", p32, files + "/hbaparams32.txt"}), false, nullptr, nullptr},
      {port("hbaparams", {"save", p64, files + "/hbaparams64.txt"}), true, nullptr, nullptr},
      {port("bbcr", {"setFilecli", p32, "-c", "8", "-b", "TRUE"}), false, nullptr, nullptr},
      {port("bbcr", {"setcli", p32}), false, nullptr, nullptr},
      {port("bbcr", {"setFile", p64, "-c", "8", "-b", "TRUE"}), true, nullptr, nullptr},
      {port("bbcr", {"set", p64}),
       true,
       "Failed, NVRAM update failed",
       "chip gate: the 64 Gb family's revision 0 chip cannot change credit recovery"},
      {port("fec", {"setcli", p32down, "-f", "true"}), false, nullptr, nullptr},
      {port("fec", {"set", p32, "-r", "reset"}), true, nullptr, nullptr},
      {port("fec", {"set", p64, "-f", "true"}),
       true,
       "Failed, Read-Only parameter for non 16Gbps or Unknown speed or mezz adapter",
       "speed gate: FEC is fixed on an up port at 32 Gbps and above"},
      {port("bootconfig", {"setFilecli", p32, "-f", "true"}), false, nullptr, nullptr},
      {port("bootconfig", {"setcli", p32}), false, nullptr, nullptr},
      {port("bootconfig", {"setFile", p64, "-f", "true"}), true, nullptr, nullptr},
      {port("bootconfig", {"set", p64}), true, nullptr, nullptr},
      {port("bootconfigext", {"setFilecli", p32, "NVME", "-n", "0", "-p", nvme32, "-o", "1", "-l", "true"}),
       false,
       nullptr,
       nullptr},
      {port("bootconfigext", {"setcli", p32}), false, nullptr, nullptr},
      {port("bootconfigext", {"getcli", p32, "NVME"}), false, nullptr, nullptr},
      {port("bootconfigext", {"setFile", p64, "UEFI", "-g", "true"}), true, nullptr, nullptr},
      {port("bootconfigext", {"set", p64}), true, nullptr, nullptr},
      {port("beacon", {"setcli", p32, "ON"}), false, nullptr, nullptr},
      {port("beacon", {"set", p32, "OFF"}), true, nullptr, nullptr},
      {port("scmstats", {"clearcli", p32}), false, nullptr, nullptr},
      {port("scmstats", {"clear", p64}), true, nullptr, nullptr},
      {port("scmprofile", {"setcli", p32, "-a", "aggressive"}), false, nullptr, nullptr},
      {port("scmprofile", {"set", p64, "--restore", "driver_settings"}), true, nullptr, nullptr},
      {port("dportdiag", {"setcli", p32, "true"}), false, nullptr, nullptr},
      {port("dportdiag", {"set", p64, "true"}), true, nullptr, nullptr},
      {port("dportdiag", {"runcli", p32}), false, nullptr, nullptr},
      {port("dportdiag", {"run", p64}), true, nullptr, nullptr},
      {port("ctdiag", {"runcli", p32, "CTPing", w32, "1", "false"}), false, nullptr, nullptr},
      {port("ctdiag", {"run", p64, "CTPing", w64, "1", "false"}), true, nullptr, nullptr},
      {port("fcping", {"runcli", p32, w32, "1", "false"}), false, nullptr, nullptr},
      {port("fcping", {"run", p64, w64, "1", "false"}), true, nullptr, nullptr},
      {port("fcecho", {"runcli", p32, w32, "1", "false"}), false, nullptr, nullptr},
      {port("fcecho", {"run", p64, w64, "1", "false"}), true, nullptr, nullptr},
      {port("loopback", {"runcli", p32, "1", "1", "8", "Ignore", "Internal", "CRPAT"}), false, nullptr, nullptr},
      {port("loopback", {"run", p64, "1", "1", "8", "Ignore", "Internal", "CRPAT"}), true, nullptr, nullptr},
      {port("rwbuffer", {"runcli", p32, "1", "1", "8", "Ignore", "CRPAT"}), false, nullptr, nullptr},
      {port("rwbuffer", {"run", p64, "1", "1", "8", "Ignore", "CRPAT"}), true, nullptr, nullptr},
      {{"-t", "target", "-v", "iidma", "setcli", t32, "16_gbps"}, false, nullptr, nullptr},
      {{"-t", "target", "-v", "iidma", "set", t64, "32_gbps"}, true, nullptr, nullptr},
  };
  for (Row &r : rows) r.board = BoardOf(r.args);
  return rows;
}

std::vector<Row> PlayRows(const std::string &files) {
  std::vector<Row> base = ReadRows(files);
  const std::vector<Row> changes = ChangeRows(files);
  base.insert(base.end(), changes.begin(), changes.end());
  std::vector<Row> play;
  std::set<std::vector<std::string>> seen;
  auto add = [&](const Row &from, std::vector<std::string> args, const std::string &named) {
    if (!seen.insert(args).second) return;
    Row row{std::move(args), from.xml, nullptr, nullptr, LaneOf(from.board), from.board, named};
    play.push_back(row);
  };
  const std::string bogus = "Bogus";
  for (const Row &r : base) {
    const size_t verb = VerbAt(r.args);
    if (verb >= r.args.size()) continue;
    std::vector<std::string> more = r.args;
    more.push_back(bogus);
    add(r, more, bogus);
    if (verb + 1 >= r.args.size() || !IsIdentifier(r.args[verb + 1])) continue;
    const size_t id = verb + 1;
    add(r, std::vector<std::string>(r.args.begin(), r.args.begin() + id), "");
    for (const std::string &nothing : NamingNothing(r.args[id])) {
      std::vector<std::string> a = r.args;
      a[id] = nothing;
      add(r, a, nothing);
    }
    for (size_t w = id + 1; w < r.args.size(); ++w) {
      std::vector<std::string> a = r.args;
      a[w] = bogus;
      add(r, a, bogus);
      // The words from this one on left out.
      add(r, std::vector<std::string>(r.args.begin(), r.args.begin() + static_cast<std::ptrdiff_t>(w)), "");
    }
  }
  // Every data rate and frame size the grammar lists, on every port: a port
  // takes some of them only.
  for (const Entity &e : kFleet) {
    if (e.kind != Kind::Port) continue;
    const Row from{{}, true, nullptr, nullptr, 0, e.board};
    for (const char *rate : {"Auto", "1_Gbps", "2_Gbps", "4_Gbps", "8_Gbps", "16_Gbps", "32_Gbps", "64_Gbps"})
      add(from, {"-t", "port", "-s", "hbaparams", "setFile", e.id, "-d", rate}, rate);
    for (const char *size : {"512", "1024", "2048", "2112"})
      add(from, {"-t", "port", "-s", "hbaparams", "setFile", e.id, "-z", size}, size);
  }
  return play;
}

}  // namespace matrix
