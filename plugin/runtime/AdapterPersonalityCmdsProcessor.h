// The adapter personality namespace (-t adapter -s personality): shows and
// changes whether an adapter runs as a Fibre Channel adapter or as a
// converged network adapter.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/CmdProcessor.h"

class AdapterPersonalityCmdsProcessor : public MultipleCmdsProcessor {
 public:
  AdapterPersonalityCmdsProcessor(MultipleCmdsProcessor *owner, const std::string &name,
                                  const std::string &optionWord, const std::string &description, int usageId,
                                  uint32_t flags);
  ~AdapterPersonalityCmdsProcessor() override;

  CmdStatus Initialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Uninitialize(CmdWords &) override { return CMD_SUCCESS; }
  CmdStatus Check(CmdWords &) override { return CMD_SUCCESS; }
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus CmdGet(CmdWords &words);
  CmdStatus CmdGetCli(CmdWords &words);
  CmdStatus CmdSet(CmdWords &words);
  CmdStatus CmdSetCli(CmdWords &words);
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  CmdStatus CmdSetCommon(CmdWords &words, int mode);
  CmdStatus CmdHelp(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);

  void DisplayAdapterPersonality(uint8_t personality, int mode, bool showReboot, bool reboot);
  void DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot);
};
