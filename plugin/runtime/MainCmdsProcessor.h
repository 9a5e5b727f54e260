// The root of the command tree: opens the library for the whole run, holds
// the four top-level namespaces and the root verbs, and runs either the one
// command named by the command words or the interactive prompt.
#pragma once

#include <string>
#include <vector>

#include "plugin/runtime/CmdProcessor.h"

class MainCmdsProcessor : public MultipleCmdsProcessor {
 public:
  MainCmdsProcessor();
  ~MainCmdsProcessor() override;

  // The process-wide root, created on the first call; DeleteInstance
  // destroys it and forgets it.
  static MainCmdsProcessor *Instance();
  static void DeleteInstance();

  CmdStatus Initialize(CmdWords &words) override;
  CmdStatus Uninitialize(CmdWords &words) override;
  CmdStatus ShowUsage(CmdWords &words, int usageId) override;
  CmdStatus Execute(CmdWords &words) override;
  std::vector<CmdProcessor *> *GetCmdsList() override;

  CmdStatus DispatchCommand(CmdWords &words);
  CmdStatus InteractiveLoop();
  static bool HasQuitWord(const CmdWords &words);
  static const char *GetPrompt() { return "$"; }
  static bool IsAllDigits(const char *text);

  // Root verbs.
  CmdStatus CmdQuit(CmdWords &words);
  CmdStatus CmdLog(CmdWords &words);
  CmdStatus CmdVersion(CmdWords &words);
  CmdStatus CmdHelp(CmdWords &words);
  CmdStatus Usage(CmdWords &words, int usageId);
};

// A typed line split into words: blanks, tabs, line feeds and carriage
// returns separate words; double quotes group text (quotes dropped). NULL
// on an unclosed quote; otherwise one block (release with free) holding the
// word pointers, ended by NULL, and the texts; *count the number of words.
char **SplitCommandLine(const char *line, int *count);
bool SplitIntoWords(const char *line, CmdWords *words);
