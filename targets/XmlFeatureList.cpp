/*
 * Turns a linked list of driver feature results into a single Info element inside DriverSettings.
 * The results may arrive in any order, so each is first formatted into a fixed slot and the slots
 * are printed afterwards; the first slot carries the opening of the element and the last its
 * closing. Both exported functions end in FeatureList, which differs between formats in its frames
 * and in when NewOnly is shown.
 */
#include "targets/XmlFeatureList.h"

#include <string>

#include "core/CoreConsole.h"
#include "core/LibraryStatus.h"
#include "core/PortIdentity.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/DriverFeatures.h"

namespace {

using hbacore::kNoDevice;
constexpr int kNoList = 101;

int FeatureList(bool format2, const SDMDevice *device, FeatureResult **list, int main, int hba) {
  // Both checks come before the first output, so a refused call leaves no half-written document.
  if (!device) return kNoDevice;
  if (!list) return kNoList;
  if (main) (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(device, 1, 0);
  // In display order: feature id and its attribute.
  static const struct {
    uint32_t id;
    const char *format;
  } kLines[] = {{2, "\t\t<Info PersistentPlusNew=\"%s\""}, {1, "\t\tPersistentOnly=\"%s\""},
                {16, "\t\tNewOnly=\"%s\""},                {4, "\t\tBindbyWWPN=\"%s\""},
                {8, "\t\tBindbyPortID=\"%s\"/>"}};
  std::string lines[5];
  for (const FeatureResult *n = *list; n; n = n->next) {
    for (size_t i = 0; i < 5; ++i) {
      // Features with other ids are passed over. If an id occurs twice, the later node overwrites
      // the slot.
      if (kLines[i].id != driver_features::Id(n)) continue;
      char b[256];
      // Only a current value of 1 reads as "Enable"; 0, 2 or anything else reads as "Disable".
      snprintf(b, sizeof b, kLines[i].format, driver_features::Current(n) == 1 ? "Enable" : "Disable");
      lines[i] = b;
    }
  }
  // A feature the driver did not report keeps the element's opener and
  // closer, so the document stays well formed.
  if (lines[0].empty()) lines[0] = "\t\t<Info";
  if (lines[4].empty()) lines[4] = "\t\t/>";
  // Format 1 shows NewOnly just for drivers whose version carries this mark, while format 2 shows
  // it regardless.
  bool newOnly = format2 || hbacore::DriverVersionHas(device, "-fo");
  pafxPrint("<DriverSettings>");
  for (size_t i = 0; i < 5; ++i)
    if (kLines[i].id != 16 || newOnly) pafxPrint(lines[i].c_str());
  pafxPrint("</DriverSettings>");
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(nullptr, 0, 1);
  if (main) (format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage)(0, nullptr, 0, 0, 1);
  return 0;
}

}  // namespace

extern "C" {

int XML_EmitHBAFeatureList(const SDMDevice *device, FeatureResult **list, int main, int hba) {
  if (bXmlOutPut2) return XML_2_EmitHBAFeatureList(device, list, main, hba);
  return FeatureList(false, device, list, main, hba);
}

int XML_2_EmitHBAFeatureList(const SDMDevice *device, FeatureResult **list, int main, int hba) {
  return FeatureList(true, device, list, main, hba);
}

}  // extern "C"
