#include "cli/XmlFcoeFabric.h"

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/DeviceEnumeration.h"
#include "core/Discovery.h"
#include "output/XmlFrame.h"

using hbacore::OutputLine;

namespace {

constexpr int kAddressingFpma = 0x8000;

void Version(const char *name, const FCoEFirmwareVersion *v) {
  const FCoEFirmwareVersion zero{0, 0, 0};
  if (!v) v = &zero;
  OutputLine().text("%s=\"%02d.%02d.%02d\"", name, v->Major, v->Minor, v->SubMinor).print();
}

}  // namespace

extern "C" {

int XML_EmitPrintFCoEGenInfo(SDMDevice *device, int vlanId, int addressingMode, const uint8_t *macAddress,
                             const FCoEFirmwareVersion *mpiVersion, const FCoEFirmwareVersion *edcVersion, int main,
                             int hba) {
  if (!device) {
    XML_EmitStatusMessage(1, "No compatible HBA(s) found in current system !", 0, main, main);
    return 8;
  }
  if (device->NotificationStatus == 0) GetHBADevicePortStatus(device);
  hbacore::XmlResultFrame frame(false, device, main, hba);
  pafxPrint("<FCoE>");
  pafxPrint("<GenenalInfo ");
  if (!isVirtualPortHBA(device) && !isK9THBA(device)) {
    Version("MPIFwVersion", mpiVersion);
    if (CoreDeviceFamilyHas(device, kTraitEdcVersion) && isEDCUpdateSupported(device)) Version("EDCFWVersion", edcVersion);
  }
  const uint8_t none[6] = {0, 0, 0, 0, 0, 0};
  OutputLine().text("VNPortMacAddress=\"%s\"", hbacore::NameText(macAddress ? macAddress : none, 6).c_str()).print();
  OutputLine().text("VLANId=\"%u\"", static_cast<unsigned>(vlanId)).print();
  OutputLine().text("MaxFrameSize=\"%u %s\"", 2500u, "Baby Jumbo").print();
  OutputLine().text("AddressingMode=\"%s\"/>", addressingMode == kAddressingFpma ? "FPMA" : "SPMA").print();
  pafxPrint("</FCoE>");
  return 0;
}

int XML_EmitGetKeenSANFCStatus(SDMDevice *device, int state, int main, int hba) {
  hbacore::XmlResultFrame frame(false, device, main, hba);
  pafxPrint("<KeenSANInfo>");
  OutputLine().text("<KeenSAN>%s</KeenSAN>", (state & 0xFF) == 1 ? "Enabled" : "Disabled").print();
  pafxPrint("</KeenSANInfo>");
  return 0;
}

}  // extern "C"
