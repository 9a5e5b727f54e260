// iSCSI factory defaults, parameters and firmware control block.
#include "cnacfg/IscsiAreas.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cnacfg/CnaMfgSupport.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "flashcfg/ConvergedBoardConfig.h"
#include "flashcfg/TemplateDataFile.h"
#include "nvram/NvramDataFile.h"
#include "output/EngineServices.h"
#include "platform/zarudevo/zarudevo.h"

extern "C" {
char IscsiNamingAuthority[128] = "iqn.2000-04.com.pelg";
}

namespace {

using cnamfg::Message;
using cnamfg::Report;

constexpr uint32_t kRebootRequired = 0x20000100;

// Where the two layouts keep what is read of the board configuration.
struct Layout {
  uint32_t boardBytes;
  uint32_t ssidWord;  // SSVID in the low, SSDID in the high half
  uint32_t macArea;
};
constexpr Layout kK9TLayout{4096, 0x1A0, 0x800};
constexpr Layout kOrviaLayout{0x5000, 0x1810, 0x400};

using hbacore::Le16;
using hbacore::Le32;
using hbacore::PutLe32;

uint32_t WordSum32(const uint8_t *b, uint32_t size) {
  uint32_t s = 0;
  for (uint32_t i = 0; i + 4 <= size; i += 4) s += Le32(b + i);
  return s;
}

uint32_t WordSum16(const uint8_t *b, uint32_t size) {
  uint32_t s = 0;
  for (uint32_t i = 0; i + 2 <= size; i += 2) s += Le16(b + i);
  return s;
}

// The MAC address of a slot in network order (slots hold it byte-reversed).
void SlotMac(const uint8_t *boardConfig, const Layout &l, unsigned slot, uint8_t mac[6]) {
  const uint8_t *s = boardConfig + l.macArea + 8 * slot;
  for (int i = 0; i < 6; ++i) mac[i] = s[5 - i];
}

int32_t DefaultsValid(const uint8_t *fd, const uint8_t *brd, const Layout &l) {
  if (!fd || !brd) return 0;
  const uint32_t sig = Le32(fd), ids = Le32(brd + l.ssidWord);
  if (sig != ISCSI_FACTORY_DEFAULTS_SIGNATURE) {
    PADMLogMessage(CORE_MSG_DEBUG, "[ERROR] Invalid Signature %08X.\n", sig);
    return 0;
  }
  if (Le16(fd + ISCSI_FD_SSVID) != (ids & 0xFFFF)) {
    PADMLogMessage(CORE_MSG_DEBUG, "[ERROR] Invalid SSVID %04X.\n", Le16(fd + ISCSI_FD_SSVID));
    return 0;
  }
  if (Le16(fd + ISCSI_FD_SSDID) != (ids >> 16)) {
    PADMLogMessage(CORE_MSG_DEBUG, "[ERROR] Invalid SSDID %04X.\n", Le16(fd + ISCSI_FD_SSDID));
    return 0;
  }
  return 1;
}

void LogParameters(const uint8_t *p, const uint8_t *brd, const Layout &l) {
  const uint8_t *m1 = p + ISCSI_PARAM_MAC, *m2 = p + ISCSI_PARAM_PORT + ISCSI_PARAM_MAC;
  PADMLogMessage(CORE_MSG_DEBUG, "iSCSI port 1 MAC %02x:%02x:%02x:%02x:%02x:%02x, port 2 MAC %02x:%02x:%02x:%02x:%02x:%02x",
                 m1[0], m1[1], m1[2], m1[3], m1[4], m1[5], m2[0], m2[1], m2[2], m2[3], m2[4], m2[5]);
  PADMLogMessage(CORE_MSG_DEBUG, "iSCSI parameters checksum 0x%04x, board SSVID 0x%04x SSDID 0x%04x",
                 Le16(p + ISCSI_PARAM_CHECKSUM), Le16(brd + l.ssidWord), Le16(brd + l.ssidWord + 2));
}

void DeriveNames(uint8_t *fd, const uint8_t *brd, const Layout &l) {
  if (!fd || !brd) return;
  for (unsigned slot = 0; slot < 8; ++slot) {
    uint8_t m[6];
    SlotMac(brd, l, slot, m);
    PADMLogMessage(CORE_MSG_DEBUG, "MAC slot %u: %02x:%02x:%02x:%02x:%02x:%02x", slot, m[0], m[1], m[2], m[3], m[4], m[5]);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "iSCSI factory defaults version %u.%u.%u", fd[0x1E], fd[0x1D], fd[0x1C]);
  for (unsigned port = 1; port <= 2; ++port) {
    const unsigned slot = port + 3;
    uint8_t m[6];
    SlotMac(brd, l, slot, m);
    uint8_t *section = fd + (port == 1 ? ISCSI_FD_PORT1 : ISCSI_FD_PORT2);
    for (int secondary = 0; secondary < 2; ++secondary) {
      char name[ISCSI_NAME_FIELD] = {};
      snprintf(name, sizeof name, "%s:vcx9153.%02x%02x%02x%02x%02x%02x.%u%s", IscsiNamingAuthority, m[0], m[1], m[2],
               m[3], m[4], m[5], slot, secondary ? "s" : "");
      memcpy(section + ISCSI_FD_BLOCK * secondary + ISCSI_FD_NAME, name, sizeof name);
      PADMLogMessage(CORE_MSG_DEBUG, "iSCSI name of port %u (%s): %s", port, secondary ? "secondary" : "primary", name);
    }
  }
}

void DeriveMacs(uint8_t *p, const uint8_t *brd, const Layout &l) {
  if (!p || !brd) return;
  SlotMac(brd, l, 4, p + ISCSI_PARAM_MAC);
  SlotMac(brd, l, 5, p + ISCSI_PARAM_PORT + ISCSI_PARAM_MAC);
}

void CopyIfcb(const uint8_t *fd, uint8_t *ifcb, uint32_t size) {
  memcpy(ifcb, fd + ISCSI_FD_PORT1, ISCSI_IFCB_COPY);
  // Port 2's block lies at 0x8000: only a buffer that holds it receives it.
  if (size >= ISCSI_IFCB_PORT_BLOCK + ISCSI_IFCB_COPY) memcpy(ifcb + ISCSI_IFCB_PORT_BLOCK, fd + ISCSI_FD_PORT2, ISCSI_IFCB_COPY);
}

// The texts of a failed compile or region step, by status.
std::string FileStatusText(uint32_t st, const char *path, const SDMDevice *device, const std::string &model,
                           bool with36) {
  const char *p = path ? path : "";
  switch (st) {
    case 1: return "Cannot open default/template file!";
    case 13: return Message("Selected file (%s) appears to be corrupted!", p);
    case 15: return Message("Selected file has invalid data (%s)!", p);
    case 115: return "Unable to allocate memory!";
    default: break;
  }
  if (st == 36 && with36)
    return Message("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str());
  return Message("Unable to read file %s (Read error) !", p);
}

std::string WriteFailureText(const char *what, const SDMDevice *device, uint32_t st) {
  return Message("Unable to update %s of HBA %u. Error 0x%x (%s)!", what, device->Instance, st, SDGetErrorString(st));
}

// The checks every update opens with; 0 when the port is served.
uint32_t OpeningChecks(SDMDevice *device, const char *path, bool k9t, std::string &model) {
  uint32_t st = cnamfg::RefusePort(device, k9t ? cnamfg::IsK9TFamily : cnamfg::IsSecondLayoutFamily, k9t);
  if (st) return st;
  model = cnamfg::ModelText(device, k9t);
  if (k9t && !isAdapterSupported(device, nullptr)) {
    Report(false, Message("Operation is not supported with current HBA %u (%s)!", device->Instance,
                          cnamfg::ModelText(device, true).c_str()));
    return 7;
  }
  st = cnamfg::SizeDataFile(path);
  if (st) Report(false, cnamfg::SizeFailureText(st, path));
  return st;
}

// Owned region buffers of one update.
struct Buffers {
  std::vector<uint8_t *> all;
  uint8_t *Take(uint8_t *b) {
    all.push_back(b);
    return b;
  }
  ~Buffers() {
    for (uint8_t *b : all) CoreFree(b);
  }
};

// The region's size from the layout: 0; 36 when it cannot hold min bytes; or
// the lookup's status.
uint32_t SizeAtLeast(SDMDevice *device, uint32_t region, uint32_t min, uint32_t *size) {
  uint32_t st = GetOptionROMRegionSize(device, region, size);
  return !st && *size < min ? 36 : st;
}

// The board configuration: a copy of its first layout bytes, checked. 0;
// 14 a failed checksum; 36 a region too small for the layout; or the region
// step's status. The second layout reports each failure; the first family
// only a failed read.
uint32_t BoardConfig(SDMDevice *device, const Layout &l, bool k9t, bool forParameters, std::vector<uint8_t> &copy,
                     const std::string &model, const char *path) {
  const std::string unreadable =
      Message("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str());
  uint32_t size = 0;
  uint32_t st = SizeAtLeast(device, ISCSI_BOARD_CONFIG_REGION, l.boardBytes, &size);
  if (st) {
    if (k9t) return st;
    Report(false, unreadable);
    return forParameters ? st : 36;
  }
  uint8_t *region = nullptr;
  st = cnamfg::ReadWholeRegion(device, ISCSI_BOARD_CONFIG_REGION, l.boardBytes, &region, &size);
  if (st) {
    if (k9t && st != 115) Report(false, unreadable);
    if (!k9t) Report(false, FileStatusText(st, path, device, model, !forParameters));
    return st;
  }
  copy.assign(region, region + l.boardBytes);
  CoreFree(region);
  std::vector<uint8_t> check = copy;  // the checksum test rewrites its buffer
  const bool bad = k9t ? ValidateBrdConfigChecksum(check.data(), l.boardBytes) != 0
                       : ValidateOrviaBrdConfigChecksum(check.data(), l.boardBytes, 28) != 0;
  if (!bad) return 0;
  if (!k9t) Report(false, Message("Selected file has incorrect checksum (%s)!", path ? path : ""));
  return 14;
}

// The opening checks, then the board configuration copy.
uint32_t Prologue(SDMDevice *device, const char *path, bool k9t, bool forParameters, std::string &model,
                  std::vector<uint8_t> &board) {
  uint32_t st = OpeningChecks(device, path, k9t, model);
  if (!st) st = BoardConfig(device, k9t ? kK9TLayout : kOrviaLayout, k9t, forParameters, board, model, path);
  return st;
}

uint32_t WriteRegion(SDMDevice *device, uint8_t *data, uint32_t region, uint32_t size) {
  return AppUpdateOptionRomEx2(device, data, region, size, 0);
}

uint32_t UpdateDefaults(SDMDevice *device, const char *path, bool k9t) {
  const Layout &l = k9t ? kK9TLayout : kOrviaLayout;
  std::string model;
  std::vector<uint8_t> board;
  uint32_t st = Prologue(device, path, k9t, false, model, board);
  if (st) return st;
  Buffers owned;
  uint32_t fdSize = 0;
  st = SizeAtLeast(device, ISCSI_FACTORY_DEFAULTS_REGION, ISCSI_FACTORY_DEFAULTS_SIZE, &fdSize);
  if (st) {
    if (!k9t) {
      Report(false, Message("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str()));
      return 36;
    }
    return st;
  }
  uint8_t *fd = owned.Take(static_cast<uint8_t *>(CoreMalloc(fdSize)));
  if (!fd) {
    if (!k9t) Report(false, "Unable to allocate memory!");
    return 115;
  }
  memset(fd, 0xFF, fdSize);
  uint32_t fileStatus = updateBufferFromHex32File(device, path, fd, fdSize);
  std::vector<uint8_t> area(fd, fd + ISCSI_FACTORY_DEFAULTS_SIZE);
  const bool valid = DefaultsValid(area.data(), board.data(), l) != 0;
  if (k9t) {
    if (!valid) fileStatus = 13;
    DeriveNames(area.data(), board.data(), l);
    PutLe32(area.data() + 4, ComputeIscsiFactoryDefaultsChecksum(area.data(), ISCSI_FACTORY_DEFAULTS_SIZE));
    memcpy(fd, area.data(), area.size());
    if (!valid) {
      Report(false, Message("Selected file (%s) appears to be corrupted!", path));
      return 13;
    }
    if (ValidateIscsiFactoryDefaultsChecksum(fd, ISCSI_FACTORY_DEFAULTS_SIZE) != 0) {
      Report(false, Message("Selected file has incorrect checksum (%s)!", path));
      return 14;
    }
    if (fileStatus) {
      Report(false, FileStatusText(fileStatus, path, device, model, false));
      return fileStatus;
    }
  } else {
    if (!valid) {
      Report(false, Message("Selected file (%s) appears to be corrupted!", path));
      return 13;
    }
    if (fileStatus) {
      Report(false, FileStatusText(fileStatus, path, device, model, true));
      return fileStatus;
    }
    DeriveNames(area.data(), board.data(), l);
    PutLe32(area.data() + 4, ComputeOrviaIscsiFactoryDefaultsChecksum(area.data(), ISCSI_FACTORY_DEFAULTS_SIZE));
    memcpy(fd, area.data(), area.size());
    if (ValidateOrviaIscsiFactoryDefaultsChecksum(fd, ISCSI_FACTORY_DEFAULTS_SIZE) != 0) {
      Report(false, Message("Unable to retrieve firmware area data of this HBA %u (%s)!", device->Instance, model.c_str()));
      return 36;
    }
  }
  uint32_t ifcbSize = 0;
  st = SizeAtLeast(device, ISCSI_FCB_REGION, ISCSI_FCB_PORT_SIZE, &ifcbSize);  // port 1's block at least
  if (st) {
    if (!k9t) st = 115;
    Report(false, FileStatusText(st, path, device, model, false));
    return st;
  }
  uint8_t *ifcb = owned.Take(static_cast<uint8_t *>(CoreMalloc(ifcbSize)));
  if (!ifcb) {
    Report(false, "Unable to allocate memory!");
    return 115;
  }
  memset(ifcb, 0xFF, ifcbSize);
  if (k9t)
    PopulateIFCBfromIscsiFactoryDefaults(fd, ifcb, ifcbSize);
  else
    PopulateOrviaIFCBfromIscsiFactoryDefaults(fd, ifcb, ifcbSize);
  if (!bXmlOutPut)
    pafxPrint(Message("Updating iSCSI Factory Defaults of HBA %u - %s...", device->Instance, model.c_str()).c_str());
  st = WriteRegion(device, fd, ISCSI_FACTORY_DEFAULTS_REGION, fdSize);
  if (st != 0 && st != kRebootRequired) {
    Report(false, WriteFailureText("iSCSI Facotry Defaults", device, st));
    return 1900;
  }
  if (!k9t && !bXmlOutPut) {
    pafxPrint("Successful, please reboot for the change to take effect.");
    pafxPrint(Message("Updating iSCSI Firmware Control Block of HBA %u - %s...", device->Instance, model.c_str()).c_str());
  }
  st = WriteRegion(device, ifcb, ISCSI_FCB_REGION, ifcbSize);
  if (st != 0 && st != kRebootRequired) {
    Report(false, WriteFailureText("iSCSI Facotry Defaults", device, st));
    return k9t ? 1900 : 1902;
  }
  if (k9t || bXmlOutPut) Report(true, "Successful, please reboot for the change to take effect.");
  return k9t && st == kRebootRequired ? 201 : 0;
}

uint32_t UpdateParameters(SDMDevice *device, const char *path, bool k9t) {
  const Layout &l = k9t ? kK9TLayout : kOrviaLayout;
  std::string model;
  std::vector<uint8_t> board;
  uint32_t st = Prologue(device, path, k9t, true, model, board);
  if (st) return st;
  Buffers owned;
  uint32_t size = 0;
  st = SizeAtLeast(device, ISCSI_PARAMETERS_REGION, ISCSI_PARAMETERS_SIZE, &size);
  if (st) {
    if (!k9t) Report(false, FileStatusText(st, path, device, model, false));
    return st;
  }
  uint8_t *params = owned.Take(static_cast<uint8_t *>(CoreZMalloc(size)));
  if (!params) {
    if (!k9t) Report(false, "Unable to allocate memory!");
    return 115;
  }
  uint32_t fileStatus = static_cast<uint32_t>(updateIscsiNvramBuffer(device, path, params, size, ISCSI_PARAMETERS_REGION));
  if (k9t && fileStatus) {
    Report(false, FileStatusText(fileStatus, path, device, model, false));
    return fileStatus;
  }
  std::vector<uint8_t> area(params, params + ISCSI_PARAMETERS_SIZE);
  DeriveMacs(area.data(), board.data(), l);
  if (k9t)
    IsIscsiParametersValid(area.data(), board.data());
  else
    IsOrviaIscsiParametersValid(area.data(), board.data());
  const uint16_t sum = ComputeIscsiParametersChecksum(area.data(), ISCSI_PARAMETERS_SIZE);
  area[ISCSI_PARAM_CHECKSUM] = static_cast<uint8_t>(sum);
  area[ISCSI_PARAM_CHECKSUM + 1] = static_cast<uint8_t>(sum >> 8);
  memcpy(params, area.data(), area.size());
  if (fileStatus) {
    Report(false, FileStatusText(fileStatus, path, device, model, false));
    return fileStatus;
  }
  if ((ValidateIscsiParametersChecksum(params, ISCSI_PARAMETERS_SIZE) & 0xFFFF) != 0) {
    Report(false, Message("Selected file has incorrect checksum (%s)!", path));
    return 14;
  }
  if (!bXmlOutPut)
    pafxPrint(Message("Updating iSCSI Parameters of HBA %u - %s...", device->Instance, model.c_str()).c_str());
  st = WriteRegion(device, params, ISCSI_PARAMETERS_REGION, size);
  if (st != 0 && st != kRebootRequired) {
    Report(false, WriteFailureText("iSCSI Parameters", device, st));
    return 1901;
  }
  Report(true, "Successful, please reboot for the change to take effect.");
  return k9t && st == kRebootRequired ? 201 : 0;
}

}  // namespace

extern "C" {

int32_t IsIscsiFactoryDefaultsValid(const uint8_t *fd, const uint8_t *brd) { return DefaultsValid(fd, brd, kK9TLayout); }
int32_t IsOrviaIscsiFactoryDefaultsValid(const uint8_t *fd, const uint8_t *brd) {
  return DefaultsValid(fd, brd, kOrviaLayout);
}

int32_t IsIscsiParametersValid(const uint8_t *p, const uint8_t *brd) {
  if (p && brd) LogParameters(p, brd, kK9TLayout);
  return 1;
}

int32_t IsOrviaIscsiParametersValid(const uint8_t *p, const uint8_t *brd) {
  if (!p || !brd) return 0;
  LogParameters(p, brd, kOrviaLayout);
  return 1;
}

void DeriveIqnInfoFromBrdConfig(uint8_t *fd, const uint8_t *brd) { DeriveNames(fd, brd, kK9TLayout); }
void DeriveIqnInfoFromOrviaBrdConfig(uint8_t *fd, const uint8_t *brd) { DeriveNames(fd, brd, kOrviaLayout); }
void DeriveMacIscsiMacAddressesFromBrdConfig(uint8_t *p, const uint8_t *brd) { DeriveMacs(p, brd, kK9TLayout); }
void DeriveOrviaMacIscsiMacAddressesFromBrdConfig(uint8_t *p, const uint8_t *brd) { DeriveMacs(p, brd, kOrviaLayout); }

uint32_t ComputeIscsiFactoryDefaultsChecksum(uint8_t *buffer, uint32_t size) {
  if (!buffer) return 0;
  if (size >= 8) PutLe32(buffer + 4, 0);
  return 0u - WordSum32(buffer, size);
}
uint32_t ComputeOrviaIscsiFactoryDefaultsChecksum(uint8_t *buffer, uint32_t size) {
  return ComputeIscsiFactoryDefaultsChecksum(buffer, size);
}
uint32_t ValidateIscsiFactoryDefaultsChecksum(const uint8_t *buffer, uint32_t size) {
  return buffer ? WordSum32(buffer, size) : 0;
}
uint32_t ValidateOrviaIscsiFactoryDefaultsChecksum(const uint8_t *buffer, uint32_t size) {
  return ValidateIscsiFactoryDefaultsChecksum(buffer, size);
}

uint16_t ComputeIscsiParametersChecksum(uint8_t *buffer, uint32_t size) {
  if (!buffer) return 0;
  if (size >= ISCSI_PARAM_CHECKSUM + 2) buffer[ISCSI_PARAM_CHECKSUM] = buffer[ISCSI_PARAM_CHECKSUM + 1] = 0;
  return static_cast<uint16_t>(0u - WordSum16(buffer, size));
}
uint32_t ValidateIscsiParametersChecksum(const uint8_t *buffer, uint32_t size) {
  return buffer ? WordSum16(buffer, size) : 0;
}

uint32_t GetFCBSizeFromISCSIFactoryDefault(const uint8_t *) { return ISCSI_FCB_PORT_SIZE; }

int32_t PopulateIFCBfromIscsiFactoryDefaults(const uint8_t *fd, uint8_t *ifcb, uint32_t size) {
  if (fd && ifcb && size >= ISCSI_FCB_PORT_SIZE) CopyIfcb(fd, ifcb, size);
  return 0;
}

int32_t PopulateOrviaIFCBfromIscsiFactoryDefaults(const uint8_t *fd, uint8_t *ifcb, uint32_t size) {
  if (!fd || !ifcb) return -1;
  if (size >= ISCSI_IFCB_COPY) CopyIfcb(fd, ifcb, size);
  return 0;
}

uint32_t UpdateAdapterIscsiFactoryDefaultsFromDatFile(SDMDevice *device, const char *path) {
  return UpdateDefaults(device, path, true);
}
uint32_t UpdateOrviaAdapterIscsiFactoryDefaultsFromDatFile(SDMDevice *device, const char *path) {
  return UpdateDefaults(device, path, false);
}
uint32_t UpdateAdapterIscsiParametersFromDatFile(SDMDevice *device, const char *path) {
  return UpdateParameters(device, path, true);
}
uint32_t UpdateOrviaAdapterIscsiParametersFromDatFile(SDMDevice *device, const char *path) {
  return UpdateParameters(device, path, false);
}

}  // extern "C"
