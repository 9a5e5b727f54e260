// The engine's EDC chip update and displays.
#include "diag/EdcChipset.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LineReader.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "diag/EdcFirmware.h"
#include "diag/HbaStatistics.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace {

constexpr uint32_t kWaitMs = 100;
constexpr uint32_t kEntryOption = 0xC001, kCommandOption = 0x8001, kDataOption = 0x8000, kVersionOption = 0xC000;
constexpr uint32_t kEntryOffset = 0x7F, kVersionBOffset = 0x37, kVersionAOffset = 0x01;
constexpr size_t kLineMax = 256;

using hbacore::FormatText;

// The XML frame of the port command that runs: the document (unless every
// adapter is walked, whose walk holds the document) and the port's HBA
// element, opened at the command's start and closed by its one status.
struct PortDocument {
  bool open = false;
  bool hba = false;
} gDocument;

void OpenDocument(const SDMDevice *port) {
  if (!bXmlOutPut) return;
  if (!bAllHBA) XML_EmitMainHeader();
  XML_EmitHBAHeaderFooter(port, 1, 0);
  gDocument.open = gDocument.hba = true;
}

void CloseDocument() {
  if (!gDocument.open) return;
  if (gDocument.hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (!bAllHBA) XML_EmitMainFooter();
  gDocument = PortDocument();
}

// The command's closing message: the print sink in text mode; in XML mode
// its status inside the HBA element, or after it for a file error (without
// the reboot element while every adapter is walked).
void Show(bool error, const std::string &text, bool fileError = false) {
  if (!bXmlOutPut) {
    pafxPrint(text.c_str());
    return;
  }
  const char *message = error ? text.c_str() : nullptr;
  if (!gDocument.open) {
    XML_EmitStatusMessage(error ? 1 : 0, message, 0, 1, 1);
    return;
  }
  if (fileError && gDocument.hba) {
    XML_EmitHBAHeaderFooter(nullptr, 0, 1);
    gDocument.hba = false;
  }
  if (fileError && bAllHBA)
    XML_EmitStatusMessageNoRebootOption(error ? 1 : 0, message, 0, 0);
  else
    XML_EmitStatusMessage(error ? 1 : 0, message, 0, 0, 0);
  CloseDocument();
}

void FileError(const std::string &text) { Show(true, text, true); }

// Progress lines: text mode only.
void Progress(const std::string &text) {
  if (!bXmlOutPut) pafxPrint(text.c_str());
}

std::string WwpnText(const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  return FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// The refusals of the capability and the virtual port: 0, 434 or 286.
int RefuseBoard(SDMDevice *d) {
  if (!isVitesseEDCUpdateSupported(d)) {
    Show(true, FormatText("This feature is not supported with HBA (%s - %s)!", WwpnText(d).c_str(),
                      hbacore::DisplayModel(d).c_str()));
    return 434;
  }
  if (isVirtualPortHBA(d)) {
    Show(true, FormatText("Option not supported with NPIV port (WWPN %s)!", WwpnText(d).c_str()));
    return 286;
  }
  return 0;
}

uint32_t Read(SDMDevice *d, uint16_t address, uint8_t *b, uint32_t n, uint32_t offset, uint32_t option) {
  uint16_t aux = 0;
  return SDReadSFPData(d->DeviceHandle, 0, address, b, n, offset, option, &aux);
}

uint32_t Write(SDMDevice *d, uint16_t address, const uint8_t *b, uint32_t n, uint32_t offset, uint32_t option) {
  uint16_t aux = 0;
  CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: Address=0x%x Option bit=0x%x DataLen=%x", offset, option,
                 n);
  return SDWriteSFPData(d->DeviceHandle, 0, address, b, n, offset, option, &aux);
}

void Wait(const char *announce) {
  if (!bXmlOutPut) pafxPrint(FormatText(announce, static_cast<int>(kWaitMs)).c_str());
  OSSMSleep(kWaitMs);
}

// Versions B then A with their lines; the first failing read's status.
uint32_t ReadVersions(SDMDevice *d, uint16_t address) {
  const struct {
    uint32_t offset;
    const char *name;
  } reads[] = {{kVersionBOffset, "B"}, {kVersionAOffset, "A"}};
  for (const auto &r : reads) {
    Progress(FormatText("Read Version: %hx %hx %x %x", static_cast<unsigned short>(r.offset), static_cast<unsigned short>(0),
                     2u, kVersionOption)
                  .c_str());
    uint8_t b[2] = {};
    const uint32_t status = Read(d, address, b, 2, r.offset, kVersionOption);
    if (status != 0) return status;
    Progress(FormatText("Version -> %s: %02x.%02x", r.name, b[0], b[1]));
  }
  return 0;
}

// The hex file as lines, carriage returns removed: written through the
// descriptor of an unnamed temporary file and read back from it.
struct Converted {
  FILE *file = nullptr;
  int status = 0;
};

Converted ConvertToTemporary(const char *path) {
  Converted c;
  FILE *in = CoreOpenRegularStream(path, "rb", 0);
  if (!in) {
    FileError(FormatText("Unable to open edc firmware image file (%s)!", path));
    c.status = 1;
    return c;
  }
  char name[] = "/tmp/fnXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "Create temp file failed\n");
    FileError(FormatText("Unable to create temporary file (%s)!", name));
    fclose(in);
    c.status = 3;
    return c;
  }
  unlink(name);  // the descriptor is all the update needs
  c.file = fdopen(fd, "w+");
  if (!c.file) {
    close(fd);
    fclose(in);
    FileError(FormatText("Unable to open edc firmware image file (%s)!", name));
    c.status = 1;
    return c;
  }
  int ch;
  while ((ch = fgetc(in)) != EOF) {
    if (ch != '\r' && fputc(ch, c.file) == EOF) {
      c.status = 15;
      break;
    }
  }
  fclose(in);
  if (c.status != 0 || fflush(c.file) != 0 || fseek(c.file, 0, SEEK_SET) != 0) {
    FileError(FormatText("Unable to convert file %s to Unix file format!", path));
    fclose(c.file);
    c.file = nullptr;
    c.status = 15;
  }
  return c;
}

// One pass over the lines: the records in order (into image when given),
// their total size, or 430/432. A record still holding data at the end of
// the file is refused.
int ParsePass(FILE *f, std::vector<uint8_t> *image, uint32_t *size) {
  rewind(f);
  uint8_t record[kEdcRecordSize];
  uint32_t length = 0;
  int closed = 0;
  char line[kLineMax];
  *size = 0;
  while (closed || hbacore::ReadLinePiece(f, line)) {
    const int rc = parseline(line, record, &length, &closed);
    if (rc != 0) return rc;
    if (length == kEdcRecordSize) {
      if (image) image->insert(image->end(), record, record + kEdcRecordSize);
      *size += kEdcRecordSize;
      length = 0;
    }
  }
  return length > 3 ? kEdcMalformedLine : 0;
}

int Finish(int result) {
  FreeEdcFirmwareBuffer();
  CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: Freeing allocated buffer...");
  CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: exit %d", result);
  return result;
}

// The boot-loader sequence: 0 or 433 with its message shown.
int RunBootLoader(SDMDevice *d, uint16_t address, const std::vector<uint8_t> &image) {
  const unsigned instance = d->Instance;
  auto failed = [&](uint32_t status) {
    Show(true, FormatText("HBA instance %u: Failed to update Vitesse edc firmware: error 0x%x (%s)", instance, status,
                      SDGetErrorString(status)));
    return 433;
  };
  const struct {
    uint8_t byte;
    uint32_t offset, option;
    const char *title, *wait;
  } entry[] = {
      {0xAA, kEntryOffset, kEntryOption, "Starting Boot Loader Mode sequences #1:",
       "Wait %d ms for Boot Loader to initialize (seq #1)..."},
      {0x55, kEntryOffset, kEntryOption, "Starting Boot Loader Mode sequences #2:",
       "Wait %d ms for Boot Loader to initialize (seq #2) ..."},
      {0x12, kEntryOffset, kEntryOption, "Starting Boot Loader Mode sequences #3:",
       "Wait %d ms for Boot Loader to initialize (seq #3)..."},
      {0x03, 0, kCommandOption, "Erase validators:", "Wait %d ms for rerase flash..."},
  };
  for (const auto &s : entry) {
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: %s", s.title);
    const uint32_t st = Write(d, address, &s.byte, 1, s.offset, s.option);
    if (st != 0) return failed(st);
    Wait(s.wait);
  }
  for (uint32_t at = 0; at < image.size(); at += kEdcRecordSize) {
    if (!bXmlOutPut) {
      printf("%5d: %hx %hx %x %x\r", static_cast<int>(at), static_cast<unsigned short>(0),
             static_cast<unsigned short>(image[at]), kEdcRecordSize, kDataOption);
      fflush(stdout);
    }
    const uint32_t st = Write(d, address, image.data() + at, kEdcRecordSize, 0, kDataOption);
    if (st != 0) {
      Show(true, FormatText("HBA instance %u: Failed to update Vitesse edc firmware (idx=%u): error 0x%x (%s)", instance,
                        at, st, SDGetErrorString(st)));
      return 433;
    }
    Wait("Wait %d ms for write to flash...");
  }
  uint8_t status[3] = {};
  uint32_t st = Read(d, address, status, 3, 0, kDataOption);
  if (st != 0) return failed(st);
  Progress(FormatText("Status => %x (%x %x)", status[0], status[1], status[2]));
  if (status[0] != 0) {
    Show(true, "Status error count is nonzero!");
    return 433;
  }
  const struct {
    uint8_t byte;
    const char *title, *wait;
  } finish[] = {
      {0x04, "Validate newly downloaded flash:", "Wait %d ms for validate newly downloaded flash..."},
      {0x05, "Start newly downloaded flash:", "Wait %d ms for commit newly downloaded flash (Done)..."},
  };
  for (const auto &s : finish) {
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: %s", s.title);
    st = Write(d, address, &s.byte, 1, 0, kCommandOption);
    if (st != 0) return failed(st);
    Wait(s.wait);
  }
  st = ReadVersions(d, address);
  return st == 0 ? 0 : failed(st);
}

int UpdateOne(SDMDevice *port, uint16_t address, const char *path, uint32_t fileSize) {
  if (!isSupportedLinuxSdmApi()) {
    Show(true, "Selected option is unsupported with current libzdsdm version!");
    return 441;
  }
  if (!port) {
    Show(true, "Adapter not found!");
    return Finish(8);
  }
  if (CoreIsAdapterPortInMaintenanceMode(port)) {
    Show(true, hbacore::MaintenanceModeText(port));
    return 66;
  }
  if (const int refused = RefuseBoard(port)) return refused;
  if (!path) {
    FileError("Unable to open edc firmware image file ((null))!");
    return 1;
  }
  Converted c = ConvertToTemporary(path);
  if (!c.file) return c.status;
  // Both passes and the image check come before anything reaches the chip.
  uint32_t size = 0;
  int rc = ParsePass(c.file, nullptr, &size);
  if (rc == 0) {
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: Edc firmware binary file size=%d iFileSize=%d",
                   static_cast<int>(size), static_cast<int>(fileSize));
  } else {
    CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: bAbortUpdate=%d", 1);
    FileError(FormatText(rc == kEdcBadChecksum ? "File %s has invalid check sum!" : "File %s has invalid record!", path));
    fclose(c.file);
    return rc;
  }
  std::vector<uint8_t> image;
  image.reserve(size);
  uint32_t again = 0;
  rc = ParsePass(c.file, &image, &again);
  fclose(c.file);
  if (rc != 0 || again != size) {
    FileError(FormatText("File %s has invalid record!", path));
    return Finish(kEdcMalformedLine);
  }
  rc = ValidateSFPBuffer(image.data(), size);
  if (rc == kEdcBadSize) {
    FileError(FormatText("Invalid record size %d!", static_cast<int>(size)));
    return Finish(rc);
  }
  if (rc != 0) {
    FileError("Invalid check sum!");
    return Finish(rc);
  }
  Progress(FormatText("HBA instance %u: Updating Vitesse edc firmware, please wait...", port->Instance));
  rc = RunBootLoader(port, address, image);
  if (rc == 0) Show(false, FormatText("HBA instance %u: EDC firmware updated successfully.", port->Instance));
  return Finish(rc);
}

int VersionOf(SDMDevice *port, uint16_t address) {
  int result = 0;
  if (!port) {
    Show(true, "Adapter not found!");
    result = 8;
  } else if ((result = RefuseBoard(port)) == 0) {
    Progress(FormatText("HBA instance %u: Querying Vitesse edc firmware version, please wait...", port->Instance));
    const uint32_t st = ReadVersions(port, address);
    if (st == 0) {
      Show(false, FormatText("HBA instance %u: Read edc firmware version completed successfully.", port->Instance));
    } else {
      Show(true, FormatText("HBA instance %u: Failed to read Vitesse edc firmware version: error 0x%x (%s)", port->Instance,
                        st, SDGetErrorString(st)));
      result = 439;
    }
  }
  return result;
}

int StatusOf(SDMDevice *port, uint16_t address) {
  if (!port) {
    Show(true, "Adapter not found!");
    return 8;
  }
  if (!isVitesseEDCUpdateSupported(port)) return RefuseBoard(port);
  if (CoreIsAdapterPortInMaintenanceMode(port)) {
    Show(true, hbacore::MaintenanceModeText(port));
    return 66;
  }
  if (const int refused = RefuseBoard(port)) return refused;
  Progress(FormatText("HBA instance %u: Querying Vitesse edc firmware status, please wait...", port->Instance));
  uint8_t b[3] = {};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint32_t st = Read(port, address, b, 3, 0, kDataOption);
    if (st != 0) {
      Show(true, FormatText("HBA instance %u: Failed to read Vitesse edc firmware status: error 0x%x (%s)", port->Instance,
                        st, SDGetErrorString(st)));
      return 440;
    }
    if (b[0] == 0) {
      Show(false, FormatText("Status => %x (%x %x)", b[0], b[1], b[2]));
      return 0;
    }
    OSSMSleep(kWaitMs);
  }
  Show(true, FormatText("Status error count is nonzero  %x (%x %x)!", b[0], b[1], b[2]));
  return 435;
}

}  // namespace

extern "C" {

int UpdateAdapterEDCChipset(SDMDevice *port, uint16_t address, const char *path, uint32_t fileSize) {
  CoreLogMessage(CORE_MSG_DEBUG, "UpdateAdapterEDCChipset: Enter...");
  OpenDocument(port);
  const int result = UpdateOne(port, address, path, fileSize);
  CloseDocument();
  return result;
}

int DisplayAdapterEDCChipsetVersion(SDMDevice *port, uint16_t address) {
  OpenDocument(port);
  const int result = VersionOf(port, address);
  CloseDocument();
  FreeEdcFirmwareBuffer();
  CoreLogMessage(CORE_MSG_DEBUG, "DisplayAdapterEDCChipsetVersion: exit %d", result);
  return result;
}

int DisplayAdapterEDCChipsetStatus(SDMDevice *port, uint16_t address) {
  OpenDocument(port);
  const int result = StatusOf(port, address);
  CloseDocument();
  return result;
}

}  // extern "C"
