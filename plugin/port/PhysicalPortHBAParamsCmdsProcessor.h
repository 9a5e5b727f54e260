// The hbaparams namespace under port (-s hbaparams): a port's NVRAM-backed
// HBA parameters shown, restored to the factory defaults and saved to a
// text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nvram/HbaParams.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/FileOps.h"
#include "plugin/runtime/OptionWords.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortHBAParamsCmdsProcessor : public TableNamespace {
 public:
  PhysicalPortHBAParamsCmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Stages the options given in the port's cache file (created from the
  // adapter's values first) and shows the staged values: 0; the resolver's
  // status; 6, 17, 18, 35, 47 a refused option (nothing written); 13; 19;
  // 51; 60.
  CmdStatus CmdSetFileCommon(CmdWords &words, int mode);
  // Commits the staged values and removes the file: 0; 2 nothing staged
  // ("Failed, Unknown"); the resolver's status; 13; 19; 20 the update
  // failed, or no valid data rate to commit (the file is kept); 51; 60.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  // The cache file of the HBA parameters: all 22 keys from the record;
  // the options of the words checked against the port and against the
  // values a commit would write (the file's over `current`, the adapter's),
  // and written only when all pass; the file's values in range laid over
  // the record. Each works on the copy of the file one edit holds (read
  // once, written once by the edit).
  static CmdStatus CreateHBAParamsFile(KeyValueFile &file, const HBAParamsInfo &params);
  static CmdStatus UpdateHBAParamsInFile(const optwords::GivenWords &given, KeyValueFile &file,
                                         const ZDUAPISDMDevice &device, const HBAParamsInfo &current);
  static CmdStatus ReadHBAParamsFromFile(const KeyValueFile &file, HBAParamsInfo &params);
  // The words of setFile's options that take words (connection-options,
  // data-rate, operation-mode) stand for codes of the record: the code of
  // the word at a place among the option's words, and the word of a code
  // ("" for a code no word has).
  static uint32_t CodeOfWord(const char *option, int place);
  static std::string WordOfCode(const char *option, uint32_t code);
  // "/opt/PelgFcEsxcliPlugin/tmp/HBAParams_<port identifier>".
  static std::string CacheFilePath(const std::string &portIdentifier);
  // 0; the resolver's status; 13 the read failed; 19 no library output
  // file; 51 virtual port; 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // 0 (with the reboot answer); the resolver's status; 19; 20 the restore
  // failed; 51; 60.
  CmdStatus CmdRestoreDefaultsCommon(CmdWords &words, int mode);
  // 0; the resolver's status; 6 no file name; 13 the save failed; 19; 51;
  // 60.
  CmdStatus CmdSaveCommon(CmdWords &words, int mode);

  void DisplayHBAParamsInfo(const ZDUAPISDMDevice &device, int mode, bool showReboot, bool rebootRequired,
                            HBAParamsInfo params);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
  void DisplayRestoreDefaultsError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
  void DisplaySaveError(CmdStatus status, int mode);

 private:
  // The resolved physical port of the first word, or the status shown.
  CmdStatus ResolvePort(CmdWords &words, const char *fn, ZDUAPISDMDevice *&device);
  // The adapter's parameters through the library: 0, 13, 19 or 60 (`when`
  // ends the trace of a failed redirection).
  static CmdStatus ReadAdapterParams(ZDUAPISDMDevice *device, HBAParamsInfo &params, const char *fn,
                                     const char *when);
};
