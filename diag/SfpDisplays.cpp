// The engine's transceiver displays.
#include "diag/SfpDisplays.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "diag/SfpData.h"
#include "diag/SfpDmiData.h"
#include "diag/SfpFieldDecoder.h"
#include "output/EngineServices.h"
#include "output/HbaHeader.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::kNoDevice;
using hbacore::kMaintenanceMode;
constexpr uint32_t kHalfPage = 128;
constexpr uint16_t kPageA0 = 0xA0;
constexpr uint16_t kPageA2 = 0xA2;

// One display's output state: which parts of the XML frame are written, so
// a failure closes what is open and writes its status once.
class Frame {
 public:
  Frame(SDMDevice *device, int mainHeader, int mainFooter)
      : device_(device), mainHeader_(mainHeader), mainFooter_(mainFooter) {}

  // The headers: the main header when asked and the HBA element in XML
  // mode (the HBA element only with the main header when `hbaOnlyWithMain`),
  // the HBA header lines in text mode.
  void Open(bool hbaOnlyWithMain) {
    // Text mode leaves both frame flags false, as there are no elements to close later.
    if (!bXmlOutPut) {
      PrintHBAHeader(device_);
      return;
    }
    if (hbaOnlyWithMain && !mainHeader_) return;
    if (mainHeader_) XML_EmitMainHeader();
    // Remembered so that the closing status message does not ask for the main header a second
    // time.
    headerDone_ = mainHeader_ != 0;
    XML_EmitHBAHeader(device_);
    hbaOpen_ = true;
  }

  // A failure's text (none for NULL) and its status.
  int Fail(const char *text, int status) {
    // Works at any stage, before or after Open. If Open has not run, no HBA element needs closing
    // and the status message is handed the caller's main header request unchanged; afterwards it
    // gets 0 when the header is already out.
    if (bXmlOutPut) {
      CloseHba();
      XML_EmitStatusMessage(1, text, 0, headerDone_ ? 0 : mainHeader_, mainFooter_);
    } else if (text) {
      pafxPrint(text);
    }
    return status;
  }
  int Fail(const std::string &text, int status) { return Fail(text.c_str(), status); }

  int Succeed() {
    if (bXmlOutPut) {
      CloseHba();
      XML_EmitStatusMessage(0, nullptr, 0, headerDone_ ? 0 : mainHeader_, mainFooter_);
    }
    return 0;
  }

 private:
  void CloseHba() {
    // The flag ties the footer to a header that was really written, and clearing it keeps a second
    // call from closing the element twice.
    if (hbaOpen_) XML_EmitHBAFooter(device_);
    hbaOpen_ = false;
  }
  SDMDevice *device_;
  int mainHeader_, mainFooter_;
  bool headerDone_ = false;
  bool hbaOpen_ = false;
};

// Reads the device's fields, so callers test for a null device first.
std::string MaintenanceText(const SDMDevice *device) {
  return hbacore::FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                             static_cast<int>(device->Instance), hbacore::DisplayModel(device).c_str());
}

// Both conditions matter: a mezzanine adapter is refused even when its chip family has the page
// trait.
bool Unsupported(const SDMDevice *device) {
  return !CoreDeviceFamilyHas(device, kTraitSfpPages) || isMezzHBA(device);
}

std::string UnsupportedText(const SDMDevice *device) {
  return hbacore::FormatText("Option is not supported with current HBA %u (%s)!",
                             static_cast<unsigned>(device->Instance), hbacore::DisplayModel(device).c_str());
}

// The families that carry the extended diagnostics.
int Extended(const SDMDevice *device) { return CoreDeviceFamilyHas(device, kTraitSfpExtended); }

void PrintDiagnostics(const SDMDevice *device, const uint8_t *image) {
  CalculateDMIData(image, kSfpImageBytes);
  PrintSFPDMI(image, kSfpImageBytes, Extended(device));
}

// Every port of the list but virtual ports and those in maintenance mode,
// through `show`; `none` when no port was shown.
int AllPorts(int (*show)(SDMDevice *, int, int), int none) {
  SDMDeviceList *list = GetMyDeviceList();
  // This test precedes the main header, so the XML status message is asked to supply both header
  // and footer itself.
  if (!list || !list->head) {
    const char *text = "No compatible HBA(s) found in current system !";
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, text, 0, 1, 1);
    else
      pafxPrint(text);
    return none;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  int result = none;
  for (SDMDevice *d = list->head; d; d = d->next) {
    if (CoreIsAdapterPortInMaintenanceMode(d) || isVirtualPortHBA(d)) continue;
    // The zeros tell the display to leave out the main header and footer, which this function
    // writes once around the whole list. Each call replaces the result, so the value returned is
    // that of the last port shown.
    result = show(d, 0, 0);
    // In menu mode the listing waits for a key after each port shown; skipped ports cause no
    // pause.
    if (bMenu) {
      pafxDiagnosticsPrint("\n\t\tPress <Enter> to continue: ");
      PAFX_GetEnterKeystroke();
    }
  }
  if (bXmlOutPut) XML_EmitMainFooter();
  return result;
}

}  // namespace

extern "C" {

int DisplayDMIDetailsHBA(SDMDevice *device, int mainHeader, int mainFooter) {
  Frame frame(device, mainHeader, mainFooter);
  if (!device) return frame.Fail("Adapter not found!", kNoDevice);
  // Done before Open, so in text mode a port in maintenance mode gets the message without the HBA
  // header lines.
  if (CoreIsAdapterPortInMaintenanceMode(device)) return frame.Fail(MaintenanceText(device), kMaintenanceMode);
  frame.Open(false);
  if (Unsupported(device)) return frame.Fail(UnsupportedText(device), kNoDevice);
  DMIDataRecord *record = GetDMIData(device);
  if (!record) return frame.Fail("Unable to allocate memory for temporary buffer!", kNoDevice);
  // The message lives in the shared record, which therefore has to stay allocated until Fail has
  // printed it.
  if (record->status != 0) return frame.Fail(record->message, static_cast<int>(record->status));
  uint8_t image[kSfpImageBytes];
  // A local copy lets the record be released before printing, so the display does not depend on
  // the shared record.
  memcpy(image, record->image, sizeof image);
  ReleaseDMIData();
  PrintSFP(image, kSfpImageBytes);
  return frame.Succeed();
}

int DisplayDMIGenHBA(SDMDevice *device, int mainHeader, int mainFooter) {
  Frame frame(device, mainHeader, mainFooter);
  if (!device) return frame.Fail("Adapter not found!", kNoDevice);
  if (CoreIsAdapterPortInMaintenanceMode(device)) return frame.Fail(MaintenanceText(device), kMaintenanceMode);
  frame.Open(true);
  if (Unsupported(device)) return frame.Fail(UnsupportedText(device), kNoDevice);
  // Only the first 128 bytes of each page are read below, so zeroing gives the ranges 128 to 255
  // and 384 to 511 defined contents.
  uint8_t image[kSfpImageBytes] = {0};
  int status = CoreReadSFPData(device, kPageA0, image, kHalfPage);
  // Page A2h belongs at offset 256 of the image, right after the full 256 bytes of A0h, even
  // though only half of each is fetched. It is skipped if A0h failed, so the first error is the
  // one returned.
  if (status == 0) status = CoreReadSFPData(device, kPageA2, image + 256, kHalfPage);
  if (status != 0) return frame.Fail("", status);
  PrintDiagnostics(device, image);
  return frame.Succeed();
}

// The two wrappers differ in what they return when no port is shown: 0 here, and 8 for the general
// diagnostics.
int DisplayDMIDetailsAllHBAs(void) { return AllPorts(DisplayDMIDetailsHBA, 0); }

int DisplayDMIGenAllHBAs(void) { return AllPorts(DisplayDMIGenHBA, kNoDevice); }

int DisplayOpticalTransDiagCurrentHBA(SDMDevice *device, const char *path, int fieldMode, int mainHeader,
                                      int mainFooter) {
  Frame frame(device, mainHeader, mainFooter);
  if (!device) return frame.Fail("Adapter not found!", kNoDevice);
  // The image comes from a file, so unlike the live displays this one does not test for
  // maintenance mode. The device still supplies the header, the support check and the extended
  // flag.
  frame.Open(false);
  if (Unsupported(device)) return frame.Fail(UnsupportedText(device), kNoDevice);
  if (!path) return frame.Fail(nullptr, kNoDevice);
  long size = 0;
  const int sized = getFileSize(path, &size);
  if (sized != 0) return frame.Fail("Invalid input file!", sized);
  FILE *file = CoreOpenRegularStream(path, "rb", 0);
  if (!file) return frame.Fail(nullptr, 1);
  // A longer file holds the image in its first 512 bytes; a shorter one
  // holds no image.
  uint8_t image[kSfpImageBytes] = {0};
  // Reading is tried only if the file has at least 512 bytes. A smaller file leaves the count at 0
  // and takes the same exit as a short read, after the stream is closed.
  const size_t got = size >= static_cast<long>(sizeof image) ? fread(image, 1, sizeof image, file) : 0;
  fclose(file);
  if (got < sizeof image) return frame.Fail("Invalid DMI buffer size!", 0);
  // A nonzero mode prints the decoded fields as DisplayDMIDetailsHBA does; zero prints the
  // diagnostics as DisplayDMIGenHBA does.
  if (fieldMode)
    PrintSFP(image, kSfpImageBytes);
  else
    PrintDiagnostics(device, image);
  return frame.Succeed();
}

}  // extern "C"
