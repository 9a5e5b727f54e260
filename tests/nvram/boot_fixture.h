// Shared pieces of the boot editor and display tests: the boot
// configuration mode as the engine's options build it, and the names of a
// port with one FCP and one NVMe target.
#pragma once

#include <cstdint>
#include <cstring>

#include "nvram/BootSettings.h"

namespace boottest {

const uint8_t kFcp[8] = {0x50, 0x06, 0x01, 0x60, 0, 0, 0, 1};
const uint8_t kNvme[8] = {0x50, 0x06, 0x01, 0x60, 0, 0, 0, 2};
const uint8_t kAbsent[8] = {0x50, 0x06, 0x01, 0x60, 0, 0, 0, 9};
const uint8_t kNode[8] = {0x20, 0, 0, 0, 0, 0, 0, 7};
const uint8_t kZero[8] = {0};

// A user boot list entry for the target port, node name kNode.
inline SDMBootDevice MakeEntry(uint32_t entry, const uint8_t *port, uint32_t lun, uint32_t opMode, uint32_t targetId,
                               uint8_t nvmeFlags) {
  SDMBootDevice e;
  memset(&e, 0, sizeof e);
  e.Entry = entry;
  memcpy(e.TargetNodeName, kNode, 8);
  memcpy(e.TargetPortName, port, 8);
  e.LunID = lun;
  e.TargetID = targetId;
  e.OpMode = opMode;
  e.NVMeFlags = nvmeFlags;
  return e;
}

// 6 is UEFI then NVMe.
inline void UseMode(uint8_t mode) {
  SetBfsConfigMode(1);
  if (mode == 6) {
    SetBfsConfigMode(2);
    SetBfsConfigMode(4);
  } else {
    SetBfsConfigMode(mode);
  }
}

}  // namespace boottest
