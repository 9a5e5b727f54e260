#include "plugin/port/PhysicalPortFECCmdsProcessor.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"
#include "plugin/port/PhysicalPortCmdsProcessor.h"
#include "plugin/port/PortCommand.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/AdapterModel.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "zduapi/src/FCMezzAdapter.h"

namespace {

constexpr char kClass[] = "PhysicalPortFECCmdsProcessor";
constexpr char kStrFECInfo[] = "FECInfo";
constexpr char kStrFEC[] = "FEC";
constexpr char kStrFECList[] = "FECList";
constexpr char kStrFECStatus[] = "FEC_Status";
constexpr char kStrCorrectable[] = "Correctable FEC errors";
constexpr char kStrUncorrectable[] = "Uncorrectable FEC errors";
constexpr char kStrFECReadFailed[] = "Failed, FEC read failed";
constexpr char kStrFECUpdateFailed[] = "Failed, FEC update failed";
constexpr char kStrReadOnly[] = "Failed, Read-Only parameter for non 16Gbps or Unknown speed or mezz adapter";

constexpr CmdStatus kReadOnly = 47;
constexpr size_t kPortState = 12;
constexpr size_t kPortSpeed = 52;
constexpr ZDUAPI_STATUS kWrittenRebootRequired = 201;

const StatusTexts kStatusTexts = {
    {CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND, CMD_NOT_SUPPORTED_ADAPTER,
     CMD_NOT_SUPPORTED_VPORT, CMD_MAINTENANCE_MODE},
    {{CMD_READ_FAILED, kStrFECReadFailed}, {CMD_WRITE_FAILED, kStrFECUpdateFailed}, {kReadOnly, kStrReadOnly}}};

using hbacore::Le32;

CmdStatus ReadStatus(ZDUAPI_STATUS e) { return portcfg::FromLibrary(e, CMD_READ_FAILED); }
CmdStatus WriteStatus(ZDUAPI_STATUS e) { return portcfg::FromLibrary(e, CMD_WRITE_FAILED); }

// What both workers read before they show or change anything.
struct PortFec {
  CoreProtocolEntry *entry = nullptr;
  int status = 0;
  uint8_t mezzanine = 0;
  NamedStatEntry *stats = nullptr;
  uint32_t count = 0;
  ~PortFec() { CoreFree(stats); }
  uint8_t state() const { return entry->Device.DevicePortProperty[kPortState]; }
  uint32_t speed() const { return Le32(entry->Device.DevicePortProperty + kPortSpeed); }
};

// One library call with its console output sent to the library output file.
bool Redirected(const char *fn, const char *before, const std::function<void()> &call) {
  return portcfg::WithLibraryOutput(kClass, fn, (std::string(" before ") + before).c_str(), call);
}

}  // namespace

int FecDisplayStatus(int status, uint8_t mezzanine, uint8_t portState, uint32_t speedCode) {
  if (mezzanine == 1) return 1;
  if (portState == 1) {
    if (speedCode <= 21) return 0;
    if (speedCode > 49) return 1;
  }
  return status;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb}", "CmdGet", CMD_WORKER(&PhysicalPortFECCmdsProcessor::CmdGetCommon)},
    {"set", "{verb}", "CmdSet", CMD_WORKER(&PhysicalPortFECCmdsProcessor::CmdSetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("port.fec", "PhysicalPortFECCmdsProcessor", "FEC", kVerbs);

}  // namespace

PhysicalPortFECCmdsProcessor::PhysicalPortFECCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortFECCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

namespace {

// The port checks and the reads both workers start with, in the order of
// each worker ("get" asks the mezzanine flag before the statistics, "set"
// after). 0 or the status to show.
CmdStatus ReadPort(const char *fn, CmdWords &words, bool mezzanineFirst, PortFec &p) {
  CmdStatus status = portcmd::ResolvePort(kClass, fn, words, portcmd::VirtualPort::kRefuse, &p.entry);
  if (status != CMD_SUCCESS) return status;
  ZDUAPISDMDevice *port = &p.entry->Device;
  const HbaDeviceChipProperty chip = ChipPropertyOf(port->DeviceChipProperty);
  if (!IsVcx16GbFamily(chip) && !IsSarnickFamily(chip) && !IsVarekFamily(chip) && !IsDovoFamily(chip)) {
    TraceLogLevel(1, "%s::%s: Command not supported for this adapter", kClass, fn);
    return portcmd::NotSupportedUnlessUnread(kClass, fn, *port);
  }
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  uint32_t option = 0;
  if (!Redirected(fn, "FEC read", [&] { e = ZDUAPI_FCGetFECSupportInfo(port, &option); })) return CMD_FILE_NOT_FOUND;
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Get FEC Info failed err=%d", kClass, fn, static_cast<int>(e));
    return ReadStatus(e);
  }
  p.status = static_cast<int>(option);
  auto mezzanine = [&]() -> CmdStatus {
    if (!Redirected(fn, "Mezz adapter check", [&] { e = ZDUAPI_IsMezzAdapter(port, &p.mezzanine); }))
      return CMD_FILE_NOT_FOUND;
    if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Mezz adapter check failed err=%d", kClass, fn, static_cast<int>(e));
      return CMD_READ_FAILED;
    }
    return CMD_SUCCESS;
  };
  auto statistics = [&]() -> CmdStatus {
    if (!Redirected(fn, "FW Priv Stats read", [&] { e = ZDUAPI_GetFWPrivateStats(port, &p.stats, &p.count); }))
      return CMD_FILE_NOT_FOUND;
    if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Get FW Private stats failed err=%d", kClass, fn, static_cast<int>(e));
      return ReadStatus(e);
    }
    // The two counters are shown by position: without both there is
    // nothing sound to show.
    if (!p.stats || p.count < 2) {
      TraceLogLevel(1, "%s::%s: Get FW Private stats returned %u entries", kClass, fn, p.count);
      return CMD_READ_FAILED;
    }
    return CMD_SUCCESS;
  };
  if ((status = mezzanineFirst ? mezzanine() : statistics()) != CMD_SUCCESS) return status;
  if ((status = mezzanineFirst ? statistics() : mezzanine()) != CMD_SUCCESS) return status;
  p.status = FecDisplayStatus(p.status, p.mezzanine, p.state(), p.speed());
  return CMD_SUCCESS;
}

}  // namespace

CmdStatus PhysicalPortFECCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  PortFec p;
  const CmdStatus status =
      optwords::RefuseStrayOptions(kClass, "get", words) ? CMD_INVALID_PARAM : ReadPort(fn, words, true, p);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode, false, false);
    return status;
  }
  DisplayFECInfo(p.status, p.stats, p.count, mode, false, false);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortFECCmdsProcessor::CmdSetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdSetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  PortFec p;
  optwords::GivenWords given;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.fec", "set"), words, &given)
                         ? CMD_INVALID_PARAM
                         : ReadPort(fn, words, false, p);
  auto fail = [&](CmdStatus s) {
    DisplayError(s, mode, true, false);
    return s;
  };
  if (status != CMD_SUCCESS) return fail(status);
  // Every option is checked before anything changes.
  const bool fec = given.Has("fec-status"), reset = given.Has("reset");
  uint32_t requested = 0;
  if (fec) {
    const uint32_t speed = p.speed();
    if (p.mezzanine == 1 || (p.state() == 1 && (speed < 22 || speed > 49))) {
      TraceLogLevel(1,
                    "%s::%s: Modification of fec-status is supported at 16Gbps and Unknown speed for non-mezz "
                    "adapters only",
                    kClass, fn);
      return fail(kReadOnly);
    }
    requested = given.IsTrue("fec-status") ? 1 : 0;
  }
  ZDUAPISDMDevice *port = &p.entry->Device;
  bool changed = false;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  if (fec) {
    TraceLogLevel(1, "%s::%s: FEC_Status=%s", kClass, fn, given.Value("fec-status").c_str());
    if (!Redirected(fn, "FEC set", [&] { e = ZDUAPI_FCSetFECSupportInfo(port, requested); }))
      return fail(CMD_FILE_NOT_FOUND);
    // Written with a reboot to follow is the ordinary outcome of a change.
    if (e != ZDUAPI_SUCCESS && e != kWrittenRebootRequired) {
      TraceLogLevel(1, "%s::%s: Update FEC failed err=%d", kClass, fn, static_cast<int>(e));
      return fail(WriteStatus(e));
    }
    p.status = static_cast<int>(requested);
    changed = true;
  }
  if (reset) {
    if (!Redirected(fn, "FEC counter reset", [&] { e = ZDUAPI_ResetFECCounters(port); }))
      return fail(CMD_FILE_NOT_FOUND);
    if (e != ZDUAPI_SUCCESS) {
      TraceLogLevel(1, "%s::%s: Reset FEC counters failed err=%d", kClass, fn, static_cast<int>(e));
      return fail(WriteStatus(e));
    }
    changed = true;
  }
  DisplayFECInfo(p.status, p.stats, p.count, mode, true, changed);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortFECCmdsProcessor::DisplayFECInfo(int status, const NamedStatEntry *entries, uint32_t,
                                                  int mode, bool showReboot, bool reboot) {
  const char *fn = "DisplayFECInfo";
  BeginOutput(mode);
  BeginStructure(kStrFECInfo);
  WriteStringField(cstr::kMessage, cstr::kSuccess);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, fn, cstr::kMessage, cstr::kSuccess);
  if (showReboot) WriteBoolField(cstr::kRebootRequired, reboot);
  BeginField(kStrFEC);
  BeginList(LIST_STRUCTURE);
  BeginStructure(kStrFECList);
  WriteStringField(kStrFECStatus, status ? cstr::kTrue : cstr::kFalse);
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrFECStatus, status);
  const uint32_t corrected = static_cast<uint32_t>(entries[0].Value);
  const uint32_t uncorrected = static_cast<uint32_t>(entries[1].Value);
  WriteIntField(kStrCorrectable, corrected, INT_UNSIGNED32);
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrCorrectable, static_cast<int>(corrected));
  WriteIntField(kStrUncorrectable, uncorrected, INT_UNSIGNED32);
  TraceLogLevel(1, "%s::%s: %s=%d", kClass, fn, kStrUncorrectable, static_cast<int>(uncorrected));
  EndStructure();
  EndList();
  EndField();
  EndStructure();
  EndOutput();
}

void PhysicalPortFECCmdsProcessor::DisplayError(CmdStatus status, int mode, bool showReboot, bool reboot) {
  static const ErrorDocument kDoc = {kClass, kStrFECInfo, kStrFEC, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc, LookupStatusText(kStatusTexts, status), showReboot ? &reboot : nullptr);
}
