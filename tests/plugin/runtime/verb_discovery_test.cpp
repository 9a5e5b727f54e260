// What a command's words ask the library to discover before it starts: the
// target and LUN discovery option and its scope, by the verb's grammar row
// and the port and target its words name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/CoreInit.h"
#include "plugin/runtime/VerbDiscovery.h"

namespace {

// Hands command lines, already split into words, to RequestDiscovery and checks the discovery
// option and scope it leaves in the core library. Each table row holds the words, whether a
// discovery is expected and, if so, the scope's port, target, probe and name settings. Option and
// scope are global to the process, so each row first resets both, and the test resets them again
// at its end.
const char kPort[] = "FC_21:00:00:1d:7a:32:00:00";
const char kTarget[] = "FC_21:00:00:1d:7a:32:00:00_Target_50:0a:1d:00:32:00:00:01";
// The bytes of the port name in kPort, as kTargetName holds those of the target in kTarget: "1d"
// is 0x1d. Text and bytes have to be changed together.
const uint8_t kPortName[8] = {0x21, 0, 0, 0x1d, 0x7a, 0x32, 0, 0};
const uint8_t kTargetName[8] = {0x50, 0x0a, 0x1d, 0, 0x32, 0, 0, 1};
const uint8_t kAny[8] = {0};

TEST(VerbDiscovery, OptionAndScopeByVerbAndWords) {
  // A target name typed as a word is matched by value: "50:a:1D:0:32:0:0:1" finds kTargetName
  // despite its missing zeros and capital letter. A port identifier in capitals matches no port,
  // and that row expects no discovery.
  struct Case {
    const char *name;
    CmdWords words;
    bool discovers;
    // Rows that expect no discovery leave out the scope, and these defaults are then never
    // compared.
    const uint8_t *port = kAny, *target = kAny;
    bool probe = false, names = false;
  } cases[] = {
      {"the prompt: everything", {}, true, kAny, kAny, true, true},
      {"a help listing: nothing", {"-t", "port", "-s", "info", "help"}, false},
      {"words of no verb: everything", {"-t", "port", "-s", "info", "gett"}, true, kAny, kAny, true, true},
      {"adapter list", {"-t", "adapter", "list"}, false},
      {"port information", {"-t", "port", "-s", "info", "get", kPort}, false},
      {"target list: every port's targets, none probed", {"-t", "target", "listcli"}, true, kAny, kAny, false, false},
      {"lun list: every LUN", {"-t", "lun", "list"}, true, kAny, kAny, true, false},
      {"target information", {"-v", "info", "-t", "target", "getcli", kTarget}, true, kPortName, kTargetName, true,
       false},
      {"LUN information", {"-t", "lun", "-v", "info", "get", std::string(kTarget) + "_LUN_3"}, true, kPortName,
       kTargetName, true, false},
      {"FC ping: the target its word names",
       {"-t", "port", "-s", "fcping", "run", kPort, "50:a:1D:0:32:0:0:1", "1", "false"}, true, kPortName,
       kTargetName, true, false},
      {"FC ping, no target named: the port's targets listed",
       {"-t", "port", "-s", "fcping", "run", kPort, "50:0a", "1", "false"}, true, kPortName, kAny, false, false},
      {"read/write buffer: every target of the port",
       {"-t", "port", "-s", "rwbuffer", "run", kPort, "1", "1", "8", "Ignore", "CRPAT"}, true, kPortName, kAny, true,
       false},
      {"boot settings: the port's targets listed", {"-t", "port", "-s", "bootconfig", "get", kPort}, true, kPortName,
       kAny, false, false},
      {"an identifier no port has (upper-case digits)",
       {"-t", "port", "-s", "bootconfig", "get", "FC_21:00:00:1D:7A:32:00:00"}, false},
      {"a target identifier without its port", {"-t", "target", "-v", "info", "get", "Target_50"}, false},
      {"a transceiver update: every port (its siblings' boot settings)",
       {"-t", "port", "-s", "dmi", "update", kPort, "/tmp/m.img", "WTD"}, true, kAny, kAny, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The option starts at 1, so a row that expects 0 proves that RequestDiscovery turned it off.
    CoreSetTargestLUNDiscoveryOption(1);
    CoreSetTargetDiscoveryScope(nullptr);
    RequestDiscovery(c.words);
    EXPECT_EQ(CoreGetTargestLUNDiscoveryOption(), c.discovers ? 1 : 0);
    // With discovery off the scope has no expected content, so the row ends here.
    if (!c.discovers) continue;
    const CoreTargetDiscoveryScope *s = CoreGetTargetDiscoveryScope();
    EXPECT_EQ(memcmp(s->PortName, c.port, 8), 0);
    EXPECT_EQ(memcmp(s->TargetName, c.target, 8), 0);
    EXPECT_EQ(s->Probe != 0, c.probe);
    EXPECT_EQ(s->LunOSNames != 0, c.names);
  }
  CoreSetTargestLUNDiscoveryOption(1);
  CoreSetTargetDiscoveryScope(nullptr);
}

}  // namespace
