// Device records built in code for the enumeration tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/SdmDevice.h"

namespace enumtest {

// The defaults describe one complete physical port, so a test sets just the fields it is about.
// Two ports in one test need different wwpnLast values to be told apart, and ports with the same
// serial count as one adapter.
struct Port {
  uint32_t instance = 0;
  uint16_t deviceId = 0x2031;
  uint16_t ssvid = 0x1D7A;
  uint16_t ssdid = 0x0416;
  std::string serial = "SER1";
  std::string model = "HX1622";
  std::string driver = "10.01.00.1-1vmw";
  std::string firmware = "8.08.231";
  uint8_t wwpnLast = 1;
  uint8_t wwpnHigh = 0x21;
  uint16_t interfaceType = 1;
  uint16_t vportId = 0;
  uint8_t physPort = 1;
  uint16_t pciBus = 5;
  uint8_t portId[3] = {1, 2, 3};
  uint8_t supportedSpeed = 0;
};

// Stores the low byte first, so 0x2031 becomes 0x31, 0x20 whatever the byte order of the host.
inline void Put16(uint8_t *p, size_t off, uint16_t v) {
  p[off] = static_cast<uint8_t>(v);
  p[off + 1] = static_cast<uint8_t>(v >> 8);
}

// The whole record is cleared first, links and target list included, so this must run before the
// record joins a list. Fields that Port lacks, such as the QoS pair, are set by the test
// afterwards. Texts longer than 31 characters are cut.
inline void FillRecord(SDMDevice *d, const Port &p) {
  memset(d, 0, sizeof *d);
  d->Instance = p.instance;
  d->DeviceHandle = 0x7F000000u + p.instance;  // no adapter answers to it
  Put16(d->DeviceChipProperty, 0, 0x1D7A);
  Put16(d->DeviceChipProperty, 2, p.deviceId);
  Put16(d->DeviceChipProperty, 4, p.ssvid);
  Put16(d->DeviceChipProperty, 6, p.ssdid);
  Put16(d->DeviceChipProperty, 8, p.pciBus);
  d->DeviceChipProperty[16] = p.physPort;
  uint8_t *node = d->DeviceNodeProperty;
  const uint8_t wwnn[8] = {0x20, 0, 0, 0x1d, 0x7a, 0, p.wwpnHigh, p.wwpnLast};
  memcpy(node, wwnn, 8);
  snprintf(reinterpret_cast<char *>(node + 88), 32, "%s", p.model.c_str());
  snprintf(reinterpret_cast<char *>(node + 120), 32, "%s", p.serial.c_str());
  snprintf(reinterpret_cast<char *>(node + 152), 32, "%s", p.driver.c_str());
  snprintf(reinterpret_cast<char *>(node + 184), 32, "%s", p.firmware.c_str());
  Put16(node, 248, p.interfaceType);
  Put16(node, 250, p.vportId);
  const uint8_t wwpn[8] = {p.wwpnHigh, 0, 0, 0x1d, 0x7a, 0, 0, p.wwpnLast};
  memcpy(d->DevicePortProperty, wwpn, 8);
  memcpy(d->DevicePortProperty + 8, p.portId, 3);
  d->DevicePortProperty[64] = p.supportedSpeed;
}

// The record is filled before it is linked, since FillRecord would wipe the links. The returned
// pointer stays in the database list; tests use it to adjust the record before a build.
inline SDMDevice *AddToDatabase(const Port &p) {
  SDMDevice *d = CreateNewDevice();
  FillRecord(d, p);
  AddDeviceToDeviceList(d);
  return d;
}

// The simulated host of the adapter library lives in a directory of the
// test's own, never in the machine's default location.
inline void UsePrivateAdapterState() {
  // Being static, the name is set once per process, so later calls keep the same directory and
  // leave the environment alone.
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/enumtest-XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("ZARUDEVO_STATE", dir.c_str(), 1);
  }
}

}  // namespace enumtest
