// Fuzz target: templates of the flash configuration tables through the
// writer, with a region of the input's own; what the writer makes is then
// compiled back onto a region of the same size.
#include "flashcfg/TemplateDataFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  uint32_t regionSize = data[0] * 4u + (data[1] & 3);  // 0 to 1023 bytes
  data += 2;
  size -= 2;
  std::vector<uint8_t> region(regionSize ? regionSize : 1);
  for (uint32_t i = 0; i < region.size(); ++i) region[i] = data[i % size];

  FILE *tmpl = fmemopen(const_cast<uint8_t *>(data), size, "r");
  if (!tmpl) return 0;
  char *text = nullptr;
  size_t textLen = 0;
  FILE *out = open_memstream(&text, &textLen);
  if (!out) {
    fclose(tmpl);
    return 0;
  }
  uint32_t status = FwAreaWriteStream(region.data(), regionSize, tmpl, out, 0x0101, 0x1D7A);
  fclose(tmpl);
  fclose(out);
  if (status == 0 && textLen > 0) {
    FILE *back = fmemopen(text, textLen, "r");
    if (back) {
      std::vector<uint8_t> again(region.size(), 0);
      FwAreaCompileStream(back, "written", FWAREA_KEYWORDS_NONE, again.data(), regionSize, nullptr, nullptr,
                          nullptr);
      fclose(back);
    }
  }
  free(text);
  return 0;
}
