#pragma once
// The version lines printed after a boot code region was written: one line
// per boot image (BIOS, FCode, EFI) the new image carries.
#include <cstdint>
#include <string>
#include <vector>

namespace hbacore {

// bios, fcode and efi each point at `bytes` version bytes (2 or 3), printed
// as "%02d" parts joined by '.'; a version whose bytes are all 0 is absent
// and gives no line. `expansion` names the expansion boot code's versions.
std::vector<std::string> BootCodeVersionLines(const uint8_t *bios, const uint8_t *fcode, const uint8_t *efi,
                                              unsigned bytes, bool expansion);

}  // namespace hbacore
