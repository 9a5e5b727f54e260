// The port information text over records the stand-in cannot describe:
// the code tables' edges, empty NVMe host data, two-byte versions and a
// text buffer too small for every line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/FlashComponentsVersion.h"
#include "plugin/port/PhysicalPortInfoCmdsProcessor.h"

namespace {

struct Port {
  CoreAdapterEntry adapter;
  CorePhyPortEntry phy;
  CoreProtocolEntry protocol;
  AdapterLockdownStatus lockdown;
  SFlashComponentsVersion versions;
  Port() {
    memset(&adapter, 0, sizeof adapter);
    memset(&phy, 0, sizeof phy);
    memset(&protocol, 0, sizeof protocol);
    memset(&lockdown, 0, sizeof lockdown);
    memset(&versions, 0, sizeof versions);
    uint8_t *chip = protocol.Device.DeviceChipProperty;
    chip[0] = 0x7A;  // the maker's vendor id, a Dovo chip
    chip[1] = 0x1D;
    chip[2] = 0x81;
    chip[3] = 0x22;
  }
  std::string Text(size_t capacity = 4096) {
    std::string buffer(capacity, '\x7f');
    size_t n = FormatPortInfo(&adapter, &phy, &protocol, lockdown, versions, 0, &buffer[0], capacity);
    EXPECT_EQ(strlen(buffer.c_str()), n);
    return buffer.substr(0, n);
  }
};

bool Has(const std::string &text, const std::string &line) { return text.find("      " + line + "\n") != std::string::npos; }

TEST(PortInfoText, CodeTablesAtTheirEdges) {
  const struct {
    size_t offset;  // in the port property (p), node property (n) or the protocol type (t)
    char record;
    uint32_t value;
    const char *line;
  } cases[] = {
      {52, 'p', 32, "Port Speed: Unknown"},        {52, 'p', 100, "Port Speed: 64 Gbps"},
      {52, 'p', 0, "Port Speed: Unknown"},         {11, 'p', 0, "Port Type: Unknown"},
      {11, 'p', 1, "Port Type: Node Port"},        {11, 'p', 9, "Port Type: Bridge Port"},
      {11, 'p', 10, "Port Type: Unknown"},         {12, 'p', 2, "Port State: Unknown"},
      {12, 'p', 3, "Port State: Offline"},         {13, 'p', 2, "Port Connection Mode: Loop"},
      {13, 'p', 3, "Port Connection Mode: Unknown"}, {64, 'p', 0x80, "Maximum Speed: 64 Gbps"},
      {64, 'p', 0x14, "Maximum Speed: 10 Gbps"},   {64, 'p', 0x03, "Maximum Speed: Unknown"},
      {248, 'n', 3, "Port Interface Type: NPIV Virtual Port"}, {248, 'n', 4, "Port Interface Type: Unknown"},
      {0, 't', 1, "Protocol Type: FCoE"},          {0, 't', 2, "Protocol Type: Unknown"},
      {257, 'n', 0x0203, "Flash EFI Version: 3.02"}, {259, 'n', 0x0100, "Flash FCode Version: 0.01"},
  };
  for (const auto &c : cases) {
    Port p;
    uint8_t *at = c.record == 'p' ? p.protocol.Device.DevicePortProperty + c.offset
                                  : p.protocol.Device.DeviceNodeProperty + c.offset;
    if (c.record == 't')
      p.protocol.ProtocolType = c.value;
    else if (c.offset == 52)
      memcpy(at, &c.value, 4);
    else if (c.offset >= 248)
      memcpy(at, &c.value, 2);
    else
      *at = static_cast<uint8_t>(c.value);
    EXPECT_TRUE(Has(p.Text(), c.line)) << c.line << "\n" << p.Text();
  }
}

TEST(PortInfoText, EmptySourcesAndLockdownWords) {
  Port p;
  memcpy(p.protocol.Device.NvmeHostInfo + 16, "nqn.x", 5);  // the NQN follows the 16-byte host id
  p.lockdown.ConfigStatus = 118;
  p.lockdown.ConfigLockdown = 1;
  p.lockdown.FwUpdateStatus = 7;
  p.lockdown.FwUpdateLockdown = 1;
  p.lockdown.MpiLockdown = 1;
  const std::string text = p.Text();
  EXPECT_EQ(text.substr(0, 10), "Model: NA\n");
  for (const char *line : {"Host NQN: nqn.x", "Host ID: NA", "Driver Version: ", "Flash Firmware Version: NA",
                           "Flash FCode Version: NA", "Running Firmware Version: NA",
                           "Running MPI Firmware Version: 0.00.00", "Config Lockdown: Unsupported Driver",
                           "Firmware Update Lockdown: Unknown", "MPI Lockdown: true", "Temperature In Celsius: 0"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
}

TEST(PortInfoText, LinesThatDoNotFitAreDropped) {
  Port p;
  const std::string whole = p.Text();
  const size_t firstTwo = whole.find('\n', whole.find('\n') + 1) + 1;
  // Room for the first two lines and part of the third: the lines past
  // them are left out, and the text stays terminated.
  const std::string cut = p.Text(firstTwo + 8);
  EXPECT_EQ(cut.substr(0, firstTwo), whole.substr(0, firstTwo));
  EXPECT_LT(cut.size(), firstTwo + 8);
  EXPECT_EQ(p.Text(1), "");
}

}  // namespace
