// Option texts of the driver store ("/etc/<driver>.conf", the module's
// OPTIONS value): decoded, encoded again and decoded for one adapter.
#include <cstdint>
#include <cstring>
#include <vector>

#include "targets/OldOptionStore.h"
#include "targets/OptionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FoSlotTable *table = [] {
    api_priv_data[0].InUse = 1;
    api_priv_data[0].Capability = 1;
    return new FoSlotTable();
  }();
  if (!table->ok()) return 0;
  // The first byte picks the library switches.
  if (size == 0) return 0;
  api_priv_data[0].Flags = (data[0] & 1) ? 0x14A : 0x4A;
  ++data;
  --size;
  std::vector<char> text(kFoOptionTextSize, 0);
  memcpy(text.data(), data, size < kFoOptionTextSize ? size : kFoOptionTextSize);
  for (uint32_t i = 0; i < kFoSlots; ++i) memset(table->slots()[i].PortName, 0, 8);
  if (zdapi_get_data_from_line(text.data(), table->slots()) == 0) {
    std::vector<char> out(kFoOptionTextSize, 0);
    if (zdapi_set_data_to_line(table->slots(), out.data(), 1) == 0 && out[kFoOptionTextSize - 1] != 0) __builtin_trap();
  }
  uint8_t wwpn[8] = {0};
  memcpy(wwpn, data, size < 8 ? size : 8);
  zdapi_get_data_from_line_for_wwpn(text.data(), table->slots(), wwpn);
  return 0;
}
