// The value printers and the buffer dump of the fabric configuration queries.
#include <gtest/gtest.h>

#include <string>

#include "core/FabricConfigQueries.h"

namespace {

// Runs a callable with standard output captured and returns what it printed, which is how these
// tests see functions that return nothing. One test walks a table of printer, value and expected
// text; the other dumps a short buffer and checks its layout. Nothing else may be capturing
// standard output during the call.
template <typename F>
std::string Logged(F fn) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

TEST(FabricPrinters, FixedTextPerValue) {
  struct Case {
    void (*printer)(uint32_t);
    uint32_t value;
    const char *text;  // nullptr: nothing logged
  } cases[] = {
      {printInterconnectElementType, 1, "Switch Type."},
      {printInterconnectElementType, 0x103, "Bridge Type."},  // low 8 bits
      {printInterconnectElementType, 9, "Reserved."},
      {printInterconnectElementPortType, 0x81, "F_Port Type."},
      {printInterconnectElementPortType, 4, "Vendor Specific/Reserved Port Type."},
      {printInterconnectElementPortModuleType, 8, "SFP With Serial Number Module Type."},
      {printInterconnectElementPortModuleType, 0, "Reserved Module Type."},
      {printInterconnectElementTXPortType, 5, "Electrical - EL."},
      {printInterconnectElementPortState, 4, "Fault - the port is not operational."},
      {printInterconnectElementPortState, 7, "Vendor Specific/Reserved Port State."},
      {printInterconnectElementPortSpeedCap, 0x2000, "4 Gb/s Port Speed Capable."},
      {printInterconnectElementPortSpeedCap, 0x3000, nullptr},  // a whole value, not bits
      {printInterconnectElementPortOpSpeed, 0x18000, "1 Gb/s Port Operation Speed."},
      {printInterconnectElementPortOpSpeed, 0x3000, "Vendor Specific/Reserved Port Operational Speed."},
  };
  for (const Case &c : cases) {
    std::string out = Logged([&] { c.printer(c.value); });
    if (c.text) {
      // Looks for the text anywhere in the output, so whatever the log puts around it does not
      // matter; a null text demands no output at all.
      EXPECT_NE(out.find(c.text), std::string::npos) << c.value << ": " << out;
    } else {
      EXPECT_EQ(out, "") << c.value;
    }
  }
}

TEST(FabricPrinters, BufferDumpInGroupsOfEight) {
  // Ten bytes give one full row, split by a tab after the fourth byte, and a second row of two.
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0xAB, 0xCD};
  std::string out = Logged([&] { PrintBuffer(bytes, sizeof bytes); });
  EXPECT_NE(out.find(" Buffer Size 10 0xa"), std::string::npos) << out;
  EXPECT_NE(out.find("\n\t00 01 02 03\t04 05 06 07"), std::string::npos) << out;
  EXPECT_NE(out.find("\n\tAB CD"), std::string::npos) << out;
  // The short row ends with its last byte: it is neither padded with zeros nor read on past the
  // buffer.
  EXPECT_EQ(out.find("AB CD 00"), std::string::npos) << out;
}

}  // namespace
