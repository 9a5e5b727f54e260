// Text and XML displays of the DCBX/ETS settings record.
#include "cnacfg/MpiDisplay.h"

#include <cstring>
#include <functional>
#include <string>

#include "cnacfg/CnaCfgSupport.h"
#include "cnacfg/MpiTableParams.h"
#include "cnacfg/XmlNicMpiParams.h"
#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/DeviceEnumeration.h"
#include "core/SupportedAdapters.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using cnacfg::Format;
using hbacore::DashLine;
using hbacore::LabelLine;

// A message of the displays: the status element in XML mode, else a line.
void Message(const std::string &text, int main, int hba) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(1, text.c_str(), 0, main, hba);
  else
    pafxPrint(text.c_str());
}

std::string Model(const SDMDevice *d) { return hbacore::DisplayModel(d); }

const char *TrueFalse(uint32_t v, const char *other) { return v == 1 ? "True" : v == 0 ? "False" : other; }

// The record in the output's form; the printer's or the emitter's status.
uint32_t Show(SDMDevice *device, const MpiConfigTableParams *record, uint32_t accessPort, int main) {
  if (bXmlOutPut) return static_cast<uint32_t>(XML_EmitNicMpiParams(device, record, accessPort, main, main != 0));
  return static_cast<uint32_t>(PrintNicMpiParams(device, record, accessPort));
}

void NotConverged(const SDMDevice *device, int main, int hba) {
  Message(Format("Selected HBA %u - %s is not a Converged Network adapter!", device->Instance, Model(device).c_str()),
          main, hba);
}

// Reads the record into a new buffer and shows it; failure: the text shown
// when the read fails.
uint32_t ReadAndShow(SDMDevice *device, const std::function<uint32_t(MpiConfigTableParams *)> &read,
                     const std::string &failure, uint32_t accessPort, int main, int hba) {
  MpiConfigTableParams *record = static_cast<MpiConfigTableParams *>(CoreZMalloc(sizeof(MpiConfigTableParams)));
  if (!record) {
    Message("Unable to allocate memory for temporary buffer!", main, hba);
    return 115;
  }
  uint32_t st = read(record);
  if (st)
    Message(failure, main, hba);
  else
    st = Show(device, record, accessPort, main);
  CoreFree(record);
  return st;
}

typedef uint32_t (*LaterFamilyRead)(SDMDevice *, MpiConfigTableParams *);

// The frame of the later families' displays: refusals, the read and the show.
uint32_t DisplayLaterFamily(SDMDevice *device, bool accepted, LaterFamilyRead read, int main, int hba) {
  if (!device) {
    Message("Adapter not found!", main, hba);
    return 8;
  }
  if (!isAdapterSupported(device, nullptr)) {
    Message(Format("Operation is not supported with current HBA %u (%s)!", device->Instance, Model(device).c_str()),
            main, hba);
    return 7;
  }
  if (!accepted) {
    NotConverged(device, main, hba);
    return 8;
  }
  return ReadAndShow(
      device, [&](MpiConfigTableParams *record) { return read(device, record); },
      Format("Error getting DCBX parameters for CNA %u (%s)!", device->Instance, Model(device).c_str()), 0, main,
      hba);
}

}  // namespace

extern "C" {

int PrintNicMpiParams(SDMDevice *device, const MpiConfigTableParams *p, uint32_t) {
  if (!device || !p) return 0;
  const size_t kWide = 54, kNarrow = 28;
  DashLine(kWide);
  pafxPrint("Data Center Bridging");
  DashLine(kWide);

  int result = 0;
  std::string hostName;
  HostInformation *host = CreateNewHostInformation();
  if (host) {
    result = GetHostInformation(host);
    hostName.assign(host->HostName, strnlen(host->HostName, sizeof host->HostName));
    DeleteHostInformation(host);
  }
  char description[129] = {0};
  GetAdapterDescription(device, description, sizeof description);
  LabelLine("Host Name", "%s", hostName.c_str());
  LabelLine("HBA Instance", "%u", device->Instance);
  LabelLine("HBA Model", "%s", Model(device).c_str());
  LabelLine("Node Name", "%s", hbacore::WwnText(sdm::Wwnn(device)).c_str());
  LabelLine("Port Name", "%s", hbacore::WwnText(sdm::Wwpn(device)).c_str());
  LabelLine("HBA Description", "%.128s", description);

  const uint8_t dcbx = CoreDeviceFamily(device)->dcbx;
  bool sanShare = dcbx == kDcbxEarliest || dcbx == kDcbxK9T;
  DashLine(kNarrow);
  pafxPrint("DCBX");
  pafxPrint("These DCBX values are the default card/local settings.\n"
            "To see the running/current settings, use the TLV option.");
  DashLine(kWide);
  LabelLine("DCBX Enable", "%s", TrueFalse(p->DCBXEnable, ""));
  LabelLine("Willing", "%s", TrueFalse(p->Willing, ""));
  static const char *const kPause[] = {"Disabled", "Standard", "Per Priority Pause"};
  LabelLine("Port Pause Type", "%s", p->PortPauseType <= 2 ? kPause[p->PortPauseType] : "");
  if (sanShare) {
    LabelLine("SAN Priority COS", "%u", p->SANPriorityCoS);
  } else {
    LabelLine("FCOE Priority COS", "%u", p->SANPriorityCoS);
    LabelLine("iSCSI Priority COS", "%u", p->iSCSIPriorityCoS);
  }

  DashLine(kNarrow);
  pafxPrint("ETS");
  pafxPrint("These ETS values are the default/local settings.\n"
            "To see the running/current settings, use the TLV option.\n"
            "Unused bandwidth are excluded.");
  DashLine(kWide);
  LabelLine("Priority Tx  Mode", "%s", p->PriorityTxtMode == 0 ? "Bandwidth" : p->PriorityTxtMode == 1 ? "Strict" : "");
  if (sanShare) {
    LabelLine("SAN Bandwidth Percent", "%u", p->SANBandwidthPerc);
  } else {
    for (int g = 0; g < 8; ++g) LabelLine(Format("Priority Group %d", g).c_str(), "%d", p->PriorityGroupBw[g]);
  }
  LabelLine("SAN Unused Bw To LAN", "%s", TrueFalse(p->SANUnusedBwToLAN, "N/A"));
  LabelLine("LAN Unused Bw To SAN", "%s", TrueFalse(p->LANUnusedBwToSAN, "N/A"));
  return result;
}

uint32_t DisplayNicMpiParameters(SDMDevice *device, uint32_t accessPort, int main, int hba) {
  if (!device) {
    Message("Adapter not found!", main, hba);
    return 8;
  }
  if (isVirtualPortHBA(device)) {
    Message(Format("Option not supported with NPIV port (WWPN %s)!", hbacore::WwnText(sdm::Wwpn(device)).c_str()),
            main, hba);
    return 286;
  }
  const uint8_t dcbx = CoreDeviceFamily(device)->dcbx;
  if (dcbx == kDcbxK9T) return DisplayNicK9TMpiParameters(device, main, hba);
  if (dcbx == kDcbxOrvia || dcbx == kDcbxTamra) return DisplayOrviaEPortParameters(device, main, hba);
  if (dcbx != kDcbxEarliest) {
    // Refused, not reported as shown.
    NotConverged(device, main, hba);
    return 8;
  }
  return ReadAndShow(
      device, [&](MpiConfigTableParams *record) { return GetMpiConfigTableParams(device, record, accessPort); },
      Format("Unable to retrieve current MPI config settings of HBA %u (%s)!", device->Instance,
             Model(device).c_str()),
      accessPort, main, hba);
}

uint32_t DisplayNicK9TMpiParameters(SDMDevice *device, int main, int hba) {
  return DisplayLaterFamily(device, device && isFCoECNA(device), GetK9TMpiConfigTableParams, main, hba);
}

uint32_t DisplayOrviaEPortParameters(SDMDevice *device, int main, int hba) {
  uint16_t id = device ? CoreGetDeviceId(device) : 0;
  return DisplayLaterFamily(device, id == 0x8031 || id == 0x8044, GetOrviaEPortConfigTableParams, main, hba);
}

}  // extern "C"
