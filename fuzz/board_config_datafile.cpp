// Fuzz target: FC board configuration data files through their compilers
// (SerDes and board configuration forms) and templates through the FEC and
// credit recovery walks. Byte 0 picks the chip family, the adapter's
// subsystem ids, the compile and the walks' mode; the rest is the file. A
// refused file must leave the region (and the walks' records) as they were.
#include "flashcfg/BoardConfigCompile.h"
#include "flashcfg/BoardConfigPortBytes.h"

#include "fuzz/fuzz_memfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t kVcx[] = {21, 24, 25, 27, 15};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t road = data[0];
  ++data;
  --size;
  FwAreaAdapterInfo a{kVcx[road % 5], static_cast<uint16_t>((road >> 3) & 3),
                      static_cast<uint16_t>(road & 0x20 ? 0x0E21 : 0), 0x1D7A, 0};
  const uint32_t regionSize = road & 0x40 ? 0x1400 : 0x3000;
  std::vector<uint8_t> region(regionSize);
  for (uint32_t i = 0; i < regionSize; ++i) region[i] = static_cast<uint8_t>(i * 7 + road);
  const std::vector<uint8_t> before = region;
  int fd = FuzzMemFile("boardconfig", data, size);
  if (fd < 0) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const bool boardTable = road & 0x80;
  uint32_t status = boardTable ? CompileFCBoardConfigDataFile(&a, path, region.data(), regionSize, 0xBA)
                               : CompileBoardConfigDataFile(&a, path, region.data(), regionSize, 0xBA);
  if (status != 0 && region != before) abort();  // a refused file changed the region

  // The same text as a template of the walks.
  region = before;
  FecDataInfo fec{};
  fec.Command = road & 0x10 ? 1 : 0;
  fec.PortNumber = road & 0x7;
  fec.FECPort1 = fec.FECPort3 = 1;
  const FecDataInfo fecBefore = fec;
  status = AccessBoardConfigFECWithTemplate(&a, path, &fec, region.data(), regionSize);
  if (status != 0 && (region != before || memcmp(&fec, &fecBefore, sizeof fec) != 0)) abort();
  region = before;
  AdapterBBCRInfo bbcr{};
  bbcr.Command = fec.Command;
  bbcr.PortNumber = fec.PortNumber;
  bbcr.BBCR_Port2_Enable = 1;
  bbcr.BBCR_Port2_Configured = 0x1F;
  const AdapterBBCRInfo bbcrBefore = bbcr;
  status = AccessBoardConfigBBCRWithTemplate(&a, path, &bbcr, region.data(), regionSize);
  if (status != 0 && (region != before || memcmp(&bbcr, &bbcrBefore, sizeof bbcr) != 0)) abort();
  close(fd);
  return 0;
}
