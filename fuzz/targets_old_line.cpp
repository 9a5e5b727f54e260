// Options lines of the old modules files: decoded and encoded again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "targets/OldOptionStore.h"
#include "targets/OptionText.h"

// Decodes the input as one old options line into the slot table and, if that succeeds, encodes the
// table back over the same buffer, whose last byte must then be zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FoSlotTable *table = [] {
    api_priv_data[0].InUse = 1;
    api_priv_data[0].Capability = 1;
    api_priv_data[0].Flags = 0x14A;
    return new FoSlotTable();
  }();
  if (!table->ok()) return 0;
  std::vector<char> line(kFoOldLineSize, 0);
  memcpy(line.data(), data, size < kFoOldLineSize ? size : kFoOldLineSize);
  // The table is static and outlives a run, so port names left by the previous input are cleared
  // first.
  for (uint32_t i = 0; i < kFoSlots; ++i) memset(table->slots()[i].PortName, 0, 8);
  if (zdapi_get_data_from_old_line(line.data(), table->slots()) == 0) {
    zdapi_set_data_to_old_line(line.data(), table->slots(), 1);
    if (line[kFoOldLineSize - 1] != 0) __builtin_trap();
  }
  return 0;
}
