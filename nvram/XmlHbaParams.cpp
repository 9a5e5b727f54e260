// The Param element of a port's HBA parameters.
#include "nvram/XmlHbaParams.h"

#include <cstring>
#include <string>

#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/PortIdentity.h"
#include "core/VersionPredicates.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

namespace {

using hbacore::OutputLine;

constexpr size_t kNodeOptionRomVersion = 216;  // node property: option-ROM version text

void Line(const char *format, int value) { OutputLine().text(format, value).print(); }
void Na(const char *name) { OutputLine().text("%s=\"N/A\"", name).print(); }
int V(uint32_t v) { return static_cast<int>(v); }

bool FcodeOptionRom(const SDMDevice *d) {
  char raw[33] = {0};
  memcpy(raw, d->DeviceNodeProperty + kNodeOptionRomVersion, 32);
  char text[64] = {0};
  CleanStr(raw, text);
  return isFcodeVersion(text) != 0;
}

int Emit(bool format2, SDMDevice *d, const HBAParamsInfo *p, int mainFlag, int hbaFlag) {
  auto status = format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage;
  if (!d || !p) {
    status(1, "No compatible HBA(s) found in current system !", 0, 0, 0);
    return 8;
  }
  if (isVirtualPortHBA(d)) {
    const std::string text = "Ignored virtual HBA (" + hbacore::NameText(sdm::Wwpn(d), 8) + ")!";
    status(1, text.c_str(), 0, 0, 0);
    return 286;
  }
  const int32_t lumenfly = isLumenflyAdapter(d);
  const int32_t type = CoreGetVCXType(d);
  auto has = [type](AdapterFamilyTrait t) { return CoreFamilyHas(type, t) != 0; };
  const bool older = !has(kTrait4GbOrNewer);
  hbacore::XmlResultFrame frame(format2, d, mainFlag, hbaFlag);
  OutputLine().text("<Param ").print();
  Line("ConnectionOption=\"%d\"", lumenfly > 0 ? 2 : V(p->ConnetionOptions));
  int rate = V(p->DataRate);
  if (lumenfly == 1 || lumenfly == 2)
    rate = lumenfly;
  else if (isTolvaneHBA(d))
    rate = 3;
  else if (isFCoECNA(d) && p->DataRate <= 3)
    rate = 4;
  Line("DataRate=\"%d\"", rate);
  Line("FrameSize=\"%d\"", lumenfly > 0 ? 2048 : V(p->FrameSize));
  if (lumenfly == 0) Line("HardLoopID=\"%d\"", V(p->HardLoopId));
  Line("LoopResetDelay=\"%d\"", V(p->LoopResetDelay));
  if (!FcodeOptionRom(d) && (!g_bIsIA64Host || older))
    Line("EnableHostAdapterBIOS=\"%d\"", p->DisableBIOS == 0 ? 1 : 0);
  if (lumenfly == 0) Line("EnableHardLoopId=\"%d\"", V(p->EnableHardLoopId));
  Line("FibreChannelTapeSupport=\"%d\"", V(p->EnableFibreChannelTapeSupport));
  if (lumenfly == 0) {
    const uint16_t id = sdm::DeviceId(d);
    const bool shown = format2 ? id == 0x2310 || id == 0x2312 : has(kTraitOperationModeShown);
    if (shown) {
      Line("OperationMode=\"%d\"", V(p->OperationMode));
      Line("IntDelayTimer=\"%d\"", V(p->InterruptDelayTimer));
    }
  }
  if (format2 || has(kTraitExecutionThrottleXml)) Line("ExecutionThrottle=\"%d\"", V(p->ExecutionThrottle));
  if (older) {
    Line("EnableExtendedLogging=\"%d\"", V(p->EnableExtendedLogging));
    Line("LoginRetryCount=\"%d\"", V(p->LoginRetryCount));
    Line("EnableLipReset=\"%d\"", V(p->EnableLipReset));
  } else {
    Line("LoginRetryCount=\"%d\"", V(p->LoginRetryCount));
  }
  Line("PortDownRetryCount=\"%d\"", V(p->PortDownRetryCount));
  Line("EnableLipFulllogin=\"%d\"", V(p->EnableLipFullLogin));
  Line("LinkDownTimeout=\"%d\"", V(p->LinkDownTimeout));
  Line("EnableTargetReset=\"%d\"", V(p->EnableTargetReset));
  Line("LUNsPerTarget=\"%d\"", V(p->MaxLunsPerTarget));
  if (isCNAWithLROptionEnable(d)) {
    Line("EnableLR=\"%d\"", V(p->EnableLRBit));
    if (isAdapterLRType(d))
      Line("EnableDistanceSupport=\"%d\"", V(p->EnableDistanceSupport));
    else
      Na("EnableDistanceSupport");
  }
  if (has(kTraitFabricAssign) && isBrocadeFeatureUnSupportedAdapters(d))
    Na("EnableFabricAssignedWWN");
  else
    Line("EnableFabricAssignedWWN=\"%d\"", V(p->EnableFabricAssignWWN));
  if (!has(kTraitNvram32GbVariables))
    Na("PreferFCP");
  else
    Line("PreferFCP=\"%d\"", V(p->PreferFCP));
  if (!format2) {
    if (CheckFeatureSupport(d, kFeatureCongestionMgmt) == 1)
      Line("HSCMSupport=\"%d\"", p->DisableSCM == 0 ? 1 : 0);
    else
      Na("HSCMSupport");
    if (CoreIsDriverWithVirtualLaneSupport(d))
      Line("VirtualLane=\"%d\"", has(kTraitFeatureVirtualLane) ? p->EnableVirtualLane : 0);
    else
      Na("VirtualLane");
  }
  OutputLine().text(" />").print();
  return 0;
}

}  // namespace

extern "C" {

int XML_EmitHbaParametersSettingInfo(SDMDevice *device, const HBAParamsInfo *params, int, int mainFlag,
                                     int hbaFlag) {
  if (bXmlOutPut2) return XML_2_EmitHbaParametersSettingInfo(device, params, 1, mainFlag, hbaFlag);
  return Emit(false, device, params, mainFlag, hbaFlag);
}

int XML_2_EmitHbaParametersSettingInfo(SDMDevice *device, const HBAParamsInfo *params, int, int mainFlag,
                                       int hbaFlag) {
  return Emit(true, device, params, mainFlag, hbaFlag);
}

int XML_2_EmitAllHbaParametersSettingInfo(int mainFlag) {
  if (mainFlag) {
    XML_2_EmitMainHeader();
    XML_2_EmitMainFooter();
  }
  return 0;
}

}  // extern "C"
