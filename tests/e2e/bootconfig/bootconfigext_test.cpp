// The port bootconfigext verbs run as whole programs: the BIOS, UEFI and
// NVMe views, the option table of setFile with the staged file after each
// case, the created files byte for byte, the commit of the NVMe boot
// entries, and the boot mode carried between the two boot namespaces at
// the interactive prompt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;

const char kStars[] = "****************************************************\n";
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";
const char kZero[] = "00:00:00:00:00:00:00:00";

std::string Port(int adapter) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:00", adapter + 1);
  return id;
}

// S: a family-25 board with both boot ROMs and an NVMe boot region, an FC
// target (LUN 3) and two NVMe targets (namespace 1), the second with a
// subsystem name the cache file cannot hold; G: an 8 Gb board with the
// BIOS ROM; B: a family-25 board without the UEFI ROM.
std::string Fleet(const std::string &region) {
  return "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n"
         "flash_layout = 0x21:0x4000\nregion.0x21.file = " +
         region +
         "\n[port S/0]\nnvme_host_nqn = nqn.2014-08.com.zendar:host.a\n"
         "[target S/0/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n[lun S/0/0/3]\n"
         "[target S/0/1]\ntype = nvme\nwwnn = 50:06:01:60:3b:20:19:00\nwwpn = 50:06:01:60:3b:20:19:0b\n"
         "nqn = nqn.2014-08.com.zendar:sub.1\ncontroller_id = 42\n[lun S/0/1/1]\n"
         "[target S/0/2]\ntype = nvme\nwwpn = 50:06:01:60:3b:20:19:0c\nnqn = nqn.x World_Login=1\n[lun S/0/2/1]\n"
         "[adapter G]\ndevice = 0x2532\nsubsystem = 0x0412\noptionrom_flags = 0x0008\n"
         "[adapter B]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x0008\n";
}

Sandbox Host(const char *name) {
  Sandbox sb(name);
  const std::string region = sb.workDir() + "/nvme-region.bin";
  std::ofstream(region, std::ios::binary) << std::string(0x4000, '\0');
  sb.writeFleet(Fleet(region));
  sb.setEnv("HBACORE_NO_SLEEP=1");
  return sb;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Doc(int mode, const std::string &block, const char *reboot = nullptr) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"BootConfigInfo\">\n<field name=\"Message\">\n"
           "<string>Success</string></field>\n" +
           (reboot ? std::string("<field name=\"Reboot Required\">\n<bool>") + reboot + "</bool></field>\n" : "") +
           "<field name=\"BootConfig\">\n<list type=\"structure\">\n"
           "<structure typeName=\"BootConfigList\">\n<field name=\"Data\">\n<string>" +
           block + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
  return std::string(kStars) + "BootConfigInfo:\nMessage: Success\n" +
         (reboot ? std::string("Reboot Required: ") + reboot + "\n" : "") + "BootConfig: BootConfigList:\nData: " +
         block + kStars;
}

std::string ErrorDoc(int mode, const std::string &message) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"BootConfigInfo\">\n<field name=\"Message\">\n<string>" +
           message + "</string></field>\n<field name=\"BootConfig\">\n<list type=\"structure\">\n</list>\n</field>\n"
                     "</structure>\n</output>\n";
  return std::string(kStars) + "BootConfigInfo:\nMessage: " + message + "\nBootConfig: " + kStars;
}

struct Drive {
  int n;
  std::string wwpn;
  int lun;
};

std::string Lines(const std::vector<std::string> &lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "      " : "") + lines[i] + "\n";
  return text;
}

std::string Drives(int count, const std::vector<Drive> &set = {}) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    std::string wwpn = kZero;
    int lun = 0;
    for (const Drive &d : set)
      if (d.n == n) wwpn = d.wwpn, lun = d.lun;
    text += "      Drive " + std::to_string(n) + " WWPN: " + wwpn + "\n      Drive " + std::to_string(n) +
            " LUN: " + std::to_string(lun) + "\n";
  }
  return text;
}

const std::string kUefiFlags = Lines({"Adapter Driver: true", "Selective Login: false", "Selective LUN Login: false",
                                      "World Login: false", "Fabric Assigned Boot LUN: false"});

struct Storage {
  bool on;
  std::string wwnn, wwpn, nqn;
  unsigned ctrl, nsid;
};

std::string NvmeView(bool fcNvme, const std::string &hostId, const std::vector<Storage> &entries) {
  std::string text = kUefiFlags + "      FC NVMe: " + (fcNvme ? "true" : "false") +
                     "\n      Host NQN: " + (hostId == "NA" ? "" : "nqn.2014-08.com.zendar:host.a") +
                     "\n      Host ID: " + hostId + "\n";
  for (unsigned i = 0; i < 8; ++i) {
    const Storage e = i < entries.size() ? entries[i] : Storage{false, kZero, kZero, "", 0, 0};
    char ctrl[16];
    snprintf(ctrl, sizeof ctrl, "0x%x", e.ctrl);
    const std::string s = "      Storage " + std::to_string(i);
    text += s + ": " + (e.on ? "true" : "false") + "\n" + s + " WWNN: " + e.wwnn + "\n" + s + " WWPN: " + e.wwpn +
            "\n" + s + " NQN: " + e.nqn + "\n" + s + " ControllerID: " + ctrl + "\n" + s +
            " NamespaceID: " + std::to_string(e.nsid) + "\n";
  }
  return text;
}

std::vector<std::string> Cmd(const char *verb, const std::string &port, std::vector<std::string> rest = {}) {
  std::vector<std::string> args = {"-t", "port", "-s", "bootconfigext", verb, port};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// The file the first setFile writes: the 24 boot-setting keys and, on a
// UEFI-capable adapter, the 48 NVMe entry keys, in key order.
std::string CreatedFile(const std::string &mode, bool nvme) {
  std::string want;
  for (int n = 1; n < 8; ++n)
    want += "Alternate_Boot_Target_" + std::to_string(n) + "_LUN=0\nAlternate_Boot_Target_" + std::to_string(n) +
            "_WWPN=" + kZero + "\n";
  want += "Boot_Mode=" + mode + "\nDisable_BIOS=0\nFabric_Assigned_Boot_Lun=0\n";
  if (nvme)
    for (int n = 0; n < 8; ++n) {
      const std::string k = "NVME_" + std::to_string(n) + "_";
      want += k + "ControllerID=0\n" + k + "Enable=0\n" + k + "NQN=\n" + k + "NamespaceID=0\n" + k + "WWNN=" + kZero +
              "\n" + k + "WWPN=" + kZero + "\n";
    }
  want += "NVMe_Enable=0\nPrimary_Boot_Target_LUN=0\nPrimary_Boot_Target_WWPN=" + std::string(kZero) +
          "\nSelectable_Boot=0\nSelective_LUN_Login=0\nSelective_Login=0\nWorld_Login=0\n";
  return want;
}

TEST(BootConfigExtE2E, ViewsAndRefusals) {
  Sandbox sb = Host("bootconfigext_views");
  const std::string bios = Lines({"Adapter BIOS: true", "Selectable Boot: false", "Fabric Assigned Boot LUN: false"});
  for (int mode : {1, 2}) {
    const char *verb = mode == 1 ? "get" : "getcli";
    const auto run = sb.plugin(Cmd(verb, Port(0), {"bios"}));
    EXPECT_EQ(run.out, Doc(mode, bios + Drives(4)));
    if (mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(run.out));
    }
    EXPECT_EQ(sb.plugin(Cmd(verb, Port(0), {"Uefi"})).out, Doc(mode, kUefiFlags + Drives(8)));
  }
  // The 8 Gb board: BIOS view without the fabric-assigned boot LUN.
  EXPECT_EQ(sb.plugin(Cmd("getcli", Port(1), {"BIOS"})).out,
            Doc(2, Lines({"Adapter BIOS: true", "Selectable Boot: false"}) + Drives(4)));
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{Port(0)}, "Failed, Invalid parameter"},
      {{Port(0), "EFI"}, "Failed, Invalid parameter"},
      {{Port(1), "NVME"}, "Failed, UEFI/NVME boot mode not supported for this adapter"},
      {{Port(2), "UEFI"}, "Failed, Adapter does not have ROM UEFI"},
      // No valid NVMe boot block on the adapter yet.
      {{Port(0), "nvme"}, "Failed, NVMe Boot Config not present"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> rest(c.words.begin() + 1, c.words.end());
    EXPECT_EQ(sb.plugin(Cmd("get", c.words[0], rest)).out, ErrorDoc(1, c.message)) << c.message;
  }
}

TEST(BootConfigExtE2E, SetFileOptionTable) {
  Sandbox sb = Host("bootconfigext_options");
  const std::string file = sb.workDir() + "/opt-tmp/BootConfigExt_" + Port(0);
  // A refused first setFile makes no file; an accepted one writes it whole.
  EXPECT_EQ(sb.plugin(Cmd("setFile", Port(0), {"NVME", "-d", "true"})).out,
            ErrorDoc(1, "Failed, Boot parameter not supported with UEFI boot mode option"));
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_NE(sb.plugin(Cmd("setFile", Port(0), {"NVME"})).out.find("<string>Success</string>"), std::string::npos);
  const std::string created = CreatedFile("4", true);
  EXPECT_EQ(ReadFile(file), created);
  const std::string fcp = "50:06:01:60:3b:20:19:0a", nvme = "50:06:01:60:3b:20:19:0b";
  struct Case {
    std::vector<std::string> words;  // configuration word and options
    std::string message;             // empty: success
    std::vector<std::string> lines;  // lines of the file after the case, beside Boot_Mode
  } cases[] = {
      {{"UEFI", "-a", "maybe"}, "Failed, Invalid parameter", {}},
      {{"UEFI", "-d", "true"}, "Failed, Boot parameter not supported with UEFI boot mode option", {}},
      {{"BIOS", "-e", "true"}, "Failed, Boot parameter requires valid boot mode option", {}},
      {{"UEFI", "-m", "true"}, "Failed, Boot parameter requires valid boot mode option", {}},
      {{"BIOS", "-n", "4", "-p", fcp, "-o", "3"}, "Failed, Boot parameter requires valid boot mode option", {}},
      {{"UEFI", "-n", "8", "-p", fcp, "-o", "3"}, "Failed, Invalid parameter", {}},
      {{"UEFI", "-n", "2", "-p", fcp}, "Failed, Tgt Num, Tgt WWPN, Disk Num required for FCP targets", {}},
      {{"NVME", "-n", "2", "-p", nvme, "-o", "1"},
       "Failed, Tgt Num, Tgt WWPN, Disk Num, Tgt Enable required for NVMe targets",
       {}},
      {{"UEFI", "-n", "2", "-p", fcp, "-o", "3", "-l", "true"}, "Failed, Boot parameter requires valid boot mode option",
       {}},
      {{"UEFI", "-n", "2", "-p", fcp, "-o", "9"}, "Failed, Invalid parameter", {}},
      {{"UEFI", "-n", "2", "-p", "50:06:01:60:3b:20:19:0f", "-o", "3"}, "Failed, Invalid parameter", {}},
      {{"UEFI", "-n", "2", "-p", nvme, "-o", "1"}, "Failed, Invalid parameter", {}},
      {{"NVME", "-n", "2", "-p", fcp, "-o", "3", "-l", "true"}, "Failed, Invalid parameter", {}},
      // A subsystem name holding a key text is not staged.
      {{"NVME", "-n", "2", "-p", "50:06:01:60:3b:20:19:0c", "-o", "1", "-l", "true"}, "Failed, Invalid parameter", {}},
      {{"BIOS", "-d", "TRUE", "-a", "false"}, "", {"Disable_BIOS=1", "Selectable_Boot=1"}},
      // Upper case and single digits find the target; the file keeps its form.
      {{"UEFI", "-n", "1", "-p", "50:6:1:60:3B:20:19:A", "-o", "3", "-g", "true"},
       "",
       {"Alternate_Boot_Target_1_LUN=3", "Alternate_Boot_Target_1_WWPN=" + fcp, "World_Login=1"}},
      {{"NVME", "-m", "true", "-n", "0", "-p", nvme, "-o", "1", "-l", "true"},
       "",
       {"NVME_0_ControllerID=42", "NVME_0_Enable=1", "NVME_0_NQN=nqn.2014-08.com.zendar:sub.1",
        "NVME_0_NamespaceID=1", "NVME_0_WWNN=50:06:01:60:3b:20:19:00", "NVME_0_WWPN=" + nvme, "NVMe_Enable=1"}},
      // The all-zero port name clears a target.
      {{"UEFI", "-n", "1", "-p", kZero, "-o", "7"},
       "",
       {"Alternate_Boot_Target_1_LUN=0", "Alternate_Boot_Target_1_WWPN=" + std::string(kZero)}},
  };
  std::string want = created;
  auto set = [&](const std::string &line) {
    const std::string key = line.substr(0, line.find('=') + 1);
    const size_t at = want.rfind("\n" + key) + 1;
    want.replace(at, want.find('\n', at) - at, line);
  };
  for (const Case &c : cases) {
    std::vector<std::string> rest = c.words;
    const auto run = sb.plugin(Cmd("setFile", Port(0), rest));
    if (!c.message.empty()) {
      EXPECT_EQ(run.out, ErrorDoc(1, c.message)) << rest[0] << " " << rest[1];
    } else {
      EXPECT_EQ(run.out.find("<string>Success</string>") != std::string::npos, true) << run.out;
      set("Boot_Mode=" + std::string(rest[0] == "BIOS" ? "1" : rest[0] == "UEFI" ? "2" : "4"));
      for (const std::string &l : c.lines) set(l);
    }
    EXPECT_EQ(ReadFile(file), want) << rest[0] << " " << rest[1];
  }
  // Options of the converged-family test on a board outside the families.
  EXPECT_EQ(sb.plugin(Cmd("setFile", Port(1), {"BIOS", "-e", "true"})).out,
            ErrorDoc(1, "Failed, Feature not supported for this adapter"));
  EXPECT_EQ(ReadFile(sb.workDir() + "/opt-tmp/BootConfigExt_" + Port(1)), "");
  EXPECT_NE(sb.plugin(Cmd("setFile", Port(1), {"BIOS"})).out.find("<string>Success</string>"), std::string::npos);
  EXPECT_EQ(ReadFile(sb.workDir() + "/opt-tmp/BootConfigExt_" + Port(1)), CreatedFile("1", false));
}

TEST(BootConfigExtE2E, SetCommitsTheStagedConfiguration) {
  Sandbox sb = Host("bootconfigext_commit");
  const std::string file = sb.workDir() + "/opt-tmp/BootConfigExt_" + Port(0);
  const std::string nvme = "50:06:01:60:3b:20:19:0b";
  const auto staged = sb.plugin(Cmd("setFilecli", Port(0), {"NVME", "-n", "3", "-p", nvme, "-o", "1", "-l", "true"}));
  const Storage empty{false, kZero, kZero, "", 0, 0};
  const Storage third{true, "50:06:01:60:3b:20:19:00", nvme, "nqn.2014-08.com.zendar:sub.1", 42, 1};
  EXPECT_EQ(staged.out, Doc(2, NvmeView(false, "NA", {empty, empty, empty, third})));
  // A hand-edited flag that does not parse is ignored.
  std::string text = ReadFile(file);
  text.replace(text.find("NVMe_Enable=0"), 13, "NVMe_Enable=2");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  const auto set = sb.plugin(Cmd("setcli", Port(0)));
  ASSERT_NE(set.out.find("Host ID: "), std::string::npos) << set.out;
  const size_t id = set.out.find("Host ID: ") + 9;
  const std::string hostId = set.out.substr(id, set.out.find('\n', id) - id);
  EXPECT_EQ(hostId.size(), 32u);
  EXPECT_EQ(set.out, Doc(2, NvmeView(false, hostId, {empty, empty, empty, third}), "false"));
  EXPECT_TRUE(ReadFile(file).empty());
  EXPECT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, Doc(2, NvmeView(false, hostId, {empty, empty, empty, third})));
  EXPECT_EQ(sb.plugin(Cmd("setcli", Port(0))).out,
            std::string(kStars) + "BootConfigInfo:\nReboot Required: false\nMessage: Failed, Invalid Request\nBootConfig: " +
                kStars);
  // A hand-edited configuration of 3 commits the boot settings with the
  // UEFI view and leaves the NVMe entries as they were.
  sb.plugin(Cmd("setFile", Port(0), {"UEFI", "-g", "true"}));
  text = ReadFile(file);
  text.replace(text.find("Boot_Mode=2"), 11, "Boot_Mode=3");
  text.replace(text.find("NVME_3_Enable=1"), 15, "NVME_3_Enable=0");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  std::string uefi = kUefiFlags;
  uefi.replace(uefi.find("World Login: false"), 18, "World Login: true");
  EXPECT_EQ(sb.plugin(Cmd("setcli", Port(0))).out, Doc(2, uefi + Drives(8), "false"));
  std::string nvmeView = NvmeView(false, hostId, {empty, empty, empty, third});
  nvmeView.replace(nvmeView.find("World Login: false"), 18, "World Login: true");
  EXPECT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, Doc(2, nvmeView));
}

TEST(BootConfigExtE2E, BootModeCarriedAtThePrompt) {
  Sandbox sb = Host("bootconfigext_prompt");
  // bootconfigext leaves the library in NVMe mode; bootconfig changes only
  // a mode of exactly BIOS or UEFI, so its UEFI view follows only after
  // bootconfigext has set UEFI.
  const std::string p = Port(0);
  const auto r = sb.plugin({}, "-t port -s bootconfigext getcli " + p + " UEFI\n-t port -s bootconfig getcli " + p +
                                   "\n-t port -s bootconfigext getcli " + p + " NVME\n-t port -s bootconfig getcli " +
                                   p + " -b UEFI\nq\n");
  const std::string bios = Lines({"Adapter BIOS: true", "Selectable Boot: false", "Fabric Assigned Boot LUN: false"});
  EXPECT_EQ(r.out, "$>" + Doc(2, kUefiFlags + Drives(8)) + "$>" + Doc(2, bios + Drives(4)) + "$>" +
                       ErrorDoc(2, "Failed, NVMe Boot Config not present") + "$>" + Doc(2, kUefiFlags + Drives(8)) +
                       "$>");
}

// A boot disk number names any LUN of the target, not only its first one.
TEST(BootConfigExtE2E, SetFileFindsALaterLunOfTheTarget) {
  Sandbox sb("bootconfigext_later_lun");
  sb.writeFleet(
      "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n"
      "[port S/0]\n[target S/0/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n"
      "[lun S/0/0/0]\n[lun S/0/0/3]\n[lun S/0/0/7]\n");
  const std::string file = sb.workDir() + "/opt-tmp/BootConfigExt_" + Port(0);
  for (const char *lun : {"7", "3", "0"}) {
    const auto run = sb.plugin(Cmd("setFile", Port(0), {"UEFI", "-n", "1", "-p", "50:06:01:60:3b:20:19:0a", "-o", lun}));
    EXPECT_NE(run.out.find("<string>Success</string>"), std::string::npos) << lun << run.out;
    const std::string text = "\n" + ReadFile(file);
    EXPECT_NE(text.find(std::string("\nAlternate_Boot_Target_1_LUN=") + lun + "\n"), std::string::npos) << lun << text;
    EXPECT_NE(text.find("\nAlternate_Boot_Target_1_WWPN=50:06:01:60:3b:20:19:0a\n"), std::string::npos) << text;
  }
  EXPECT_EQ(sb.plugin(Cmd("setFile", Port(0), {"UEFI", "-n", "1", "-p", "50:06:01:60:3b:20:19:0a", "-o", "5"})).out,
            ErrorDoc(1, "Failed, Invalid parameter"));
}

// The NVMe configuration commits two things, the boot settings in the NVRAM
// and the boot entries in their region. After one committed configuration
// (entry 3), a second one (world login, entry 1) meets a failed region
// write, a write answered done that stored nothing, a host identity that
// cannot be read, or a chip that was not read: it fails with nothing of it
// in effect (a fresh read shows the first configuration), and once the fault
// has passed the staged configuration commits whole. A power cut while the
// entries are written leaves a configuration the next commit completes.
TEST(BootConfigExtE2E, AFailedNvmeCommitLeavesTheConfigurationAsItWas) {
  const std::string nvme = "50:06:01:60:3b:20:19:0b";
  const Storage empty{false, kZero, kZero, "", 0, 0};
  const Storage entry{true, "50:06:01:60:3b:20:19:00", nvme, "nqn.2014-08.com.zendar:sub.1", 42, 1};
  // The board S of one NVRAM copy and one entries' region (0x21), and one
  // of the family that keeps two copies of each (the entries in 0x179 and
  // 0x14E; the second commit writes 0x14E).
  const struct {
    const char *name;
    const char *adapter;  // the lines of adapter S before its region files
    const char *region;   // what the second commit writes
  } kBoards[] = {
      {"one copy", "", "0x21"},
      {"two copies",
       "[adapter S]\ndevice = 0x2281\nsubsystem = 0x0464\noptionrom_flags = 0x000A\n"
       "flash_layout = 0x01:0x100000, 0x02:0x100000, 0x07:0x80000, 0x09:0x80000, 0x82:0x1000, 0x95:0x10000, "
       "0x96:0x10000, 0xDF:0x1000, 0x125:0x10000, 0x126:0x10000, 0x124:0x1000, 0x14E:0x4000, 0x179:0x4000\n"
       "region.0x179.file = @\nregion.0x14E.file = @\n",
       "0x14E"},
  };
  const struct {
    const char *what;
    std::string keys;  // of the port; @ the region the commit writes
    const char *message;  // "" for a cut
  } kCases[] = {
      {"the entries' region write fails", "fault.SDUpdateOptionRomEx2@@ = 0x20000074 x1\n",
       "Failed, Boot Config update failed"},
      {"the entries' region is not stored", "fault.SDUpdateOptionRomEx2@@ = 0 x1\n",
       "Failed, Boot Config update failed"},
      // (Read once when the port is found, then twice by the commit.)
      {"the host identity cannot be read", "fault.SDGetNVMeHostInfo = 0x20000074 x3\n",
       "Failed, Boot Config update failed"},
      {"the chip is not read when the port is found", "fault.SDGetHbaDeviceChipProperty = 0x20000074 x1\n",
       "Failed, Boot Config read failed"},
      {"the power is lost while the entries are written", "fault.SDUpdateOptionRomEx2@@ = poweroff x1\n", ""},
  };
  for (const auto &board : kBoards) {
    for (const auto &c : kCases) {
      SCOPED_TRACE(std::string(board.name) + ", " + c.what);
      Sandbox sb = Host("bootconfigext_nvme_faults");
      if (*board.adapter) {
        const std::string region = sb.workDir() + "/nvme-region.bin";
        std::string fleet = Fleet(region), adapter = board.adapter;
        for (size_t at; (at = adapter.find('@')) != std::string::npos;) adapter.replace(at, 1, region);
        fleet.replace(0, fleet.find("[port S/0]"), adapter);
        sb.writeFleet(fleet);
      }
      std::string keys = c.keys;
      if (keys.find("@@") != std::string::npos) keys.replace(keys.find("@@"), 2, std::string("@") + board.region);
      ASSERT_NE(sb.plugin(Cmd("setFilecli", Port(0), {"NVME", "-n", "3", "-p", nvme, "-o", "1", "-l", "true"}))
                    .out.find("Message: Success"),
                std::string::npos);
      const auto first = sb.plugin(Cmd("setcli", Port(0)));
      ASSERT_NE(first.out.find("Host ID: "), std::string::npos) << first.out;
      const size_t id = first.out.find("Host ID: ") + 9;
      const std::string hostId = first.out.substr(id, first.out.find('\n', id) - id);
      const std::string before = Doc(2, NvmeView(false, hostId, {empty, empty, empty, entry}));
      ASSERT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, before);
      ASSERT_NE(sb.plugin(Cmd("setFilecli", Port(0),
                              {"NVME", "-g", "true", "-n", "1", "-p", nvme, "-o", "1", "-l", "true"}))
                    .out.find("Message: Success"),
                std::string::npos);
      std::string view = NvmeView(false, hostId, {empty, entry, empty, entry});
      view.replace(view.find("World Login: false"), 18, "World Login: true");
      const std::string state = sb.stateDir() + "/state.conf";
      std::string text = ReadFile(state);
      ASSERT_NE(text.find("[port S/0]\n"), std::string::npos) << text;
      text.insert(text.find("[port S/0]\n") + 11, keys);
      std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
      const auto failed = sb.plugin(Cmd("setcli", Port(0)));
      if (*c.message) {
        EXPECT_EQ(failed.out, std::string(kStars) + "BootConfigInfo:\nReboot Required: false\nMessage: " + c.message +
                                  "\nBootConfig: " + kStars);
        EXPECT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, before) << "a fresh read";
      } else {
        EXPECT_EQ(failed.status, 137);
        // Old or new: the next commit of the staged file completes it.
        const std::string shown = sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out;
        EXPECT_NE(shown.find("Message: Success"), std::string::npos) << shown;
      }
      // The staged configuration is kept and commits whole.
      EXPECT_EQ(sb.plugin(Cmd("setcli", Port(0))).out, Doc(2, view, "false"));
      EXPECT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, Doc(2, view)) << "a fresh read";
    }
  }
}

// The built-in 32 Gb port, without an NVMe boot configuration yet: a commit
// whose entries' step fails leaves the port's NVRAM byte for byte as it was
// (the image read and the one the adapter started with), and no entries; a
// commit killed between its two writes, or while the entries are written, or
// whose put-back fails, leaves a record (owner-only) that the next command of
// the port settles: both writes, or neither. The staged configuration, kept, then commits
// whole, as on a host where nothing failed.
TEST(BootConfigExtE2E, AnNvmeCommitOnAPortWithoutNvmeBootIsBothWritesOrNeither) {
  const std::string port = "FC_21:00:00:1d:7a:32:00:00";
  const auto stage =
      Cmd("setFilecli", port, {"NVME", "-n", "0", "-p", "50:0a:1d:00:32:00:00:01", "-o", "1", "-l", "true"});
  const std::string absent = ErrorDoc(2, "Failed, NVMe Boot Config not present");
  const char *kMixed = "Failed, The adapter holds part of the new configuration; the same set run again completes it";
  Sandbox ref("bootconfigext_builtin_nvme_ref");
  ref.setEnv("HBACORE_NO_SLEEP=1");
  ASSERT_EQ(ref.plugin(Cmd("getcli", port, {"NVME"})).out, absent);
  const std::string uefi = ref.plugin(Cmd("getcli", port, {"UEFI"})).out;
  ASSERT_NE(ref.plugin(stage).out.find("Message: Success"), std::string::npos);
  const std::string done = ref.plugin(Cmd("setcli", port)).out;
  ASSERT_NE(done.find("Message: Success"), std::string::npos) << done;
  const std::string shown = ref.plugin(Cmd("getcli", port, {"NVME"})).out;
  const std::string after = ReadFile(ref.stateDir() + "/blobs/nvram1.hx32.0");
  ASSERT_EQ(after.size(), 512u);
  // The image before: the commit sets only the set-on-write bit (byte 6,
  // 0x08); the last word seals the word sum.
  std::string before = after;
  ASSERT_TRUE(before[6] & 0x08);
  before[6] = static_cast<char>(before[6] & ~0x08);
  uint32_t sum = 0;
  for (size_t i = 0; i < 508; i += 4)
    sum += static_cast<uint32_t>(static_cast<uint8_t>(before[i]) | static_cast<uint8_t>(before[i + 1]) << 8 |
                                 static_cast<uint8_t>(before[i + 2]) << 16 | static_cast<uint8_t>(before[i + 3]) << 24);
  for (int i = 0; i < 4; ++i) before[508 + i] = static_cast<char>((0u - sum) >> (8 * i));

  const struct {
    const char *what;
    const char *keys;     // of the port
    const char *message;  // "" for a kill
    bool recordKept;      // the failed command leaves its record
    bool maybeBoth;       // a kill after which both writes may hold
  } kCases[] = {
      {"the entries' region write fails", "fault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x1\n",
       "Failed, Boot Config update failed", false, false},
      {"the entries' region is not stored", "fault.SDUpdateOptionRomEx2@0x21 = 0 x1\n",
       "Failed, Boot Config update failed", false, false},
      {"the entries' read-back fails", "fault.SDGetOptionRomEx@0x21 = 0x20000074 x1 after 1\n",
       "Failed, Boot Config update failed", false, false},
      // Each put-back is tried three times, each read back: one that fails
      // twice takes; one that fails three times keeps the record and says
      // the adapter is mixed.
      {"the entries' write fails and the settings' put-back fails twice",
       "fault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x1\nfault.SDUpdateNVRam = 0x20000074 x2 after 1\n",
       "Failed, Boot Config update failed", false, false},
      {"the entries' write fails and the settings' put-back fails three times",
       "fault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x1\nfault.SDUpdateNVRam = 0x20000074 x3 after 1\n", kMixed, true,
       false},
      // (The entries' write puts its region back once itself, then the
      // commit's put-back tries three times.)
      {"the entries' read-back fails and their put-back fails three times",
       "fault.SDGetOptionRomEx@0x21 = 0x20000074 x1 after 2\nfault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x4 after 1\n",
       kMixed, true, false},
      {"the entries' read-back fails and their put-back fails twice",
       "fault.SDGetOptionRomEx@0x21 = 0x20000074 x1 after 2\nfault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x3 after 1\n",
       "Failed, Boot Config update failed", false, false},
      {"killed between the two writes", "fault.SDGetOptionRomEx@0x21 = poweroff x1\n", "", true, false},
      {"killed while the entries are written", "fault.SDUpdateOptionRomEx2@0x21 = poweroff x1\n", "", true, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    Sandbox sb("bootconfigext_builtin_nvme_faults");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
    const std::string state = sb.stateDir() + "/state.conf";
    std::string text = ReadFile(state);
    ASSERT_NE(text.find("[port hx32/0]\n"), std::string::npos) << text;
    text.insert(text.find("[port hx32/0]\n") + 14, c.keys);
    std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
    const auto failed = sb.plugin(Cmd("setcli", port));
    const std::string record = sb.workDir() + "/opt-tmp/nvmeboot-5A534133324330303033.pending";
    struct stat st;
    if (*c.message)
      EXPECT_EQ(failed.out, std::string(kStars) + "BootConfigInfo:\nReboot Required: false\nMessage: " + c.message +
                                "\nBootConfig: " + kStars);
    else
      EXPECT_EQ(failed.status, 137);
    if (c.recordKept) {
      ASSERT_EQ(stat(record.c_str(), &st), 0) << "no record of the commit";
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    } else {
      EXPECT_NE(stat(record.c_str(), &st), 0) << "a record of a commit put back";
    }
    // The next command of the port: what the adapter holds, settled.
    const std::string now = sb.plugin(Cmd("getcli", port, {"NVME"})).out;
    EXPECT_NE(stat(record.c_str(), &st), 0) << "the record outlived the next command";
    const bool both = c.maybeBoth && now == shown;
    if (!both) {
      EXPECT_EQ(now, absent);
    }
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0"), both ? after : before) << "the NVRAM";
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram2.hx32.0"), both ? after : before) << "the NVRAM started with";
    if (!both) {
      EXPECT_EQ(sb.plugin(Cmd("getcli", port, {"UEFI"})).out, uefi);
    }
    // The staged configuration is kept and commits whole.
    EXPECT_EQ(sb.plugin(Cmd("setcli", port)).out, done);
    EXPECT_EQ(sb.plugin(Cmd("getcli", port, {"NVME"})).out, shown);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0"), after);
  }
  // A commit killed while the entries are written, whose port's NVRAM is then
  // changed by something else before the next command: the record is out of
  // date and goes, and nothing is written over the newer image.
  {
    Sandbox sb("bootconfigext_builtin_nvme_later_change");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
    const std::string state = sb.stateDir() + "/state.conf";
    std::string text = ReadFile(state);
    text.insert(text.find("[port hx32/0]\n") + 14, "fault.SDUpdateOptionRomEx2@0x21 = poweroff x1\n");
    std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(sb.plugin(Cmd("setcli", port)).status, 137);
    const std::string record = sb.workDir() + "/opt-tmp/nvmeboot-5A534133324330303033.pending";
    struct stat st;
    ASSERT_EQ(stat(record.c_str(), &st), 0);
    // The newer image: the one before with one byte of the port's settings
    // other, sealed again.
    std::string newer = before;
    newer[40] = static_cast<char>(newer[40] ^ 0x01);
    uint32_t seal = 0;
    for (size_t i = 0; i < 508; i += 4)
      seal += static_cast<uint32_t>(static_cast<uint8_t>(newer[i]) | static_cast<uint8_t>(newer[i + 1]) << 8 |
                                    static_cast<uint8_t>(newer[i + 2]) << 16 |
                                    static_cast<uint8_t>(newer[i + 3]) << 24);
    for (int i = 0; i < 4; ++i) newer[508 + i] = static_cast<char>((0u - seal) >> (8 * i));
    std::ofstream(sb.stateDir() + "/blobs/nvram1.hx32.0", std::ios::binary | std::ios::trunc) << newer;
    sb.plugin(Cmd("getcli", port, {"NVME"}));
    EXPECT_NE(stat(record.c_str(), &st), 0) << "an out-of-date record outlived the next command";
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0"), newer) << "the newer image was written over";
  }
  // A commit whose entries' write fails, cut in its NVRAM put-back (the
  // image half old, half new, the region as before): the next command puts
  // the NVRAM back whole, and the staged configuration still commits.
  {
    Sandbox sb("bootconfigext_builtin_nvme_putback_cut");
    sb.setEnv("HBACORE_NO_SLEEP=1");
    ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
    const std::string state = sb.stateDir() + "/state.conf";
    const auto fault = [&](const char *keys) {
      std::string text = ReadFile(state);
      text.insert(text.find("[port hx32/0]\n") + 14, keys);
      std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
    };
    fault("fault.SDUpdateOptionRomEx2@0x21 = 0x20000074 x1\nfault.SDUpdateNVRam = poweroff x1 after 1\n");
    ASSERT_EQ(sb.plugin(Cmd("setcli", port)).status, 137);
    const std::string torn = ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0");
    ASSERT_NE(torn, before);
    ASSERT_NE(torn, after);
    EXPECT_EQ(sb.plugin(Cmd("getcli", port, {"NVME"})).out, absent);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0"), before) << "the NVRAM";
    EXPECT_EQ(sb.plugin(Cmd("getcli", port, {"UEFI"})).out, uefi);
    EXPECT_EQ(sb.plugin(Cmd("setcli", port)).out, done);
    EXPECT_EQ(ReadFile(sb.stateDir() + "/blobs/nvram1.hx32.0"), after);
  }
  // What stands at the record's name but is no record is kept aside under a
  // name of its own; the command goes on.
  Sandbox odd("bootconfigext_builtin_nvme_unusable");
  ASSERT_EQ(odd.plugin(Cmd("getcli", port, {"NVME"})).out, absent);
  const std::string record = odd.workDir() + "/opt-tmp/nvmeboot-5A534133324330303033.pending";
  std::ofstream(record, std::ios::binary) << "not a record";
  const auto aside = odd.plugin(Cmd("getcli", port, {"NVME"}));
  EXPECT_EQ(aside.out, absent);
  // Named once, under the name it is kept as.
  const std::string inside = "/opt/PelgFcEsxcliPlugin/bin/../tmp/nvmeboot-5A534133324330303033.pending";
  EXPECT_EQ(aside.err, "The record of an interrupted NVMe boot configuration commit of HBA 4 (" + inside +
                           ") cannot be used (not a whole record); it is kept as " + inside +
                           ".unusable. Run set again to complete the port's configuration.\n");
  struct stat st;
  EXPECT_NE(stat(record.c_str(), &st), 0);
  EXPECT_EQ(ReadFile(record + ".unusable"), "not a record");
  // A second one beside it is kept under a name of its own.
  std::ofstream(record, std::ios::binary) << "nor this";
  EXPECT_EQ(odd.plugin(Cmd("getcli", port, {"NVME"})).out, absent);
  EXPECT_EQ(ReadFile(record + ".unusable"), "not a record");
  EXPECT_EQ(ReadFile(record + ".unusable.1"), "nor this");
}

// The NVMe boot record survives a host power loss with what it names: each
// rename of it into place, its removal and its setting aside is followed at
// once by a sync of its folder (a commit done, a commit killed between its
// writes and the next command's settling of it, a record set aside).
TEST(BootConfigExtE2E, EveryRenameAndRemovalOfTheNvmeRecordIsFollowedByASyncOfItsFolder) {
  const std::string port = "FC_21:00:00:1d:7a:32:00:00";
  Sandbox sb("bootconfigext_nvme_record_synced");
  sb.setEnv("HBACORE_NO_SLEEP=1");
  const auto stage =
      Cmd("setFilecli", port, {"NVME", "-n", "0", "-p", "50:0a:1d:00:32:00:00:01", "-o", "1", "-l", "true"});
  // The record's calls that change a name of the tmp folder, and what came
  // right after each one: "synced" for a sync of that folder.
  auto traced = [&sb](const std::vector<std::string> &args) {
    std::string script = "strace -f -qq -y -o /tmp/trace -e trace=rename,renameat,renameat2,unlink,unlinkat,linkat,"
                         "fsync,fdatasync /opt/PelgFcEsxcliPlugin/bin/hbaplugin";
    for (const std::string &a : args) script += " '" + a + "'";
    script += " >/dev/null 2>&1; cat /tmp/trace";
    const std::string trace = sb.run({"/bin/bash", "-c", script}).out;
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < trace.size(); at = end + 1) {
      end = trace.find('\n', at);
      if (end == std::string::npos) end = trace.size();
      lines.push_back(trace.substr(at, end - at));
    }
    std::string seen;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string &l = lines[i];
      if (l.find("nvmeboot-") == std::string::npos || l.find("fsync") != std::string::npos) continue;
      const char *call = l.find(" rename") != std::string::npos ? "rename" : l.find(" unlink") != std::string::npos ? "unlink" : "link";
      const bool synced = i + 1 < lines.size() && lines[i + 1].find("fsync(") != std::string::npos &&
                          lines[i + 1].find("</opt/PelgFcEsxcliPlugin/tmp>)") != std::string::npos;
      seen += std::string(call) + (synced ? " synced\n" : " NOT SYNCED: " + l + "\n");
    }
    return seen;
  };
  ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
  // A commit: the record made at the first write, rewritten at the second,
  // removed when both are done.
  EXPECT_EQ(traced(Cmd("setcli", port)), "rename synced\nrename synced\nunlink synced\n");
  // Killed between its writes: the record made; the next command settles
  // it and removes it.
  ASSERT_NE(sb.plugin(stage).out.find("Message: Success"), std::string::npos);
  const std::string state = sb.stateDir() + "/state.conf";
  std::string text = ReadFile(state);
  text.insert(text.find("[port hx32/0]\n") + 14, "fault.SDGetOptionRomEx@0x21 = poweroff x1\n");
  std::ofstream(state, std::ios::binary | std::ios::trunc) << text;
  EXPECT_EQ(traced(Cmd("setcli", port)), "rename synced\n");
  EXPECT_EQ(traced(Cmd("getcli", port, {"NVME"})), "unlink synced\n");
  // No record at its name: set aside.
  std::ofstream(sb.workDir() + "/opt-tmp/nvmeboot-5A534133324330303033.pending", std::ios::binary) << "not a record";
  EXPECT_EQ(traced(Cmd("getcli", port, {"NVME"})), "rename synced\n");
}

// A block whose host name and id were never written (0xFF bytes, with a
// valid checksum) shows both as NA, never the raw bytes.
TEST(BootConfigExtE2E, UnsetHostNamesShowAsNA) {
  Sandbox sb("bootconfigext_unset_host");
  std::string block(2560, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<char>(v >> (8 * i));
  };
  put32(0, 0x4D564E5A);  // the signature
  put32(4, 2);
  put32(8, 2560);
  for (size_t i = 2288; i < 2560; ++i) block[i] = '\xFF';  // host NQN and host id
  uint32_t sum = 0;
  for (size_t i = 0; i < block.size(); i += 4)
    sum += static_cast<uint32_t>(static_cast<uint8_t>(block[i]) | static_cast<uint8_t>(block[i + 1]) << 8 |
                                 static_cast<uint8_t>(block[i + 2]) << 16 | static_cast<uint8_t>(block[i + 3]) << 24);
  put32(12, 0u - sum);
  const std::string region = sb.workDir() + "/nvme-region.bin";
  std::ofstream(region, std::ios::binary) << block << std::string(0x4000 - block.size(), '\0');
  sb.writeFleet(Fleet(region));
  std::string view = NvmeView(false, "NA", {});
  view.replace(view.find("Host NQN: \n"), 11, "Host NQN: NA\n");
  EXPECT_EQ(sb.plugin(Cmd("getcli", Port(0), {"NVME"})).out, Doc(2, view));
}

}  // namespace
