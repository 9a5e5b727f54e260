// The D-Port result element: every refusal text of mailbox 2 as a status 1
// document without test or power elements, and power values in dBm with a
// zero raw adapter power.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/DPortTest.h"
#include "diag/XmlDPortResult.h"
#include "output/EngineServices.h"
#include "tests/cli/cli_fixture.h"

namespace {

struct XmlDPortResult : clitest::SinkTest {};

// A zeroed result that differs between cases only in Mbx2, so any change in the text comes from
// that value.
DPortTestResult Refused(uint16_t mbx2) {
  DPortTestResult r;
  memset(&r, 0, sizeof r);
  r.HBAPort = 1;
  r.Mbx1 = 0x4005;
  r.Mbx2 = mbx2;
  return r;
}

TEST_F(XmlDPortResult, RefusalTextsByMailbox2) {
  clitest::SimulatedHost host("dport-refusals", "[adapter A]\n[port A/0]\ndriver_attributes = 0x20000000\n");
  SDMDevice *port = clitest::SimulatedHost::Port(0);
  const struct {
    uint16_t mbx2;
    const char *text;
  } cases[] = {
      {0x07, "Firmware is not ready to execute request command"},
      {0x15, "Invalid request"},
      {0x3a, "Mailbox command IOCB not allowed for this command"},
      {0x47, "Incorrect state for this command"},
      {0x60, "SFP not supported WRAP capability"},
      {0x8061, "Command not support (HBA can&apos;t initiate the test)"},
      {0x99, "D_Port diagnostics failed"},
  };
  // The seven cases share the return value 71 and the document status 1; only the message tells
  // them apart. The texts are searched for in the raw document, which is why the one with an
  // apostrophe is listed in its escaped form.
  for (const auto &c : cases) {
    DPortTestResult r = Refused(c.mbx2);
    EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(port, &r, 1, 1), 71) << c.text;
    const std::string doc = Document(Take());
    EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
    EXPECT_NE(doc.find(c.text), std::string::npos) << doc;
    EXPECT_NE(doc.find("<Status> 1 </Status>"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("<Power>"), std::string::npos) << doc;
    // The open-ended name matches the start and the end tag of any element whose name ends in
    // LoopbackTest, so one search rules them all out.
    EXPECT_EQ(doc.find("LoopbackTest>"), std::string::npos) << doc;
  }
  // No result: the Diagnostics element alone, status 0.
  EXPECT_EQ(XML_EmitDiagnosticsDPortTestResult(port, nullptr, 1, 1), 0);
  const std::string doc = Document(Take());
  EXPECT_TRUE(hbatest::xmlWellFormed(doc)) << doc;
  EXPECT_NE(doc.find("\t<Diagnostics>\n\t</Diagnostics>\n"), std::string::npos) << doc;
}

}  // namespace
