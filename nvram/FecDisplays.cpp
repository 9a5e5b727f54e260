#include "nvram/FecDisplays.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/AdapterList.h"
#include "core/AdapterPredicates.h"
#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/FwPrivateStats.h"
#include "core/LibraryStatus.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "nvram/FecSettings.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::kMaintenanceMode;
const uint32_t kNotSupported = 7;
const uint32_t kNoMemory = 115;
const uint32_t kNotAllowed = 311;
const uint32_t kOldFirmware = 310;
const uint32_t kNoRecord = 9;
using hbacore::kNoDevice;
const uint8_t kNotRead = 0xFE;
const size_t kPortSpeed = 52;  // port property: speed code
const uint32_t kStatsSize = 512;
const size_t kCorrected = 232;
const size_t kUncorrected = 236;

using hbacore::FormatText;

std::string Model(const SDMDevice *d) { return hbacore::StoredModel(d); }
using hbacore::PortNumberOf;
using hbacore::StoredSerial;
std::string Serial(const SDMDevice *d) { return StoredSerial(d); }
uint32_t SpeedCode(const SDMDevice *d) { return sdm::Get32(d->DevicePortProperty, kPortSpeed); }
uint8_t PortOf(const SDMDevice *d) { return PortNumberOf(d); }
uint32_t Fail(uint32_t status, const std::string &text) { return hbacore::EngineRefusal(status, text); }

uint32_t Maintenance(const SDMDevice *d) {
  return Fail(kMaintenanceMode, FormatText("Command not supported when adapter port in maintenance mode (HBA %d - %s)!",
                                           static_cast<int>(d->Instance), Model(d).c_str()));
}
uint32_t Unsupported(const SDMDevice *d) {
  return Fail(kNotSupported,
              FormatText("Option is not supported with current HBA %u (%s)!", d->Instance, Model(d).c_str()));
}
uint32_t NotAllowed(const SDMDevice *d) {
  return Fail(kNotAllowed,
              FormatText("Command aborted. Enabling or disabling FEC setting is not allowed with HBA %u (%s)",
                         d->Instance, Model(d).c_str()));
}

// The record of one read or change, identity from the adapter list entry
// when the port has one.
FecDataInfo *NewRecord(SDMDevice *d, uint8_t command, int allPorts) {
  FecDataInfo *r = static_cast<FecDataInfo *>(CoreZMalloc(sizeof(FecDataInfo)));
  if (!r) return nullptr;
  r->FECPort1 = r->FECPort2 = r->FECPort3 = r->FECPort4 = kNotRead;
  r->Command = command;
  r->PortNumber = allPorts ? 0 : PortOf(d);
  r->ChipRevision = sdm::ChipRevision(d);
  memcpy(r->WWPN, sdm::Wwpn(d), 8);
  hbacore::AdapterIdentity(d, &r->Instance, r->Model, r->SerialNumber);
  return r;
}

// The FEC byte of a port: "Enabled" for 1, "Disabled" for 0, null otherwise.
const char *FecText(FecDataInfo *r, unsigned port) {
  const uint8_t *b = FecDataInfoPort(r, port);
  if (!b) return nullptr;
  return *b == 1 ? "Enabled" : *b == 0 ? "Disabled" : nullptr;
}

// The XML data rate: no label for 64 Gb or faster codes.
const char *XmlRate(uint32_t code) { return code > 0x32 ? "Unknown" : FecSpeedLabel(code); }

void PortHeader(const SDMDevice *port, const std::string &model, const std::string &serial) {
  pafxPrint(std::string(27, '-').c_str());
  pafxPrint(FormatText("%s (SN %s) ", model.c_str(), serial.c_str()).c_str());
  pafxPrint(FormatText("Link Speed: %s", FecSpeedLabel(SpeedCode(port))).c_str());
  pafxPrint(std::string(27, '-').c_str());
}

// The two counters of a port's statistics block, 0 when the read fails.
uint32_t ReadCounters(SDMDevice *d, uint8_t *block, double *corrected, double *uncorrected) {
  memset(block, 0, kStatsSize);
  const uint32_t st = GetAdapterFwPrivateStatsData(d, block, kStatsSize);
  *corrected = st ? 0.0 : static_cast<double>(sdm::Get32(block, kCorrected));
  *uncorrected = st ? 0.0 : static_cast<double>(sdm::Get32(block, kUncorrected));
  return st;
}

void CounterLines(const SDMDevice *port, const SDMDevice *named, double corrected, double uncorrected) {
  pafxPrint(std::string(27, '-').c_str());
  pafxPrint(FormatText("%s (SN %s) ", Model(named).c_str(), Serial(named).c_str()).c_str());
  pafxPrint(FormatText("Port %u Instance %u", static_cast<unsigned>(PortOf(port)), named->Instance).c_str());
  pafxPrint(FormatText("Link Speed: %s", FecSpeedLabel(SpeedCode(port))).c_str());
  pafxPrint(std::string(27, '-').c_str());
  pafxPrint(FormatText("Received Correctable FEC Errors  : %E", corrected).c_str());
  pafxPrint(FormatText("Received Uncorrectable FEC Errors: %E", uncorrected).c_str());
}

bool FecPort(const SDMDevice *d) { return hbacore::FecFamily(d); }

uint32_t EveryAdapter(int allPorts, const std::function<uint32_t(SDMDevice *)> &run) {
  return hbacore::EveryAdapterPort(allPorts, FecPort, run, 0);
}

}  // namespace

namespace hbacore {

std::string StoredSerial(const SDMDevice *d) {
  return std::string(sdm::SerialNumber(d), strnlen(sdm::SerialNumber(d), 32));
}

uint8_t PortNumberOf(const SDMDevice *d) { return static_cast<uint8_t>(GetPortIndex(d)); }

const char *PortSpeedLabel(const SDMDevice *d) { return FecSpeedLabel(SpeedCode(d)); }

uint32_t EngineRefusal(uint32_t status, const std::string &text, int wrap) {
  if (bXmlOutPut)
    XML_EmitStatusMessage(static_cast<int>(status), text.c_str(), 0, wrap, wrap);
  else
    pafxPrint(text.c_str());
  return status;
}

uint32_t EveryAdapterPort(int allPorts, bool (*family)(const SDMDevice *),
                          const std::function<uint32_t(SDMDevice *)> &run, uint32_t none) {
  uint32_t last = none;
  std::string previous;
  bool first = true;
  for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
    if (CoreIsAdapterPortInMaintenanceMode(d) || isVirtualPortHBA(d) || !family(d)) continue;
    const std::string serial = StoredSerial(d);
    if (allPorts && !first && serial == previous) continue;
    first = false;
    previous = serial;
    last = run(d);
  }
  return last;
}

void AdapterIdentity(SDMDevice *d, uint32_t *instance, char (&model)[32], char (&serial)[32]) {
  const AdapterNode *entry = FindAdapterInAdapterListBySDMDevice(d);
  *instance = entry ? entry->Instance : d->Instance;
  snprintf(model, sizeof model, "%s",
           entry ? std::string(entry->Model, strnlen(entry->Model, 32)).c_str() : StoredModel(d).c_str());
  snprintf(serial, sizeof serial, "%s",
           entry ? std::string(entry->SerialNumber, strnlen(entry->SerialNumber, 32)).c_str()
                 : StoredSerial(d).c_str());
}

}  // namespace hbacore

extern "C" {

const char *FecSpeedLabel(uint32_t code) {
  switch (code) {
    case 0x01: return "1 Gbps";
    case 0x02: return "2 Gbps";
    case 0x03: return "Auto";
    case 0x04: return "4 Gbps";
    case 0x08: return "8 Gbps";
    case 0x10: return "10 Gbps";
    case 0x16: return "16 Gbps";
    case 0x20: return "20 Gbps";
    case 0x32: return "32 Gbps";
    case 0x64: return "64 Gbps";
    default: return "Unknown";
  }
}

uint32_t XML_EmitDisplayAdapterFECInfo(SDMDevice *device, FecDataInfo *info, int mainHeader, int hbaElement) {
  if (!info) {
    XML_EmitStatusMessage(static_cast<int>(kNoRecord), "Unable to query adapter FEC status info!", 0, mainHeader,
                          mainHeader);
    return kNoRecord;
  }
  hbacore::XmlResultFrame frame(false, device, mainHeader, hbaElement);
  pafxPrint("<FECInfo>");
  auto port = [&](const SDMDevice *d, bool rate) {
    const unsigned n = PortOf(d);
    pafxPrint("<Port>");
    pafxPrint(FormatText("<PortNumber>%d</PortNumber>", static_cast<int>(n)).c_str());
    hbacore::OutputLine().text("<Model>").value(info->Model).text("</Model>").print();
    hbacore::OutputLine().text("<SerialNumber>").value(info->SerialNumber).text("</SerialNumber>").print();
    if (rate) pafxPrint(FormatText("<ActualDataRate>%s</ActualDataRate>", XmlRate(SpeedCode(d))).c_str());
    const uint8_t *b = FecDataInfoPort(info, n);
    pafxPrint(FormatText("<FEC>%s</FEC>", b && *b == 1 ? "Enabled" : "Disabled").c_str());
    pafxPrint("</Port>");
  };
  if (info->PortNumber == 0 && device) {
    const std::string serial = Serial(device);
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next)
      if (Serial(d) == serial && !isVirtualPortHBA(d)) port(d, true);
  } else if (device) {
    port(device, PortOf(device) == 1);
  }
  pafxPrint("</FECInfo>");
  return 0;
}

uint32_t DisplayAdapterHostFECSupportInfo(SDMDevice *device, int allPorts, int mainHeader, int hbaElement) {
  if (!device) return 0;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return Maintenance(device);
  if (!hbacore::FecFamily(device)) return Unsupported(device);
  FecDataInfo *r = NewRecord(device, 0, allPorts);
  if (!r) return Fail(kNoMemory, "Unable to allocate memory!");
  uint32_t st = GetAdapterFECSupportInfo(device, r);
  if (st) {
    Fail(st, FormatText("Unable to read current FEC settings of HBA %u %s", r->Instance, r->Model));
  } else if (bXmlOutPut) {
    st = XML_EmitDisplayAdapterFECInfo(device, r, mainHeader, hbaElement);
  } else if (!allPorts) {
    if (const char *t = PortOf(device) == r->PortNumber ? FecText(r, r->PortNumber) : nullptr)
      pafxPrint(FormatText("HBA %u %s Port %u %s FEC setting: %s", r->Instance, r->Model,
                           static_cast<unsigned>(r->PortNumber), r->SerialNumber, t)
                    .c_str());
  } else {
    const std::string serial = Serial(device);
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (Serial(d) != serial || isVirtualPortHBA(d)) continue;
      PortHeader(d, Model(d), serial);
      pafxPrint("=======");
      pafxPrint(FormatText("Port %d: ", static_cast<int>(PortOf(d))).c_str());
      pafxPrint("=======");
      if (const char *t = FecText(r, PortOf(d))) pafxPrint(FormatText("FEC: %s", t).c_str());
    }
  }
  CoreFree(r);
  return st;
}

uint32_t DisplayAllAdaptersHostFECSupportInfo(int allPorts) {
  if (bXmlOutPut) XML_EmitMainHeader();
  const uint32_t last =
      EveryAdapter(allPorts, [&](SDMDevice *d) { return DisplayAdapterHostFECSupportInfo(d, allPorts, 0, 1); });
  if (bXmlOutPut) {
    if (last == 0)
      XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    else
      XML_EmitStatusMessage(static_cast<int>(last), "Unable to find HBA that supports this feature.", 0, 0, 1);
  }
  return last;
}

uint32_t ConfigureAdapterHostFECSupport(SDMDevice *device, int option, int allPorts) {
  if (!device) return 0;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return Maintenance(device);
  if (!hbacore::FecFamily(device) || isMezzHBA(device)) return Unsupported(device);
  const uint32_t speed = SpeedCode(device);
  if (speed != 0x16 && speed != 0) return NotAllowed(device);
  FecDataInfo *r = NewRecord(device, 1, allPorts);
  if (!r) return Fail(kNoMemory, "Unable to allocate memory!");
  const uint8_t value = static_cast<uint8_t>(option);
  if (allPorts)
    r->FECPort1 = r->FECPort2 = r->FECPort3 = r->FECPort4 = value;
  else if (uint8_t *b = FecDataInfoPort(r, r->PortNumber))
    *b = value;
  const uint32_t st = ConfigureAdapterFECSupport(device, r);
  CoreFree(r);
  if (st != 0 && st != 201) return NotAllowed(device);
  if (bXmlOutPut)
    XML_EmitStatusMessage(0, "Successful, please reboot for the change to take effect.", 1, 1, 1);
  else
    pafxPrint("Successful, please reboot for the change to take effect.");
  return st;
}

uint32_t ConfigureAllAdaptersHostFECSupport(int option, int allPorts) {
  return EveryAdapter(allPorts, [&](SDMDevice *d) { return ConfigureAdapterHostFECSupport(d, option, allPorts); });
}

uint32_t XML_EmitDisplayAdapterRcvdFECErrorCounters(SDMDevice *device, int allPortsForm, int mainHeader,
                                                    int hbaElement, double corrected, double uncorrected) {
  if (!device) {
    if (mainHeader)
      XML_EmitStatusMessage(static_cast<int>(kNoDevice), "No compatible HBA(s) found in current system !", 0, 1, 1);
    else
      pafxPrint("No compatible HBA(s) found in current system !");
    return kNoDevice;
  }
  hbacore::XmlResultFrame frame(false, device, mainHeader, hbaElement);
  pafxPrint("<FECStats>");
  pafxPrint("<Port>");
  const std::string number = FormatText("<PortNumber>%d</PortNumber>", static_cast<int>(PortOf(device)));
  const std::string rate = FormatText("<ActualDataRate>%s</ActualDataRate>", FecSpeedLabel(SpeedCode(device)));
  hbacore::OutputLine model;
  model.text("<Model>").value(Model(device)).text("</Model>");
  hbacore::OutputLine serial;
  serial.text("<SerialNumber>").value(Serial(device)).text("</SerialNumber>");
  pafxPrint(number.c_str());
  if (allPortsForm) {
    model.print();
    serial.print();
    pafxPrint(rate.c_str());
  } else {
    serial.print();
    pafxPrint(rate.c_str());
    model.print();
  }
  pafxPrint(FormatText("<RcvdCorrFECErrors>%E</RcvdCorrFECErrors>", corrected).c_str());
  pafxPrint(FormatText("<RcvdUncorrFECErrors>%E</RcvdUncorrFECErrors>", uncorrected).c_str());
  pafxPrint("</Port>");
  pafxPrint("</FECStats>");
  return 0;
}

uint32_t DisplayAdapterFECErrorCounters(SDMDevice *device, int allPorts, int mainHeader, int hbaElement) {
  if (!device) return 0;
  if (CoreIsAdapterPortInMaintenanceMode(device)) return Maintenance(device);
  if (!hbacore::FirmwareWithFec(device))
    return Fail(kOldFirmware,
                FormatText("Unsupported firmware on HBA %u (%s)", device->Instance, Model(device).c_str()));
  if (!allPorts && !hbacore::FecFamily(device)) return Unsupported(device);
  uint8_t *block = static_cast<uint8_t *>(CoreZMalloc(kStatsSize));
  if (!block) return Fail(kNoMemory, "Unable to allocate memory!");
  double corrected = 0, uncorrected = 0;
  uint32_t st = 0;
  if (!allPorts) {
    st = ReadCounters(device, block, &corrected, &uncorrected);
    if (bXmlOutPut)
      XML_EmitDisplayAdapterRcvdFECErrorCounters(device, 0, mainHeader, hbaElement, corrected, uncorrected);
    else
      CounterLines(device, device, corrected, uncorrected);
  } else {
    if (bXmlOutPut && mainHeader) XML_EmitMainHeader();
    const std::string serial = Serial(device);
    for (SDMDevice *d = GetMyDeviceList()->head; d; d = d->next) {
      if (Serial(d) != serial || !hbacore::FecFamily(d)) continue;
      st = ReadCounters(d, block, &corrected, &uncorrected);
      if (bXmlOutPut)
        XML_EmitDisplayAdapterRcvdFECErrorCounters(d, 1, 0, hbaElement, corrected, uncorrected);
      else
        CounterLines(d, device, corrected, uncorrected);
    }
    if (bXmlOutPut) XML_EmitStatusMessage(0, nullptr, 0, 0, mainHeader);
  }
  CoreFree(block);
  return st;
}

}  // extern "C"
