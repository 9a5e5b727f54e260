// The port information command: the port's text block and its framing.
#include "plugin/port/PhysicalPortInfoCmdsProcessor.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ByteOrder.h"
#include "flash/FlashComponentsVersion.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"

namespace {

constexpr char kClass[] = "PhysicalPortInfoCmdsProcessor";
constexpr char kStrPortInformation[] = "PortInformation";
constexpr char kStrPortInfo[] = "PortInfo";
constexpr char kStrPortInfoList[] = "PortInfoList";
constexpr size_t kTextSize = 4096;
constexpr size_t kTemperatureSize = 64;
constexpr char kIndent[] = "      ";

// Positions in the device copy's property records.
constexpr size_t kChipPcieLinkCap = 12;
constexpr size_t kChipPcieLinkStat = 14;
constexpr size_t kNodeFirmwareVersion = 184;
constexpr size_t kNodeOptionRomVersion = 216;
constexpr size_t kNodeInterfaceType = 248;
constexpr size_t kNodeFlashFwVersion = 254;
constexpr size_t kNodeEfiVersion = 257;
constexpr size_t kNodeFCodeVersion = 259;
constexpr size_t kNodeRunningMpiVersion = 262;
constexpr size_t kNodeRunningPepVersion = 265;
constexpr size_t kPortId = 8;
constexpr size_t kPortType = 11;
constexpr size_t kPortState = 12;
constexpr size_t kPortTopology = 13;
constexpr size_t kPortSpeed = 52;
constexpr size_t kPortSupportedSpeed = 64;
constexpr size_t kPortPrincipalFabric = 68;
constexpr size_t kPortAdjacentFabric = 76;
constexpr size_t kTextField = 32;
// The NVMe host information: the host id in bytes 0-15, the NQN text from 16.
constexpr size_t kHostIdAt = 0;
constexpr size_t kHostNqnAt = 16;
constexpr size_t kHostNqnSize = 256;

constexpr CmdStatus kLockdownDriverUnsupported = 118;
constexpr CmdStatus kLockdownFirmwareUnsupported = 134;

const StatusTexts kStatusTexts = {{CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_MEMORY_ERROR}, {}};

struct CodeWord {
  uint32_t code;
  const char *word;
};

const CodeWord kWidths[] = {{1, "x1"}, {2, "x2"}, {4, "x4"}, {8, "x8"}, {16, "x16"}, {24, "x32"}};
const CodeWord kPciSpeeds[] = {{1, "2.5 Gtps"}, {2, "5 Gtps"}, {3, "8 Gtps"}, {4, "16 Gtps"}, {8, "32 Gtps"}};
const CodeWord kPortTypes[] = {{1, "Node Port"},
                               {2, "Loop Port"},
                               {3, "Fabric Private Loop Port"},
                               {4, "Node Or Loop Port"},
                               {5, "Fabric Port"},
                               {6, "Fabric Public Loop Port"},
                               {7, "Loop Transport Port"},
                               {8, "Expansion Port"},
                               {9, "Bridge Port"}};
const CodeWord kPortSpeeds[] = {{1, "1 Gbps"},   {2, "2 Gbps"},   {4, "4 Gbps"},   {8, "8 Gbps"},
                                {16, "10 Gbps"}, {22, "16 Gbps"}, {50, "32 Gbps"}, {100, "64 Gbps"}};
const CodeWord kInterfaceTypes[] = {{1, "Physical Port"}, {3, "NPIV Virtual Port"}};
const CodeWord kProtocolTypes[] = {{0, "FC"}, {1, "FCoE"}};
const CodeWord kPortStates[] = {{1, cstr::kOnline}, {3, cstr::kOffline}};
const CodeWord kConnectionModes[] = {{1, "Point to Point"}, {2, "Loop"}};
// Supported speed bits from the highest rate down, and in listing order.
const CodeWord kMaximumSpeeds[] = {{0x80, "64 Gbps"}, {0x40, "32 Gbps"}, {0x20, "16 Gbps"},
                                   {0x04, "10 Gbps"}, {0x10, "8 Gbps"},  {0x08, "4 Gbps"}};
const CodeWord kSpeedList[] = {{0x01, "1 "},  {0x02, "2 "},  {0x08, "4 "},  {0x10, "8 "},
                               {0x04, "10 "}, {0x20, "16 "}, {0x40, "32 "}, {0x80, "64 "}};

template <size_t N>
const char *WordOf(const CodeWord (&table)[N], uint32_t code) {
  for (const CodeWord &e : table)
    if (e.code == code) return e.word;
  return cstr::kUnknown;
}

using hbacore::Le16;
using hbacore::Le32;

// A text field of a record, bounded by its size.
std::string FieldText(const void *field, size_t size) {
  const char *p = static_cast<const char *>(field);
  return std::string(p, strnlen(p, size));
}

bool AllBytes(const uint8_t *p, size_t n, uint8_t value) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != value) return false;
  return true;
}

// The text buffer with its bounded line append.
class PortText {
 public:
  PortText(char *text, size_t capacity) : text_(text), capacity_(capacity) {}

  // One line: label, colon, blank, value; indented unless it is the first.
  void Line(const char *label, const char *format, ...) __attribute__((format(printf, 3, 4))) {
    char value[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(value, sizeof value, format, ap);
    va_end(ap);
    char line[640];
    snprintf(line, sizeof line, "%s%s: %s\n", used_ ? kIndent : "", label, value);
    TraceLogLevel(1, "%s::%s: %s", kClass, "DisplayPortInfo", line);
    const size_t n = strlen(line);
    if (used_ + n >= capacity_) return;  // dropped: it does not fit
    memcpy(text_ + used_, line, n + 1);
    used_ += n;
  }
  void Text(const char *label, const std::string &value, bool naWhenEmpty = true) {
    Line(label, "%s", value.empty() && naWhenEmpty ? cstr::kNa : value.c_str());
  }
  void Wwn(const char *label, const uint8_t *w) {
    Line(label, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  }
  // A three-byte version; NA when all bytes are 0 (and, with erasedIsNa,
  // when all are 0xFF).
  void Version3(const char *label, const uint8_t *v, bool erasedIsNa) {
    if (AllBytes(v, 3, 0) || (erasedIsNa && AllBytes(v, 3, 0xFF)))
      Line(label, "%s", cstr::kNa);
    else
      Line(label, "%hhu.%02hhu.%02hhu", v[0], v[1], v[2]);
  }
  void Version2(const char *label, const uint8_t *v) {
    if (AllBytes(v, 2, 0))
      Line(label, "%s", cstr::kNa);
    else
      Line(label, "%hhu.%02hhu", v[0], v[1]);
  }
  size_t Length() const { return used_; }

 private:
  char *text_;
  size_t capacity_;
  size_t used_ = 0;
};

const char *LockdownWord(uint8_t flag, uint32_t status) {
  if (status == kLockdownDriverUnsupported) return "Unsupported Driver";
  if (status == kLockdownFirmwareUnsupported) return "Unsupported Firmware";
  if (status == 0) return flag ? cstr::kTrue : cstr::kFalse;
  return cstr::kUnknown;
}

}  // namespace

size_t FormatPortInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *port, const CoreProtocolEntry *protocol,
                      const AdapterLockdownStatus &lockdown, const SFlashComponentsVersion &versions,
                      int16_t temperature, char *text, size_t capacity) {
  if (!text || capacity == 0) return 0;
  text[0] = '\0';
  const ZDUAPISDMDevice &device = protocol->Device;
  const uint8_t *chip = device.DeviceChipProperty;
  const uint8_t *node = device.DeviceNodeProperty;
  const uint8_t *portProperty = device.DevicePortProperty;
  const HbaDeviceChipProperty chipProperty = ChipPropertyOf(chip);
  const bool groupD = IsDovoFamily(chipProperty);
  const bool groupS = IsSarnickFamily(chipProperty) || IsVarekFamily(chipProperty) || groupD;
  const bool groupT = IsOrviaFamily(chipProperty) || groupS;
  const uint16_t linkCap = Le16(chip + kChipPcieLinkCap);
  const uint16_t linkStat = Le16(chip + kChipPcieLinkStat);
  const uint8_t supported = portProperty[kPortSupportedSpeed];

  PortText t(text, capacity);
  t.Text("Model", FieldText(adapter->AdapterModel, sizeof adapter->AdapterModel));
  t.Line("Port Number", "%hhu", port->PortNumber);
  t.Line("PCI Bus Number", "0x%hhx", protocol->BusNumber);
  t.Line("PCI Device Number", "0x%hhx", protocol->DeviceNumber);
  t.Line("PCI Function Number", "0x%hhx", protocol->FunctionNumber);
  t.Line("PCI Bus Max Width", "%s", WordOf(kWidths, (linkCap >> 4) & 0x3F));
  t.Line("PCI Bus Negotiated Width", "%s", WordOf(kWidths, (linkStat >> 4) & 0x3F));
  t.Line("PCI Bus Max Speed", "%s", WordOf(kPciSpeeds, linkCap & 0xF));
  t.Line("PCI Bus Negotiated Speed", "%s", WordOf(kPciSpeeds, linkStat & 0xF));
  t.Text("Driver Version", FieldText(device.DeviceDriverProperty, kTextField), false);
  if (groupS) {
    t.Text("Host NQN", FieldText(device.NvmeHostInfo + kHostNqnAt, kHostNqnSize));
    const uint8_t *id = device.NvmeHostInfo + kHostIdAt;
    if (AllBytes(id, 16, 0)) {
      t.Line("Host ID", "%s", cstr::kNa);
    } else {
      char hex[33];
      for (int i = 0; i < 16; ++i) snprintf(hex + 2 * i, 3, "%02hhx", id[i]);
      t.Line("Host ID", "%s", hex);
    }
  }
  t.Wwn("Node Name", protocol->WWNN);
  t.Wwn("Port Name", protocol->WWPN);
  t.Wwn("Principal Fabric WWN", portProperty + kPortPrincipalFabric);
  t.Wwn("Adjacent Fabric WWN", portProperty + kPortAdjacentFabric);
  const char *maximum = cstr::kUnknown;
  for (const CodeWord &e : kMaximumSpeeds) {
    if (supported & e.code) {
      maximum = e.word;
      break;
    }
  }
  t.Line("Maximum Speed", "%s", maximum);
  std::string speeds;
  for (const CodeWord &e : kSpeedList)
    if (supported & e.code) speeds += e.word;
  t.Line("Supported Speeds", "%sGbps", speeds.c_str());
  t.Line("Port Interface Type", "%s", WordOf(kInterfaceTypes, Le16(node + kNodeInterfaceType)));
  t.Line("Protocol Type", "%s", WordOf(kProtocolTypes, protocol->ProtocolType));
  t.Line("Port Type", "%s", WordOf(kPortTypes, portProperty[kPortType]));
  t.Line("Port State", "%s", WordOf(kPortStates, portProperty[kPortState]));
  t.Line("Port Connection Mode", "%s", WordOf(kConnectionModes, portProperty[kPortTopology]));
  t.Line("Port Speed", "%s", WordOf(kPortSpeeds, Le32(portProperty + kPortSpeed)));
  const uint8_t *id = portProperty + kPortId;
  t.Line("Port ID", "%02x:%02x:%02x", id[0], id[1], id[2]);
  if (groupT) t.Line("Temperature In Celsius", "%d", static_cast<int>(temperature));
  t.Version3("Flash Firmware Version", node + kNodeFlashFwVersion, false);
  t.Text("Flash BIOS Version", FieldText(node + kNodeOptionRomVersion, kTextField));
  t.Version2("Flash FCode Version", node + kNodeFCodeVersion);
  t.Version2("Flash EFI Version", node + kNodeEfiVersion);
  t.Version3("Flash Preload Firmware Area Version", versions.FwPreloadVersion, false);
  t.Version3("Flash FC Board Config Version", versions.FcBoardConfigVersion, false);
  if (groupS) {
    t.Version3("Flash MPI Firmware Version", versions.MpiFwVersion, true);
    t.Version3("Flash PEP Firmware Version", versions.PepFwVersion, true);
    t.Version3("Flash PEP Board Config Version", versions.PepBoardConfigVersion, true);
    t.Version3("Flash PEP SoftROM Version", versions.PepSoftRomVersion, true);
  }
  if (groupD) {
    t.Version3("Flash MPI SoftROM Version", versions.MpiSoftRomVersion, true);
    t.Version3("Flash PCIE Serdes Version", versions.PcieSerdesVersion, true);
  }
  t.Text("Running Firmware Version", FieldText(node + kNodeFirmwareVersion, kTextField));
  if (groupS) {
    const uint8_t *mpi = node + kNodeRunningMpiVersion;
    const uint8_t *pep = node + kNodeRunningPepVersion;
    t.Line("Running MPI Firmware Version", "%hhu.%02hhu.%02hhu", mpi[0], mpi[1], mpi[2]);
    t.Line("Running PEP Firmware Version", "%hhu.%02hhu.%02hhu", pep[0], pep[1], pep[2]);
    t.Line("Config Lockdown", "%s", LockdownWord(lockdown.ConfigLockdown, lockdown.ConfigStatus));
    t.Line("Firmware Update Lockdown", "%s", LockdownWord(lockdown.FwUpdateLockdown, lockdown.FwUpdateStatus));
    t.Line("MPI Lockdown", "%s", LockdownWord(lockdown.MpiLockdown, lockdown.MpiStatus));
  }
  return t.Length();
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&PhysicalPortInfoCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.info", "PhysicalPortInfoCmdsProcessor", "port info", kVerbs);

}  // namespace

PhysicalPortInfoCmdsProcessor::PhysicalPortInfoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortInfoCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortInfoCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreAdapterEntry *adapter = nullptr;
  CorePhyPortEntry *port = nullptr;
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : PhysicalPortCmdsProcessor::GetPhyPortFromPortString(words, &adapter, &port, &entry);
  if (status != CMD_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get phy port failed err=%d", kClass, fn, static_cast<int>(status));
    DisplayError(status, mode);
    return status;
  }
  alignas(8) uint8_t temperature[kTemperatureSize] = {};
  AdapterLockdownStatus lockdown = {};
  SFlashComponentsVersion versions = {};
  ZDUAPI_STATUS versionStatus;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file", kClass, fn, kLibraryOutputFile);
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    ZDUAPI_STATUS e =
        ZDUAPI_GetAdapterAsicBoardTemperature(&entry->Device, reinterpret_cast<BoardTemperatureInfo *>(temperature));
    if (e != ZDUAPI_SUCCESS)
      TraceLogLevel(1, "%s::%s: Get phy port temperature failed err=%d", kClass, fn, static_cast<int>(e));
    e = ZDUAPI_GetLockdownStatus(&entry->Device, &lockdown);
    if (e != ZDUAPI_SUCCESS)
      TraceLogLevel(1, "%s::%s: Get Lockdown status failed err=%d", kClass, fn, static_cast<int>(e));
    versionStatus = ZDUAPI_GetFlashComponentVersion(&entry->Device, &versions);
  }
  if (versionStatus != ZDUAPI_SUCCESS)
    TraceLogLevel(1, "%s::%s: Get Flash Component Version failed err=%d", kClass, fn,
                  static_cast<int>(versionStatus));
  int16_t degrees;
  memcpy(&degrees, temperature, sizeof degrees);
  // No memory for the text is reported as such, not as success.
  status = DisplayPortInfo(adapter, port, entry, lockdown, versions, degrees, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortInfoCmdsProcessor::DisplayPortInfo(const CoreAdapterEntry *adapter, const CorePhyPortEntry *port,
                                                    const CoreProtocolEntry *protocol,
                                                    const AdapterLockdownStatus &lockdown,
                                                    const SFlashComponentsVersion &versions, int16_t temperature,
                                                    int mode) {
  const char *fn = "DisplayPortInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  char *text = static_cast<char *>(calloc(kTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  const size_t used = FormatPortInfo(adapter, port, protocol, lockdown, versions, temperature, text, kTextSize);
  BeginOutput(mode);
  BeginStructure(kStrPortInformation);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteTextBlockList(kStrPortInfo, kStrPortInfoList, text, used);
  EndStructure();
  EndOutput();
  free(text);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortInfoCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrPortInformation, kStrPortInfo, nullptr, true, true};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status));
}
