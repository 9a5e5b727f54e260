// The port bootconfig get verbs run as whole programs: the BIOS and UEFI
// views as exact documents and the refusals of the boot-mode word, the
// adapter and its option ROMs; staging and commits, and a commit after one
// that was cut mid-way.
#include <gtest/gtest.h>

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

std::string Port(int adapter, int port) {
  char id[32];
  snprintf(id, sizeof id, "FC_21:00:00:1d:7a:%02x:00:%02x", adapter + 1, port);
  return id;
}

// S: a family-25 board with both boot ROMs; G: an 8 Gb board with the BIOS
// ROM; B: a family-25 board with the BIOS ROM only; N: a board without a
// boot ROM and a virtual port on it.
const char kFleet[] =
    "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n"
    "[port S/0]\n[target S/0/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n[lun S/0/0/3]\n"
    "[adapter G]\ndevice = 0x2532\nsubsystem = 0x0412\noptionrom_flags = 0x0008\n"
    "[adapter B]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x0008\n"
    "[adapter N]\ndevice = 0x2261\nsubsystem = 0x0432\n"
    "[port N/0]\n"
    "[port N/1]\nkind = npiv\nwwpn = 21:04:00:1d:7a:04:00:01\nparent = 0\n";

std::string Block(const std::vector<std::string> &lines, int drives) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "      " : "") + lines[i] + "\n";
  for (int n = 0; n < drives; ++n)
    text += "      Drive " + std::to_string(n) + " WWPN: 00:00:00:00:00:00:00:00\n      Drive " + std::to_string(n) +
            " LUN: 0\n";
  return text;
}

std::string Doc(int mode, const std::string &block) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"BootConfigInfo\">\n<field name=\"Message\">\n"
           "<string>Success</string></field>\n<field name=\"BootConfig\">\n<list type=\"structure\">\n"
           "<structure typeName=\"BootConfigList\">\n<field name=\"Data\">\n<string>" +
           block + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
  return std::string(kStars) + "BootConfigInfo:\nMessage: Success\nBootConfig: BootConfigList:\nData: " + block + kStars;
}

std::string ErrorDoc(int mode, const std::string &message) {
  if (mode == 1)
    return std::string(kXmlHead) + "<structure typeName=\"BootConfigInfo\">\n<field name=\"Message\">\n<string>" +
           message + "</string></field>\n<field name=\"BootConfig\">\n<list type=\"structure\">\n</list>\n</field>\n"
                     "</structure>\n</output>\n";
  return std::string(kStars) + "BootConfigInfo:\nMessage: " + message + "\nBootConfig: " + kStars;
}

TEST(BootConfigE2E, BiosAndUefiViews) {
  Sandbox sb("bootconfig_views");
  sb.writeFleet(kFleet);
  const std::string bios = Block({"Adapter BIOS: true", "Selectable Boot: false", "Fabric Assigned Boot LUN: false"}, 4);
  const std::string uefi = Block({"Adapter Driver: true", "Selective Login: false", "Selective LUN Login: false",
                                  "World Login: false", "Fabric Assigned Boot LUN: false"},
                                 8);
  for (int mode : {1, 2}) {
    const char *verb = mode == 1 ? "get" : "getcli";
    const auto run = sb.plugin({"-t", "port", "-s", "bootconfig", verb, Port(0, 0)});
    EXPECT_EQ(run.out, Doc(mode, bios));
    if (mode == 1) {
      EXPECT_TRUE(hbatest::xmlWellFormed(run.out));
    }
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", verb, Port(0, 0), "--BOOT-MODE", "uefi"}).out, Doc(mode, uefi));
  }
  // The 8 Gb board's BIOS view has no fabric-assigned boot LUN.
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "getcli", Port(1, 0), "-b", "BIOS"}).out,
            Doc(2, Block({"Adapter BIOS: true", "Selectable Boot: false"}, 4)));
}

TEST(BootConfigE2E, Refusals) {
  Sandbox sb("bootconfig_refused");
  sb.writeFleet(kFleet);
  struct Case {
    std::vector<std::string> words;
    std::string message;
    bool usage;
  } cases[] = {
      {{Port(1, 0), "-b", "UEFI"}, "Failed, UEFI boot mode not supported for this adapter", false},
      {{Port(0, 0), "-b", "NVME"}, "Failed, Invalid parameter", true},
      {{Port(2, 0), "-b", "UEFI"}, "Failed, Adapter does not have ROM UEFI", false},
      {{Port(3, 0)}, "Failed, Adapter does not have ROM BIOS", false},
      {{"FC_21:04:00:1d:7a:04:00:01"}, "Failed, Feature not supported for virtual port", false},
      {{"FC_21:00:00:1d:7a:09:00:00"}, "Failed, Invalid parameter", true},
  };
  for (const Case &c : cases)
    for (int mode : {1, 2}) {
      std::vector<std::string> args = {"-t", "port", "-s", "bootconfig", mode == 1 ? "get" : "getcli"};
      args.insert(args.end(), c.words.begin(), c.words.end());
      EXPECT_EQ(sb.plugin(args).out, ErrorDoc(mode, c.message) + (mode == 2 && c.usage ? "Usage: get\r\n" : ""))
          << c.words[0] << " " << mode;
    }
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(BootConfigE2E, SetFileStagesAndSetCommits) {
  Sandbox sb("bootconfig_stage");
  sb.writeFleet(kFleet);
  const std::string file = sb.workDir() + "/opt-tmp/BootConfig_" + Port(0, 0);
  sb.plugin({"-t", "port", "-s", "bootconfig", "setFile", Port(0, 0)});
  std::string want;
  for (int n = 1; n < 8; ++n)
    want += "Alternate_Boot_Target_" + std::to_string(n) + "_LUN=0\nAlternate_Boot_Target_" + std::to_string(n) +
            "_WWPN=00:00:00:00:00:00:00:00\n";
  want += "Boot_Mode=0\nDisable_BIOS=0\nFabric_Assigned_Boot_Lun=0\nPrimary_Boot_Target_LUN=0\n"
          "Primary_Boot_Target_WWPN=00:00:00:00:00:00:00:00\nSelectable_Boot=0\nSelective_LUN_Login=0\n"
          "Selective_Login=0\nWorld_Login=0\n";
  EXPECT_EQ(ReadFile(file), want);
  // Refusals leave the file as it was.
  struct Case {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {{"-e", "true"}, "Failed, Boot parameter requires UEFI boot mode option"},
      {{"-b", "UEFI", "-d", "true"}, "Failed, Boot parameter not supported with UEFI boot mode option"},
      {{"-a", "maybe"}, "Failed, Invalid parameter"},
      {{"-d", "true", "-j", "50:06:01:60:3b:20:19:0a"}, "Failed, Invalid parameter"},  // no LUN
      {{"-j", "50:06:01:60:3b:20:19:0a-9"}, "Failed, Invalid parameter"},              // no such LUN
      {{"-j", "50:06:01:60:3b:20:19:0b-3"}, "Failed, Invalid parameter"},              // no such target
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"-t", "port", "-s", "bootconfig", "setFile", Port(0, 0)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(sb.plugin(args).out, ErrorDoc(1, c.message)) << c.options[1];
    EXPECT_EQ(ReadFile(file), want) << c.options[1];
  }
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "setFile", Port(1, 0), "-f", "true"}).out,
            ErrorDoc(1, "Failed, Feature not supported for this adapter"));
  // A drive in upper case and single digits is stored in the target's form.
  const auto staged =
      sb.plugin({"-t", "port", "-s", "bootconfig", "setFilecli", Port(0, 0), "-d", "TRUE", "-j", "50:6:1:60:3B:20:19:A-3"});
  const std::string bios = Block({"Adapter BIOS: true", "Selectable Boot: true", "Fabric Assigned Boot LUN: false"}, 4);
  std::string withDrive = bios;
  withDrive.replace(withDrive.find("00:00:00:00:00:00:00:00"), 23, "50:06:01:60:3b:20:19:0a");
  withDrive.replace(withDrive.find("Drive 0 LUN: 0"), 14, "Drive 0 LUN: 3");
  EXPECT_EQ(staged.out, Doc(2, withDrive));
  EXPECT_NE(ReadFile(file).find("Primary_Boot_Target_WWPN=50:06:01:60:3b:20:19:0a\n"), std::string::npos);
  // set commits it, with the reboot field, and removes the file.
  const auto set = sb.plugin({"-t", "port", "-s", "bootconfig", "setcli", Port(0, 0)});
  std::string committed = Doc(2, withDrive);
  committed.insert(committed.find("BootConfig: "), "Reboot Required: false\n");
  EXPECT_EQ(set.out, committed);
  EXPECT_TRUE(ReadFile(file).empty());
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "getcli", Port(0, 0)}).out, Doc(2, withDrive));
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "setcli", Port(0, 0)}).out,
            std::string(kStars) + "BootConfigInfo:\nReboot Required: false\nMessage: Failed, Invalid Request\nBootConfig: " +
                kStars);
}

// A drive names any LUN of its target, not only the first one the target
// presents.
TEST(BootConfigE2E, SetFileFindsALaterLunOfTheTarget) {
  Sandbox sb("bootconfig_later_lun");
  sb.writeFleet(
      "[adapter S]\ndevice = 0x2261\nsubsystem = 0x0432\noptionrom_flags = 0x000A\n"
      "[port S/0]\n[target S/0/0]\nwwpn = 50:06:01:60:3b:20:19:0a\n"
      "[lun S/0/0/0]\n[lun S/0/0/3]\n[lun S/0/0/7]\n");
  const std::string file = sb.workDir() + "/opt-tmp/BootConfig_" + Port(0, 0);
  const std::string bios = Block({"Adapter BIOS: true", "Selectable Boot: false", "Fabric Assigned Boot LUN: false"}, 4);
  for (const char *lun : {"7", "3", "0"}) {
    std::string want = bios;
    want.replace(want.find("00:00:00:00:00:00:00:00"), 23, "50:06:01:60:3b:20:19:0a");
    want.replace(want.find("Drive 0 LUN: 0"), 14, std::string("Drive 0 LUN: ") + lun);
    EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "setFilecli", Port(0, 0), "-j",
                         std::string("50:06:01:60:3b:20:19:0a-") + lun})
                  .out,
              Doc(2, want))
        << lun;
    EXPECT_NE(ReadFile(file).find(std::string("Primary_Boot_Target_LUN=") + lun + "\n"), std::string::npos) << lun;
  }
  EXPECT_EQ(sb.plugin({"-t", "port", "-s", "bootconfig", "setFile", Port(0, 0), "-j", "50:06:01:60:3b:20:19:0a-5"}).out,
            ErrorDoc(1, "Failed, Invalid parameter"));
}

// The value of a "Label: value" line of a document.
std::string Field(const std::string &doc, const std::string &label) {
  const size_t at = doc.find(label + ": ");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + label.size() + 2;
  return doc.substr(from, doc.find('\n', from) - from);
}

// A set whose two-copy NVRAM commit ends mid-way (the power lost while the
// copy not in use is written, or while the status that makes it current is;
// or a reload that fails) on a board whose driver loads the copy named
// current only when its firmware starts again: the next get shows what the
// adapter holds, and a set of the value shown, or of another one, reads back
// as set. The HBA parameters, committed the same way, alike.
TEST(BootConfigE2E, ASetAfterACutCommitReadsBackAsSet) {
  const struct {
    const char *name;
    const char *keys;
    int status;  // of the cut set
  } cuts[] = {
      {"copy written", "fault.SDUpdateNVRam = poweroff x1\n", 137},
      {"status written", "fault.SDUpdateOptionRomEx2@0x125 = poweroff x1\n", 137},
      {"reload failed", "fault.SDReloadNvramAndInitFw = 0x2000006F x1\n", 0},
  };
  const struct {
    const char *space, *option, *label, *cut, *other;  // the value the cut set stages, another
  } settings[] = {
      {"bootconfig", "-d", "Selectable Boot", "true", "false"},
      {"hbaparams", "-u", "Login Retry Count", "30", "12"},
  };
  const std::string port = "FC_21:00:00:1d:7a:01:00:00";
  for (const auto &setting : settings) {
    const auto run = [&](const Sandbox &sb, const std::vector<std::string> &words) {
      std::vector<std::string> args = {"-t", "port", "-s", setting.space};
      args.insert(args.end(), words.begin(), words.end());
      return sb.plugin(args);
    };
    for (const auto &cut : cuts) {
      SCOPED_TRACE(std::string(setting.space) + ", " + cut.name);
      Sandbox sb("bootconfig_cut_commit");
      sb.writeFleet(std::string("[adapter A]\ndevice = 0x2281\nsubsystem = 0x0464\noptionrom_flags = 0x000A\n"
                                "active_regions = 01 01 01 01 01 01\n[port A/0]\n") +
                    cut.keys + "[port A/1]\n");
      const std::string before = Field(run(sb, {"getcli", port}).out, setting.label);
      ASSERT_EQ(Field(run(sb, {"setFilecli", port, setting.option, setting.cut}).out, "Message"), "Success");
      EXPECT_EQ(run(sb, {"setcli", port}).status, cut.status);
      const std::string shown = Field(run(sb, {"getcli", port}).out, setting.label);
      ASSERT_TRUE(shown == before || shown == setting.cut) << shown;
      for (const std::string &value : {shown, std::string(shown == setting.cut ? setting.other : setting.cut)}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(Field(run(sb, {"setFilecli", port, setting.option, value}).out, "Message"), "Success");
        const hbatest::RunResult set = run(sb, {"setcli", port});
        EXPECT_EQ(Field(set.out, "Message"), "Success") << set.out;
        EXPECT_EQ(Field(set.out, setting.label), value);
        EXPECT_EQ(Field(run(sb, {"getcli", port}).out, setting.label), value);
      }
    }
  }
}

}  // namespace
