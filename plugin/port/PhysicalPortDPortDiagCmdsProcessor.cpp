// The port D-Port command: the option read from and written to the port's
// NVRAM through the library, and the test run through the driver's first or
// second D-Port interface.
#include "plugin/port/PhysicalPortDPortDiagCmdsProcessor.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ByteOrder.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/LibraryOutput.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TextHelpers.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "zduapi/src/FCDPortTest.h"
#include "zduapi/src/FCMezzAdapter.h"

namespace {

constexpr char kClass[] = "PhysicalPortDPortDiagCmdsProcessor";
// The log name of the run's interface lines, as the command has always
// written it.
constexpr char kRunClass[] = "PhysicalPorDPortDiagCmdsProcessor";

constexpr char kStrDPortDiagInfo[] = "DPortDiagInfo";
constexpr char kStrDiagnosticsPortStatus[] = "Diagnostics Port Status";
constexpr char kStrDPortDiagResult[] = "DPortDiagResult";
constexpr char kStrDPortDiagResultList[] = "DPortDiagResultList";
constexpr char kStrStartTime[] = "Start Time";
constexpr char kStrStopTime[] = "Stop Time";
constexpr char kStrHbaPortValue[] = "HBA Port Value";
constexpr char kStrHbaPortStatus[] = "HBA Port Status";
constexpr char kStrHbaPortResult[] = "HBA Port Result";
constexpr char kStrElectricalValue[] = "Electrical Loopback Value";
constexpr char kStrElectricalStatus[] = "Electrical Loopback Status";
constexpr char kStrElectricalResult[] = "Electrical Loopback Result";
constexpr char kStrOpticalValue[] = "Optical Loopback Value";
constexpr char kStrOpticalStatus[] = "Optical Loopback Status";
constexpr char kStrOpticalResult[] = "Optical Loopback Result";
constexpr char kStrTrafficValue[] = "Link Traffic Value";
constexpr char kStrTrafficStatus[] = "Link Traffic Status";
constexpr char kStrTrafficResult[] = "Link Traffic Result";
constexpr char kStrTxPower[] = "Tx Power";
constexpr char kStrRxPower[] = "Rx Power";
constexpr char kStrMbx1[] = "Mbx1";
constexpr char kStrMbx2[] = "Mbx2";
constexpr char kStrReason[] = "Reason";
constexpr char kStrLatency[] = "Roundtrip Link Latency";
constexpr char kStrDistance[] = "Cable Link Distance";
constexpr char kStrPowerLoss[] = "Allowable Power Loss";
constexpr char kStrEgressPower[] = "Egress Power";
constexpr char kStrIngressPower[] = "Ingress Power";
constexpr char kStrReadFailed[] = "Failed, DPortDiag read failed";
constexpr char kStrUpdateFailed[] = "Failed, DPortDiag update failed";
constexpr char kStrSpeedTooLow[] = "Failed, Feature supported for speeds 16 Gbps and above";
constexpr char kStrIncorrectState[] = "Failed, Incorrect state for this command";
constexpr char kStrIocbNotAllowed[] = "Failed, Mailbox command IOCB not allowed for this command";
constexpr char kStrSwitchNotSupported[] = "Failed, Command not supported with Current Switch";
constexpr char kStrUnexpectedReject[] = "Unexpected Reject Code";
constexpr char kStrUnexpectedPhase[] = "Unexpected Phase";
constexpr char kStrRetryExceeded[] = "Retry Exceeded";
constexpr char kStrTestTimeout[] = "Test Timeout";
constexpr char kStrDynamicMode[] = "Dynamic mode not supported by attached switch";
constexpr char kStrStoppedByUser[] = "Test stopped by user";

constexpr CmdStatus kSpeedTooLow = 44;
constexpr CmdStatus kDiagFailed = 50;
constexpr CmdStatus kMailboxRefused = 33;

constexpr size_t kPortState = 12;
constexpr size_t kPortSpeed = 52;
constexpr uint32_t kMinimumSpeedCode = 0x15;  // above it: 16 Gb/s and faster
constexpr uint32_t kSecondInterfaceBit = 1u << 29;
constexpr size_t kDriverAttributes = 52;
constexpr size_t kResultTextSize = 2048;

const StatusTexts kStatusTexts = {
    {CMD_SUCCESS, CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,
     CMD_NOT_SUPPORTED_ADAPTER, CMD_NOT_SUPPORTED_BFS, CMD_MEMORY_ERROR, CMD_LINK_DOWN, CMD_NOT_IN_DIAG_MODE,
     CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, kStrReadFailed}, {CMD_WRITE_FAILED, kStrUpdateFailed}, {kSpeedTooLow, kStrSpeedTooLow}}};

using hbacore::Le32;

uint16_t ByteSwap16(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }
uint32_t ByteSwap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

// A power of the record in dBm; a power of 0 (adapter or switch) is 0 dBm.
float PowerDbm(uint16_t bigEndian) {
  const uint16_t raw = ByteSwap16(bigEndian);
  if (raw == 0) return 0.0f;
  return 10.0f * std::log10(static_cast<float>(raw) * 0.1f * 0.001f);
}

const char *ReasonWord(uint32_t reason) {
  switch (reason) {
    case 0: return cstr::kReserved;
    case 1: return kStrUnexpectedReject;
    case 2: return kStrUnexpectedPhase;
    case 3: return kStrRetryExceeded;
    case 4: return kStrTestTimeout;
    case 5: return kStrDynamicMode;
    case 6: return kStrStoppedByUser;
    default: return cstr::kUnknown;
  }
}

const char *MailboxText(uint16_t code) {
  switch (code) {
    case 0x07: return cstr::kFirmwareNotReady;
    case 0x15: return cstr::kInvalidRequest;
    case 0x3A: return kStrIocbNotAllowed;
    case 0x47: return kStrIncorrectState;
    case 0x60: return cstr::kSfpNoWrap;
    case 0x8061: return kStrSwitchNotSupported;
    default: return cstr::kFailedUnknown;
  }
}

// A library status of the second interface as the command reports it.
CmdStatus FromSecondInterface(ZDUAPI_STATUS status) {
  switch (status) {
    case ZDUAPI_ERROR_INVALID_PARAMETER: return CMD_INVALID_PARAM;
    case ZDUAPI_ERROR_VIRTUAL_PORT: return CMD_NOT_SUPPORTED_VPORT;
    case ZDUAPI_DPORT_NOT_SUPPORTED: return CMD_NOT_SUPPORTED_ADAPTER;
    case ZDUAPI_DPORT_OPTION_DISABLED: return CMD_NOT_IN_DIAG_MODE;
    case ZDUAPI_DPORT_LINK_DOWN: return CMD_LINK_DOWN;
    case ZDUAPI_DPORT_SPEED_TOO_LOW: return kSpeedTooLow;
    case ZDUAPI_DPORT_BOOT_FROM_SAN: return CMD_NOT_SUPPORTED_BFS;
    case ZDUAPI_ERROR_MAINTENANCE_MODE: return CMD_MAINTENANCE_MODE;
    default: return kDiagFailed;
  }
}

bool AllZero(const DPortTestResult &r) {
  const auto *b = reinterpret_cast<const uint8_t *>(&r);
  for (size_t i = 0; i < sizeof r; ++i)
    if (b[i]) return false;
  return true;
}

// One line of the result text: formatted, traced and appended.
class ResultText {
 public:
  ResultText(char *buffer, size_t size) : buffer_(buffer), size_(size) {}
  void Line(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    std::string line;
    va_list ap;
    va_start(ap, format);
    FormatStringV(line, format, ap);
    va_end(ap);
    TraceLogLevel(1, "%s::%s: %s", kClass, "DisplayDPortDiagResult", line.c_str());
    strcat_s(buffer_, size_, line.c_str());
  }

 private:
  char *buffer_;
  size_t size_;
};

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortDPortDiagCmdsProcessor::CmdGetCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortDPortDiagCmdsProcessor::CmdSetCommon)},
    {"run", nullptr, "CmdRun", CMD_WORKER(&PhysicalPortDPortDiagCmdsProcessor::CmdRunCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.dportdiag", "PhysicalPortDPortDiagCmdsProcessor", "DPortDiag", kVerbs);

}  // namespace

PhysicalPortDPortDiagCmdsProcessor::PhysicalPortDPortDiagCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortDPortDiagCmdsProcessor), &kVerbTable) {}

CmdStatus PhysicalPortDPortDiagCmdsProcessor::Gate(const char *fn, CmdWords &words, CoreProtocolEntry **entry) {
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *device = &(*entry)->Device;
  uint8_t mezzanine = 0;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      TraceLogLevel(1, "%s::%s: Failed to open %s file before Mezz adapter check", kClass, fn, kLibraryOutputFile);
      return CMD_FILE_NOT_FOUND;
    }
    if (ZDUAPI_IsMezzAdapter(device, &mezzanine) != ZDUAPI_SUCCESS) return CMD_READ_FAILED;
  }
  if (mezzanine == 1) return CMD_NOT_SUPPORTED_ADAPTER;
  const HbaDeviceChipProperty chip = ChipPropertyOf(device->DeviceChipProperty);
  if (!IsVcx16GbFamily(chip) && !IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter", kClass, fn);
    return portcmd::NotSupportedUnlessUnread(kClass, fn, *device);
  }
  return CMD_SUCCESS;
}

// The option as the library answers it; false when the output file cannot
// be opened (status set).
static bool ReadOption(const char *fn, ZDUAPISDMDevice *device, uint32_t *option, CmdStatus *status) {
  LibraryOutputRedirect redirect;
  if (!redirect.Begin()) {
    TraceLogLevel(1, "%s::%s: Failed to open %s file before DPortDiag read", kClass, fn, kLibraryOutputFile);
    *status = CMD_FILE_NOT_FOUND;
    return false;
  }
  *option = ZDUAPI_CheckAdapterDPortOption(device);
  // A port the library does not know has no option to show.
  if (*option == kDPortOptionNoPort) {
    TraceLogLevel(1, "%s::%s: Port not known to the library", kClass, fn);
    *status = CMD_ADAPTER_NOT_FOUND;
    return false;
  }
  return true;
}

CmdStatus PhysicalPortDPortDiagCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  static const char fn[] = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : Gate(fn, words, &entry);
  uint32_t option = 0;
  if (status == CMD_SUCCESS && ReadOption(fn, &entry->Device, &option, &status)) {
    DisplayDPortDiagInfo(option != 0, CMD_SUCCESS, mode, false, false);
    TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
    return CMD_SUCCESS;
  }
  DisplayDPortDiagInfo(false, status, mode, false, false);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortDPortDiagCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  static const char fn[] = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.dportdiag", "set"), words)
                         ? CMD_INVALID_PARAM
                         : Gate(fn, words, &entry);
  uint32_t option = 0;
  bool reboot = true;
  if (status == CMD_SUCCESS) {
    // The enable word's place: true (0) turns the mode on, false (1) off.
    const grammar::Param &enables = *grammar::FindParam(grammar::VerbOf("port.dportdiag", "set"), "enable");
    const int place = words.size() >= 2 ? grammar::WordIndex(enables, words[1]) : -1;
    const uint8_t enable = place == 0 ? 1 : 0;
    if (place < 0) {
      TraceLogLevel(1, "%s::%s: invalid parameter", kClass, fn);
      if (!optwords::ReportMissingWord(kClass, grammar::VerbOf("port.dportdiag", "set"), words))
        optwords::ReportRefusal(kClass, words[1], "word not understood (" + grammar::JoinedWords(enables, ", ") + ")");
      status = CMD_INVALID_PARAM;
    }
    if (status == CMD_SUCCESS) {
      LibraryOutputRedirect redirect;
      if (!redirect.Begin()) {
        status = CMD_FILE_NOT_FOUND;
      } else {
        const ZDUAPI_STATUS e = ZDUAPI_ConfigureAdapterDPortSettings(&entry->Device, enable, 0);
        if (e != ZDUAPI_SUCCESS) {
          TraceLogLevel(1, "%s::%s: Set DPortDiag Info failed err=%d", kClass, fn, static_cast<int>(e));
          status = portcmd::FromLibrary(e, CMD_WRITE_FAILED);
        }
      }
    }
    if (status == CMD_SUCCESS && ReadOption(fn, &entry->Device, &option, &status)) {
      uint8_t required = 0;
      const ZDUAPI_STATUS e = ZDUAPI_IsRebootRequired(&required);
      if (e != ZDUAPI_SUCCESS)
        TraceLogLevel(1, "%s::%s: Get Reboot Required failed err=%d", kClass, fn, static_cast<int>(e));
      else
        reboot = required == 1;
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayDPortDiagInfo(false, status, mode, true, false);
    TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
    return status;
  }
  DisplayDPortDiagInfo(option != 0, CMD_SUCCESS, mode, true, reboot);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortDPortDiagCmdsProcessor::CmdRunCommon(CmdWords &words, int mode) {
  static const char fn[] = "CmdRunCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "run", words) ? CMD_INVALID_PARAM : Gate(fn, words, &entry);
  uint32_t option = 0;
  if (status == CMD_SUCCESS && ReadOption(fn, &entry->Device, &option, &status) && option == 0) {
    TraceLogLevel(1, "%s::%s: Port is not in DPortDiag mode", kClass, fn);
    status = CMD_NOT_IN_DIAG_MODE;
  }
  if (status == CMD_SUCCESS) {
    const uint8_t *port = entry->Device.DevicePortProperty;
    if (port[kPortState] != 1) {
      TraceLogLevel(1, "%s::%s: Port is in Link Down state", kClass, fn);
      status = CMD_LINK_DOWN;
    } else if (Le32(port + kPortSpeed) <= kMinimumSpeedCode) {
      TraceLogLevel(1, "%s::%s: Supported for 16 Gbps and above speed", kClass, fn);
      status = kSpeedTooLow;
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  ZDUAPISDMDevice *device = &entry->Device;
  DPortTestResult record;
  memset(&record, 0, sizeof record);
  const bool second = (Le32(device->DeviceDriverProperty + kDriverAttributes) & kSecondInterfaceBit) != 0;
  {
    LibraryOutputRedirect redirect;
    if (!redirect.Begin()) {
      DisplayError(CMD_FILE_NOT_FOUND, mode);
      return CMD_FILE_NOT_FOUND;
    }
    if (second) {
      TraceLogLevel(1, "%s::%s: Using V2 interface.", kRunClass, fn);
      const ZDUAPI_STATUS e = ZDUAPI_DiagnosticDPortTestV2(device, &record);
      if (e != ZDUAPI_SUCCESS) status = FromSecondInterface(e);
    } else {
      TraceLogLevel(1, "%s::%s: Using V1 interface.", kRunClass, fn);
      // The first interface runs a boot-from-SAN port no more than the
      // second does.
      uint8_t bootFromSan = 0;
      if (ZDUAPI_FCIsConfigureToBootFromSAN(device, &bootFromSan) == ZDUAPI_SUCCESS && bootFromSan == 1)
        status = CMD_NOT_SUPPORTED_BFS;
      else
        record = ZDUAPI_DiagnosticDPortTest(device, &record);
    }
    // A refusal answered as an empty record is no result: the port is in
    // maintenance mode or unknown to the library.
    if (status == CMD_SUCCESS && AllZero(record)) {
      uint8_t maintenance = 0;
      status = ZDUAPI_IsPortInMaintenanceMode(device, &maintenance) == ZDUAPI_SUCCESS && maintenance == 1
                   ? CMD_MAINTENANCE_MODE
                   : CMD_ADAPTER_NOT_FOUND;
    }
  }
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  if (record.Mbx1 == kDPortMailboxRefused) {
    TraceLogLevel(4, "%s::%s: Mailbox command failed.", kRunClass, fn);
    DisplayMbxError(record.Mbx2, mode);
    return kMailboxRefused;
  }
  DisplayDPortDiagResult(second, mode, record);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortDPortDiagCmdsProcessor::DPortResultText(std::string &text, uint8_t code) {
  text.clear();
  switch (code) {
    case 0: text = "Not Started"; break;
    case 1: text = "Passed"; break;
    case 2: text = "Skipped"; break;
    case 3:
    case 71: text = cstr::kFailed; break;
    case 4: text = "Running"; break;
    case 5: text = "Remote Port"; break;
    case 6: text = "Stopped"; break;
    case 56: text = "Unexpected Reject"; break;
    case 57: text = kStrUnexpectedPhase; break;
    case 58: text = kStrRetryExceeded; break;
    case 59: text = "Timeout"; break;
    case 78:
    case 79: text = "Not Supported"; break;
    case 115: text = "Memory Error"; break;
    default: text = cstr::kUnknown; break;
  }
}

void PhysicalPortDPortDiagCmdsProcessor::BuildResultText(bool secondInterface, const DPortTestResult &r, char *buffer,
                                                         size_t size) {
  ResultText t(buffer, size);
  std::string word;
  t.Line("%s: %s", kStrStartTime, r.StartTime);
  t.Line("      %s: %s", kStrStopTime, r.EndTime);
  const struct {
    const char *value, *status, *result;
    uint32_t type;
    uint8_t code;
  } rows[] = {
      {kStrHbaPortValue, kStrHbaPortStatus, kStrHbaPortResult, r.HBAPort, r.HBAOveralTestResult},
      {kStrElectricalValue, kStrElectricalStatus, kStrElectricalResult, r.HBAElectricalLoopbackTestType,
       r.HBAElectricalLoopbackTestResult},
      {kStrOpticalValue, kStrOpticalStatus, kStrOpticalResult, r.HBAOpticalLoopbackTestType,
       r.HBAOpticalLoopbackTestResult},
      {kStrTrafficValue, kStrTrafficStatus, kStrTrafficResult, r.HBALinkTrafficTestType, r.HBALinkTrafficTestResult},
  };
  for (const auto &row : rows) {
    DPortResultText(word, row.code);
    t.Line("      %s: 0x%x\n", row.value, row.type);
    t.Line("      %s: %u\n", row.status, row.code);
    t.Line("      %s: %s\n", row.result, word.c_str());
  }
  if (!secondInterface) return;
  const uint32_t latency = ByteSwap32(r.SwRoundTripLinkLatency);
  const uint32_t distance = ByteSwap32(r.SwLinkDistance);
  const float hbaTx = PowerDbm(r.HBATxPower);
  const float hbaRx = PowerDbm(r.HBARxPower);
  float swTx = PowerDbm(r.SwTxPower);
  float swRx = PowerDbm(r.SwRxPower);
  t.Line("      %s: 0x%x\n", kStrTxPower, ByteSwap16(r.HBATxPower));
  t.Line("      %s: 0x%x\n", kStrRxPower, ByteSwap16(r.HBARxPower));
  if (r.HBAOveralTestResult == kDPortPassed) {
    t.Line("      %s: 0x%x\n", kStrMbx1, r.Mbx1);
    t.Line("      %s: 0x%x\n", kStrMbx2, r.Mbx2);
    t.Line("      %s: %u ns\n", kStrLatency, latency);
    t.Line("      %s: %u meters\n", kStrDistance, distance);
    t.Line("      %s: %lf\n", kStrPowerLoss, distance * 0.001 * 3 * 2.3333333333333335);
    t.Line("      %s: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm\n", kStrEgressPower, hbaTx, swRx, hbaTx - swRx);
    t.Line("      %s: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm\n", kStrIngressPower, swTx, hbaRx, swTx - hbaRx);
    return;
  }
  if ((r.Mbx1 & 0xF) == 2) {
    const uint32_t reason = r.Mbx2 & 0xF;
    t.Line("      %s: %s\n", kStrReason, ReasonWord(reason));
    if (reason == 5 || reason > 6) swTx = swRx = 0.0f;
  }
  t.Line("      %s: %u ns\n", kStrLatency, latency);
  t.Line("      %s: %u meters\n", kStrDistance, distance);
  t.Line("      %s: 0\n", kStrPowerLoss);
  t.Line("      %s: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm\n", kStrEgressPower, 0.0, swRx, 0.0);
  t.Line("      %s: Tx: %lf dBm, Rx: %lf dBm, Diff: %lf dBm\n", kStrIngressPower, swTx, 0.0, 0.0);
}

void PhysicalPortDPortDiagCmdsProcessor::DisplayDPortDiagInfo(bool enabled, CmdStatus status, int mode,
                                                              bool withReboot, bool rebootRequired) {
  const char *fn = "DisplayDPortDiagInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  const char *text = LookupStatusText(kStatusTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrDPortDiagInfo);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, text);
  if (withReboot) WriteBoolField(cstr::kRebootRequired, rebootRequired);
  WriteBoolField(kStrDiagnosticsPortStatus, enabled);
  EndStructure();
  EndOutput();
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

static void EmptyResultDocument(Serializer &out, const char *text, int mode) {
  out.BeginOutput(mode);
  out.BeginStructure(kStrDPortDiagInfo);
  out.WriteStringField(cstr::kMessage, text);
  out.WriteEmptyList(kStrDPortDiagResult);
  out.EndStructure();
  out.EndOutput();
}

void PhysicalPortDPortDiagCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrDPortDiagInfo, kStrDPortDiagResult, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc,
                     status == CMD_SUCCESS ? cstr::kFailedUnknown : LookupStatusText(kStatusTexts, status));
}

void PhysicalPortDPortDiagCmdsProcessor::DisplayMbxError(uint16_t mailboxCode, int mode) {
  const char *text = MailboxText(mailboxCode);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, "DisplayMbxError", cstr::kMessage, text);
  EmptyResultDocument(*this, text, mode);
}

void PhysicalPortDPortDiagCmdsProcessor::DisplayDPortDiagResult(bool secondInterface, int mode,
                                                                DPortTestResult record) {
  const char *fn = "DisplayDPortDiagResult";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  char *text = static_cast<char *>(calloc(kResultTextSize, 1));
  if (!text) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return;
  }
  BuildResultText(secondInterface, record, text, kResultTextSize);
  BeginOutput(mode);
  BeginStructure(kStrDPortDiagInfo);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  WriteTextBlockList(kStrDPortDiagResult, kStrDPortDiagResultList, text, strlen(text));
  EndStructure();
  EndOutput();
  free(text);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}
