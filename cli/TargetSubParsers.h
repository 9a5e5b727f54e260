// The sub-parsers of the engine's target, LUN, boot device and persistent
// name commands: each checks the words of one entry, fills the selection
// fields of the engine state and appends the entry to its list. 0, or the
// refusal's code with its message in g_ParseErrorMessage (or the buffer
// passed).
#pragma once

#include <cstddef>

extern "C" {

// One persistent binding: node name, port name, port id, target id (0-254).
int ParsePBParameters(const char *nodeName, const char *portName, const char *portId, const char *targetId);
// One selective-LUN entry; the choice "0"/"unselect"/"disable" or
// "1"/"select"/"enable".
int ParseSelectiveLUNParameters(const char *nodeName, const char *portName, const char *lun, const char *choice);
// One Fibre Channel boot device; the entry word "prim"/"drive0" (or empty)
// to "alt7"/"drive7".
int ParseBootDeviceParameters(const char *nodeName, const char *portName, const char *targetId, const char *lun,
                              const char *entry, int option);
// One NVMe boot device: node and port names ("0" the all-zero name), the
// namespace id, the NQN (at most 255 characters), the controller id (hex),
// the enable flags (0 or 1) and the entry word. 0, 135 when refused, or the
// boot device list's status.
int ParseNVMeBootDeviceParameters(const char *nodeName, const char *portName, const char *namespaceId,
                                  const char *nqn, const char *controllerId, const char *flags, const char *entry);
// One target to beacon (word index below count - 1).
int ParseTargetBeaconParameters(const char *portName, const char *request, int count, int index, char *message,
                                size_t size);
// One target for the per-target link speed (1 to 128 Gb/s).
int AddTargetToTargetCmdList(const char *portName, const char *speed, int count, int index);
// 0, or -1 NULL, -2 over 80 characters, -4 a leading '/', -5 "/dev...",
// -6 a character other than letters, digits, '#', '%', '@' and '_'.
int ValidateUdevLUNNames(const char *name, size_t length);
// One persistent LUN name; request kinds 2 (set) and 3 (delete) check it.
int ParseUDevParameters(const char *targetId, const char *lun, const char *name, int kind);

}  // extern "C"

namespace hbacore {

// The boot entry of the word: 0 to 7, or -1 ("prim", "drive0", "alt1"/"drive1"
// ... "alt7"/"drive7", any letter case).
int BootEntryOfWord(const char *word);

}  // namespace hbacore
