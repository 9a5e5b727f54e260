// Transceiver memory read, paged read and the saved image files.
#include "diag/SfpData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/ZdCalls.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr int kNotSupported = 121;
constexpr int kVirtualPort = 286;
constexpr int kReadFailed = 42;
constexpr int kNoMemory = 115;
constexpr uint32_t kPiece = 64;
constexpr uint32_t kPageBytes = 256;
// Fits in 32 bits, so a file size that passes this limit survives the cast to uint32_t in
// HexViewBinaryFile.
constexpr long kMaxViewBytes = 409600000;

#define SFP_LOG(...) PADMLogMessage(CORE_MSG_DEBUG, __VA_ARGS__)

// Owned by GetDMIData and ReleaseDMIData. Callers receive this same pointer, so a later read
// overwrites what they hold and a release leaves it dangling; copy the image out first.
DMIDataRecord *gDMIData = nullptr;

// Only the status and the text change here. The image and both lengths keep their earlier
// contents, so a reader must check the status before using them. Text longer than the field is cut
// and still terminated.
void SetRecordMessage(DMIDataRecord *r, uint32_t status, const char *text) {
  r->status = status;
  snprintf(r->message, sizeof r->message, "%s", text);
}

// Messages are formatted by the library's one text formatter.
const auto &Format = hbacore::FormatText;

// A save's message: an XML status in the engine's XML mode, else the print
// sink.
void ShowFailure(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// In XML mode the text is dropped and only a status of 0 is written.
void ShowSuccess(const std::string &text) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(0, nullptr, 0, 1, 1);
  else
    pafxPrint(text.c_str());
}

// The checks both saves make before reading; 0 when the port may be read.
int SaveChecks(SDMDevice *device, int unsupported) {
  // This test has to come first, since the checks below it read the device's fields for their
  // messages.
  if (!device) {
    ShowFailure("Adapter not found!");
    return kNoDevice;
  }
  const std::string model = hbacore::DisplayModel(device);
  if (CoreIsAdapterPortInMaintenanceMode(device)) {
    ShowFailure(Format("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                       static_cast<int>(device->Instance), model.c_str()));
    return kMaintenanceMode;
  }
  if (isVirtualPortHBA(device)) {
    const uint8_t *w = sdm::Wwpn(device);
    ShowFailure(Format("Option not supported with NPIV port (WWPN %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", w[0],
                       w[1], w[2], w[3], w[4], w[5], w[6], w[7]));
    return kVirtualPort;
  }
  if (!CoreDeviceFamilyHas(device, kTraitSfpPages) || isMezzHBA(device)) {
    ShowFailure(Format("Option is not supported with current HBA %u (%s)!", static_cast<unsigned>(device->Instance),
                       model.c_str()));
    // The caller picks this status: the binary save passes 121 and the text save passes 8 for the
    // same condition.
    return unsupported;
  }
  return 0;
}

// Reads the image for a save into `image`; 0 or the failure's status, shown.
int ReadForSave(SDMDevice *device, uint8_t image[kSfpImageBytes]) {
  DMIDataRecord *record = GetDMIData(device);
  if (!record) {
    ShowFailure("Unable to allocate memory for temporary buffer!");
    return kNoMemory;
  }
  // The record is not released on this path; it stays allocated and the next GetDMIData reuses it.
  if (record->status != 0) {
    ShowFailure(record->message);
    return static_cast<int>(record->status);
  }
  // The copy must precede the release, which frees the memory that holds the image.
  memcpy(image, record->image, kSfpImageBytes);
  ReleaseDMIData();
  return 0;
}

// Writes a column header, then one row per 16 bytes with the offset, the hex values and the
// characters, and finally a closing offset. Write errors are not checked here, so callers have to
// find them through the stream.
void DumpTo(FILE *out, const uint8_t *data, uint32_t length) {
  fputs("          ", out);
  for (int i = 0; i < 16; ++i) fprintf(out, "%02x ", i);
  fputc('\n', out);
  uint32_t off = 0;
  for (; off < length; off += 16) {
    const uint32_t n = length - off < 16 ? length - off : 16;
    // A full row takes 10 characters of offset, 48 of hex, 1 space, 16 of text and a newline, 76
    // in all, so the appends below stay inside the array. Raising the row width means resizing it.
    char line[96];
    int at = snprintf(line, sizeof line, "%08x  ", off);
    for (uint32_t i = 0; i < n; ++i) at += snprintf(line + at, sizeof line - at, "%02x ", data[off + i]);
    for (uint32_t i = n; i < 17; ++i) line[at++] = ' ';
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t c = data[off + i];
      // Control codes and bytes from 0x80 up become dots, so that file contents cannot disturb the
      // row layout.
      line[at++] = c < 0x20 || c >= 0x80 ? '.' : static_cast<char>(c);
    }
    line[at++] = '\n';
    fwrite(line, 1, static_cast<size_t>(at), out);
  }
  // After the loop the offset has moved past the last row: 512 bytes end with 000200, and empty
  // input prints 000000.
  fprintf(out, "%06X  \n", off);
}

}  // namespace

extern "C" {

// NULL means only that the record itself could not be allocated. Other failures come back as a
// record with a nonzero status and a message, so callers need both tests.
DMIDataRecord *GetDMIData(SDMDevice *device) {
  if (!gDMIData) gDMIData = static_cast<DMIDataRecord *>(calloc(1, sizeof(DMIDataRecord)));
  if (!gDMIData) return nullptr;
  if (!device) {
    SetRecordMessage(gDMIData, kNoDevice, "Adapter not found!");
    return gDMIData;
  }
  // The read goes into a separate buffer, so a failed one never leaves partial data in the
  // record's image.
  auto *buffer = static_cast<uint8_t *>(calloc(1, kSfpImageBytes));
  if (!buffer) {
    SetRecordMessage(gDMIData, kNoMemory, "Unable to allocate memory for the DMI buffer!");
    return gDMIData;
  }
  const uint32_t status = SDGetSFPData(device->DeviceHandle, 0, buffer, kSfpImageBytes);
  SFP_LOG("GetDMIData: SDGetSFPData return 0x%x (%s)", status, SDGetErrorString(status));
  if (status != 0) {
    // The library's own status goes only to the log; callers see 42 whatever the cause was.
    SetRecordMessage(gDMIData, kReadFailed, "Unable to retrieve SFP data!");
  } else {
    memcpy(gDMIData->image, buffer, kSfpImageBytes);
    gDMIData->length = kSfpImageBytes;
    gDMIData->imageLength = kSfpImageBytes;
    gDMIData->status = 0;
    gDMIData->message[0] = '\0';
    gDMIData->lastWord = 0;
  }
  // Runs after failures too. The length is still 0 if this record has never held a successful
  // read, and otherwise 512, which matches the buffer's size.
  CoreHexDump(buffer, gDMIData->imageLength);
  free(buffer);
  return gDMIData;
}

// May be called with no record present, since freeing a null pointer does nothing; clearing the
// pointer makes the next read allocate a zeroed record.
void ReleaseDMIData(void) {
  free(gDMIData);
  gDMIData = nullptr;
}

int CoreReadSFPData(SDMDevice *device, uint16_t address, uint8_t *buffer, uint32_t size) {
  if (!device || !buffer) {
    SFP_LOG("CoreReadSFPData: Invalid parameter (No device)!");
    return -1;
  }
  if (address != SD_I2C_SFP_A0 && address != SD_I2C_SFP_A2) {
    SFP_LOG("CoreReadSFPData: Invalid parameter (Unsupported address 0x%x)!", address);
    return -1;
  }
  // A size of 0 passes this test; the loop then makes no read and the result is 0.
  if (size > kPageBytes || size % kPiece != 0) {
    SFP_LOG("CoreReadSFPData: Invalid parameter (Unsupported buffer size)!");
    return -1;
  }
  if (!CoreDeviceFamilyHas(device, kTraitSfpPages)) {
    SFP_LOG("CoreReadSFPData: Invalid parameter (Unsupported adapter)!");
    return -1;
  }
  // Asks for at least one byte, because calloc may return null for a zero size and that would look
  // like an allocation failure.
  auto *work = static_cast<uint8_t *>(calloc(1, size ? size : 1));
  if (!work) {
    SFP_LOG("CoreReadSFPData: Unable to allocate memory!");
    return -17;
  }
  int result = 0;
  // A size of 128 gives two reads, at page offsets 0 and 64, each stored at the same offset in the
  // work buffer.
  for (uint32_t k = 0; k < size / kPiece; ++k) {
    uint16_t extended = 0;
    const uint32_t status =
        SDReadSFPData(device->DeviceHandle, 0, address, work + k * kPiece, kPiece, k * kPiece, 0, &extended);
    if (status != 0) {
      SFP_LOG("CoreReadSFPData: Error reading SFP data (0x%x)!", extended);
      result = -1;
      break;
    }
  }
  // The caller's buffer is written only once all pieces have arrived, so a failure in a later
  // piece leaves it untouched.
  if (result == 0) memcpy(buffer, work, size);
  free(work);
  return result;
}

int SaveSFPDataToFile(SDMDevice *device, const char *path) {
  int status = SaveChecks(device, kNotSupported);
  if (status != 0) return status;
  uint8_t image[kSfpImageBytes];
  status = ReadForSave(device, image);
  if (status != 0) return status;
  status = DumpToFile(device, image, kSfpImageBytes, path);
  if (status != 0) {
    ShowFailure(Format("Failed to export SFP raw dump to file %s", path ? path : ""));
    return status;
  }
  ShowSuccess(Format("SFP raw data exported to binary file %s", path));
  return 0;
}

int SaveSFPDataToTextFile(SDMDevice *device, const char *path) {
  int status = SaveChecks(device, kNoDevice);
  if (status != 0) return status;
  uint8_t image[kSfpImageBytes];
  status = ReadForSave(device, image);
  if (status != 0) return status;
  if (DoRawBinaryDump(image, kSfpImageBytes, path) != 0) {
    ShowFailure(Format("Failed to export SFP raw dump to file %s", path));
    return 1;
  }
  // Without a path the dump itself went to standard output, so no export message follows it.
  if (path) ShowSuccess(Format("SFP raw data exported to text file %s", path));
  return 0;
}

int DoRawBinaryDump(const uint8_t *data, uint32_t length, const char *path) {
  // A null pointer is accepted when the length is 0, which produces a dump without rows.
  if (!data && length) return 1;
  if (!path) {
    DumpTo(stdout, data, length);
    // Output may still sit in the stream's buffer, so the flush is what brings a failed write to
    // light.
    return fflush(stdout) == 0 ? 0 : 1;
  }
  // A named file is replaced whole, never written through a link.
  return hbacore::WriteFileReplacing(path, [&](FILE *out) -> int32_t {
    DumpTo(out, data, length);
    return 0;
  });
}

int HexViewBinaryFile(const char *path) {
  if (!path) {
    pafxPrint("Invalid parameter input");
    return 135;
  }
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) {
    pafxPrint(Format("Unable to open file '%s' for reading!", path).c_str());
    return 1;
  }
  // Starting at -1 sends a failed seek down the same error path as a failed ftell.
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
    fclose(f);
    pafxPrint(Format("Unable to read file %s (Read error) !", path).c_str());
    return 2;
  }
  // An empty file is an input error of its own, not a memory failure.
  if (size > kMaxViewBytes || size == 0) {
    fclose(f);
    pafxPrint(Format(size == 0 ? "Input file %s is empty!" : "Input file %s is too big!", path).c_str());
    return 6;
  }
  auto *buffer = static_cast<uint8_t *>(malloc(static_cast<size_t>(size)));
  if (!buffer) {
    fclose(f);
    pafxPrint("Unable to allocate memory for temporary buffer!");
    return kNoMemory;
  }
  // The size was measured beforehand, so a file that shrinks in between gives a short count and is
  // reported as a read error instead of being dumped in part.
  const size_t got = fread(buffer, 1, static_cast<size_t>(size), f);
  fclose(f);
  if (got != static_cast<size_t>(size)) {
    free(buffer);
    pafxPrint(Format("Unable to read file %s (Read error) !", path).c_str());
    return 2;
  }
  const int result = DoRawBinaryDump(buffer, static_cast<uint32_t>(size), nullptr);
  free(buffer);
  return result;
}

}  // extern "C"
