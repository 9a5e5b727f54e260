// The engine's Read Diagnostic Parameters: the request as bytes, the
// display over built payloads, the saved-payload file and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/CoreLog.h"
#include "diag/RdpEngine.h"
#include "tests/diag/stats/stats_fixture.h"
#include "tests/fixtures/rdp_payloads.h"
#include "tests/fixtures/vpd_images.h"

namespace {

using fixtures::RdpBuilder;
using fixtures::TextWords;

const char kHost[] = R"(
[adapter A]
[port A/0]
port_id = 010a00
[port A/1]
topology = loop
[port A/2]
driver_status_flags = 1
)";

std::vector<std::string> Show(const std::vector<uint8_t> &payload, uint8_t *flag = nullptr) {
  uint8_t local = 0;
  clitest::SinkTest::Take();
  EXPECT_EQ(ParseRDPDataBuffer(payload.data(), static_cast<uint32_t>(payload.size()), flag ? flag : &local), 0);
  return clitest::SinkTest::Take();
}

bool Has(const std::vector<std::string> &lines, const std::string &line) {
  for (const std::string &l : lines)
    if (l == line) return true;
  return false;
}

struct RdpEngine : statstest::StatsTest {};

TEST_F(RdpEngine, DescriptorsAsTheEngineShowsThem) {
  const std::vector<std::string> dash = {"---------------------------------"};
  // List length 4: only its line.
  EXPECT_EQ(Show(RdpBuilder().listLength(4).word(0x00010005).bytes()),
            std::vector<std::string>({"Diagnostics Parameters Descriptor List Length: 4 Bytes"}));
  // An unknown tag is skipped word by word; the known one after it shows.
  const auto fec = Show(RdpBuilder().descriptor(0x00010004, {0x00000009}).descriptor(0x00010005, {3, 1}).bytes());
  EXPECT_EQ(fec, std::vector<std::string>({"Diagnostics Parameters Descriptor List Length: 28 Bytes",
                                           "---------------------------------", "FEC Status Descriptor",
                                           "---------------------------------", "Descriptor Tag: FEC Status",
                                           "Descriptor Length: 8 Bytes", "Correctable Blocks: 3",
                                           "UnCorreatable Blocks: 1", ""}));
  // Transceiver flags 0x0053 and the readings.
  const auto sfp = Show(RdpBuilder().descriptor(0x00010000, {0x2A007FA8, 0x1F401D4C, 0x13880053}).bytes());
  for (const char *line : {"Temperature: 0x2A00 42 (C)", "Vcc: 0x7FA8 3.27 V", "Tx Bias: 0x1F40  16.0000 mA",
                           "Tx Power: 0x1D4C 0.7500 mW", "Rx Power: 0x1388 0.5000 mW", "SFP Flag: 0x0053",
                           "\tPort Tx Type: Long Wave Laser LL 1550 nm", "\tOptical Port: On",
                           "\tSFP Diagnostics Parameters not valid: Off", "\tFEC Active: Off"})
    EXPECT_TRUE(Has(sfp, line)) << line;
  int connector = 0;
  for (const std::string &l : sfp) connector += l == "\tConnector Type: SFP+";
  EXPECT_EQ(connector, 2);
  // Temperature thresholds: the engine's high warning is the high byte.
  const auto element = Show(RdpBuilder().descriptor(0x00010007, {0x01500000, 0x4A000000, 0x10000000}).bytes());
  for (const char *line : {"Temperature High Alarm: 0x150", "Temperature High Alarm: -88.00",
                           "Temperature High Warning: 0x4a00", "Temperature High Warning: 74.00"})
    EXPECT_TRUE(Has(element, line)) << line;
  // The vendor flag follows the optical product data.
  std::vector<uint32_t> product;
  for (const auto &f : {TextWords("CISCO SYSTEMS", 16), TextWords("P", 16), TextWords("S", 16), TextWords("A", 4),
                        TextWords("20260101", 8)})
    product.insert(product.end(), f.begin(), f.end());
  uint8_t flag = 0;
  Show(RdpBuilder().descriptor(0x00010005, {1, 2}).descriptor(0x00010008, product).bytes(), &flag);
  EXPECT_EQ(flag, 1);
  flag = 0;
  Show(RdpBuilder().descriptor(0x00010005, {1, 2}).bytes(), &flag);
  EXPECT_EQ(flag, 0);
  // A descriptor claiming more words than were received is cut at the end.
  auto cut = RdpBuilder().descriptorWithLength(0x00010002, 400, {1, 2}).bytes();
  const auto partial = Show(cut);
  EXPECT_TRUE(Has(partial, "Loss Of Sync Count: 2"));
  EXPECT_FALSE(Has(partial, "Loss Of Signal Count: 0"));
  EXPECT_EQ(ParseRDPDataBuffer(nullptr, 8, &flag), -1);
}

TEST_F(RdpEngine, RequestCommandAndSavedFile) {
  clitest::SimulatedHost host("rdp-engine", kHost);
  SDMDevice *p0 = clitest::SimulatedHost::Port(0);
  // The caller's buffer gets the payload; a new one is made when none is given.
  std::vector<uint8_t> buffer(508, 0);
  uint8_t *into = buffer.data();
  uint32_t size = 0;
  ASSERT_EQ(CoreELSendRDP(p0, &into, &size), 0u);
  EXPECT_GT(size, 100u);
  EXPECT_EQ(fixtures::HexText({buffer.begin() + 4, buffer.begin() + 8}), "00000001");
  uint8_t *made = nullptr;
  uint32_t madeSize = 0;
  ASSERT_EQ(CoreELSendRDP(p0, &made, &madeSize), 0u);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(madeSize, size);
  EXPECT_EQ(memcmp(made, buffer.data(), size), 0);
  CoreFree(made);
  EXPECT_EQ(CoreELSendRDP(nullptr, &made, &madeSize), 0x20000075u);

  Take();
  EXPECT_EQ(SendRDPFromAdapterToSwitch(p0), 0);
  const auto lines = Take();
  EXPECT_TRUE(Has(lines, "Vendor Name: ZSIM OPTICS     "));
  EXPECT_TRUE(Has(lines, "Port Operating Speed: 32 Gbps"));
  struct Refusal {
    SDMDevice *port;
    int result;
    const char *message;
  } refusals[] = {
      {nullptr, -1, nullptr},
      {clitest::SimulatedHost::Port(2), 66, nullptr},
      {clitest::SimulatedHost::Port(1), 104, "Unable to send RDP request from HBA"},
  };
  for (const Refusal &r : refusals) {
    EXPECT_EQ(SendRDPFromAdapterToSwitch(r.port), r.result);
    const auto shown = Take();
    if (r.message) {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown[0].rfind(r.message, 0), 0u) << shown[0];
    }
  }

  // The saved payload shows as the sent one did; an empty or missing file
  // is an input error.
  const std::string dir = std::string(HBA_SANDBOX_WORK) + "/cli-rdp-engine";
  {
    std::ofstream(dir + "/rdp.bin", std::ios::binary)
        .write(reinterpret_cast<const char *>(buffer.data()), static_cast<std::streamsize>(size));
    std::ofstream(dir + "/empty.bin", std::ios::binary);
  }
  EXPECT_EQ(DisplayRDPInfoFromFile((dir + "/rdp.bin").c_str()), 0);
  const auto fromFile = Take();
  EXPECT_EQ(fromFile, Show(std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)));
  EXPECT_FALSE(fromFile.empty());
  EXPECT_EQ(DisplayRDPInfoFromFile((dir + "/empty.bin").c_str()), -1);
  EXPECT_EQ(DisplayRDPInfoFromFile((dir + "/none.bin").c_str()), -1);
  EXPECT_EQ(DisplayRDPInfoFromFile(nullptr), -1);
}

}  // namespace
