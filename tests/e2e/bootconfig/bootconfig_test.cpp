// The port bootconfig get verbs run as whole programs: the BIOS and UEFI
// views as exact documents and the refusals of the boot-mode word, the
// adapter and its option ROMs.
#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace
