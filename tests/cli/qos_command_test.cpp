// The QoS command grammar and its virtual-port and virtual-fabric request
// records, read back from the engine's lists.
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/QoSCommand.h"
#include "targets/LunQoS.h"
#include "targets/UserVsans.h"
#include "targets/VirtualPorts.h"
#include "tests/cli/command_line_fixture.h"
#include "tests/cli/grammar_case.h"

namespace {

struct QoSGrammar : clitest::CommandLineTest {
  // The base sets up first, then the preference is turned on: with it off, the command is refused
  // with 136 and prints nothing, as the end of the Lines test shows.
  void SetUp() override {
    clitest::CommandLineTest::SetUp();
    writePreferences("node.hba.virtual.qos.enable=1\n");
  }
  // Frees the request lists of the line before, so the records found afterwards come from this
  // line alone. Pointers taken from the lists earlier are stale after a call, and the tests fetch
  // them again.
  int parse(const std::vector<std::string> &words) {
    FreeParsingvPortList();
    FreeParsingvSANList();
    FreeQoSLunList();
    return ParseLine(words, printed_);
  }
  void TearDown() override {
    FreeParsingvPortList();
    FreeParsingvSANList();
    FreeQoSLunList();
    clitest::CommandLineTest::TearDown();
  }
  std::vector<std::string> printed_;
};

// The two names differ in their second byte, 01 against 02, so PortName[1] tells the records
// apart.
const std::string kV1 = "2101001b32aabb01", kV2 = "2102001b32aabb01";
std::string Refused(const std::string &word) { return "Unsupported command line option '" + word + "'!"; }

// Each refused line must print exactly one message and raise bParseErr. Status 134 means input is
// missing, 137 a word or value that is not accepted, and -1 a fabric number or priority out of
// range: 128 and 8 fail here, while 127 and 7 pass in RecordsReadBack.
TEST_F(QoSGrammar, Lines) {
  struct {
    std::vector<std::string> words;
    int status;
    std::string message;
  } const cases[] = {
      {{"-qos", "0"}, 134, "Option requires additional input(s)!"},
      {{"-qos", "all", "info", "--vf", "1"}, 130, "Please specify the HBA instance or WWPN number!"},
      {{"-qos", "0", "info", "--vf"}, 137, "Unsupported command line option!"},
      {{"-qos", "0", "info", "--vf", "1", "x"}, 137, "Unsupported command line option!"},
      {{"-qos", "0", "info", "--vf", "200"}, -1, "Invalid Virtual Fabric number!"},
      {{"-qos", "0", "info", "--vp", kV1, "--bw"}, 137, Refused("--bw")},
      {{"-qos", "0", "info", "--xx", kV1}, 137, Refused("--xx")},
      {{"-qos", "0", "list", "--vp", kV1}, 137, Refused("list")},
      {{"-qos", "0", "--vp", kV1, "--pri"}, 134, "Option requires additional input(s)!"},
      {{"-qos", "0", "--vp", kV1, "--pri", "top"}, 137, Refused("top")},
      {{"-qos", "0", "--vp", "bad", "--pri", "low"}, 282, "Invalid virtual port WWPN!"},
      {{"-qos", "0", "--vp", kV1, "--pri", "low", "--vp", kV2, "--bwper", "5"}, 135,
       "Detected more than one QoS type in the command line!"},
      {{"-qos", "0", "--vp", kV1, "--bwper", "101"}, 137, "Invalid bandwidth percentage value '101'!"},
      {{"-qos", "0", "--vp", kV1, "--bwspd", "-1"}, 137, "Invalid bandwidth speed value '-1'!"},
      {{"-qos", "0", "--vp", kV1, "--bwspd", "fast"}, 137, "Invalid bandwidth speed value 'fast'!"},
      {{"-qos", "0", "--vp", kV1, "--lock", "2"}, 137, Refused("2")},
      {{"-qos", "0", "--vf", "1", "--pri"}, 134, "Option requires additional input(s)!"},
      {{"-qos", "0", "--vf", "128", "--pri", "1"}, -1, "Invalid Virtual Fabric number!"},
      {{"-qos", "0", "--vf", "12", "--pri", "8"}, -1, "Invalid QoS priority value!"},
      {{"-qos", "0", "--vf", "12", "--prio", "1"}, 137, Refused("--prio")},
  };
  for (const auto &c : cases) {
    std::string name = ::testing::PrintToString(c.words);
    EXPECT_EQ(parse(c.words), c.status) << name;
    EXPECT_EQ(printed_, std::vector<std::string>{c.message}) << name;
    EXPECT_EQ(bParseErr, 1) << name;
    // In the case with two QoS types the first port was complete before the second was refused,
    // and its record must be gone too.
    EXPECT_EQ(g_ParsingQoSvPortList, nullptr) << name;  // a refused line keeps no request
  }

  writePreferences("node.hba.virtual.qos.enable=0\n");
  EXPECT_EQ(parse({"-qos", "0", "--vp", kV1, "--pri", "high"}), 136);
  EXPECT_TRUE(printed_.empty());
}

TEST_F(QoSGrammar, RecordsReadBack) {
  // Options belong to the --vp before them: --lock goes to the first port and --enable to the
  // second. The slash form and HIGH in capitals are accepted like their usual spellings.
  ASSERT_EQ(parse({"/qos", "0", "--vp", kV1, "--pri", "HIGH", "--lock", "1", "--vp", kV2, "--pri", "low", "--enable",
                   "0"}),
            0);
  EXPECT_EQ(bUpdateQoSVirtualPort, 1);
  const UservPortQoS *a = GetUserQoSvPortList();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->PortName[1], 0x01);
  EXPECT_EQ(a->QoSKind, 0);
  // The word high is kept as 5, low as 1.
  EXPECT_EQ(a->Value, 5.0f);
  EXPECT_EQ(a->Lock, 1);
  // An option not given stays -1, which keeps it apart from the 0 that --enable 0 stores for the
  // second port.
  EXPECT_EQ(a->Enable, -1);
  EXPECT_EQ(a->next->PortName[1], 0x02);
  EXPECT_EQ(a->next->Value, 1.0f);
  EXPECT_EQ(a->next->Enable, 0);
  EXPECT_EQ(a->next->next, nullptr);

  // BandwidthKind tells how to read Value: 2 for a speed, here 2.5 with the unit in SpeedUnit, and
  // 1 for a percentage, here 40.
  ASSERT_EQ(parse({"-qos", "0", "--vp", kV1, "--bwspd", "2.5", "mbps", "--lock", "0"}), 0);
  a = GetUserQoSvPortList();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->BandwidthKind, 2);
  EXPECT_EQ(a->Value, 2.5f);
  EXPECT_EQ(a->SpeedUnit, 1);
  EXPECT_EQ(a->Lock, 0);
  ASSERT_EQ(parse({"-qos", "0", "--vp", kV1, "--bwper", "40"}), 0);
  EXPECT_EQ(GetUserQoSvPortList()->BandwidthKind, 1);
  EXPECT_EQ(GetUserQoSvPortList()->Value, 40.0f);

  // Both ends of each range pass, and the list keeps the order of the command line, 127 before 0.
  ASSERT_EQ(parse({"-qos", "0", "--vf", "127", "--pri", "7", "--vf", "0", "--pri", "0"}), 0);
  EXPECT_EQ(bUpdateQoSVirtualFabric, 1);
  const UserVSANEntry *v = g_ParsingVSANList;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VsanId, 127);
  EXPECT_EQ(v->Qos, 7);
  // The line names no virtual port, so the slots checked, 0 and 62, read -1.
  EXPECT_EQ(v->BoundVportIds[0], -1);
  EXPECT_EQ(v->BoundVportIds[62], -1);
  ASSERT_NE(v->next, nullptr);
  EXPECT_EQ(v->next->VsanId, 0);

  ASSERT_EQ(parse({"-qos", "0", "info", "--vp", kV1, "--spd"}), 0);
  EXPECT_EQ(bListQoSVirtualPort, 1);
  EXPECT_EQ(g_QoSViewType, 2);
  ASSERT_EQ(parse({"-qos", "0", "info", "--vf", "all"}), 0);
  EXPECT_EQ(bListQoSVirtualFabric, 1);
}

// Every command word, in its dash and its slash spelling, reaches a grammar
// of its own.
TEST_F(QoSGrammar, EveryCommandWordReachesItsGrammar) {
  const char *words[] = {"-g", "-c", "-i", "-t", "-l", "-n", "-p", "-b", "-r", "-gnvl", "-m", "-e", "-z", "-a",
                         "-kl", "-kr", "-fg", "-fs", "-gs", "-ls", "-tr", "-tm", "-tb", "-v", "-pn", "-ha", "-pa",
                         "-dm", "-sfpdump", "-hexdump", "-tp", "-q", "-ei", "-vp", "-u", "-sp", "-sfp", "-pcl",
                         "-qos", "-pl", "-sd", "-pc", "-mbiv", "-fwdump", "-trace", "-fcetrace", "-fcp", "-fcping",
                         "-ctp", "-ctping", "-ftr", "-ftraceroute", "-fec", "-bbcr", "-ss", "-dport", "-fcep", "-rdp",
                         "-lunqos", "-lcb", "-scm", "-hscm", "-mpidump", "-zmfgoem", "-sfpupdate"};
  for (const char *w : words) {
    // w + 1 skips the dash, so -gnvl is tried again as /gnvl.
    for (const std::string &spelling : {std::string(w), "/" + std::string(w + 1)}) {
      const hbacore::EngineCommand *row = hbacore::FindEngineCommand(spelling.c_str());
      // ASSERT ends the test on a missing row, because the next line dereferences it.
      ASSERT_NE(row, nullptr) << spelling;
      EXPECT_NE(row->grammar, nullptr) << spelling;
    }
  }
  // The slash form of the global NVRAM command is one word without a blank.
  EXPECT_EQ(hbacore::FindEngineCommand("/gnvl "), nullptr);
  EXPECT_NE(hbacore::FindEngineCommand("/GNVL"), nullptr);
}

// The LUN QoS command: its codes, refusals and the LUN ranges of a target
// in the LUN QoS list.
TEST_F(QoSGrammar, LunQoS) {
  const std::string kT = "2100001b32aabb01";
  // The number ending a row follows the subcommand: 152 for --info, 153 for --configure, 154 for
  // --save. It is set even if the rest of the line is refused, as with a bad port name, but stays
  // -1 for /info or --show, or when the HBA is given as all.
  const clitest::GrammarCase cases[] = {
      {{"-lunqos", "0"}, 134, "Option requires additional input(s)!", {&bKeenSANQoS}, {}, -1},
      {{"-lunqos", "all", "--info", kT}, 130, "Please specify the HBA instance or WWPN number!", {}, {}, -1},
      {{"-lunqos", "0", "--info"}, 137, Refused("--info"), {}, {}, 152},
      {{"-lunqos", "0", "/info", kT}, 137, Refused("/info"), {}, {}, -1},
      {{"-lunqos", "0", "--info", "bad"}, 132, "Invalid World Wide Port Name!", {}, {}, 152},
      {{"-lunqos", "0", "--info", kT, "Lun [1-3] = 2", "Lun 5"}, 135, Refused("Lun 5"), {}, {}, 152},
      {{"-lunqos", "0", "--configure"}, 0, "", {&bKeenSANQoS}, {}, 153},
      {{"/lunqos", "0", "--SAVE"}, 0, "", {&bKeenSANQoS}, {}, 154},
      {{"-lunqos", "0", "--show", kT}, 137, Refused("--show"), {}, {}, -1},
  };
  for (const auto &c : cases) clitest::ExpectGrammar(c, parse(c.words), printed_);
  // Writes a node as last target byte, LUN and value, so LUN 4 with value 2 on kT gives 1:4=2.
  auto lunList = [] {
    std::string got;
    for (const QoSLunItem *n = GetQoSLunList(); n; n = n->next)
      got += std::to_string(n->TargetWWPN[7]) + ":" + std::to_string(n->LunId) + "=" + std::to_string(n->QoSValue) + " ";
    return got;
  };
  // A range becomes one node per LUN: [1-2] gives 1 and 2. With --info the values 3 and 1 are not
  // kept and read 0, with --configure the 2 is.
  ASSERT_EQ(parse({"-lunqos", "0", "--info", kT, "Lun [1-2] = 3", "Lun [7] = 1"}), 0);
  EXPECT_EQ(lunList(), "1:1=0 1:2=0 1:7=0 ");
  EXPECT_EQ(targetWWPortName[0], 0x21);
  ASSERT_EQ(parse({"-lunqos", "0", "--configure", kT, "Lun [4-5] = 2"}), 0);
  EXPECT_EQ(lunList(), "1:4=2 1:5=2 ");
}

}  // namespace
