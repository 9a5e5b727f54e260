// A scripted fabric behind the adapter library's CT pass-through, private
// statistics and driver property calls: the test program defines these calls
// itself, so they take the place of the stand-in's inside the test process.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace fabfake {

struct Switch {
  uint8_t name[8];
  uint8_t domain;
  uint32_t gdidStatus = 0;  // pass-through status of its GDID
  bool gdidReject = false;
};

struct Port {
  uint32_t handle = 0;
  uint8_t portId[3] = {0x01, 0x02, 0x03};
  std::vector<Switch> switches;
  std::deque<uint32_t> gielStatus;  // statuses of successive GIEL sends, then they work
  bool gielReject = false;
  int64_t gielCount = -1;           // count written into the GIEL accept (-1: the real one)
  uint32_t nameServerStatus = 0;
  bool nameServerReject = false;
  uint8_t fabricPort[8] = {0x20, 0x05, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  uint32_t statusFlags = 0;  // driver status flags: bit 0 maintenance mode
  uint32_t privStatus = 0;
  uint32_t priv[128] = {};
  uint32_t privCalls = 0;
};

struct Sent {
  uint32_t handle;
  std::vector<uint8_t> request;
  uint32_t responseLength;
  uint16_t command() const { return static_cast<uint16_t>(request[8] << 8 | request[9]); }
};

std::vector<Port> &ports();
std::vector<Sent> &sent();
void reset();
Port &addPort(uint32_t handle);

}  // namespace fabfake
