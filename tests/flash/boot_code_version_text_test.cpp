// The version lines printed after a boot code write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/BootCodeVersionText.h"

namespace {

using Lines = std::vector<std::string>;

TEST(BootCodeVersionText, OneLinePerPresentImage) {
  const uint8_t bios[3] = {3, 7, 1}, fcode[3] = {0, 0, 0}, efi[3] = {12, 0, 5}, low[3] = {0, 0, 9};
  struct Case {
    const char *name;
    const uint8_t *b, *f, *e;
    unsigned bytes;
    bool expansion;
    Lines lines;
  } cases[] = {
      {"two bytes", bios, fcode, efi, 2, false, {"BIOS version: 03.07", "EFI version: 12.00"}},
      {"three bytes", bios, low, efi, 3, false, {"BIOS version: 03.07.01", "FCode version: 00.00.09", "EFI version: 12.00.05"}},
      // Only the shown bytes decide whether an image is there.
      {"two bytes, third ignored", low, bios, nullptr, 2, false, {"FCode version: 03.07"}},
      {"expansion", efi, bios, low, 3, true,
       {"BIOS Exp. version: 12.00.05", "FCode Exp. version: 03.07.01", "EFI Exp. version: 00.00.09"}},
      {"none", fcode, fcode, fcode, 3, true, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hbacore::BootCodeVersionLines(c.b, c.f, c.e, c.bytes, c.expansion), c.lines) << c.name;
}

}  // namespace
