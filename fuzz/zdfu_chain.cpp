// Option-ROM chains through the flash-update library's chain walks, boot
// version readers, stampers and the BIOS defaults carried between chains.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cnaflash/zdfu/ZdfuImageCheck.h"
#include "cnaflash/zdfu/ZdfuPciHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<uint8_t> buf(data, data + size);
  const uint8_t *p = buf.data();
  const uint8_t *end = zdfuGetBootCodeEnd(p, size);
  if (end && (end <= p || end > p + size)) __builtin_trap();
  zdfuValidateFCoEPciHeaders(p, size, 0x8021);
  zdfuValidateiSCSIPciHeaders(p, size, 0x8022);
  zdfuValidateNICPciHeaders(p, size, 0x8020);
  zdfuValidateNICPartitionPciHeaders(p, size, 0x8023);
  ZdfuImageVersions v;
  memset(&v, 0, sizeof v);
  zdfuGetImageBootVersions(p, size, &v, 0x8001);
  zdfuGetK9TImageBootVersions(p, size, &v, 0x8021);
  zdfuGetOrviaImageBootVersions(p, size, &v, 0x8031);
  std::vector<uint8_t> fc(buf), iscsi(buf), merged(buf);
  zdfuUpdateAllPciHeaders(fc.data(), fc.size(), 0x1D7A, 0, 0x8021, "ZD-8021-MODEL-TEXT");
  zdfuUpdateiSCSIPciHeaders(iscsi.data(), iscsi.size(), 0x1D7A, 0, 0x8042, "ZD-8042");
  // The input's first half is the old chain, the whole input the new one.
  std::vector<uint8_t> old(buf.begin(), buf.begin() + static_cast<long>(size / 2));
  zdfuPreserveVCXDefaults(old.data(), old.size(), merged.data(), merged.size());
  return 0;
}
