// What the two port boot configuration namespaces share: the drives of the
// boot settings record, their cache-file keys, the port name text, and the
// result and error documents.
#pragma once

#include <cstdint>
#include <string>

#include "nvram/HbaParams.h"
#include "plugin/port/CacheFileEdit.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CmdProcessor.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/Serializer.h"

namespace bootshared {

// Drive n of the record: 0 the primary boot target, 1-7 the alternates.
struct DriveRef {
  uint8_t *name;
  uint16_t *lun;
};
DriveRef DriveOf(HBAParamsInfo &p, int n);
// "Primary_Boot_Target_<what>" or "Alternate_Boot_Target_<n>_<what>".
std::string DriveKey(unsigned n, const char *what);
// Eight bytes as lower-case two-digit hexadecimal joined by ':'.
std::string NameText(const uint8_t *w);
// A port name as typed or staged: exactly eight bytes of one or two
// hexadecimal digits each (either case) joined by ':', and nothing else.
// True with the bytes in `out`; false (out unchanged) for any other text.
bool ParseName(const std::string &text, uint8_t out[8]);
// The drive words of setFile and the target names of the extended setFile
// are held to these forms by the verbs' grammar (grammar::IsBootDrive,
// grammar::IsPortName).

// The BootConfigInfo document: "Success" with the text block as its one
// list element, or the message with an empty list. The reboot field, when
// shown, follows the message on success and precedes it on failure.
void WriteResult(Serializer &out, int mode, const char *text, bool showReboot, bool rebootRequired, const char *className,
                 const char *fn);
void WriteError(Serializer &out, int mode, const char *message, bool showReboot, bool rebootRequired, const char *className);

// Stages the switches of setFile both namespaces take alike, as its words
// give them: enable-bfs (Disable_BIOS, inverted), fabric-assigned-boot-lun
// (refused on the 4 Gb, 8 Gb and converged families) and selectable-boot
// (BIOS mode only, notWithUefi otherwise). 0, or the status of the first
// refusal (traced under the caller's class and function).
CmdStatus StageCommonSwitches(const optwords::GivenWords &given, const HbaDeviceChipProperty &chip, bool biosMode,
                              CmdStatus notWithUefi, cachefile::Pairs &pairs, const char *className, const char *fn);

}  // namespace bootshared
