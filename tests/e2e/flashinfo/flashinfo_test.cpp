// The adapter flash information verbs as whole program runs: the memo
// block of each supported family in both forms, the families without one,
// blocks that fail their check, and the identifiers that name no adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/flash_memo.h"
#include "tests/fixtures/image_status.h"
#include "tests/support/sandbox.h"

namespace {

using hbatest::Sandbox;
using hbatest::flash::BuildFlashMemoBlock;
using hbatest::flash::FlashMemoSpec;
using hbatest::flash::RegionKey;

// Runs the plugin's flashinfo command on simulated adapters and compares its whole output, byte
// for byte, with documents put together here. Memo specs become region data in one fleet text,
// which a test writes into its own sandbox before the first command; the last test writes none and
// reads the built-in fleet. The same data lines serve both forms: getcli wraps them as text, get
// as XML.
const char kStars[] = "****************************************************\n";

FlashMemoSpec LowerCaseTool() {
  FlashMemoSpec s;
  s.toolId = "hbpl";
  return s;
}

FlashMemoSpec NoFamilyFirmware() {
  FlashMemoSpec s;
  // Three zero bytes make the Family Firmware Version line drop out of the output, although the
  // fourth byte is 7.
  s.ffv[0] = s.ffv[1] = s.ffv[2] = 0;
  s.ffv[3] = 7;  // the fourth byte is not shown
  s.toolId = "ABCD";
  s.year = 2024;
  // Single-digit values check the zero padding: they must print as 2024-01-02 03:04:05.
  s.month = 1;
  s.day = 2;
  s.hour = 3;
  s.minute = 4;
  s.second = 5;
  s.buildDate = "20240131";
  return s;
}

FlashMemoSpec Markup() {
  FlashMemoSpec s;
  // Eight characters, cut 4-2-2 like a real date: 2026, <& and >1 print as 2026-<&->1, which
  // brings three markup characters into the output.
  s.buildDate = "2026<&>1";
  return s;
}

FlashMemoSpec Unsealed() {
  FlashMemoSpec s;
  s.sealed = false;
  return s;
}

// The name also yields the identifier the tests use: varek gives model Mvarek and serial Svarek,
// hence Adapter_Mvarek_Svarek. The keys are pasted in last and must end their own line, since the
// next section header follows directly.
std::string Adapter(const std::string &name, const char *device, const std::string &keys) {
  return "[adapter " + name + "]\ndevice = " + device + "\nmodel = M" + name + "\nserial = S" + name + "\n" + keys;
}

// The cna entry holds a good block and is still expected to be refused, so the device decides
// there and not the data. The blank entry is of a supported device but has no block, which must
// answer as a failed read.
std::string Fleet() {
  return Adapter("varek", "0x2261", RegionKey(0xDF, BuildFlashMemoBlock(FlashMemoSpec()))) +
         Adapter("orvia", "0x2031", RegionKey(0x89, BuildFlashMemoBlock(NoFamilyFirmware()))) +
         Adapter("dovo", "0x2281", RegionKey(0xDF, BuildFlashMemoBlock(LowerCaseTool()))) +
         Adapter("bad", "0x2071", RegionKey(0xDF, BuildFlashMemoBlock(Unsealed()))) +
         Adapter("blank", "0x2261", "") + Adapter("old", "0x2532", "") +
         Adapter("cna", "0x8031", RegionKey(0x89, BuildFlashMemoBlock(FlashMemoSpec()))) +
         Adapter("markup", "0x2261", RegionKey(0xDF, BuildFlashMemoBlock(Markup())));
}

// Later lines carry six spaces and the first none, because the value is one string that starts
// right after its label. The closing newline matters: TextDoc puts the row of stars straight
// behind it.
const char kSixLines[] =
    "MBI Version: 14.03.10\n"
    "      MBI Build Date: 2026-01-15\n"
    "      Flash Tool ID: ESX CLI Plugin\n"
    "      Flash Tool Version: 01.05.05.00\n"
    "      Last Update Time: 2026-02-03 14:05:09\n"
    "      Family Firmware Version: 14.03.10\n";
const char kFiveLines[] =
    "MBI Version: 14.03.10\n"
    "      MBI Build Date: 2024-01-31\n"
    "      Flash Tool ID: Unknown\n"
    "      Flash Tool Version: 01.05.05.00\n"
    "      Last Update Time: 2024-01-02 03:04:05\n";

std::string TextDoc(const std::string &data) {
  return std::string(kStars) + "AdapterFlashInformation:\nMessage: Success\nFlash Info: FlashInfoList:\nData: " + data +
         kStars;
}

// The data goes in as it is, so a caller must escape markup characters first.
std::string XmlDoc(const std::string &data) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"AdapterFlashInformation\">\n"
         "<field name=\"Message\">\n<string>Success</string></field>\n<field name=\"Flash Info\">\n"
         "<list type=\"structure\">\n<structure typeName=\"FlashInfoList\">\n<field name=\"Data\">\n<string>" +
         data + "</string></field>\n</structure>\n</list>\n</field>\n</structure>\n</output>\n";
}

// With no list to show, the row of stars follows the Flash Info label on the same line.
std::string TextError(const std::string &message) {
  return std::string(kStars) + "AdapterFlashInformation:\nMessage: " + message + "\nFlash Info: " + kStars;
}

std::string XmlError(const std::string &message) {
  return "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n<structure typeName=\"AdapterFlashInformation\">\n"
         "<field name=\"Message\">\n<string>" +
         message + "</string></field>\n<field name=\"Flash Info\">\n<list type=\"structure\">\n</list>\n</field>\n"
                   "</structure>\n</output>\n";
}

std::vector<std::string> FlashInfo(const std::string &verb, const std::string &id) {
  return {"-t", "adapter", "-s", "flashinfo", verb, id};
}

TEST(FlashInfoE2E, MemoBlocksAndRefusalsInBothForms) {
  Sandbox sb("flashinfo_get");
  sb.writeFleet(Fleet());
  const std::string unsupported = "Failed, Feature not supported for this adapter";
  const std::string readFailed = "Failed, Flash Info read failed";
  struct Case {
    const char *id;
    // The failure message that TextError or XmlError wraps; rows that expect a block leave it
    // empty.
    std::string text;  // the text document; the XML one is built alike
    std::string data;  // empty: an error document with this message
  } cases[] = {
      {"Adapter_Mvarek_Svarek", "", std::string(kSixLines)},
      {"Adapter_Morvia_Sorvia", "", kFiveLines},
      {"Adapter_Mdovo_Sdovo", "", kSixLines},  // lower-case tool id
      {"Adapter_Mbad_Sbad", readFailed, ""},
      {"Adapter_Mblank_Sblank", readFailed, ""},
      {"Adapter_Mold_Sold", unsupported, ""},
      {"Adapter_Mcna_Scna", unsupported, ""},
  };
  for (const Case &c : cases) {
    auto text = sb.plugin(FlashInfo("getcli", c.id));
    auto xml = sb.plugin(FlashInfo("get", c.id));
    EXPECT_EQ(text.out, c.data.empty() ? TextError(c.text) : TextDoc(c.data)) << c.id;
    EXPECT_EQ(xml.out, c.data.empty() ? XmlError(c.text) : XmlDoc(c.data)) << c.id;
    // Equality alone would accept a malformed document if XmlDoc or XmlError built the same one.
    EXPECT_TRUE(hbatest::xmlWellFormed(xml.out)) << c.id;
  }
}

TEST(FlashInfoE2E, FlashTextIsEscapedInXml) {
  Sandbox sb("flashinfo_markup");
  sb.writeFleet(Fleet());
  std::string data = kSixLines;
  data.replace(data.find("2026-01-15"), 10, "2026-<&->1");
  auto text = sb.plugin(FlashInfo("getcli", "Adapter_Mmarkup_Smarkup"));
  EXPECT_EQ(text.out, TextDoc(data));
  // The text form was compared with the raw characters first; only now does data take the escaped
  // form for XML. The length 10 still fits, as the first replacement was as long as the date it
  // replaced.
  data.replace(data.find("2026-<&->1"), 10, "2026-&lt;&amp;-&gt;1");
  auto xml = sb.plugin(FlashInfo("get", "Adapter_Mmarkup_Smarkup"));
  EXPECT_EQ(xml.out, XmlDoc(data));
  EXPECT_TRUE(hbatest::xmlWellFormed(xml.out));
}

TEST(FlashInfoE2E, IdentifiersThatNameNoAdapter) {
  Sandbox sb("flashinfo_ids");
  sb.writeFleet(Fleet());
  // Follows the error document, and ends in a carriage return and newline where the document has
  // plain newlines.
  const std::string usage = "Usage: get [adapter identifier]\r\n";
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  } cases[] = {
      {FlashInfo("getcli", "Adapter_Mnone_Snone"), TextError("Failed, Invalid parameter") + usage},
      {FlashInfo("getcli", "FC_21:00:00:1d:7a:01:00:00"), TextError("Failed, Invalid parameter") + usage},
      {{"-t", "adapter", "-s", "flashinfo", "getcli"}, TextError("Failed, Invalid parameter") + usage},
  };
  for (const Case &c : cases) EXPECT_EQ(sb.plugin(c.words).out, c.expected) << c.words.back();
  EXPECT_EQ(sb.plugin({"-t", "adapter", "-s", "flashinfo", "help"}).out,
            "\r\nFollowing is the list of available commands in the Adapter flashinfo command mode.\r\nFor detailed "
            "information of each command, please type 'command ?'\r\nAll commands are case insensitive.\r\n\r\n"
            "get         : get Zendar Adapter information\r\n"
            "help        : list of available commands\r\n"
            "getcli      : get Zendar Adapter information\r\n");
}

TEST(FlashInfoE2E, DefaultFleetShowsItsMemoBlocks) {
  Sandbox sb("flashinfo_default");
  EXPECT_EQ(sb.plugin(FlashInfo("getcli", "Adapter_HX6422_ZSA64D0004")).out,
            TextDoc("MBI Version: 15.01.02\n"
                    "      MBI Build Date: 2026-03-01\n"
                    "      Flash Tool ID: ESX CLI Plugin\n"
                    "      Flash Tool Version: 01.05.05.00\n"
                    "      Last Update Time: 2026-03-10 08:15:30\n"
                    "      Family Firmware Version: 15.01.02\n"));
}

}  // namespace
