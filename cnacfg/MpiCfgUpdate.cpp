// The MPI configuration versions, save and update.
#include "cnacfg/MpiCfgUpdate.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/MpiDataFile.h"
#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/SupportedAdapters.h"
#include "core/ZdCalls.h"
#include "flash/FlashRegion.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

MpiCfgVersion *g_version = nullptr;

const uint32_t kHeaderSize = 32;

using cnacfg::Format;
using cnacfg::ReadRegion;

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }

std::string WwpnText(const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  return Format("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// The message of a compile or save status (the "any other" text is the
// caller's).
const char *KnownMessage(uint32_t st) {
  switch (st) {
    case 1: return "Cannot open default/template file!";
    case 2: return "Unable to read file %s (Read error) !";
    case 7: return "Option is not supported with current HBA %u (%s)!";
    case 11: return "Incorrect file for HBA %u (%s) (ssvid or ssvid)!";
    case 13: return "Selected file (%s) appears to be corrupted!";
    case 15: return "Selected file has invalid data (%s)!";
    case 35: return "Incorrect MPI config file for HBA %u (%s)!";
    case 115: return "Unable to allocate memory!";
    case 194: return "Unable to find Mpi config template file for HBA %u (%s)!";
    default: return nullptr;
  }
}

std::string StatusMessage(uint32_t st, const SDMDevice *d, const char *path, bool update) {
  const char *m = KnownMessage(st);
  if (update && (st == 7 || st == 194)) m = nullptr;
  if (!m) m = update ? "Unable to read file %s (Read error) !" : "Unable to save MPI config settings of HBA %u (%s)!";
  std::string model = Model(d);
  if (strstr(m, "HBA %u")) return Format(m, d->Instance, model.c_str());  // NOLINT: checked pieces
  if (strstr(m, "%s")) return Format(m, path ? path : "");
  return m;
}

// Prints the text, or emits the wrapped status element in XML mode.
void Report(uint32_t st, const std::string &text, bool reboot) {
  if (bXmlOutPut) {
    XML_EmitStatusMessage(static_cast<int>(st), st == 0 || st == 201 ? nullptr : text.c_str(), reboot ? 1 : 0, 1,
                          1);
  } else {
    pafxPrint(text.c_str());
  }
}

void Say(const std::string &text) {
  if (!bXmlOutPut) pafxPrint(text.c_str());
}

MpiCfgVersion *Record() {
  if (!g_version) g_version = static_cast<MpiCfgVersion *>(CoreZMalloc(sizeof(MpiCfgVersion)));
  return g_version;
}


int VersionKey(const MpiCfgVersionHalf &h) { return h.Major << 16 | h.Minor << 8 | h.SubMinor; }

// Compiles the file over the region's current content and writes the region
// whole: 0, 201 or a status with its message in text.
uint32_t CompileAndWrite(SDMDevice *d, uint32_t region, const char *path, std::string &text) {
  // Compiled over the region as it is now; no other process changes the
  // adapter until it is written.
  hbacore::AdapterChangeLock lock(d);
  if (!lock.held()) {
    text = hbacore::AdapterChangeLock::RefusalText();
    return 470;
  }
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  uint32_t st = ReadRegion(d, region, &buf, &size);
  if (st) {
    // Without the region's current content nothing is compiled or written.
    text = Format("Unable to retrieve firmware area data of this HBA %u (%s)!", d->Instance, Model(d).c_str());
    return st;
  }
  st = updateMpiBuffer(d, path, buf, size, region);
  if (st) {
    text = StatusMessage(st, d, path, true);
    CoreFree(buf);
    return st;
  }
  Say(Format("Updating MPI config table of HBA %u - %s...", d->Instance, Model(d).c_str()));
  uint32_t answer = AppUpdateOptionRomEx2(d, buf, region, size, 0);
  CoreFree(buf);
  if (answer == 0 || answer == SD_STATUS_RESET_DISABLED) {
    text = "Successful, please reboot for the change to take effect.";
    return answer == 0 ? 0 : 201;
  }
  text = Format("Unable to update %s of HBA %u. Error 0x%x (%s)!", "Mpi Config Table", d->Instance, answer,
                ZdErrorText(answer));
  return 470;
}

}  // namespace

extern "C" {

MpiCfgVersion *GetMpiCfgVersion(void) { return g_version; }

void FreeMpiCfgVersion(void) {
  CoreFree(g_version);
  g_version = nullptr;
}

uint32_t RetrieveMpiCfgFileVersion(SDMDevice *device, const uint8_t *buffer, uint32_t half) {
  if (!device) return 8;
  MpiCfgVersion *v = Record();
  if (!v) return 115;
  if (!buffer || half > 1) return 0;
  MpiCfgVersionHalf &h = half == 0 ? v->Adapter : v->File;
  h.Table = buffer[kHeaderSize];
  h.Zero = 0;
  fwarea::Debug("RetrieveMpiCfgFileVersion: %s Version=%x.%x", half == 0 ? "HBA" : "File", h.Major, h.Minor);
  return 0;
}

uint32_t GetMpiCfgVersionFromBuffer(const uint8_t *buffer, uint32_t half) {
  MpiCfgVersion *v = Record();
  if (!v) return 115;
  if (!buffer) return 0;
  uint32_t version = static_cast<uint32_t>(buffer[28]) | buffer[29] << 8 | buffer[30] << 16 |
                     static_cast<uint32_t>(buffer[31]) << 24;
  MpiCfgVersionHalf &h = half == 1 ? v->File : v->Adapter;
  h.Major = static_cast<uint8_t>(version >> 16);
  h.Minor = static_cast<uint8_t>(version >> 8);
  h.SubMinor = static_cast<uint8_t>(version);
  return 0;
}

uint32_t GetMpiCfgVersionFromAdapter(SDMDevice *device) {
  if (!device) return 8;
  if (CoreDeviceFamily(device)->dcbx != kDcbxEarliest) return 121;
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  uint32_t st = ReadRegion(device, MPI_CFG_REGION, &buf, &size);
  if (st) return st;
  st = size < MPI_CFG_MIN_SIZE ? 472 : GetMpiCfgVersionFromBuffer(buf, 0);
  if (!st && (RetrieveMpiCfgFileVersion(device, buf, 0) || !g_version)) st = 472;
  CoreFree(buf);
  return st;
}

uint32_t GetMpiCfgVersionFromFile(SDMDevice *device, const char *path) {
  if (!device) return 8;
  if (!path) return 1;
  if (CoreDeviceFamily(device)->dcbx != kDcbxEarliest) return 121;
  uint32_t size = 0;
  uint32_t st = GetOptionROMRegionSize(device, MPI_CFG_REGION, &size);
  if (st) return st;
  if (size < MPI_CFG_MIN_SIZE) return 473;
  st = PopulateMpiBufferReadFromFile(device, MPI_CFG_REGION, size, path);
  if (st) return st;
  uint8_t *kept = GetMpiBufferReadFromFile();
  st = GetMpiCfgVersionFromBuffer(kept, 1);
  if (!st) st = RetrieveMpiCfgFileVersion(device, kept, 1);
  if (!st && !g_version) st = 473;
  FreeMpiBufferReadFromFile();
  return st;
}

int CompareMpiCfgVersion(void) {
  if (!g_version) return 0;
  int file = VersionKey(g_version->File), adapter = VersionKey(g_version->Adapter);
  return file < adapter ? -1 : file > adapter ? 1 : 0;
}

void PrintMpiCfgVersionFromAdapter(SDMDevice *device) {
  if (!device) return;
  pafxPrint("\n    MPI Config Table (CNA ): ");
  pafxPrint(g_version ? Format("\t    Current Version: %d.%02d.%02d", g_version->Adapter.Major,
                               g_version->Adapter.Minor, g_version->Adapter.SubMinor)
                            .c_str()
                      : "\t    Current Version: N/A");
}

void PrintMpiCfgFileVersionFromFile(SDMDevice *device) {
  if (!device) return;
  pafxPrint("\n    MPI Config Table (File): ");
  pafxPrint(g_version ? Format("\t    Current Version: %d.%02d.%02d", g_version->File.Major, g_version->File.Minor,
                               g_version->File.SubMinor)
                            .c_str()
                      : "\t    Current Version: N/A");
}

uint32_t FindMpiTemplateDir(char *path, uint32_t, uint32_t, int32_t vcxType) {
  if (!path) return 194;
  const uint8_t dcbx = CoreFamilyTraits(vcxType)->dcbx;
  const char *name = dcbx == kDcbxEarliest ? "mpicfg1.dat" : dcbx == kDcbxK9T ? "k9tcfg1.dat" : "orviacfg1.dat";
  const char *dir = PADMGetInstallationDir();
  int n = snprintf(path, 256, "%s/%s/%s", dir ? dir : "", "data", name);
  fwarea::Debug("FindMpiTemplateDir: template file=%s", path);
  FILE *f = n > 0 && n < 256 ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (f) {
    fclose(f);
    return 0;
  }
  fwarea::Debug("FindMpiTemplateDir: Missing template file (%s)", path);
  return 194;
}

uint32_t SaveMpiDataToFile(SDMDevice *device, const char *outputPath) {
  if (!device) return 8;
  if (!isAdapterSupported(device, nullptr)) return 7;
  if (CoreDeviceFamily(device)->dcbx != kDcbxEarliest) return 121;
  uint16_t ssvid = 0, ssdid = 0;
  MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
  uint8_t *buf = nullptr;
  uint32_t size = 0;
  uint32_t st = ReadRegion(device, MPI_CFG_REGION, &buf, &size);
  if (st) {
    fwarea::Debug("SaveMpiDataToFile: Unable to get current firmware area of HBA instance %d!", device->Instance);
    return st;
  }
  char tmpl[256];
  st = size < MPI_CFG_MIN_SIZE ? 15 : FindMpiTemplateDir(tmpl, ssdid, ssvid, CoreGetVCXType(device));
  if (!st) st = GetMpiCfgVersionFromBuffer(buf, 0);
  if (!st) st = RetrieveMpiCfgFileVersion(device, buf, 0);
  if (!st && !g_version) st = 473;
  if (!st) st = ValidateMpiBufferForSaveToFileOperation(device, tmpl, buf, size, MPI_CFG_REGION);
  if (!st) {
    Say(Format("Saving current MPI config table of HBA %u - %s to %s...", device->Instance, Model(device).c_str(),
               outputPath ? outputPath : ""));
    st = WriteMpiBufferToFile(buf, tmpl, outputPath, ssdid, ssvid, size);
  }
  CoreFree(buf);
  return st;
}

uint32_t SaveAdapterMpiCfgToDatFile(SDMDevice *device, const char *outputPath) {
  uint32_t st;
  std::string text;
  if (!device) {
    st = 8;
    text = "No compatible HBA(s) found in current system !";
    Report(st, text, false);
    return st;
  }
  if (isVirtualPortHBA(device)) {
    st = 286;
    text = Format("Ignored virtual HBA (%s)!", WwpnText(device).c_str());
  } else if (!isBrenlowHBA(device)) {
    st = 7;
    text = Format("Option is unsupported with HBA %u (%s)!", device->Instance, Model(device).c_str());
  } else {
    st = SaveMpiDataToFile(device, outputPath);
    if (st == 0) {
      text = Format("Mpi Configuration %d.%02d.%02d of HBA %u saved successfully.", g_version->Adapter.Major,
                    g_version->Adapter.Minor, g_version->Adapter.SubMinor, device->Instance);
    } else {
      text = StatusMessage(st, device, outputPath, false);
    }
  }
  Report(st, text, false);
  return st;
}

uint32_t UpdateAdapterMpiCfgFromDatFile(SDMDevice *device, const char *path) {
  uint32_t st = 0;
  std::string text;
  if (!device) {
    Report(8, "Adapter not found!", false);
    return 8;
  }
  long fileSize = 0;
  if (isVirtualPortHBA(device)) {
    st = 286;
    text = Format("Option not supported with NPIV port (WWPN %s)!", WwpnText(device).c_str());
  } else if (CoreDeviceFamily(device)->dcbx != kDcbxEarliest) {
    st = 121;
    text = Format("Option is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str());
  } else if (!isAdapterSupported(device, nullptr)) {
    st = 7;
    text = Format("Operation is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str());
  } else if ((st = static_cast<uint32_t>(getFileSize(path, &fileSize))) != 0 || fileSize <= 0) {
    if (st == 1) {
      text = Format("Unable to open file '%s' for reading!", path ? path : "");
    } else {
      st = 13;
      text = Format("Selected file (%s) appears to be corrupted!", path);
    }
  } else {
    st = CompileAndWrite(device, MPI_CFG_REGION, path, text);
  }
  Report(st, text, st == 0 || st == 201);
  return st;
}

uint32_t UpdateAllAdaptersWithMpiCfgFile(uint32_t region, const char *path) {
  if (bXmlOutPut) XML_EmitMainHeader();
  long fileSize = 0;
  uint32_t result = static_cast<uint32_t>(getFileSize(path, &fileSize));
  if (result == 0 && fileSize <= 0) result = 13;
  if (result == 1) pafxPrint(Format("Unable to open file '%s' for reading!", path ? path : "").c_str());
  if (result == 13) pafxPrint(Format("Selected file (%s) appears to be corrupted!", path).c_str());
  if (result == 0) {
    result = 8;
    SDMDeviceList *list = GetMyDeviceList();
    for (SDMDevice *d = list ? list->head : nullptr; d; d = d->next) {
      if (isVirtualPortHBA(d)) continue;
      if (CoreDeviceFamily(d)->dcbx != kDcbxEarliest) {
        Say(Format("Option is not supported with current HBA %u (%s)!", d->Instance, Model(d).c_str()));
        continue;
      }
      int32_t flash = CheckAdapterFlashUpdateStatus(d, 0);
      if (flash != 1 && flash != 3) continue;
      std::string text;
      uint32_t st = CompileAndWrite(d, region, path, text);
      if (bXmlOutPut) {
        XML_EmitHBAHeader(d);
        XML_EmitStatusMessage(static_cast<int>(st), st == 0 || st == 201 ? nullptr : text.c_str(),
                              st == 0 || st == 201, 0, 0);
        XML_EmitHBAFooter(d);
      } else {
        pafxPrint(text.c_str());
      }
      result = st;
    }
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  return result;
}

}  // extern "C"
