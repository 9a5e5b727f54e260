// The verb the program's words name before the library is started, and the
// document a run that ends there prints under a verb's plain entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/runtime/ErrorDocument.h"

namespace {

TEST(StartupDocument, FindsTheVerbAsTheCommandTreeDoes) {
  const struct {
    std::vector<std::string> words;
    const char *path, *verb;  // null: no verb
    bool twin;
  } cases[] = {
      {{"-t", "adapter", "list"}, "adapter", "list", false},
      {{"-t", "adapter", "listcli"}, "adapter", "list", true},
      {{"-t", "port", "-s", "fec", "set", "FC_x", "-r", "reset"}, "port.fec", "set", false},
      {{"set", "FC_x", "-s", "fec", "-t", "port"}, "port.fec", "set", false},
      {{"-T", "PORT", "-S", "FEC", "SETCLI"}, "port.fec", "set", true},
      {{"-t", "port", "list"}, "port", "list", false},
      {{"-t", "port", "-s", "rdp", "runcli", "FC_x"}, "port.rdp", "get", true},
      {{"-t", "target", "-v", "iidma", "set", "x", "16_Gbps"}, "target.iidma", "set", false},
      {{"-t", "lun", "-s", "info", "get"}, nullptr, nullptr, false},
      {{"-t", "port", "-s", "bogus", "list"}, nullptr, nullptr, false},
      {{"-t", "port", "-s", "fec"}, nullptr, nullptr, false},
      {{"-t", "adapter", "help"}, nullptr, nullptr, false},
      {{"help"}, nullptr, nullptr, false},
      {{}, nullptr, nullptr, false},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &w : c.words) line += w + " ";
    bool twin = false;
    const grammar::Verb *v = VerbOfWords(c.words, &twin);
    EXPECT_EQ(std::string(v ? v->path : "-") + " " + (v ? v->verb : "-"),
              std::string(c.path ? c.path : "-") + " " + (c.verb ? c.verb : "-"))
        << line;
    if (v) {
      EXPECT_EQ(twin, c.twin) << line;
    }
  }
}

// Every field the verb declares: the message in the one that tells the
// outcome (Message, a test's result, a list's identifier), false, 0,
// "Unknown" or an empty list in the others, in the order declared.
TEST(StartupDocument, HoldsEveryDeclaredFieldWithTheMessageInItsOutcome) {
  const std::string head = "<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n";
  const std::string said = "<string>Failed, it&apos;s &lt;x&gt;</string></field>\n";
  const struct {
    std::vector<std::string> words;
    std::string document;  // "" none
  } cases[] = {
      {{"-t", "adapter", "list"},
       head + "<list type=\"structure\">\n<structure typeName=\"AdapterList\">\n<field name=\"Adapters\">\n" + said +
           "</structure>\n</list>\n</output>\n"},
      {{"-t", "port", "-s", "hbaparams", "set", "FC_x"},
       head + "<structure typeName=\"HBAParametersInfo\">\n<field name=\"Message\">\n" + said +
           "<field name=\"Reboot Required\">\n<bool>false</bool></field>\n<field name=\"HBAParameters\">\n"
           "<list type=\"structure\">\n</list>\n</field>\n</structure>\n</output>\n"},
      {{"-t", "port", "-s", "beacon", "get", "FC_x"},
       head + "<structure typeName=\"BeaconInfo\">\n<field name=\"Message\">\n" + said +
           "<field name=\"Beacon State\">\n<string>Unknown</string></field>\n</structure>\n</output>\n"},
      {{"-t", "port", "-s", "fcping", "run", "FC_x"},
       head + "<structure typeName=\"FCPingResult\">\n<field name=\"Diagnostic Test\">\n<string>Unknown</string>"
              "</field>\n<field name=\"Test Result\">\n" + said + "</structure>\n</output>\n"},
      {{"-t", "port", "-s", "hbaparams", "setFilecli", "FC_x"}, ""},
      {{}, ""},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    const bool written = WriteStartupDocument(c.words, "Failed, it's <x>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.document);
    EXPECT_EQ(written, !c.document.empty());
  }
}

}  // namespace
