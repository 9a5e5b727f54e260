// Fuzz target: PEP board configuration data files through their compiler.
// Byte 0 picks the chip family, the adapter's subsystem ids and the region
// size; the rest is the file. A refused file must leave the region exactly
// as it was.
#include "flashcfg/PepBoardConfig.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  const uint32_t vcx = road & 1 ? 27 : 25;
  FwAreaAdapterInfo a{vcx, 1, static_cast<uint16_t>(road & 0x20 ? 0x0432 : 0xFFFF), 0x1D7A, 0};
  PEPBrdCfgAdapterInfo stamp;
  memset(&stamp, 0, sizeof stamp);
  stamp.SubVendorId = a.SubSysVendorId;
  stamp.SubDeviceId = a.SubSysDeviceId;
  const uint32_t regionSize = road & 0x10 ? 0x40 : 0x200;
  std::vector<uint8_t> table(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) table[i] = static_cast<uint8_t>(i * 5 + road);
  const std::vector<uint8_t> before = table;
  int fd = FuzzMemFile("pep", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const uint32_t status =
      CompilePEPBoardConfigDataFile(&a, path, table.data(), regionSize, road & 0x40 ? &stamp : nullptr);
  close(fd);
  if (status != 0 && table != before) abort();  // a refused file changed the region
  PEPBrdCfgVersion v;
  memset(&v, 0, sizeof v);
  GetAdapterPEPBrdCfgVersion(table.data(), regionSize, &v);
  return 0;
}
