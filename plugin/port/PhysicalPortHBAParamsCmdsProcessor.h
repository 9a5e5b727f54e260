// The hbaparams namespace under port (-s hbaparams): a port's NVRAM-backed
// HBA parameters shown, restored to the factory defaults and saved to a
// text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nvram/HbaParams.h"
#include "plugin/runtime/CmdProcessor.h"
#include "zduapi/src/zduapi.h"

class PhysicalPortHBAParamsCmdsProcessor : public MultipleCmdsProcessor {
 public:
  PhysicalPortHBAParamsCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name,
                                     const std::string &optionWord, const std::string &description, int usageId,
                                     uint32_t flags);
  ~PhysicalPortHBAParamsCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdGet(CmdWords &words);
  CmdStatus CmdGetCli(CmdWords &words);
  CmdStatus CmdRestoreDefaults(CmdWords &words);
  CmdStatus CmdRestoreDefaultsCli(CmdWords &words);
  CmdStatus CmdSave(CmdWords &words);
  CmdStatus CmdSaveCli(CmdWords &words);
  // 0; the resolver's status; 13 the read failed; 19 no library output
  // file; 51 virtual port; 60 maintenance mode.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // 0 (with the reboot answer); the resolver's status; 19; 20 the restore
  // failed; 51; 60.
  CmdStatus CmdRestoreDefaultsCommon(CmdWords &words, int mode);
  // 0; the resolver's status; 6 no file name; 13 the save failed; 19; 51;
  // 60.
  CmdStatus CmdSaveCommon(CmdWords &words, int mode);
  CmdStatus ShowCommandList(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  void DisplayHBAParamsInfo(const ZDUAPISDMDevice &device, int mode, bool showReboot, bool rebootRequired,
                            HBAParamsInfo params);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
  void DisplayRestoreDefaultsError(CmdStatus status, int mode, bool showReboot, bool rebootRequired);
  void DisplaySaveError(CmdStatus status, int mode);

 private:
  // The resolved physical port of the first word, or the status shown.
  CmdStatus ResolvePort(CmdWords &words, const char *fn, ZDUAPISDMDevice *&device);
};
