#include "nvram/XmlBoot.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DriverCaps.h"
#include "nvram/BootNames.h"
#include "nvram/BootSettings.h"
#include "nvram/NVMeBootParams.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

using hbacore::FormatText;
using hbacore::NameText;

void Line(const std::string &text) { pafxPrint(text.c_str()); }

bool Selective() { return g_bIsIA64Host != 0 || g_MacOSXi386 != 0; }

void BootParamLine(const HBAParamsInfo *p) {
  if (Selective())
    Line(FormatText("\t\t<BootParam EnableSelectiveLogin=\"%d\" EnableSelectiveLUN=\"%d\" />",
                    static_cast<int>(p->EnableSelectiveLogin), static_cast<int>(p->EnableSelectiveLUN)));
  else
    Line(FormatText("\t\t<BootParam EnableSelectableBoot=\"%d\" />", static_cast<int>(p->EnableSelectableBoot)));
}

// Main header and HBA opening; the matching closing at destruction.
class Wrap {
 public:
  Wrap(bool format2, const SDMDevice *d, int main, int hba) : format2_(format2), main_(main), hba_(hba) {
    if (main_) (format2_ ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
    if (hba_) (format2_ ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(d, 1, 0);
  }
  void CloseHba() {
    if (hba_) (format2_ ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(nullptr, 0, 1);
    hba_ = 0;
  }
  ~Wrap() {
    CloseHba();
    if (main_) (format2_ ? XML_2_EmitMainFooter : XML_EmitMainFooter)();
  }
  Wrap(const Wrap &) = delete;
  Wrap &operator=(const Wrap &) = delete;

 private:
  bool format2_;
  int main_, hba_;
};

void UnsupportBody(bool format2, const SDMDevice *d, int main, int hba, const char *text, int statusFlag) {
  if (!d) return;
  if (main) (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(d, 1, 0);
  Line(format2 ? "<BootDeviceInfo>" : "<BootDevice>");
  Line("\t\t<Param EnableSelectableBoot=\"Unsupported\" />");
  Line("\t\t<BootDevice TargetWWPN=\"Unsupported\" LUNID=\"Unsupported\" />");
  Line(format2 ? "</BootDeviceInfo>" : "</BootDevice>");
  if (hba) (format2 ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(nullptr, 0, 1);
  if (statusFlag) {
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    (format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage)(0, buffer, 0, 0, 0);
  }
  if (main) (format2 ? XML_2_EmitMainFooter : XML_EmitMainFooter)();
}

void UefiParameters(const HBAParamsInfo *p) {
  Line("\t<UEFIBootParameters>");
  Line(FormatText("\t\t<BootParam SelectiveLogin=\"%d\" />", static_cast<int>(p->EnableSelectiveLogin)));
  Line(FormatText("\t\t<BootParam SelectiveLUNLogin=\"%d\" />", static_cast<int>(p->EnableSelectiveLUN)));
  Line(FormatText("\t\t<BootParam WorldLogin=\"%d\" />", static_cast<int>(p->ForceWorldLogin)));
  Line(FormatText("\t\t<BootParam AdapterDriver=\"%d\" />", p->DisableBIOS == 0 ? 1 : 0));
  Line(FormatText("\t\t<BootParam FabricAssignBootLUN=\"%d\" />", static_cast<int>(p->EnableFabricAssignBootLun)));
  Line("\t</UEFIBootParameters>");
}

std::string HexId(const uint8_t *id) {
  std::string out;
  for (int i = 0; i < 16; ++i) out += FormatText("%02x", id[i]);
  return out;
}

std::string Text(const char *raw, size_t size) { return std::string(raw, strnlen(raw, size)); }

}  // namespace

extern "C" {

void XML_PrintBootDeviceInfo(const SDMDevice *device, const HBAParamsInfo *params, void *ignored, int main, int hba) {
  if (bXmlOutPut2) {
    XML_2_PrintBootDeviceInfo(device, params, ignored, main, hba);
    return;
  }
  if (!device || !params) return;
  Wrap wrap(false, device, main, hba);
  BootParamLine(params);
  const bool set = !bootnames::IsZeroName(params->BootPortName);
  static const uint8_t kZero[8] = {0};
  const std::string node = NameText(set ? params->BootNodeName : kZero, 8);
  const std::string port = NameText(set ? params->BootPortName : kZero, 8);
  if (Selective() && set)
    Line(FormatText("\t\t<BootDevice TargetWWNN=\"%s\" TargetWWPN=\"%s\" LUNID=\"%d\" />", node.c_str(), port.c_str(),
                    static_cast<int>(params->BootLunNumber)));
  else
    Line(FormatText("\t\t<BootDevice TargetWWNN=\"%s\" TargetWWPN=\"%s\" LUNID=\"%u\" />", node.c_str(), port.c_str(),
                    static_cast<unsigned>(params->BootLunNumber)));
}

void XML_2_PrintBootDeviceInfo(const SDMDevice *device, const HBAParamsInfo *params, void *, int main, int hba) {
  if (!device || !params) return;
  Wrap wrap(true, device, main, hba);
  Line("<BootDeviceInfo>");
  BootParamLine(params);
  const bool set = !bootnames::IsZeroName(params->BootPortName);
  static const uint8_t kZero[8] = {0};
  Line(FormatText(set ? "\t\t<BootDevice TargetWWPN=\"%s\" LUNID=\"%u\"  />" : "\t\t<BootDevice TargetWWPN=\"%s\" LUNID=\"%u\" />",
                  NameText(set ? params->BootPortName : kZero, 8).c_str(), static_cast<unsigned>(params->BootLunNumber)));
  if (!Selective()) {
    nvramvar::ConstEntry entries[8];
    nvramvar::BootEntries(*params, entries);
    for (int n = 1; n <= 3; ++n)
      Line(FormatText("\t\t<Alt%dBootDevice TargetWWPN=\"%s\" LUNID=\"%u\"  />", n, NameText(entries[n].name, 8).c_str(),
                      static_cast<unsigned>(*entries[n].lun)));
  }
  Line("</BootDeviceInfo>");
}

void XML_PrintBootDeviceUnsupport(const SDMDevice *device, int main, int hba, const char *text, int statusFlag) {
  if (bXmlOutPut2) {
    XML_2_PrintBootDeviceUnsupport(device, main, hba, text, statusFlag);
    return;
  }
  UnsupportBody(false, device, main, hba, text, statusFlag);
}

void XML_2_PrintBootDeviceUnsupport(const SDMDevice *device, int main, int hba, const char *text, int statusFlag) {
  UnsupportBody(true, device, main, hba, text, statusFlag);
}

int XML_PrintBootFromSANParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params, int main, int hba) {
  if (!device || !params) return 8;
  const uint8_t mode = GetBfsConfigMode();
  CoreLogMessage(CORE_MSG_DEBUG, "DisplayNVRAMBootSettings: Boot Config Mode=%u BIOS=%u NVMeEnable=%u", mode,
                 CoreIsBiosAvailableWithAdapter(device), params->NVMeEnable);
  Wrap wrap(false, device, main, hba);
  if (!(mode & 2)) return 0;
  UefiParameters(params);
  Line("\t<UEFIBootDriveMapping>");
  nvramvar::ConstEntry entries[8];
  nvramvar::BootEntries(*params, entries);
  for (int n = 0; n < 8; ++n)
    Line(FormatText("\t\t<Drive%d WWPN=\"%s\" LUNID=\"%u\"  />", n, NameText(entries[n].name, 8).c_str(),
                    static_cast<unsigned>(*entries[n].lun)));
  Line("\t</UEFIBootDriveMapping>");
  return 0;
}

int XML_PrintNVMeBootFromSANParametersAndDriveMapping(SDMDevice *device, const HBAParamsInfo *params, int main,
                                                      int hba) {
  if (!device || !params) return 8;
  const uint8_t mode = GetBfsConfigMode();
  const uint32_t hasEfi = CoreIsEfiAvailableWithAdapter(device);
  CoreLogMessage(CORE_MSG_DEBUG, "XML_PrintNVMeBootFromSANParametersAndDriveMapping: Boot Config Mode=%d", mode);
  CoreLogMessage(CORE_MSG_DEBUG, "XML_PrintNVMeBootFromSANParametersAndDriveMapping: bAdapterHasEFI=%d",
                 static_cast<int>(hasEfi));
  Wrap wrap(false, device, main, hba);
  if (!(mode & 4)) return 0;
  UefiParameters(params);
  Line("\t<NVMESettings>");
  std::string hostNqn, hostId;
  uint8_t info[512] = {0};
  if (SDGetNVMeHostInfo(device->DeviceHandle, 0, info, sizeof info) == 0) {
    hostNqn = Text(reinterpret_cast<const char *>(info + 16), 256);
    hostId = HexId(info);
  }
  const auto hostLines = [&] {
    Line(FormatText("\t\t<FC NVME=\"%u\" />", static_cast<unsigned>(params->NVMeEnable)));
    hbacore::OutputLine().text("\t\t<Host NQN=\"").value(hostNqn).text("\" />").print();
    Line("\t\t<Host ID=\"" + hostId + "\" />");
  };
  std::unique_ptr<FcNVMeBootParams> block(new (std::nothrow) FcNVMeBootParams());
  if (!block) {
    hostLines();
    Line("\t</NVMESettings>");
    return 0;
  }
  const uint32_t st = GetNVMeBootDeviceEntries(device, block.get());
  if (st == 0 && isValidNVMeParamsSignature(block->Signature)) {
    hostNqn = Text(block->HostNQN, sizeof block->HostNQN);
    hostId = HexId(block->HostID);
  } else {
    memset(block.get(), 0, sizeof *block);
  }
  hostLines();
  if (hasEfi)
    for (int i = 0; i < 8; ++i) {
      const FcNVMeBootEntry &e = block->BootEntry[i];
      hbacore::OutputLine()
          .text("\t\t<Storage ID=\"%d\" Enabled=\"%d\" WWPN=\"%s\" WWNN=\"%s\"  NQN=\"", i, e.TargetFlags,
                NameText(e.TargetWWPN, 8).c_str(), NameText(e.TargetWWNN, 8).c_str())
          .value(Text(e.TargetNQN, sizeof e.TargetNQN))
          .text("\" ControllerID=\"%x\" NamespaceID=\"%x\" />", e.TargetCtrlID, e.TargetNSID)
          .print();
    }
  Line("\t</NVMESettings>");
  return static_cast<int>(st);
}

}  // extern "C"
