// The port's records as the adapter and the library filled them, through
// the port information text: the input is the device copy (chip, driver,
// node and port properties and the NVMe host data), then the adapter
// model, the lockdown record, the component versions and the temperature
// (missing bytes zero). The text must stay inside its buffer, be terminated
// and end its last line (texts from the adapter are shown as they are, line
// ends included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flash/FlashComponentsVersion.h"
#include "plugin/port/PhysicalPortInfoCmdsProcessor.h"

namespace {

void Take(const uint8_t *&data, size_t &size, void *out, size_t n) {
  const size_t k = size < n ? size : n;
  if (k) memcpy(out, data, k);
  data += k;
  size -= k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  CoreAdapterEntry adapter;
  CorePhyPortEntry port;
  CoreProtocolEntry protocol;
  AdapterLockdownStatus lockdown;
  SFlashComponentsVersion versions;
  memset(&adapter, 0, sizeof adapter);
  memset(&port, 0, sizeof port);
  memset(&protocol, 0, sizeof protocol);
  memset(&lockdown, 0, sizeof lockdown);
  memset(&versions, 0, sizeof versions);
  ZDUAPISDMDevice &d = protocol.Device;
  Take(data, size, d.DeviceChipProperty, sizeof d.DeviceChipProperty);
  Take(data, size, d.DeviceDriverProperty, sizeof d.DeviceDriverProperty);
  Take(data, size, d.DeviceNodeProperty, sizeof d.DeviceNodeProperty);
  Take(data, size, d.DevicePortProperty, sizeof d.DevicePortProperty);
  Take(data, size, d.NvmeHostInfo, sizeof d.NvmeHostInfo);
  Take(data, size, adapter.AdapterModel, sizeof adapter.AdapterModel);
  Take(data, size, &lockdown, sizeof lockdown);
  Take(data, size, &versions, sizeof versions);
  int16_t temperature = 0;
  Take(data, size, &temperature, sizeof temperature);
  uint8_t capacity = 0;
  Take(data, size, &capacity, 1);
  const size_t room = capacity ? capacity : 4096;
  std::string buffer(room + 1, '\x7f');
  const size_t n = FormatPortInfo(&adapter, &port, &protocol, lockdown, versions, temperature, &buffer[0], room);
  if (n >= room || buffer[n] != '\0' || buffer[room] != '\x7f') abort();
  const std::string text = buffer.substr(0, n);
  if (n && text.back() != '\n') abort();
  return 0;
}
