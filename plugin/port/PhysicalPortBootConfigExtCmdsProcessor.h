// The bootconfigext namespace under port (-s bootconfigext): a port's
// boot-from-SAN settings in its BIOS, UEFI or NVMe configuration, the last
// with the adapter's eight NVMe boot entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nvram/HbaParams.h"
#include "nvram/NVMeBootParams.h"
#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/OptionWords.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortBootConfigExtCmdsProcessor : public MultipleCmdsProcessor {
 public:
  // The configurations, as the library's boot configuration mode has them.
  static constexpr uint8_t kModeBios = 1;
  static constexpr uint8_t kModeUefi = 2;
  static constexpr uint8_t kModeNvme = 4;

  PhysicalPortBootConfigExtCmdsProcessor(HBA_NAMESPACE_PARAMS);
  ~PhysicalPortBootConfigExtCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }

  // words: the port identifier, then BIOS, UEFI or NVME. 0; the resolver's
  // status; 6 a bad or missing configuration word; 8 UEFI/NVME on an
  // adapter without them; 13 or 60 a refused mode change; 13 a failed
  // read; 17 no NVMe boot entries; 19; 42 no display buffer; 51; 53; 54.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Stages the options in the port's BootConfigExt cache file (created
  // from the adapter's settings first): 0; the shared steps' statuses; 4,
  // 6, 18, 35, 55, 56 a refused option (nothing of the command written); 19.
  CmdStatus CmdSetFileCommon(CmdWords &words, int mode);
  // Commits the file's configuration and removes the file: 0; 2 nothing
  // staged ("Failed, Unknown"); 13, 19, 20, 51, 60 (the file is kept).
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  static std::string CacheFilePath(const std::string &portIdentifier);
  // The 24 boot-setting keys and, on a UEFI-capable adapter, the 48 NVMe
  // entry keys, staged in the edit's copy of the file: 0 or 19.
  static CmdStatus CreateBootConfigFile(KeyValueFile &file, const CoreProtocolEntry &entry,
                                        const HBAParamsInfo &params, uint8_t userMode, const FcNVMeBootParams &block);
  static CmdStatus UpdateBootConfigInFile(const optwords::GivenWords &given, KeyValueFile &file,
                                          const CoreProtocolEntry &entry, uint8_t userMode);
  // Overlays the file's values that parse on the record and (UEFI-capable
  // adapter) the block's entries; userMode from "Boot_Mode". 0.
  static CmdStatus ReadBootConfigFromFile(const KeyValueFile &file, const CoreProtocolEntry &entry,
                                          HBAParamsInfo &params, uint8_t &userMode, FcNVMeBootParams &block);

  static bool UefiCapable(const CoreProtocolEntry &entry);
  // 0 with the port and its configuration ready for the library: port
  // resolution, the configuration word the words give, the library's boot
  // configuration mode brought in line, the ROM test.
  static CmdStatus PrepareBootCommand(const optwords::GivenWords &given, CmdWords &words, const char *fn,
                                      CoreProtocolEntry *&entry, uint8_t &userMode);
  // Port resolution and the virtual-port refusal.
  static CmdStatus ResolvePort(CmdWords &words, const char *fn, CoreProtocolEntry *&entry);
  // The port's boot settings through the library: 0; 19 (`when` ends the
  // trace of a failed redirection); a refused read 13, or 60 for a port in
  // maintenance mode when `maintenance` is set. `what` names the trace.
  static CmdStatus ReadBootSettings(CoreProtocolEntry &entry, HBAParamsInfo &params, const char *fn,
                                    const char *when, const char *what, bool maintenance);
  // 0, or 42 when the display buffer cannot be had (then the error shown).
  CmdStatus DisplayBootConfigInfo(const CoreProtocolEntry &entry, uint8_t userMode, int mode, bool showReboot,
                                  bool rebootRequired, HBAParamsInfo params, const FcNVMeBootParams &block);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
};
