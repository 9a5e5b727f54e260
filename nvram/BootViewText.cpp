/*
 * Writes the fixed-layout text lines shared by the boot settings displays to the engine's print
 * sink, one call per line. Callers pass a record already decoded from the port; the boot
 * configuration mode, read at each call, picks which switches are listed.
 */
#include "nvram/BootViewText.h"

#include "core/CoreConsole.h"
#include "core/CoreStrings.h"
#include "nvram/BootSettings.h"
#include "nvram/NvramVarAccess.h"
#include "output/XmlFrame.h"

namespace bootview {

void Print(const std::string &line) { pafxPrint(line.c_str()); }

const char *OnOff(uint32_t enabled) { return enabled ? "Enabled" : "Disabled"; }

void PrintSettingsHeader() {
  Print("Boot Settings:");
  Print(kSeparator35);
}

void PrintSwitches(const HBAParamsInfo *p) {
  using hbacore::FormatText;
  if (GetBfsConfigMode() == 1) {
    // The stored flag disables, so it is shown inverted: DisableBIOS 0 prints Enabled and 1 prints
    // Disabled.
    Print(FormatText("Adapter BIOS            : %s", OnOff(p->DisableBIOS != 1)));
    Print(FormatText("Selectable Boot         : %s", OnOff(p->EnableSelectableBoot)));
    return;
  }
  Print(FormatText("Selective Login         : %s", OnOff(p->EnableSelectiveLogin)));
  Print(FormatText("Selective LUN Login     : %s", OnOff(p->EnableSelectiveLUN)));
  Print(FormatText("World Login             : %s", OnOff(p->ForceWorldLogin)));
  Print(FormatText("Adapter Driver          : %s", OnOff(p->DisableBIOS != 1)));
}

void PrintFabricLine(const HBAParamsInfo *p) {
  Print(hbacore::FormatText("Fabric Assigned Boot LUN: %s", OnOff(p->EnableFabricAssignBootLun)));
}

// The index is taken modulo 8, so n = 8 yields the primary entry instead of reading past the
// array. The name comes back as a pointer, not a copy.
void EntryOf(const HBAParamsInfo *r, uint32_t n, const uint8_t **name, uint16_t *lun) {
  nvramvar::ConstEntry entries[8];
  nvramvar::BootEntries(*r, entries);
  *name = entries[n & 7].name;
  *lun = *entries[n & 7].lun;
}

void PrintDrive(uint32_t n, const uint8_t *w, uint16_t lun) {
  using hbacore::FormatText;
  Print(kSeparator35);
  Print(FormatText("Drive %u WWPN                 LUN", n));
  Print("-------------------------    ------");
  Print(FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x     %4d", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
                   lun));
}

}  // namespace bootview
