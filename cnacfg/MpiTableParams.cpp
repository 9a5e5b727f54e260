// The settings record entries and the earliest family's set path.
#include "cnacfg/MpiTableParams.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/DcbxWalk.h"
#include "cnacfg/MpiCfgUpdate.h"
#include "cnacfg/MpiDataFile.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SupportedAdapters.h"
#include "core/ZdCalls.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"
#include "nvram/UserParamTables.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// Reads the DCBX and ETS settings of a converged port into a record and, for the earliest family,
// writes them back. Each read loads a region into a buffer, finds the matching template and hands
// both to a decoder that fills the record. The set path lays the engine's user table over the
// values just read, encodes the record into a freshly read region and writes that region back. One
// adapter change lock spans the set path from first read to write. The access port travels inside
// the record, so it must be set before a table is decoded or encoded.
const char kSwitchPreference[] = "node.cna.dcb.switch.enable";
const uint32_t kDcbxBlockSize = 1024;

using cnacfg::Format;
using cnacfg::ReadRegion;

// In XML mode the status is reduced to 0 or 1 and the text goes out only with a nonzero status, so
// a success text shows up in text mode alone.
void Message(uint32_t status, const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(status ? 1 : 0, status ? text.c_str() : nullptr, 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }


// One parameter of the user table: its record field and its range.
struct Parameter {
  const char *name;
  // A pointer to member lets one loop check and store every parameter.
  uint32_t MpiConfigTableParams::*field;
  // The highest accepted value; the lowest is 0 for every row.
  int32_t max;
};
// Names are compared with the user table's rows without regard to case; a user row that has no
// match here is skipped silently.
const Parameter kParameters[] = {
    {"PortAccessNo", &MpiConfigTableParams::PortAccessNo, 1},
    {"DCBXEnable", &MpiConfigTableParams::DCBXEnable, 1},
    {"SANPriorityCoS", &MpiConfigTableParams::SANPriorityCoS, 7},
    {"FCPriorityCoS", &MpiConfigTableParams::FCPriorityCoS, 7},
    {"PortPauseType", &MpiConfigTableParams::PortPauseType, 2},
    {"PriorityTxtMode", &MpiConfigTableParams::PriorityTxtMode, 1},
    {"SANBandwidthPerc", &MpiConfigTableParams::SANBandwidthPerc, 100},
    {"SANUnusedBwToLAN", &MpiConfigTableParams::SANUnusedBwToLAN, 1},
    {"LANUnusedBwToSAN", &MpiConfigTableParams::LANUnusedBwToSAN, 1},
    {"Willing", &MpiConfigTableParams::Willing, 1},
};

// "mpi_update.dat" in the installation's tmp folder: owner-only, never
// through a link.
void KeepUpdateCopy(const uint8_t *buf, uint32_t size, const char *templatePath, uint16_t ssvid, uint16_t ssdid) {
  const char *dir = PADMGetInstallationDir();
  char path[300];
  int n = snprintf(path, sizeof path, "%s/tmp/mpi_update.dat", dir ? dir : "");
  // A cut path would name some other file, so no copy is made then. Nothing is reported to the
  // caller, and the adapter update goes on without the copy.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return;
  struct stat st;
  // lstat looks at the link itself where stat would follow it. A path that does not exist yet
  // passes this test.
  if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    fwarea::Debug("UpdateMpiConfigTableParamsOfHBA: %s is not a regular file, not written", path);
    return;
  }
  // The mask makes a new file owner-only from its creation; the chmod below covers a file that
  // already existed with wider rights. The mask belongs to the whole process, so it is put back
  // right after the write.
  mode_t mask = umask(077);
  uint32_t w = WriteMpiBufferToFile(buf, templatePath, path, ssdid, ssvid, size);
  umask(mask);
  if (w == 0) chmod(path, 0600);
  fwarea::Debug("UpdateMpiConfigTableParamsOfHBA: copy of the new table in %s (%u)", path, w);
}

// The earliest family's region 0x41 and its template: 0 with the buffer
// (CoreFree by the caller), else the refusal with nothing to free.
uint32_t OpenEarliestTable(SDMDevice *device, const MpiConfigTableParams *record, uint8_t **buf, uint32_t *size,
                           char *tmpl) {
  // The refusals come before any buffer exists. 121 is the answer for a later family, whose
  // settings are read through ReadLaterFamily.
  if (!device) return 8;
  if (!record) return 115;
  if (!isAdapterSupported(device, nullptr)) return 7;
  if (CoreDeviceFamily(device)->dcbx != kDcbxEarliest) return 121;
  uint32_t st = ReadRegion(device, MPI_CFG_REGION, buf, size);
  if (st) return st;
  st = FindMpiTemplateDir(tmpl, 0, 0, CoreGetVCXType(device));
  if (st) {
    // The region was read but has no template: the buffer is released here because callers return
    // at once on a nonzero status.
    CoreFree(*buf);
    *buf = nullptr;
  }
  return st;
}

}  // namespace

extern "C" {

// The third parameter is unused: the decoder learns the access port only from
// record->PortAccessNo, which the caller sets beforehand.
uint32_t GetMpiDataFromHBA(SDMDevice *device, MpiConfigTableParams *record, uint32_t) {
  int override = PADMPreferenceGetKeyValue(kSwitchPreference, 0);
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  char tmpl[256];
  uint32_t st = OpenEarliestTable(device, record, &buf, &size, tmpl);
  if (st) return st;
  st = GetDataCenterBridgingParamsFromCNA(device, tmpl, buf, size, record);
  // The preference replaces what the adapter holds, in the record only. On the set path the user
  // table is laid over these forced values, so they reach the adapter wherever the user gives
  // nothing else.
  if (override) {
    record->DCBXEnable = 1;
    record->Willing = 1;
    record->PriorityTxtMode = 0;
  }
  CoreFree(buf);
  return st;
}

uint32_t GetMpiConfigTableParams(SDMDevice *device, MpiConfigTableParams *record, uint32_t accessPort) {
  if (!device) return 8;
  if (!record) return 115;
  // Must precede the read, which takes the port from the record.
  record->PortAccessNo = accessPort;
  record->MaxFrameSize = 2500;
  record->Reserved1 = 0;
  return GetMpiDataFromHBA(device, record, accessPort);
}

// Shared read of the later families. With alwaysK9T the K9T template and decoder are used whatever
// the adapter's own family is; otherwise the family picks both.
static uint32_t ReadLaterFamily(SDMDevice *device, MpiConfigTableParams *record, bool alwaysK9T) {
  int override = PADMPreferenceGetKeyValue(kSwitchPreference, 0);
  if (!device) return 8;
  if (!record) return 115;
  uint32_t port = GetPortIndex(device);
  // Port indexes 0 and 1 both give access port 0 and region 0x76; index 2 gives access port 1 and
  // region 0x85.
  uint32_t access = port ? port - 1 : 0;
  uint32_t region = access == 0 ? 0x76 : 0x85;
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  uint32_t st = ReadRegion(device, region, &buf, &size);
  if (st) return st;
  int32_t type = CoreGetVCXType(device);
  char tmpl[256];
  st = FindMpiTemplateDir(tmpl, 0, 0, alwaysK9T ? kFamilyK9TFc : type);
  if (st) {
    CoreFree(buf);
    return st;
  }
  uint8_t *block = static_cast<uint8_t *>(CoreZMalloc(kDcbxBlockSize));
  if (!block) {
    CoreFree(buf);
    return 115;
  }
  // The decoders are told the block is 1024 bytes long, so a shorter region is copied into a block
  // of that full size and a longer one is cut to it.
  memcpy(block, buf, size < kDcbxBlockSize ? size : kDcbxBlockSize);
  CoreFree(buf);
  record->PortAccessNo = access;
  GetMpiCfgVersionFromBuffer(block, 0);
  const uint8_t dcbx = CoreFamilyTraits(type)->dcbx;
  if (alwaysK9T || dcbx == kDcbxK9T)
    st = GetK9TDataCenterBridgingParamsFromCNA(device, tmpl, block, kDcbxBlockSize, record);
  else if (dcbx == kDcbxOrvia || dcbx == kDcbxTamra)
    st = GetOrviaCNADataCenterBridgingParams(device, tmpl, block, kDcbxBlockSize, record);
  // Only the priority mode is forced here; the earliest family's read also forces DCBXEnable and
  // Willing.
  if (override) record->PriorityTxtMode = 0;
  CoreFree(block);
  return st;
}

uint32_t GetMpiDataFromCNA(SDMDevice *device, MpiConfigTableParams *record) {
  return ReadLaterFamily(device, record, false);
}

uint32_t GetEPortCfgDataFromHBA(SDMDevice *device, MpiConfigTableParams *record) {
  return ReadLaterFamily(device, record, true);
}

uint32_t GetK9TMpiConfigTableParams(SDMDevice *device, MpiConfigTableParams *record) {
  if (!device) return 8;
  if (!record) return 115;
  // These two fields are set here and not by the shared read, so a direct call of
  // GetMpiDataFromCNA does not pass through this step.
  record->MaxFrameSize = 2500;
  record->Reserved1 = 0;
  return GetMpiDataFromCNA(device, record);
}

uint32_t GetOrviaEPortConfigTableParams(SDMDevice *device, MpiConfigTableParams *record) {
  return GetK9TMpiConfigTableParams(device, record);
}

uint32_t UpdateUserDataCenterBridgingParams(SDMDevice *device, MpiConfigTableParams *record, uint32_t accessPort) {
  if (!device) return 0;
  if (!record) return 115;
  // Set before the loop, so a PortAccessNo row of the user table can still replace it.
  record->PortAccessNo = accessPort;
  for (const UserParamEntry &row : User_MpiParam_Entry) {
    for (const Parameter &p : kParameters) {
      if (strcasecmp(row.Name, p.name) != 0) continue;
      // -1 stands for a value not given: the record keeps what was read from the adapter. Willing
      // is the exception and refuses the whole set.
      if (row.Value == -1) {
        if (p.field == &MpiConfigTableParams::Willing) {
          Message(1130, Format("Unsupported FCoE parameter settings (%s=%d) (HBA %u - %s)!", p.name, row.Value,
                               device->Instance, Model(device).c_str()));
          return 1130;
        }
        break;
      }
      // Tested while still signed, since -2 would turn into a huge unsigned number in the record.
      // SANPriorityCoS=7 passes and 8 gives 1129.
      if (row.Value < 0 || row.Value > p.max) {
        Message(1129, Format("Invalid FCoE parameter settings (%s=%d) (HBA %u - %s)!", p.name, row.Value,
                             device->Instance, Model(device).c_str()));
        return 1129;
      }
      // Stored row by row, so a refusal further down leaves earlier values already changed in the
      // record.
      record->*p.field = static_cast<uint32_t>(row.Value);
      break;
    }
  }
  return 0;
}

uint32_t UpdateMpiConfigTableParamsOfHBA(SDMDevice *device, MpiConfigTableParams *record) {
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  char tmpl[256];
  // The table is changed as the region holds it now (the caller that read
  // the settings it changes holds the lock from that read).
  hbacore::AdapterChangeLock lock(device);
  if (!lock.held()) return SD_STATUS_GENERAL_FAILURE;
  uint32_t st = OpenEarliestTable(device, record, &buf, &size, tmpl);
  if (st) return st;
  // The region just read is edited in place, then written back whole with its original size.
  st = UpdateDataCenterBridgingParamsFromCNA(device, tmpl, buf, size, record);
  if (!st) {
    uint16_t ssvid = 0, ssdid = 0;
    MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
    // Made before the adapter is written, so the copy exists even when that write fails.
    KeepUpdateCopy(buf, size, tmpl, ssvid, ssdid);
    uint32_t answer = AppUpdateOptionRomEx2(device, buf, MPI_CFG_REGION, size, 0);
    st = answer == SD_STATUS_RESET_DISABLED ? 201 : answer;
  }
  CoreFree(buf);
  return st;
}

// Only notes the port in the record; nothing is sent to the adapter.
uint32_t UpdateMpiConfigTableParams(SDMDevice *, MpiConfigTableParams *record, uint32_t accessPort) {
  if (record) record->PortAccessNo = accessPort;
  return 0;
}

uint32_t SetCNADataCenterBridgingParameters(SDMDevice *device, uint32_t accessPort) {
  if (!device) {
    Message(8, "No compatible HBA(s) found in current system !");
    return 8;
  }
  // Tested before the converged adapter check, so a virtual port gets its own status, 286.
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    Message(286, Format("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0],
                        w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    return 286;
  }
  if (!isFCoECNA(device)) {
    Message(7, Format("Selected HBA %u - %s is not a Converged Network adapter!", device->Instance,
                      Model(device).c_str()));
    return 7;
  }
  MpiConfigTableParams *record = static_cast<MpiConfigTableParams *>(CoreZMalloc(sizeof(MpiConfigTableParams)));
  if (!record) {
    Message(115, "Unable to allocate memory for temporary buffer!");
    return 115;
  }
  // Parameters the user does not give keep the adapter's values, as they
  // are when no other process changes the adapter until the write.
  hbacore::AdapterChangeLock lock(device);
  uint32_t st = 0;
  // From here on every branch falls through to the single CoreFree at the end. The conditions run
  // in order and the first failure stops the chain, so the write is reached only after a good read
  // and accepted values.
  if (!lock.held()) {
    st = 475;
    Message(st, hbacore::AdapterChangeLock::RefusalText());
  } else if ((st = GetMpiConfigTableParams(device, record, accessPort)) != 0) {
    Message(st, Format("Unable to retrieve current MPI config settings of HBA %u (%s)!", device->Instance,
                       Model(device).c_str()));
  } else if (UpdateUserDataCenterBridgingParams(device, record, accessPort) != 0) {
    // The check has already named the offending parameter. The record may be partly changed, but
    // nothing has been written.
    st = 474;
    Message(st, Format("Error validating data center bridging parameters (HBA instance %u - %s)", device->Instance,
                       Model(device).c_str()));
  } else if (UpdateMpiConfigTableParamsOfHBA(device, record) != 0) {
    st = 475;
    Message(st, Format("Unable to save new settings on selected FCoE engine (HBA %u - %s)!", device->Instance,
                       Model(device).c_str()));
  } else {
    Message(0, Format("Parameter settings have been saved to the FCoE device (Instance %u - %s).", device->Instance,
                      Model(device).c_str()));
  }
  CoreFree(record);
  return st;
}

}  // extern "C"
