// Writes the engine's general help file (fc_contents.dat of the installation
// folder, which DisplayUsage pages) from the engine's compact help listing:
// the program line and the command options, one summary per command family,
// the general options, the legend, the parameter columns and the settings
// tables.
//
//   write_help_file OUTPUT
#include <cstdio>
#include <string>

#include "cli/HelpListing.h"

namespace {

const char *const *Sections() {
  static const char *const sections[] = {
      AppUsage, CmdOptionUsage,
      // One summary per command family.
      SysInfoUsage, HBAInfoUsage, HBANVRAMInfoUsage, TargetInfoUsage, LunInfoUsage, AllInfoUsage,
      NVRAMConfigUsage, UtilUsage, PersistentBindingUsage, SelLunUsage, BootDevUsage, HBABeaconUsage, DiagUsage,
      DrvFeatureUsage, StatUsage, LinkStatUsage, TargetBeaconUsage, DMIUsage, TopologyUsage, SetHBAAliasUsage,
      SetHBAPortAliasUsage, TargetLinkSpeedUsage, DrvUpdateUsage, GetExitCodesUsage, VirtualPortUsage,
      FirmwarePreloadTableUsage, FirmwareSerdesTableUsage, PersistentDeviceNamingUsage, GetThermalTemperatureUsage,
      GetPersonalityChangeUsage, GetFirmwareDumpUsage, "\n",
      MiscCmdUsage, "\n", LegendUsage, "\n",
      // What the parameter words of the commands above stand for.
      NVRAMUsage2, DiagUsage2, DrvFeatureUsage2, TargetLinkSpeedUsage2, TargetBeaconUsage2, "\n",
      NVRAMTable, "\n", DiagnosticsTable, "\n", DriverFeatureTable, "\n", StatisticsTable, "\n",
      GetThermalTemperatureTable, nullptr};
  return sections;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: write_help_file OUTPUT\n");
    return 2;
  }
  std::string text;
  for (const char *const *s = Sections(); *s; ++s) text += *s;
  // Written beside the output, then renamed: a failed run leaves no half file.
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE *f = fopen(tmp.c_str(), "wb");
  bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), argv[1]) != 0) {
    fprintf(stderr, "%s: cannot be written\n", argv[1]);
    remove(tmp.c_str());
    return 1;
  }
  return 0;
}
