// The engine's EDC chip commands over every port of the host.
#include <string>

#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/SdmDevice.h"
#include "core/VersionPredicates.h"
#include "diag/EdcChipset.h"
#include "diag/UserEdcOptions.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::kNoDevice;
constexpr int kNoneDone = 34;
constexpr int kVirtualPort = 286;
constexpr int kNotEdcBoard = 434;

enum class Walk { Update, Version, Status };

// Every adapter is walked: the per-port commands write into the walk's one
// document.
class AllAdapters {
 public:
  AllAdapters() : saved_(bAllHBA) { bAllHBA = 1; }
  ~AllAdapters() { bAllHBA = saved_; }
  AllAdapters(const AllAdapters &) = delete;
  AllAdapters &operator=(const AllAdapters &) = delete;

 private:
  int saved_;
};

void ShowError(const char *text, int header, int footer) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text, 0, header, footer);
  else
    pafxPrint(text);
}

bool Selected(Walk walk, SDMDevice *d) {
  if (isVirtualPortHBA(d) || isFCOeHBA(d) || !isVitesseEDCUpdateSupported(d)) return false;
  if (walk == Walk::Version) return true;
  if (CoreIsAdapterPortInMaintenanceMode(d)) return false;
  return walk == Walk::Status || (CheckPortUpdateOption(d, 0) & ~2) == 1;
}

int Run(Walk walk, SDMDevice *d, const UserEdcOptions &options) {
  switch (walk) {
    case Walk::Update:
      return UpdateAdapterEDCChipset(d, options.DeviceAddress, options.FilePath, options.FileSize);
    case Walk::Version:
      return DisplayAdapterEDCChipsetVersion(d, options.DeviceAddress);
    case Walk::Status:
      return DisplayAdapterEDCChipsetStatus(d, options.DeviceAddress);
  }
  return kNoDevice;
}

int WalkAll(Walk walk) {
  SDMDeviceList *list = GetMyDeviceList();
  if (!list || list->count == 0 || !list->head) {
    ShowError("No compatible HBA(s) found in current system !", 1, 1);
    return kNoDevice;
  }
  if (bXmlOutPut) XML_EmitMainHeader();
  AllAdapters all;
  const UserEdcOptions *options = GetUserEdcInputs();
  unsigned done = 0, looked = 0;
  bool failed = false;
  for (SDMDevice *d = list->head; d && !failed; d = d->next) {
    if (!Selected(walk, d)) continue;
    ++looked;
    if (!options) {
      // Nothing to act with: the walk ends as after a failure.
      ShowError("This feature is not available or disabled!", 0, 0);
      failed = true;
      break;
    }
    const int rc = Run(walk, d, *options);
    if (rc == 0)
      ++done;
    else if (rc != kVirtualPort && rc != kNotEdcBoard)
      failed = true;
  }
  CoreLogMessage(CORE_MSG_DEBUG, "EDC walk %d: %u of %u done (failed %d)", static_cast<int>(walk), done, looked,
                 failed ? 1 : 0);
  if (!failed) {
    if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return 0;
  }
  if (bXmlOutPut) {
    const std::string text =
        walk == Walk::Update
            ? hbacore::FormatText("Unable to update edc firmware to all HBAs (%d of %u completed)!",
                                  static_cast<int>(done), list->count)
            : hbacore::FormatText("Unable to update Flash to all HBAs (%u of %u completed)!", done, looked);
    XML_EmitStatusMessage(1, text.c_str(), 0, 0, 1);
  }
  return done == 0 ? kNoneDone : 0;
}

}  // namespace

extern "C" {

int UpdateEDCChipsetAllHBAs(void) { return WalkAll(Walk::Update); }

int DisplayEDCChipsetVersiontAllHBAs(void) { return WalkAll(Walk::Version); }

int DisplayEDCChipsetStatusAllHBAs(void) { return WalkAll(Walk::Status); }

}  // extern "C"
