// The DCBX template walks (each family, read and update) over tables that
// carry the family's signature, the E-port compile and the template's
// field-size scan, all fed the input as their template or data file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cnacfg/DcbxWalk.h"
#include "cnacfg/EPortUpdate.h"
#include "cnacfg/MpiDataFile.h"

namespace {

FILE *Open(const uint8_t *data, size_t size) { return fmemopen(const_cast<uint8_t *>(data), size, "rb"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const struct {
    int family, update;
    uint32_t signature, tableSize;
  } runs[] = {
      {DCBX_FAMILY_EARLIEST, 0, MPI_CFG_SIGNATURE, MPI_CFG_MIN_SIZE},
      {DCBX_FAMILY_EARLIEST, 1, MPI_CFG_SIGNATURE, 40},
      {DCBX_FAMILY_K9T, 0, MPI_DCBX_SIGNATURE, 1024},
      {DCBX_FAMILY_ORVIA, 0, MPI_DCBX_SIGNATURE, 16},
  };
  for (const auto &r : runs) {
    std::vector<uint8_t> table(r.tableSize, 0x5A);
    memcpy(table.data(), &r.signature, 4);
    MpiConfigTableParams rec{};
    rec.SANPriorityCoS = 3;
    FILE *f = Open(data, size);
    if (!f) return 0;
    DcbxWalkStream(f, r.family, r.update, table.data(), r.tableSize, 0x1D7A, 0x0412, &rec);
    fclose(f);
  }
  for (int k9t = 0; k9t < 2; ++k9t) {
    std::vector<uint8_t> composite(EPORT_COMPOSITE_SIZE);
    FILE *f = Open(data, size);
    if (!f) return 0;
    EPortCompileStream(f, k9t, composite.data(), EPORT_COMPOSITE_SIZE, k9t ? 0x76 : 0xA7, 0x1D7A, 0x0412);
    fclose(f);
  }
  // Read on to the end; each NULL answer has closed the file.
  FILE *f = Open(data, size);
  if (!f) return 0;
  uint32_t bytes = 0, bits = 0;
  while (GetDataLen(f, &bytes, &bits)) {
  }
  return 0;
}
