// The engine's congestion displays: the feature check, the state of a port
// on a fabric without congestion registration, and the port's own entries
// of a statistics list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/CongestionDisplays.h"
#include "tests/diag/stats/stats_fixture.h"

namespace {

// Ports are numbered in adapter order: A is Port(0) and passes the feature check, B is Port(1) and
// is refused. Neither section sets a congestion property, so the state of port 0 is expected to
// read Unknown.
const char kHost[] = R"(
[adapter A]
model = ZX2700
[adapter B]
device = 0x2532
model = ZX2500
)";

struct CongestionDisplays : statstest::StatsTest {};

TEST_F(CongestionDisplays, PortStateAndFeatureCheck) {
  clitest::SimulatedHost host("congestion-state", kHost);
  EXPECT_EQ(DisplayPortCongestionState(clitest::SimulatedHost::Port(1), 1), 7);
  EXPECT_EQ(Document(Take()), "Option is not supported with current HBA 1 (ZX2500)!\n");
  // With 0 as the second argument a supported port returns 0 and prints nothing; the same port
  // with 1 prints the whole block.
  EXPECT_EQ(DisplayPortCongestionState(clitest::SimulatedHost::Port(0), 0), 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(DisplayPortCongestionState(clitest::SimulatedHost::Port(0), 1), 0);
  const std::string rule(47, '-');
  EXPECT_EQ(Document(Take()), rule + "\nHBA Instance: 0 (ZX2700 port 1)\nPort Name: 21:00:00:1d:7a:01:00:00\n"
                                     "PortID: 01:01:00\nHBA Status: Online\nCongestion Current State: Unknown\n" +
                                     rule + "\n");
}

// A first-generation driver shows the port's last-event word, not the
// event period that follows it in the port property.
TEST_F(CongestionDisplays, LastEventsOfARegisteredPort) {
  // The event word (2) and the event period (0x50000) differ, so the expected text tells which one
  // was read: 2 prints as Delivery. With these properties set, the last event and its age take the
  // place of the Congestion Current State line.
  clitest::SimulatedHost host("congestion-events", R"(
[adapter A]
model = ZX2700
driver_attributes = 0x800000
[port A/0]
scm_fabric_connection_flags = 1
scm_current_events = 2
scm_congestion_event_period = 0x50000
scm_seconds_since_last_event = 42
)");
  EXPECT_EQ(DisplayPortCongestionState(clitest::SimulatedHost::Port(0), 1), 0);
  const std::string rule(47, '-');
  EXPECT_EQ(Document(Take()), rule + "\nHBA Instance: 0 (ZX2700 port 1)\nPort Name: 21:00:00:1d:7a:01:00:00\n"
                                     "PortID: 01:01:00\nHBA Status: Online\nLast Event: Delivery\n"
                                     "Seconds Since Last Event: 42 (sec)\n" +
                                     rule + "\n");
}

TEST_F(CongestionDisplays, InitiatorEntriesOfAStatisticsList) {
  clitest::SimulatedHost host("congestion-stats", kHost);
  ScmrStatsEntry port, target;
  // Zeroing also clears pNext and StatusMessage, so target ends the list and neither entry carries
  // a message.
  memset(&port, 0, sizeof port);
  memset(&target, 0, sizeof target);
  // LoopID 128 marks the port's own entry; the target gets 1 and is skipped by the display.
  port.LoopID = 128;
  // The largest unsigned 64-bit value: printed as signed it would read -1, cut to 32 bits
  // 4294967295.
  port.CongestionAlarmCount = 18446744073709551615ull;
  port.LinkUncorrectableFECCount = 3;
  strcpy(port.TimeStamp, "12/27/2026 01:00:00");
  target.LoopID = 1;
  port.pNext = &target;
  DisplayInitiatorCongestionStats(clitest::SimulatedHost::Port(0), &port);
  std::string doc = Document(Take());
  // A search backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(doc.rfind("HBA WWNN   : 00:00:00:00:00:00:00:00\n", 0), 0u) << doc;
  EXPECT_NE(doc.find("Congestion Alarm Count: 18446744073709551615\n"), std::string::npos);
  EXPECT_NE(doc.find("Link Uncorrectable FEC Count: 3\n" + std::string(47, '-') + "\n"), std::string::npos);
  EXPECT_EQ(doc.find("HBA WWNN", 1), std::string::npos);  // the target entry prints nothing
  // A nonzero Status replaces the counters: they are still set in the entry, yet the message is
  // the whole output.
  port.Status = 267;
  strcpy(port.StatusMessage, "HSCM feature is currently disabled with HBA 0 (ZX2700)!");
  DisplayInitiatorCongestionStats(clitest::SimulatedHost::Port(0), &port);
  EXPECT_EQ(Document(Take()), "HSCM feature is currently disabled with HBA 0 (ZX2700)!\n");
}

}  // namespace
