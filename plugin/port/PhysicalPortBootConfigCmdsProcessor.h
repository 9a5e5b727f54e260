// The bootconfig namespace under port (-s bootconfig): a port's boot-from-SAN
// settings of its BIOS or UEFI configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nvram/HbaParams.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/OptionWords.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortBootConfigCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortBootConfigCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // 0; the resolver's status; 6 a bad boot-mode word; 8 UEFI on an adapter
  // without it; 13 or 60 a failed mode change or read; 19; 42 no display
  // buffer; 51 virtual port; 53 or 54 the configuration's ROM missing.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Stages the options in the port's BootConfig cache file (created from
  // the adapter's settings first): 0; the shared steps' statuses; 4, 6, 18,
  // 35, 36 a refused option (nothing of the command written); 19.
  CmdStatus CmdSetFileCommon(CmdWords &words, int mode);
  // Commits the staged settings and removes the file: 0; 2 nothing staged
  // ("Failed, Unknown"); 13, 19, 20, 51, 60 (the file is kept).
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  static std::string CacheFilePath(const std::string &portIdentifier);
  // Each works on the copy of the file one edit holds (read once, written
  // once by the edit).
  static CmdStatus CreateBootConfigFile(KeyValueFile &file, const HBAParamsInfo &params, uint8_t bUEFI);
  static CmdStatus UpdateBootConfigInFile(const optwords::GivenWords &given, KeyValueFile &file,
                                          const CoreProtocolEntry &entry, uint8_t bUEFI);
  static CmdStatus ReadBootConfigFromFile(const KeyValueFile &file, HBAParamsInfo &params, uint8_t &bUEFI);

  // 0 with the port, its chip property and the configuration (bUEFI 1 the
  // UEFI one) ready for the library: port resolution, the boot mode the
  // words give, the library's boot configuration mode brought in line, the
  // ROM test.
  CmdStatus PrepareBootCommand(const optwords::GivenWords &given, CmdWords &words, const char *fn,
                               CoreProtocolEntry *&entry, uint8_t &bUEFI);
  // The port's boot settings through the library: 0; 13 or 60; 19 (`when`
  // ends the trace of a failed redirection).
  static CmdStatus ReadBootSettings(CoreProtocolEntry &entry, HBAParamsInfo &params, const char *fn, const char *when);
  // 0, or 42 when the display buffer cannot be had (then the error shown).
  CmdStatus DisplayBootConfigInfo(const CoreProtocolEntry &entry, uint8_t bUEFI, int mode, bool showReboot,
                                  bool rebootRequired, HBAParamsInfo params);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
};
