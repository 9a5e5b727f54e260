// The displays of converged ports' DCBX/ETS settings on the simulated host:
// the whole text of each family's form, the refusals and their statuses, and
// the XML form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cnacfg/MpiDisplay.h"
#include "core/CoreConsole.h"
#include "core/CoreSettings.h"
#include "core/SdmDevice.h"
#include "output/EngineServices.h"
#include "tests/cnacfg/cna_host_fixture.h"
#include "tests/platform/zarudevo/zarudevo_test_util.h"

namespace {

// B the earliest converged family (B/1 virtual), K the K9T family, O an Orvia
// board with a block per port, T a Tamra board, U an Orvia board missing from
// the supported-adapter list, Z a K9T board with a blank table, F a plain
// Fibre Channel board.
const char kFleet[] = R"(
[adapter B]
device = 0x8001
subvendor = 0x1D7A
subsystem = 0x0412
model = CX0822
flash_layout = 0x41:0x10000
region.0x41 = AAAA555500000000200000000000000020000000260000000000000000020100000108032000010108032000
[port B/0]
wwnn = 20:00:00:1d:7a:0b:00:00
wwpn = 21:00:00:1d:7a:0b:00:00
[port B/1]
kind = npiv
wwpn = 21:00:00:1d:7a:0b:00:01
[adapter K]
device = 0x8021
subvendor = 0x1D7A
subsystem = 0x0412
model = CX0922
flash_layout = 0x76:0x1000, 0x85:0x1000
region.0x76 = 444342580000000001007A1D000000010102010101003C
[adapter O]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0412
model = CX1022
flash_layout = 0x76:0x1000, 0x85:0x1000
region.0x76 = 444342580000000001007A1D00000001010201050100010A141E2800000000
region.0x85 = 444342580000000001007A1D00000101000000090000020000000000000064
[port O/0]
wwnn = 20:00:00:1d:7a:0c:00:00
wwpn = 21:00:00:1d:7a:0c:00:00
[port O/1]
[adapter T]
device = 0x8041
subvendor = 0x1D7A
subsystem = 0x0412
model = CX2022
flash_layout = 0x76:0x1000, 0x85:0x1000
[adapter U]
device = 0x8031
subvendor = 0x1D7A
subsystem = 0x0499
model = CX1099
flash_layout = 0x76:0x1000, 0x85:0x1000
[adapter Z]
device = 0x8021
subvendor = 0x1D7A
subsystem = 0x0412
model = CX0923
flash_layout = 0x76:0x1000, 0x85:0x1000
[adapter F]
device = 0x2031
subvendor = 0x1D7A
subsystem = 0x0416
model = HX1622
)";

enum Port { B0, B1, K0, O0, O1, T0, U0, Z0, F0, kPorts };

std::string g_out;

class MpiDisplay : public cnacfgtest::CnaHost {
 protected:
  void SetUp() override {
    StartHost("cnacfg-mpi-display-", kFleet, kPorts);
    g_out.clear();
    CoreSetPrintSink([](const char *line) { g_out += std::string(line) + "\n"; });
  }
  void TearDown() override {
    CoreSetPrintSink(nullptr);
    bXmlOutPut = 0;
    StopHost();
  }
  static std::string Take() {
    std::string s;
    s.swap(g_out);
    return s;
  }
};

std::string HostName() {
  HostInformation *host = CreateNewHostInformation();
  EXPECT_NE(host, nullptr);
  if (!host) return "";
  GetHostInformation(host);
  std::string name(host->HostName, strnlen(host->HostName, sizeof host->HostName));
  DeleteHostInformation(host);
  return name;
}

const std::string kRule(54, '-');
const std::string kShort(28, '-');

std::string Head(uint32_t instance, const char *model, const char *wwnn, const char *wwpn, const char *description) {
  return kRule + "\nData Center Bridging\n" + kRule + "\n" +
         "Host Name                      : " + HostName() + "\n" +
         "HBA Instance                   : " + std::to_string(instance) + "\n" +
         "HBA Model                      : " + model + "\n" +
         "Node Name                      : " + wwnn + "\n" +
         "Port Name                      : " + wwpn + "\n" +
         "HBA Description                : " + description + "\n" + kShort +
         "\nDCBX\nThese DCBX values are the default card/local settings.\n"
         "To see the running/current settings, use the TLV option.\n" +
         kRule + "\n";
}

const std::string kEts = kShort +
                         "\nETS\nThese ETS values are the default/local settings.\n"
                         "To see the running/current settings, use the TLV option.\n"
                         "Unused bandwidth are excluded.\n" +
                         kRule + "\n";

TEST_F(MpiDisplay, TextOfEachFamily) {
  // The earliest family, port 0's block of region 0x41.
  EXPECT_EQ(DisplayNicMpiParameters(record(B0), 0, 0, 0), 0u);
  EXPECT_EQ(Take(), Head(record(B0)->Instance, "CX0822", "20:00:00:1d:7a:0b:00:00", "21:00:00:1d:7a:0b:00:00",
                         "HX0822 8Gb Dual-port FC PCI Express Adapter") +
                        "DCBX Enable                    : True\n"
                        "Willing                        : False\n"
                        "Port Pause Type                : Disabled\n"
                        "SAN Priority COS               : 3\n" +
                        kEts +
                        "Priority Tx  Mode              : Bandwidth\n"
                        "SAN Bandwidth Percent          : 32\n"
                        "SAN Unused Bw To LAN           : False\n"
                        "LAN Unused Bw To SAN           : False\n");

  // The K9T family through the dispatcher.
  EXPECT_EQ(DisplayNicMpiParameters(record(K0), 1, 0, 0), 0u);
  std::string k9t = Take();
  EXPECT_EQ(k9t.substr(k9t.find("DCBX Enable")),
            "DCBX Enable                    : True\n"
            "Willing                        : True\n"
            "Port Pause Type                : Per Priority Pause\n"
            "SAN Priority COS               : 3\n" +
                kEts +
                "Priority Tx  Mode              : Strict\n"
                "SAN Bandwidth Percent          : 60\n"
                "SAN Unused Bw To LAN           : False\n"
                "LAN Unused Bw To SAN           : True\n");

  // Orvia: classes of both traffic kinds and the eight groups.
  EXPECT_EQ(DisplayOrviaEPortParameters(record(O0), 0, 0), 0u);
  EXPECT_EQ(Take(), Head(record(O0)->Instance, "CX1022", "20:00:00:1d:7a:0c:00:00", "21:00:00:1d:7a:0c:00:00",
                         "HX0822 8Gb Dual-port FC PCI Express Adapter") +
                        "DCBX Enable                    : True\n"
                        "Willing                        : True\n"
                        "Port Pause Type                : Per Priority Pause\n"
                        "FCOE Priority COS              : 3\n"
                        "iSCSI Priority COS             : 5\n" +
                        kEts +
                        "Priority Tx  Mode              : Bandwidth\n"
                        "Priority Group 0               : 10\n"
                        "Priority Group 1               : 20\n"
                        "Priority Group 2               : 30\n"
                        "Priority Group 3               : 40\n"
                        "Priority Group 4               : 0\n"
                        "Priority Group 5               : 0\n"
                        "Priority Group 6               : 0\n"
                        "Priority Group 7               : 0\n"
                        "SAN Unused Bw To LAN           : True\n"
                        "LAN Unused Bw To SAN           : False\n");

  // The second port reads its own block (region 0x85).
  EXPECT_EQ(DisplayNicMpiParameters(record(O1), 0, 0, 0), 0u);
  std::string second = Take();
  EXPECT_NE(second.find("DCBX Enable                    : False\n"
                        "Willing                        : True\n"
                        "Port Pause Type                : Disabled\n"
                        "FCOE Priority COS              : 0\n"
                        "iSCSI Priority COS             : 0\n"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("Priority Group 7               : 100\n"
                        "SAN Unused Bw To LAN           : N/A\n"),
            std::string::npos)
      << second;
}

TEST_F(MpiDisplay, Refusals) {
  auto model = [](Port p) { return std::string(sdm::Model(record(p))); };
  auto instance = [](Port p) { return std::to_string(record(p)->Instance); };
  struct Case {
    const char *what;
    uint32_t (*show)(SDMDevice *);
    SDMDevice *device;
    uint32_t status;
    std::string text;
  } cases[] = {
      {"no device", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, nullptr, 8,
       "Adapter not found!"},
      {"no device (K9T)", [](SDMDevice *d) { return DisplayNicK9TMpiParameters(d, 0, 0); }, nullptr, 8,
       "Adapter not found!"},
      {"no device (Orvia)", [](SDMDevice *d) { return DisplayOrviaEPortParameters(d, 0, 0); }, nullptr, 8,
       "Adapter not found!"},
      {"virtual port", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, record(B1), 286,
       "Option not supported with NPIV port (WWPN 21:00:00:1d:7a:0b:00:01)!"},
      {"Fibre Channel board", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, record(F0), 8,
       "Selected HBA " + instance(F0) + " - " + model(F0) + " is not a Converged Network adapter!"},
      {"Tamra board (Orvia display)", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, record(T0),
       8, "Selected HBA " + instance(T0) + " - " + model(T0) + " is not a Converged Network adapter!"},
      {"K9T display on a Fibre Channel board", [](SDMDevice *d) { return DisplayNicK9TMpiParameters(d, 0, 0); },
       record(F0), 8, "Selected HBA " + instance(F0) + " - " + model(F0) + " is not a Converged Network adapter!"},
      {"not supported", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, record(U0), 7,
       "Operation is not supported with current HBA " + instance(U0) + " (" + model(U0) + ")!"},
      {"blank table", [](SDMDevice *d) { return DisplayNicMpiParameters(d, 0, 0, 0); }, record(Z0), 35,
       "Error getting DCBX parameters for CNA " + instance(Z0) + " (" + model(Z0) + ")!"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.show(c.device), c.status) << c.what;
    EXPECT_EQ(Take(), c.text + "\n") << c.what;
  }
  // The earliest family's unreadable block.
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    zarudevo::Fault f;
    f.call = "SDGetOptionRomEx";
    f.statusRaw = "0x20000071";
    f.status = 0x20000071;
    f.remaining = 1;
    fleet.adapters[0].section.faults.push_back(f);
    return true;
  });
  EXPECT_NE(DisplayNicMpiParameters(record(B0), 0, 0, 0), 0u);
  EXPECT_EQ(Take(), "Unable to retrieve current MPI config settings of HBA " + instance(B0) + " (CX0822)!\n");
}

TEST_F(MpiDisplay, XmlForm) {
  bXmlOutPut = 1;
  EXPECT_EQ(DisplayOrviaEPortParameters(record(O0), 1, 0), 0u);
  std::string doc = Take();
  EXPECT_EQ(doc.find("Data Center Bridging"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\t\t\tFCoEPriorityCoS=\"3\"\n\t\t\tiSCSIPriorityCoS=\"5\"/>\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("\t\t\tPriorityGroup3=\"40\"\n"), std::string::npos) << doc;
  // A refusal becomes the status element with the display's flags.
  EXPECT_EQ(DisplayNicMpiParameters(record(B1), 0, 1, 1), 286u);
  doc = Take();
  EXPECT_NE(doc.find("Option not supported with NPIV port (WWPN 21:00:00:1d:7a:0b:00:01)!"), std::string::npos)
      << doc;
}

}  // namespace
