// DCBX and ETS elements.
#include "cnacfg/XmlNicMpiParams.h"

#include <cstdarg>
#include <cstdio>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "output/XmlFrame.h"

namespace {

// Writes one port's settings record as a DCBX element and an ETS element, line by line to the
// console sink. The two flags choose whether the document header and status footer and the adapter
// header and footer are wrapped around them. The family's dcbx trait selects which attributes
// appear.
void Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char *format, ...) {
  // Output beyond 255 characters is cut; no line break is added.
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  pafxPrint(text);
}

const char *OnOff(uint32_t v, const char *other) { return v == 0 ? "Disabled" : v == 1 ? "Enabled" : other; }

}  // namespace

extern "C" {

int XML_EmitNicMpiParams(const SDMDevice *device, const MpiConfigTableParams *p, uint32_t, int mainFlag,
                         int hbaFlag) {
  if (!device || !p) {
    if (mainFlag) XML_EmitMainHeader();
    // The footer follows the main flag, so the document stays whole.
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, 0, mainFlag);
    return 8;
  }
  int32_t type = CoreGetVCXType(device);
  if (mainFlag) XML_EmitMainHeader();
  if (hbaFlag) XML_EmitHBAHeaderFooter(device, 1, 0);
  Line("\t\t<DCBX>");
  Line("\t\t\t<Parameters ");
  // Values above 1 drop the attribute, so the empty fallback is not printed.
  if (p->DCBXEnable <= 1) Line("\t\t\tDCBXEnable=\"%s\"", OnOff(p->DCBXEnable, ""));
  if (p->Willing <= 1) Line("\t\t\tWilling=\"%s\"", OnOff(p->Willing, ""));
  static const char *const kPause[] = {"Disabled", "Standard", "Per Priority Pause"};
  // Guards the index into kPause; other values appear as numbers.
  if (p->PortPauseType <= 2)
    Line("\t\t\tPortPauseType=\"%s\"", kPause[p->PortPauseType]);
  else
    Line("\t\t\tPortPauseType=\"%u\"", p->PortPauseType);
  const uint8_t dcbx = CoreFamilyTraits(type)->dcbx;
  if (dcbx == kDcbxEarliest || dcbx == kDcbxK9T) {
    // The last attribute of each branch carries the "/>" that ends Parameters, so a new attribute
    // must go before it.
    Line("\t\t\tSANPriorityCoS=\"%u\"/>", p->SANPriorityCoS);
  } else {
    Line("\t\t\tFCoEPriorityCoS=\"%u\"", p->SANPriorityCoS);
    Line("\t\t\tiSCSIPriorityCoS=\"%u\"/>", p->iSCSIPriorityCoS);
  }
  Line("\t\t</DCBX>");
  Line("\t\t<ETS>");
  Line("\t\t\t<Parameters ");
  Line("\t\t\tPriorityTxMode=\"%s\"", p->PriorityTxtMode == 1 ? "Strict" : "Bandwidth");
  // Tamra differs between the two tests: separate FCoE and iSCSI priorities above, but one SAN
  // bandwidth here.
  if (dcbx == kDcbxEarliest || dcbx == kDcbxK9T || dcbx == kDcbxTamra) {
    Line("\t\t\tSANBandwidthPercent=\"%u\"", p->SANBandwidthPerc);
  } else {
    for (int g = 0; g < 8; ++g) Line("\t\t\tPriorityGroup%d=\"%d\"", g, p->PriorityGroupBw[g]);
  }
  Line("\t\t\tSANUnusedBwToLAN=\"%s\"", OnOff(p->SANUnusedBwToLAN, "Unknown"));
  Line("\t\t\tLANUnusedBwToSAN=\"%s\"/>", OnOff(p->LANUnusedBwToSAN, "Unknown"));
  Line("\t\t</ETS>");
  // Closed in reverse order of opening.
  if (hbaFlag) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  if (mainFlag) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
  return 0;
}

}  // extern "C"
