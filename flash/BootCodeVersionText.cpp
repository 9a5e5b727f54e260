#include "flash/BootCodeVersionText.h"

#include <cstdio>

namespace hbacore {

std::vector<std::string> BootCodeVersionLines(const uint8_t *bios, const uint8_t *fcode, const uint8_t *efi,
                                              unsigned bytes, bool expansion) {
  std::vector<std::string> lines;
  const char *const labels[2][3] = {{"BIOS version: ", "FCode version: ", "EFI version: "},
                                    {"BIOS Exp. version: ", "FCode Exp. version: ", "EFI Exp. version: "}};
  const uint8_t *const versions[3] = {bios, fcode, efi};
  for (int i = 0; i < 3; ++i) {
    const uint8_t *v = versions[i];
    bool present = false;
    for (unsigned b = 0; v && b < bytes; ++b) present = present || v[b] != 0;
    if (!present) continue;
    std::string line = labels[expansion ? 1 : 0][i];
    for (unsigned b = 0; b < bytes; ++b) {
      char part[8];
      snprintf(part, sizeof part, b ? ".%02d" : "%02d", v[b]);
      line += part;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace hbacore
