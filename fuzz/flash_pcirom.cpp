// Option-ROM chains (boot code image files and boot code flash regions).
#include <cstdint>
#include <cstring>
#include <vector>

#include "flash/ComponentVersions.h"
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
  // The chain's headers read from the start of a region as long as the
  // buffer or longer: what to read next lies past what was read, inside the
  // region.
  const uint32_t n = static_cast<uint32_t>(size);
  for (uint32_t have : {n, n / 2}) {
    for (uint32_t region : {n, 2 * n + 1}) {
      const uint32_t wanted = flashcomponents::BootChainBytesWanted(p, have, region);
      if (wanted != 0 && (wanted <= have || wanted > region)) __builtin_trap();
    }
  }
  std::vector<uint8_t> fc(buf), iscsi(buf);
  UpdateAllPciHeaders(fc.data(), fc.size(), 0x1D7A, 0x0150, 0x2532, "ZD32002-M");
  UpdateiSCSIPciHeaders(iscsi.data(), iscsi.size(), 0x1D7A, 0x0150, 0x8021, "ZD8021");
  return 0;
}
