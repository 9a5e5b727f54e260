// Option-ROM chains (boot code image files and boot code flash regions).
#include <cstdint>
#include <cstring>
#include <vector>

#include "flash/PciRom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<uint8_t> buf(data, data + size);
  const uint8_t *p = buf.data();
  IsThisPciImage(p, size);
  IsPxeRomImage(p, size);
  IsLastRomImage(p, size);
  GetRomImageLength(p, size);
  validate_nic_pci_headers_helper2(p, size, 0x8021);
  const uint8_t *end = GetBootCodeEnd(p, size);
  if (end && (end < p || end > p + size)) __builtin_trap();
  ValidateFCoEPciHeaders(p, size, 0x2532);
  ValidateiSCSIPciHeaders(p, size, 0x8021);
  ValidateNICPciHeaders(p, size, 0x8020);
  ValidateNICPartitionPciHeaders(p, size, 0x8020);
  std::vector<uint8_t> fc(buf), iscsi(buf);
  UpdateAllPciHeaders(fc.data(), fc.size(), 0x1D7A, 0x0150, 0x2532, "ZD32002-M");
  UpdateiSCSIPciHeaders(iscsi.data(), iscsi.size(), 0x1D7A, 0x0150, 0x8021, "ZD8021");
  return 0;
}
