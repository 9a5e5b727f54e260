// NVRAM save to a data file or a binary image file.
#include "nvram/NvramSave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "core/LocalDeviceList.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "flash/FlashRegion.h"
#include "nvram/HbaParams.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramDataWriter.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;

// Silent in XML mode, where plain text would end up between the XML elements.
void Progress(const std::string &text) {
  if (!bXmlOutPut) pafxPrint((text + "\n").c_str());
}

// In XML mode the text is passed on only for a non-zero status, so success messages show up in
// text mode alone.
void Report(int32_t status, const std::string &text) {
  if (bXmlOutPut) XML_EmitStatusMessage(status ? 1 : 0, status ? text.c_str() : nullptr, 0, 1, 1);
  else pafxPrint((text + "\n").c_str());
}

const char *kNoHba = "No compatible HBA(s) found in current system !";

// The refusal of a single save before any file access: 8 no record, 286 a
// virtual port; else 0.
int32_t SingleSaveRefusal(const SDMDevice *d) {
  if (!d) {
    Report(NVRAM_FILE_NO_DEVICE, kNoHba);
    return NVRAM_FILE_NO_DEVICE;
  }
  if (!isVirtualPortHBA(d)) return 0;
  const uint8_t *p = sdm::Wwpn(d);
  Report(NVRAM_SAVE_VIRTUAL_PORT, FormatText("Ignored virtual HBA (%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x)!", p[0], p[1],
                                         p[2], p[3], p[4], p[5], p[6], p[7]));
  return NVRAM_SAVE_VIRTUAL_PORT;
}

// A serial number as a part of a file name.
std::string FileNamePart(const char *text) {
  // Replacing '/' and the other characters keeps the text from adding a directory to the file
  // name: "AB/12 3" becomes "AB_12_3". An empty text gives an empty part; a null one is not
  // allowed.
  std::string out;
  for (const char *p = text; *p; ++p) {
    const char c = *p;
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out;
}

// Only the three listed codes can match. Any other code gives false, even if it equals the
// device's own areaKind.
bool FamilyMatches(const SDMDevice *d, uint32_t family) {
  switch (family) {
    case kAreaKindOrvia:
    case kAreaKindVarek:
    case kAreaKindDovo: return CoreDeviceFamily(d)->areaKind == family;
    default: return false;
  }
}

// The selector matters for ports 1 and 2 only: port 2 gives 0xAC with selector 1 and 0x17
// otherwise, while port 3 gives 0xD5 either way. An unknown port gets 0x15 whatever the selector.
uint32_t ManufacturingRegion(uint32_t port, uint32_t selector) {
  switch (port) {
    case 1: return selector == 1 ? 0xAA : 0x15;
    case 2: return selector == 1 ? 0xAC : 0x17;
    case 3: return 0xD5;
    case 4: return 0xD7;
    default: return 0x15;
  }
}

}  // namespace

extern "C" {

int32_t SaveNVRAMToFile(SDMDevice *device, const char *path) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  if (!isAdapterSupported(device, nullptr)) return NVRAM_SAVE_NOT_SUPPORTED;
  const uint32_t size = HbaNvramSize(device);
  const uint32_t ssdid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
  const uint32_t ssvid = nvramvar::Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
  // The save works on a copy of the image already in the record. The adapter is not read again
  // here, unlike in SaveNVRAMToBinaryFile.
  std::vector<uint8_t> image(device->DeviceCurrentNVRAM, device->DeviceCurrentNVRAM + size);
  char templatePath[260] = {0};
  // The returned value is handed to both the template compile and the writer, so the two run under
  // the same setting.
  const int32_t force = FindNVRAMDir(device, templatePath, sizeof templatePath, ssdid, ssvid);
  // A series whose template the installation does not hold is told apart
  // from an output file that cannot be written: the template is named.
  if (FILE *t = CoreOpenRegularStream(templatePath, "r", 0)) {
    fclose(t);
  } else {
    // Saved at once, because the output calls that follow may change errno before the log line
    // uses it.
    const int err = errno;
    fprintf(stderr, "The NVRAM template %s of HBA %u cannot be opened (%s); nothing is saved.\n", templatePath,
            device->Instance, strerror(err));
    PADMLogMessage(CORE_MSG_ERROR, "SaveNVRAMToFile: template %s cannot be opened (%s)", templatePath, strerror(err));
    return NVRAM_FILE_READ_ERROR;
  }
  // The template must compile for this adapter before anything is written.
  std::vector<uint8_t> scratch(size, 0);
  int32_t st = updateNvramBuffer(device, templatePath, "", scratch.data(), size, 0, force);
  if (st != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "SaveNVRAMToFile: template %s refused (%d)", templatePath, static_cast<int>(st));
    return st;
  }
  // Reached only with a template that opened and compiled, so a bad template leaves an existing
  // output file untouched.
  st = DumpNVRAMImageToFile(image.data(), size, templatePath, path, ssdid, ssvid, force);
  PADMLogMessage(CORE_MSG_DEBUG, "SaveNVRAMToFile: %s returns %d", path ? path : "", static_cast<int>(st));
  return st;
}

int32_t SaveSingleAdapterNVRAMToFile(SDMDevice *device, const char *path) {
  // A non-zero refusal has already been reported by the helper, so it is returned without a second
  // message.
  if (int32_t refused = SingleSaveRefusal(device)) return refused;
  // Stands in for a null path in the messages only; the save itself receives path as it was given.
  const char *file = path ? path : "";
  const uint32_t n = device->Instance;
  Progress(FormatText("Saving current HBA Parameters of HBA %u to file %s...", n, file));
  const int32_t st = SaveNVRAMToFile(device, path);
  const std::string model = hbacore::DisplayModel(device);
  std::string text;
  // The status selects only the wording and is returned unchanged. Statuses without a case, such
  // as 115 for no memory, get the general text.
  switch (st) {
    case 0: text = FormatText("HBA Parameters saved successfully (HBA %u - %s).", n, file); break;
    case 1: case 2: text = "Cannot open default/template file!"; break;
    case 5:
      text = FormatText("Unable to save current NVRAM of HBA %u (%s) to file. Please check the nvram template directory!",
                    n, model.c_str());
      break;
    case 6: text = "NVRAM file must be 256 or 512 bytes!"; break;
    case 7: text = FormatText("Option is not supported with current HBA %u (%s)!", n, model.c_str()); break;
    case 15: text = FormatText("Selected file has invalid data (%s)!", file); break;
    case 80: text = FormatText("Specified HBA serial number is invalid (HBA %u - %s)!", n, model.c_str()); break;
    default: text = FormatText("Unable to save current HBA Parameters of this HBA %u to %s!", n, file); break;
  }
  Report(st, text);
  return st;
}

int32_t SaveAllHBAsNVRAMToFile(char *name) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Report(NVRAM_FILE_NO_DEVICE, kNoHba);
    return NVRAM_FILE_NO_DEVICE;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  // name is both input and output, so it is copied before the loop overwrites it. Without the
  // copy, "save.dat" would grow from "1_A1_save.dat" on the first port to "2_B2_1_A1_save.dat" on
  // the second.
  char given[256] = {0};
  if (name) snprintf(given, sizeof given, "%s", name);
  int32_t st = NVRAM_FILE_NO_DEVICE;
  for (SDMDevice *d = list->head; d; d = d->next) {
    // Zeroed for each port, so a serial that is not filled in gives an empty part, as in
    // "1__save.dat", and not the previous port's serial.
    char serial[32] = {0};
    GetAdapterSerialNoFromAPIs(d, serial);
    char formed[256];
    snprintf(formed, sizeof formed, "%u_%s_%s", d->Instance, FileNamePart(serial).c_str(), given);
    // formed holds at most 255 characters and its terminator, which is why the caller's buffer
    // needs 256 bytes.
    if (name) memcpy(name, formed, strlen(formed) + 1);
    // Each port replaces the status of the one before, so the value returned and the closing XML
    // status are those of the last port.
    st = SaveNVRAMToFile(d, formed);
    if (!bXmlOutPut) {
      const std::string text =
          st == 0 ? FormatText("HBA Parameters saved successfully (HBA %u - %s).", d->Instance, formed)
                  : FormatText("Unable to save current HBA Parameters of this HBA %u to %s!", d->Instance, formed);
      pafxPrint((text + "\n").c_str());
    }
    if (bMenu) {
      pafxPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
  }
  if (bXmlOutPut) XML_EmitStatusMessage(st ? 1 : 0, st ? "Error" : nullptr, 0, 0, 1);
  return st;
}

int32_t ZMFGSaveAdapterNVRAMToFile(SDMDevice *device, const char *path, uint32_t selector, uint32_t family) {
  if (!device) {
    Report(NVRAM_FILE_NO_DEVICE, "Adapter not found!");
    return NVRAM_FILE_NO_DEVICE;
  }
  // These two refusals give no message, only the status, unlike the null device above.
  if (isVirtualPortHBA(device) || !FamilyMatches(device, family)) return NVRAM_FILE_NO_DEVICE;
  CorePciProperty pci;
  memset(&pci, 0, sizeof pci);
  CoreGetAdapterPCIProperty(device, &pci);
  PADMLogMessage(CORE_MSG_DEBUG, "ZMFGSaveAdapterNVRAMToFile: PCI function %u", pci.PciFunction);
  uint32_t region = ManufacturingRegion(GetPortIndex(device), selector);
  // This size stands only if the layout does not list the region; a listed region brings its own
  // size below.
  uint32_t size = HbaNvramSize(device);
  const uint32_t n = device->Instance;
  const std::string model = hbacore::DisplayModel(device);
  std::vector<hbacore::RegionEntry> layout;
  if (hbacore::ReadRegionLayout(device, layout) != hbacore::LayoutRead::kOk) {
    Report(36, FormatText("Unable to get option rom flash layout of HBA instance %u (%s)!", n, model.c_str()));
    return 36;
  }
  bool listed = false;
  for (const hbacore::RegionEntry &e : layout)
    if (e.code == region && e.size) {
      size = e.size;
      listed = true;
    }
  // Without a listed region the read below uses region code 0 together with the adapter's NVRAM
  // size.
  if (!listed) region = 0;
  // Room for a whole image even when the region is smaller: the variable
  // reads address a full image.
  std::vector<uint8_t> image;
  try {
    // A 256-byte region gets a 512-byte buffer of which only the first 256 bytes are read, and the
    // rest stays zero; a 4096-byte region gets 4096.
    image.assign(size > 512 ? size : 512, 0);
  } catch (...) {
    Report(NVRAM_FILE_NO_MEMORY, "Unable to allocate memory for temporary buffer!");
    return NVRAM_FILE_NO_MEMORY;
  }
  if (SDGetOptionRomEx(device->DeviceHandle, 0, image.data(), size, region) != 0) {
    Report(NVRAM_SAVE_READ_FAILED, FormatText("Unable to retrieve HBA parameters of HBA %u (%s)!", n, model.c_str()));
    return NVRAM_SAVE_READ_FAILED;
  }
  // Both ids come from the image just read from flash, not from the record, so the file describes
  // the region that is being saved.
  const uint32_t ssdid = nvramvar::Get(device, image.data(), NVRAMVarSubsystemDeviceId);
  const uint32_t ssvid = nvramvar::Get(device, image.data(), NVRAMVarSubsystemVendorId);
  const char *dir = PADMGetInstallationDir();
  // Selector 1 picks the nvram97fe template and every other value nvram97fc, giving for example
  // "<installation>/data/default_nvram97fe.dat".
  const std::string templatePath = FormatText("%s/%s/%s_%s", dir ? dir : "", "data", "default",
                                          selector == 1 ? "nvram97fe.dat" : "nvram97fc.dat");
  const char *file = path ? path : "";
  Progress(FormatText("Saving current HBA Parameters of HBA %u to file %s...", n, file));
  const int32_t st = DumpNVRAMImageToFile(image.data(), size, templatePath.c_str(), path, ssdid, ssvid, 1);
  // Only failures are reported. A success returns 0 without a message, unlike
  // SaveSingleAdapterNVRAMToFile.
  if (st == NVRAM_FILE_OPEN_FAILED) Report(st, FormatText("Unable to open NVRAM file (%s)!", file));
  else if (st != 0) Report(st, FormatText("Unable to save current HBA Parameters of this HBA %u to %s!", n, file));
  return st;
}

int32_t ZMFGSaveAllAdapterNVRAMToFiles(const char *name, uint32_t selector, uint32_t family) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || !list->head) {
    Report(NVRAM_FILE_NO_DEVICE, kNoHba);
    return NVRAM_FILE_NO_DEVICE;
  }
  int32_t st = NVRAM_FILE_NO_DEVICE;
  bool failed = false;
  for (SDMDevice *d = list->head; d; d = d->next) {
    // Only kAreaKindOrvia is handled. With any other family every port is skipped, and the result
    // stays NVRAM_FILE_NO_DEVICE.
    if (isVirtualPortHBA(d) || family != kAreaKindOrvia || !FamilyMatches(d, kAreaKindOrvia)) continue;
    char formed[256];
    // The model and instance in the name keep ports apart, as two ports can share a model. The
    // result is cut at 255 characters.
    snprintf(formed, sizeof formed, "%s_%u_%s", FileNamePart(hbacore::StoredModel(d).c_str()).c_str(), d->Instance,
             name ? name : "");
    st = ZMFGSaveAdapterNVRAMToFile(d, formed, selector, kAreaKindOrvia);
    if (st != 0) failed = true;
  }
  // A failure on any port outweighs later successes. Otherwise st is 0, or still the starting
  // value when no port matched.
  return failed ? HBA_PARAM_WRITE_FAILED : st;
}

int32_t SaveNVRAMToBinaryFile(SDMDevice *device, const char *path) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  const uint32_t size = HbaNvramSize(device);
  // Reads straight into the record, so the device's current image is refreshed as a side effect,
  // and that same buffer is what gets written.
  if (SDGetNVRam(device->DeviceHandle, 0, 1, device->DeviceCurrentNVRAM, size) != 0) return NVRAM_SAVE_READ_FAILED;
  return DumpToFile(device, device->DeviceCurrentNVRAM, size, path);
}

int32_t SaveSingleAdapterNVRAMToBinaryFile(SDMDevice *device, const char *path) {
  if (int32_t refused = SingleSaveRefusal(device)) return refused;
  const char *file = path ? path : "";
  Progress(FormatText("Saving current HBA Parameters of HBA %u to file %s...", device->Instance, file));
  // The status is returned as it came; the branches below only choose the message for it.
  const int32_t st = SaveNVRAMToBinaryFile(device, path);
  if (st == 0) Report(0, FormatText("HBA Parameters saved successfully (HBA %u - %s).", device->Instance, file));
  else if (st == NVRAM_FILE_NO_DEVICE) Report(st, FormatText("Unable to locate the specified HBA (Instance %u)!", device->Instance));
  else Report(st, FormatText("Unable to save current HBA Parameters of this HBA %u to %s!", device->Instance, file));
  return st;
}

// The buffer is also an output: after the write it is cleared and filled again from the file, so a
// caller must not count on its old contents after a failure.
int32_t NVRAMFileCheck(void *, uint8_t *buffer, uint32_t size, const char *path) {
  if (!buffer || !path) return 1;
  // The file is replaced whole, never written through a link at the path.
  if (hbacore::WriteBytesReplacing(path, buffer, size) != 0) {
    pafxPrint(FormatText("Unable to open file '%s' for writing!", path).c_str());
    return 1;
  }
  for (uint32_t i = 0; i < size; i += 16) {
    std::string line;
    // Logs 16 bytes to a line with a space after every second byte: 01 02 03 04 appears as "0102
    // 0304 ".
    for (uint32_t k = i; k < size && k < i + 16; ++k) line += FormatText(k % 2 ? "%02x " : "%02x", buffer[k]);
    PADMLogMessage(CORE_MSG_DEBUG, "%s", line.c_str());
  }
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) {
    pafxPrint(FormatText("Unable to open file '%s' for reading!", path).c_str());
    return 1;
  }
  // Cleared so that whatever the buffer holds afterwards came from the file. After a short read
  // the remaining bytes are not the ones written earlier.
  memset(buffer, 0, size);
  const size_t got = fread(buffer, 1, size, f);
  fclose(f);
  // The number of bytes read decides the result, so a file shorter than size gives 1.
  return got == size ? 0 : 1;
}

}  // extern "C"
