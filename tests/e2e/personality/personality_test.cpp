// The adapter personality verbs as whole program runs: the personality read
// from flash or derived from the PCI device id, a change written to the
// feature configuration region, and every refusal, in both forms.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/converged_regions.h"
#include "tests/fixtures/image_status.h"
#include "tests/support/sandbox.h"

namespace {

using hbafixture::Bytes;
using hbatest::Sandbox;
using hbatest::flash::RegionKey;

const char kStars[] = "****************************************************\n";
const char kXmlHead[] = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";

struct Board {
  uint8_t capability = 2;
  uint8_t exclusivity = 0x10;
  uint32_t control = 0;
  bool area = true;
};

std::string Adapter(const std::string &name, const char *device, const Board &b, const std::string &portKeys = "") {
  std::string s = "[adapter " + name + "]\ndevice = " + device + "\nmodel = M" + name + "\nserial = S" + name + "\n";
  s += std::string("flash_layout = 0x82:0x1000, 0x71:0x5000") + (b.area ? ", 0xA6:0x1000" : "") + "\n";
  s += RegionKey(0x82, hbafixture::FeatureMaskRegion(b.capability));
  Bytes config(65, 0);
  config[64] = b.exclusivity;
  s += RegionKey(0x71, config);
  if (b.area) s += RegionKey(0xA6, hbafixture::FeatureConfigRegion(b.control));
  if (!portKeys.empty()) s += "[port " + name + "/0]\n" + portKeys + "\n";
  return s;
}

std::string Fleet() {
  Board cna;
  cna.control = 1;
  Board locked;
  locked.exclusivity = 0xEF;
  Board masked;
  masked.capability = 1;
  Board noArea;
  noArea.area = false;
  return Adapter("orvia", "0x2031", Board()) + Adapter("cna", "0x8031", cna) + Adapter("locked", "0x2031", locked) +
         Adapter("masked", "0x2031", masked) +
         Adapter("maint", "0x2031", Board(), "driver_status_flags = 1\next_attributes = 0x4") +
         Adapter("unread", "0x2031", noArea) + Adapter("k9t", "0x8021", Board()) +
         Adapter("old", "0x2532", Board()) + Adapter("sarnick", "0x2261", Board());
}

std::string Id(const std::string &name) { return "Adapter_M" + name + "_S" + name; }

// The result document: the reboot field only when reboot is "true" or
// "false".
std::string Doc(bool xml, const std::string &reboot, const std::string &message, const std::string &personality) {
  if (!xml) {
    return std::string(kStars) + "AdapterPersonality:\n" + (reboot.empty() ? "" : "Reboot Required: " + reboot + "\n") +
           "Message: " + message + "\nPersonality: " + personality + "\n" + kStars;
  }
  return std::string(kXmlHead) + "<structure typeName=\"AdapterPersonality\">\n" +
         (reboot.empty() ? "" : "<field name=\"Reboot Required\">\n<bool>" + reboot + "</bool></field>\n") +
         "<field name=\"Message\">\n<string>" + message + "</string></field>\n<field name=\"Personality\">\n<string>" +
         personality + "</string></field>\n</structure>\n</output>\n";
}

std::vector<std::string> Words(const std::string &verb, const std::string &id, const std::string &word = "") {
  std::vector<std::string> w = {"-t", "adapter", "-s", "personality", verb, id};
  if (!word.empty()) w.push_back(word);
  return w;
}

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Area(const Sandbox &sb, const std::string &adapter) {
  return ReadFile(sb.stateDir() + "/blobs/region." + adapter + ".a6");
}

TEST(PersonalityE2E, GetInBothForms) {
  Sandbox sb("personality_get");
  sb.writeFleet(Fleet());
  struct Case {
    const char *adapter;
    std::string message, personality;
  } cases[] = {
      {"orvia", "Success", "FC"},                              // from flash
      {"cna", "Success", "CNA"},                               // from flash
      {"locked", "Success", "FC"},                             // reading needs no permission
      {"k9t", "Success", "CNA"},                               // from the device id
      {"old", "Success", "FC"},                                // from the device id
      {"unread", "Failed, Personality read failed", "Unknown"},
  };
  for (const Case &c : cases) {
    auto text = sb.plugin(Words("getcli", Id(c.adapter)));
    auto xml = sb.plugin(Words("get", Id(c.adapter)));
    EXPECT_EQ(text.out, Doc(false, "", c.message, c.personality)) << c.adapter;
    EXPECT_EQ(xml.out, Doc(true, "", c.message, c.personality)) << c.adapter;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.adapter;
  }
}

TEST(PersonalityE2E, SetWritesTheFeatureConfigurationArea) {
  Sandbox sb("personality_set");
  sb.writeFleet(Fleet());
  EXPECT_EQ(sb.plugin(Words("setcli", Id("orvia"), "cna")).out, Doc(false, "true", "Success", "CNA"));
  Bytes expected = hbafixture::FeatureConfigRegion(0x01);
  expected.resize(0x1000, 0xFF);
  EXPECT_EQ(Area(sb, "orvia"), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(sb.plugin(Words("getcli", Id("orvia"))).out, Doc(false, "", "Success", "CNA"));
  // The words are compared without regard to case.
  auto xml = sb.plugin(Words("set", Id("orvia"), "fc"));
  EXPECT_EQ(xml.out, Doc(true, "true", "Success", "FC"));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
  expected = hbafixture::FeatureConfigRegion(0x00);
  expected.resize(0x1000, 0xFF);
  EXPECT_EQ(Area(sb, "orvia"), std::string(expected.begin(), expected.end()));
  // The current personality: nothing written, a reboot still reported.
  EXPECT_EQ(sb.plugin(Words("set", Id("cna"), "CNA")).out, Doc(true, "true", "Success", "CNA"));
  EXPECT_EQ(Area(sb, "cna"), "");
}

TEST(PersonalityE2E, SetRefusalsLeaveTheAdapterAlone) {
  Sandbox sb("personality_refused");
  sb.writeFleet(Fleet());
  struct Case {
    const char *adapter;
    std::string message;
  } cases[] = {
      {"k9t", "Failed, Feature not supported for this adapter"},
      {"old", "Failed, Feature not supported for this adapter"},
      {"sarnick", "Failed, Feature not supported for this adapter"},
      {"locked", "Failed, Personality change not allowed for user"},
      {"masked", "Failed, Personality change failed"},
      {"maint", "Failed, Command not supported when adapter port in maintenance mode"},
      {"unread", "Failed, Personality read failed"},
  };
  for (const Case &c : cases) {
    auto text = sb.plugin(Words("setcli", Id(c.adapter), "CNA"));
    auto xml = sb.plugin(Words("set", Id(c.adapter), "CNA"));
    EXPECT_EQ(text.out, Doc(false, "false", c.message, "Unknown")) << c.adapter;
    EXPECT_EQ(xml.out, Doc(true, "false", c.message, "Unknown")) << c.adapter;
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.adapter;
    EXPECT_EQ(Area(sb, c.adapter), "") << c.adapter;
  }
}

// A set while another process changes the adapter (a program that holds its
// change lock, its bound here at once): refused with its reason, the area
// as it was; once the other change ends the same set works.
TEST(PersonalityE2E, ASetBesideAnotherChangeOfTheAdapterFailsClearly) {
  Sandbox sb("personality_busy");
  sb.writeFleet(Fleet());
  ASSERT_TRUE(sb.useStageWithProgram("test_e2e_lock_holder"));
  const std::string script =
      "coproc HOLD { /opt/PelgFcEsxcliPlugin/bin/test_e2e_lock_holder Sorvia; }\n"
      "read -r said <&\"${HOLD[0]}\"; echo \"$said\"\n"
      "HBACORE_CHANGE_LOCK_SECONDS=0 /opt/PelgFcEsxcliPlugin/bin/hbaplugin -t adapter -s personality setcli " +
      Id("orvia") + " cna\n"
      "eval \"exec ${HOLD[1]}>&-\"; wait\n";
  const auto run = sb.run({"/bin/bash", "-c", script});
  EXPECT_EQ(run.out, "held\n" + Doc(false, "false", "Failed, Another change of this adapter is in progress", "Unknown"))
      << run.err;
  EXPECT_EQ(Area(sb, "orvia"), "");
  EXPECT_EQ(sb.plugin(Words("setcli", Id("orvia"), "cna")).out, Doc(false, "true", "Success", "CNA"));
  EXPECT_EQ(sb.plugin(Words("getcli", Id("orvia"))).out, Doc(false, "", "Success", "CNA"));
}

TEST(PersonalityE2E, IdentifiersAndHelp) {
  Sandbox sb("personality_ids");
  sb.writeFleet(Fleet());
  EXPECT_EQ(sb.plugin(Words("getcli", Id("none"))).out,
            Doc(false, "", "Failed, Invalid parameter", "Unknown") + "Usage: get [adapter identifier]\r\n");
  EXPECT_EQ(sb.plugin(Words("setcli", Id("none"), "FC")).out,
            Doc(false, "false", "Failed, Invalid parameter", "Unknown") + "Usage: set [adapter identifier]\r\n");
  EXPECT_EQ(sb.plugin(Words("setcli", Id("orvia"))).out,
            Doc(false, "false", "Failed, Invalid parameter", "Unknown") + "Usage: set [adapter identifier]\r\n");
  EXPECT_EQ(Area(sb, "orvia"), "");
  EXPECT_EQ(sb.plugin({"-t", "adapter", "-s", "personality", "help"}).out,
            "\r\nFollowing is the list of available commands in the Adapter personality command mode.\r\nFor "
            "detailed information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n"
            "\r\nget         : Get Zendar Adapter Personality\r\n"
            "set         : Set Zendar Adapter Personality\r\n"
            "help        : List of available commands\r\n"
            "getcli      : Get Zendar Adapter Personality\r\n"
            "setcli      : Set Zendar Adapter Personality\r\n");
}

}  // namespace
