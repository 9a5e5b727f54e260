// The flash memo block as the adapter's memo region gives it: the record
// check within its buffer, the writer that rebuilds it (always leaving a
// valid record and the region size unchanged), and the plug-in's text of a
// block, bounded by its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CoreInit.h"
#include "flash/FlashMemoBlock.h"
#include "plugin/runtime/AdapterFlashInfoCmdsProcessor.h"

namespace {
void Require(bool ok) {
  if (!ok) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 16)) return 0;
  // The region exactly as large as the input, so a read past it is caught.
  std::vector<uint8_t> region(data, data + size);
  const uint32_t n = static_cast<uint32_t>(size);
  const int valid = isCorrectFlashMemoBlockSignature(region.data(), n);
  Require(valid == 0 || valid == 1);
  if (size >= sizeof(SFlashMemoBlock)) {
    SFlashMemoBlock block;
    memcpy(&block, data, sizeof block);
    Require(AdapterFlashInfoCmdsProcessor::FlashInfoText(block).size() < 1024);
  }
  SDMDevice device;
  memset(&device, 0, sizeof device);
  SFlashImageVersion versions;
  memset(&versions, 0, sizeof versions);
  memcpy(&versions, data, size < sizeof versions ? size : sizeof versions);
  CoreSetToolId(size ? data[0] : 0);
  int st = UpdateFlashMemoBlockData(&device, region.data(), n, size & 1 ? &versions : nullptr);
  if (size < FLASH_MEMO_SIZE) {
    Require(st == 115);
    return 0;
  }
  Require(st == 0);
  Require(isCorrectFlashMemoBlockSignature(region.data(), n) == 1);
  if (valid) {
    // A kept record keeps what lies behind its checked length.
    const uint64_t words = FlashMemoFoldWord(data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24);
    Require(memcmp(region.data() + words * 4, data + words * 4, size - words * 4) == 0);
  }
  return 0;
}
