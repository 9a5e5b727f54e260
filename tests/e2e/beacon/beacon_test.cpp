// The port beacon through the library API against the simulated host: every
// switch is made by one program run and read back by the next; the engine's
// display and toggle work on the same fleet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sandbox.h"

namespace {

const char kFleet[] = R"(
[adapter A]
[port A/0]
[port A/1]
beacon = on
[adapter B]
beacon = on
fault.SDUpdateBeaconControl = 0x2000006F
[adapter C]
[adapter D]
beacon = unsupported
[adapter E]
beacon = unknown
[adapter F]
device = 0x2200
[adapter G]
driver_status_flags = 1
[adapter H]
device = 0x8000
)";

struct Run {
  std::vector<std::string> ops;
  std::string expected;
};

struct Case {
  const char *name;
  const char *wwpn;
  std::vector<Run> runs;  // each a program run of its own, in order
};

void Check(const hbatest::Sandbox &sb, const Case &c) {
  const std::string client = std::string(HBA_TEST_BIN_DIR) + "/test_e2e_beacon_client";
  for (const Run &r : c.runs) {
    std::vector<std::string> argv = {client, c.wwpn};
    argv.insert(argv.end(), r.ops.begin(), r.ops.end());
    auto out = sb.run(argv);
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(out.err, r.expected) << c.name << ": " << r.ops.front();
  }
}

TEST(BeaconE2E, TransitionsThroughTheApiReadBackInANewProcess) {
  hbatest::Sandbox sb("beacon_api");
  sb.writeFleet(kFleet);
  const Case cases[] = {
      {"on", "2100001d7a010000", {{{"get", "set=1"}, "get 0 0\nset 0\n"}, {{"get"}, "get 0 1\n"}}},
      {"off", "2100001d7a010001", {{{"set=0"}, "set 0\n"}, {{"get"}, "get 0 0\n"}}},
      // The adapter refuses every switch: a request for the state the
      // beacon has succeeds without asking it.
      {"already on, refused off",
       "2100001d7a020000",
       {{{"set=1"}, "set 0\n"}, {{"set=0"}, "set 4294967295\n"}, {{"get"}, "get 0 1\n"}}},
      {"neither on nor off",
       "2100001d7a030000",
       {{{"set=2"}, "set 0\n"}, {{"get"}, "get 0 0\n"}}},
      {"adapter without a beacon",
       "2100001d7a040000",
       {{{"word", "get", "set=1"}, "word 536871014 0x20000066\nget 4294967295 77\nset 4294967295\n"}}},
      {"unknown state word",
       "2100001d7a050000",
       {{{"word", "get", "set=1"}, "word 0 0x20000075\nget 0 0\nset 4294967295\n"}}},
      {"chip family 1", "2100001d7a060000", {{{"word", "get", "set=1"}, "word 8 0x20000066\nget 4294967295 77\nset 4294967295\n"}}},
      {"maintenance mode", "2100001d7a070000", {{{"word", "get", "set=1"}, "word 66 0x77\nget 150 77\nset 150\n"}}},
      {"board without a beacon",
       "2100001d7a080000",
       {{{"word", "get", "set=1"}, "word 0 0x20000066\nget 0 0\nset 4294967295\n"}}},
  };
  for (const Case &c : cases) Check(sb, c);
}

// The engine's XML document of one status.
std::string XmlStatus(int status, const std::string &text) {
  std::string doc =
      "print: <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "print: <Zendar>\n"
      "print:     <AppName>Vistamon FCAPI</AppName>\n"
      "print:     <AppVersion>v3.0.0 Build 3 </AppVersion>\n"
      "print:     <Status> " + std::to_string(status) + " </Status>\n";
  if (!text.empty()) doc += "print:     <ErrorMsg> " + text + " </ErrorMsg>\n";
  return doc + "print:     <Reboot> 0 </Reboot>\nprint: </Zendar>\n";
}

TEST(BeaconE2E, EngineDisplayAndToggleOfTheRecordsWord) {
  hbatest::Sandbox sb("beacon_engine");
  sb.writeFleet(kFleet);
  const std::string notSupported = "Port beaconing is not supported with current HBA ";
  const Case cases[] = {
      // The toggle's new state is the record's from then on.
      {"toggle on",
       "2100001d7a030000",
       {{{"display", "toggle", "display"},
         "print: HBA 3 (WWPN 21:00:00:1d:7a:03:00:00) Beacon: OFF\ndisplay 0\n"
         "print: HBA 3 (WWPN 21:00:00:1d:7a:03:00:00) Beacon: ON\ntoggle 0\n"
         "print: HBA 3 (WWPN 21:00:00:1d:7a:03:00:00) Beacon: ON\ndisplay 0\n"},
        {{"get"}, "get 0 1\n"},
        {{"xml", "toggle", "display"}, XmlStatus(0, "") + "toggle 0\n" + XmlStatus(0, "") + "display 0\n"},
        {{"get"}, "get 0 0\n"}}},
      {"toggle refused",
       "2100001d7a020000",
       {{{"toggle"}, "print: Unable to turn the adapter port beaconning off (HBA 2 - WWPN 21:00:00:1d:7a:02:00:00)!\n"
                     "toggle 242\n"},
        {{"xml", "toggle"},
         XmlStatus(1, "Unable to turn the adapter port beaconning off (HBA 2 - WWPN 21:00:00:1d:7a:02:00:00)!") +
             "toggle 242\n"},
        {{"get"}, "get 0 1\n"}}},
      {"adapter without a beacon",
       "2100001d7a040000",
       {{{"display", "toggle"},
         "print: " + notSupported + "4 WWPN 21:00:00:1d:7a:04:00:00!\ndisplay 243\n" + "print: " + notSupported +
             "4 WWPN 21:00:00:1d:7a:04:00:00!\ntoggle 243\n"}}},
      {"unknown state word",
       "2100001d7a050000",
       {{{"xml", "display"}, XmlStatus(1, notSupported + "5 WWPN 21:00:00:1d:7a:05:00:00!") + "display 243\n"}}},
      {"board without a beacon",
       "2100001d7a080000",
       {{{"toggle"}, "print: " + notSupported + "8 WWPN 21:00:00:1d:7a:08:00:00!\ntoggle 243\n"}}},
  };
  for (const Case &c : cases) Check(sb, c);
}

}  // namespace
