// The iidma namespace under target (-v iidma): reads and sets the maximum
// link speed at which the port talks to one target.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/zduapi.h"

class FCTargetIIDMACmdsProcessor : public TableNamespace {
 public:
  FCTargetIIDMACmdsProcessor(HBA_NAMESPACE_PARAMS);


  // Words: the target identifier.
  CmdStatus CmdGetCommon(CmdWords &words, int mode);
  // Words: the target identifier and a speed word.
  CmdStatus CmdSetCommon(CmdWords &words, int mode);

  CmdStatus DisplayTargetIIDMA(const SDMTarget *target, int code, int mode);
  void DisplayError(CmdStatus status, int mode);
};

// The speed word of a library speed code ("Unknown" for a code of none).
std::string IIDMASpeedWord(int code);
// The rank of a code (0: it has none and is never compared).
int IIDMASpeedRank(int code);
// The highest rank of a port's supported-speed bits (0 when none).
int PortMaxSpeedRank(uint8_t supportedSpeeds);
// The code shown for a target's code on a port: clamped to the port's
// highest speed; a code without rank as it is.
int ShownIIDMACode(int code, uint8_t supportedSpeeds);
// The code and rank of a speed word (letter case ignored): false for a word
// that is none of the eight.
bool IIDMASpeedOfWord(const std::string &word, int *code, int *rank);
