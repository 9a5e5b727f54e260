// A scripted adapter library for the device database tests: the test program
// defines the adapter library's calls itself, so they take the place of the
// stand-in's inside the test process.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct Sense {
  uint8_t key, asc, ascq;
};
// One answer of a SCSI command: a status, and the sense for a check condition.
struct Answer {
  uint32_t status;
  Sense sense;
};

struct Lun {
  uint16_t id;
  uint8_t type = 0;  // peripheral device type
  uint64_t blocks = 2097152;
  uint32_t blockSize = 512;
  std::deque<Answer> tur;  // scripted TEST UNIT READY answers, then ready
  std::deque<Answer> readCap;
};

struct Target {
  uint8_t node[8], port[8], portId[3];
  uint8_t discType = 1;  // 1 FCP, 2 NVMe
  std::vector<Lun> luns;
  std::deque<Answer> tur;  // TEST UNIT READY to the target (any LUN)
  std::function<Answer(uint16_t lun)> turAll;  // answers every TUR when set
  std::vector<uint8_t> reportLuns;             // raw REPORT LUNS data (empty: built from luns)
  uint32_t turCount = 0;
  std::vector<uint16_t> turLuns;
  uint32_t rc16Count = 0, rc10Count = 0, page83Count = 0;
  const char *vendor = "VENDOR01";
  const char *product = "PRODUCT-A";
};

struct Port {
  uint8_t wwnn[8], wwpn[8], portId[3];
  uint8_t state = 1;
  uint16_t ls1 = 0, ls2 = 0, ls3 = 0;
  uint32_t statusFlags = 0, extAttr = 0;
  uint16_t lunsPerTarget = 256;
  std::deque<uint32_t> openScript;  // statuses of SDOpenDevice before success
  std::vector<Target> targets;
  std::vector<uint32_t> events;
  bool open = false;
  uint32_t closes = 0, disables = 0;
};

struct Alarm {
  uint32_t instance, type, status;
  std::string text;
};

struct Host {
  std::vector<Port> ports;
  std::vector<Alarm> alarms;
  std::vector<uint32_t> openCalls;  // instance of every SDOpenDevice
};

Host &host();
void reset();
Port &addPort(uint8_t id);          // WWNs derived from id
Target &addTarget(Port &p, uint8_t id, int luns);
uint32_t handleOf(size_t portIndex);

}  // namespace fake
