#include "plugin/port/PhysicalPortSCMStatsCmdsProcessor.h"

#include <cstring>

#include "diag/ScmrStats.h"
#include "plugin/port/PortConfigSupport.h"
#include "plugin/port/PortCongestionSupport.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/ProgramEntry.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"

namespace {

constexpr char kClass[] = "PhysicalPortSCMStatsCmdsProcessor";
constexpr char kStrPortHSCMStatistics[] = "PortHSCMStatistics";
constexpr char kStrHSCMStatisticsClear[] = "HSCMStatisticsClear";
constexpr char kStrPortHSCMStats[] = "Port HSCM Stats";
constexpr char kStrPortHSCMStatsList[] = "PortHSCMStatsList";
constexpr char kStrDriverNotSupported[] = "Failed, Driver/Firmware does not support this feature";
constexpr char kStrHSCMReadError[] = "Failed, HSCM settings read error";
constexpr char kStrListClearError[] = "Failed, Statistics list clear error";
constexpr size_t kTextSize = 8192;
constexpr uint32_t kInitiatorLoopId = 128;
constexpr CmdStatus kStatusListClearError = 39;
constexpr CmdStatus kStatusDriverNotSupported = 45;
constexpr CmdStatus kStatusClearFailed = 50;
constexpr uint32_t kAnswerMaintenanceMode = 150;
constexpr uint32_t kAnswerNoMemory = 40;
constexpr uint32_t kAnswerDriverUnsupported = 118;
const char kDash[] = "      -----------------------------------\n";

#define SCM_SHARED_STATUSES                                                                                          \
  CMD_INVALID_PARAM, CMD_HOST_NOT_FOUND, CMD_NOT_SUPPORTED_BY_SWITCH, CMD_FILE_NOT_FOUND, CMD_ADAPTER_NOT_FOUND,     \
      CMD_NOT_SUPPORTED_ADAPTER, CMD_STATS_READ_ERROR, CMD_LINK_DOWN, CMD_NOT_SUPPORTED_VPORT, CMD_FEATURE_DISABLED, \
      CMD_MAINTENANCE_MODE
#define SCM_OWN_TEXTS \
  {CMD_READ_FAILED, kStrHSCMReadError}, {kStatusListClearError, kStrListClearError}, \
      {kStatusDriverNotSupported, kStrDriverNotSupported},

const StatusTexts kErrorTexts = {{SCM_SHARED_STATUSES}, {SCM_OWN_TEXTS}};
// A clear shows its success and a lack of memory besides.
const StatusTexts kClearTexts = {{CMD_SUCCESS, CMD_MEMORY_ERROR, SCM_SHARED_STATUSES}, {SCM_OWN_TEXTS}};

const char *NotificationWord(int bit) {
  static const char *const kWords[] = {"Congestion, ", "Delivery, ", "Link Integrity"};
  return kWords[bit];
}

const char *LinkEventText(uint16_t type) {
  static const char *const kTypes[] = {cstr::kUnknown,
                                       "Link Failure",
                                       "Loss Of Sync",
                                       "Loss Of Signal",
                                       "Primitive Sequence Protocol Error",
                                       "Invalid Transmission Word",
                                       "Invalid CRC"};
  if (type < sizeof kTypes / sizeof kTypes[0]) return kTypes[type];
  return type == 15 ? "Device Specific" : cstr::kReserved;
}

const char *DeliveryText(uint16_t reason) {
  switch (reason) {
    case 0: return cstr::kUnknown;
    case 1: return "Timeout";
    case 2: return "Unable To Route";
    case 15: return "Device Specific";
    default: return cstr::kReserved;
  }
}

const char *CongestionEventText(uint16_t type) {
  switch (type) {
    case 0: return "Clear";
    case 1: return "Lost Credit";
    case 2: return "Credit Stall";
    case 3: return "Oversubscription";
    case 15: return "Device Specific";
    default: return cstr::kReserved;
  }
}

uint32_t StatisticsWord(const ZDUAPISDMDevice &d, size_t offset) {
  uint32_t v;
  memcpy(&v, d.DeviceStatistics + offset, sizeof v);
  return v;
}

unsigned long long StatisticsCount(const ZDUAPISDMDevice &d, size_t offset) {
  uint64_t v;
  memcpy(&v, d.DeviceStatistics + offset, sizeof v);
  return v;
}

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&PhysicalPortSCMStatsCmdsProcessor::CmdGetCommon)},
    {"clear", "{verb} [port identifier]", "CmdClear", CMD_WORKER(&PhysicalPortSCMStatsCmdsProcessor::CmdClearCommon)},
};
const VerbTable kVerbTable =
    MakeVerbTable("port.scmstats", "PhysicalPortSCMStatsCmdsProcessor", "port scmstats", kVerbs);

}  // namespace

PhysicalPortSCMStatsCmdsProcessor::PhysicalPortSCMStatsCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortChildNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortSCMStatsCmdsProcessor)) {
  UseVerbTable(kVerbTable);
}

CmdStatus PhysicalPortSCMStatsCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : portscm::CheckCongestionPort(kClass, fn, words, portscm::kDriverScm | portscm::kDriverScmV2,
                                                        &entry, CMD_STATS_READ_ERROR);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  ZDUAPISDMDevice *port = &entry->Device;
  if ((portscm::DriverAttributes(*port) & portscm::kDriverScmV2) == 0) {
    TraceLogLevel(1, "%s::%s: Phase 1 supported", kClass, fn);
    status = DisplayPortSCMStats(entry, mode);
    if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
    return status;
  }
  TraceLogLevel(1, "%s::%s: Phase 2 supported", kClass, fn);
  ScmrStatsEntry *list = nullptr;
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { e = ZDUAPI_GetSCMRStatisticsList(port, &list); })) {
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  if (e != ZDUAPI_SUCCESS || !list) {
    TraceLogLevel(1, "%s::%s: Get SCMR Statistics failed err=%d", kClass, fn, static_cast<int>(e));
    status = e == kAnswerMaintenanceMode ? CMD_MAINTENANCE_MODE : CMD_STATS_READ_ERROR;
    if (list) portcfg::WithLibraryOutput(kClass, fn, "", [&] { ZDUAPI_FreeSCMRStatisticsList(list); });
    DisplayError(status, mode);
    return status;
  }
  status = DisplayPortSCMStatsV2(entry, list, mode);
  if (!portcfg::WithLibraryOutput(kClass, fn, "", [&] { e = ZDUAPI_FreeSCMRStatisticsList(list); })) {
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  if (e != ZDUAPI_SUCCESS) {
    TraceLogLevel(1, "%s::%s: Free SCMR Statistics failed err=%d", kClass, fn, static_cast<int>(e));
    DisplayError(kStatusListClearError, mode);
    return kStatusListClearError;
  }
  if (status == CMD_SUCCESS) TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return status;
}

CmdStatus PhysicalPortSCMStatsCmdsProcessor::CmdClearCommon(CmdWords &words, int mode) {
  const char *fn = "CmdClearCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  CoreProtocolEntry *entry = nullptr;
  CmdStatus status = optwords::RefuseWords(kClass, grammar::VerbOf("port.scmstats", "clear"), words)
                         ? CMD_INVALID_PARAM
                         : portscm::CheckCongestionPort(kClass, fn, words, portscm::kDriverScmV2, &entry,
                                                        CMD_STATS_READ_ERROR);
  if (status != CMD_SUCCESS) {
    DisplayClear(status, mode);
    return status;
  }
  ZDUAPI_STATUS e = ZDUAPI_SUCCESS;
  if (!portcfg::WithLibraryOutput(kClass, fn, "",
                                  [&] { e = ZDUAPI_SANCongMgmtResetStatistics(&entry->Device); })) {
    DisplayClear(CMD_FILE_NOT_FOUND, mode);
    return CMD_FILE_NOT_FOUND;
  }
  if (e == ZDUAPI_SUCCESS) {
    DisplayClear(CMD_SUCCESS, mode);
    TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
    return CMD_SUCCESS;
  }
  TraceLogLevel(1, "%s::%s: Get SCM Reset Statistics failed err=%d", kClass, fn, static_cast<int>(e));
  status = e == kAnswerDriverUnsupported  ? kStatusDriverNotSupported
           : e == kAnswerMaintenanceMode  ? CMD_MAINTENANCE_MODE
           : e == kAnswerNoMemory         ? CMD_MEMORY_ERROR
                                          : kStatusClearFailed;
  DisplayClear(status, mode);
  return status;
}

CmdStatus PhysicalPortSCMStatsCmdsProcessor::DisplayPortSCMStats(const CoreProtocolEntry *entry, int mode) {
  const char *fn = "DisplayPortSCMStats";
  portscm::DisplayText text(kTextSize, kClass, fn);
  if (!text.Allocated()) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  using namespace portscm;
  const ZDUAPISDMDevice &d = entry->Device;
  text.PortLines(*entry);
  const uint16_t events = PortU16(d, kCurrentEvents);
  std::string notification;
  for (int bit = 0; bit < 3; ++bit) {
    if (!(events & (1u << bit))) continue;
    if (notification.empty())
      FormatString(notification, "      %s: %s", "Congestion Notification", NotificationWord(bit));
    else
      notification += NotificationWord(bit);
  }
  if (events == 0) FormatString(notification, "      %s: %s", "Congestion Notification", cstr::kNone);
  text.Line("%s\n", notification.c_str());
  text.Line("      %s: %s\n", "Link Event Type", LinkEventText(PortU16(d, kLinkEventType)));
  text.Line("      %s: %u (ms)\n", "Link Event Threshold", PortU32(d, kLinkEventThreshold));
  static const char *const kLinkLabels[] = {"Link Failure Count",
                                            "Loss Of Sync Count",
                                            "Loss Of Signal Count",
                                            "Primitive Sequence Protocol Error Count",
                                            "Invalid Transmission Word Count",
                                            "Invalid CRC Count"};
  for (size_t i = 0; i < 6; ++i) text.Line("      %s: %u\n", kLinkLabels[i], StatisticsWord(d, 24 + 4 * i));
  text.Line("      %s: %s\n", "Delivery Notification", DeliveryText(PortU16(d, kDeliveryNotification)));
  text.Line("      %s: %s\n", "Congestion Event Type", CongestionEventText(PortU16(d, kCongestionEventType)));
  text.Line("      %s: %u (ms)\n", "Congestion Event Period", PortU32(d, kCongestionEventPeriod));
  text.Line("      %s: %s\n", "Congestion Severity", SeverityText(d.DevicePortProperty[kCongestionSeverity]));
  text.Line("      %s: %llu\n", "Congestion Alarm Count", StatisticsCount(d, 88));
  text.Line("      %s: %llu\n", "Congestion Warning Count", StatisticsCount(d, 96));
  WriteTextDocument(*this, mode, kStrPortHSCMStatistics, kStrPortHSCMStats, kStrPortHSCMStatsList, text);
  return CMD_SUCCESS;
}

CmdStatus PhysicalPortSCMStatsCmdsProcessor::DisplayPortSCMStatsV2(const CoreProtocolEntry *entry,
                                                                   const ScmrStatsEntry *list, int mode) {
  const char *fn = "DisplayPortSCMStatsV2";
  const ScmrStatsEntry *port = list;
  while (port && port->LoopID != kInitiatorLoopId) port = port->pNext;
  if (!port) {
    TraceLogLevel(4, "%s::%s: No matching physical port found in SCM V2 stats", kClass, fn);
    DisplayError(CMD_STATS_READ_ERROR, mode);
    return CMD_STATS_READ_ERROR;
  }
  portscm::DisplayText text(kTextSize, kClass, fn);
  if (!text.Allocated()) {
    TraceLogLevel(4, "%s::%s: Output memory alloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  text.PortLines(*entry);
  const struct {
    const char *label;
    uint64_t value;
  } mitigation[] = {
      {"Congestion Alarm Count", port->CongestionAlarmCount},
      {"Congestion Warning Count", port->CongestionWarningCount},
      {"Cleared Congestion Count", port->ClearedCongestionCount},
      {"Throttled Up Count", port->ThrottleUpCount},
      {"Throttled Down Count", port->ThrottleDownCount},
      {"Bottomed Out Count", port->BottomOutCount},
      {"Returned Busy Count", port->ReturnedBusyCount},
  },
    notifications[] = {
        {"Link Failure Count", port->LinkFailureCount},
        {"Link Unknown Event Count", port->LinkUnknownEvent},
        {"Loss Of Sync Count", port->LossOfSyncCount},
        {"Loss Of Signal Count", port->LossOfSignalCount},
        {"Link Device Specific Event Count", port->LinkDeviceSpecificEvent},
        {"Primitive Sequence Protocol Error Count", port->PrimitiveSeqProtocolErrorCount},
        {"Invalid Transmission Word Count", port->InvalidTransmissionWordCount},
        {"Invalid CRC Count", port->InvalidCRCCount},
        {"Link Uncorrectable FEC Count", port->LinkUncorrectableFECCount},
        {"Delivery Failure Unknown Count", port->DeliveryFailureUnknown},
        {"Delivery Timeout Count", port->DeliveryTimeout},
        {"Delivery Unable To Route Count", port->DeliveryUnableToRoute},
        {"Delivery Failure Device Specific Count", port->DeliveryFailureDeviceSpecific},
        {"Congestion Clear Count", port->PeerCongestionClear},
        {"Congestion Lost Credit Count", port->PeerCongestionLostCredit},
        {"Congestion Credit Stall Count", port->PeerCongestionCreditStall},
        {"Congestion Oversubscription Count", port->PeerCongestionOversubscription},
        {"Congestion Device Specific Count", port->PeerCongestionDeviceSpecific},
    };
  text.Line("%s", kDash);
  text.Line("      Congestion Mitigation\n");
  text.Line("%s", kDash);
  for (const auto &c : mitigation) text.Line("      %s: %llu\n", c.label, static_cast<unsigned long long>(c.value));
  text.Line("%s", kDash);
  text.Line("      Rx Fabric Performance Impact \n");
  text.Line("      Notifications\n");
  text.Line("%s", kDash);
  for (const auto &c : notifications)
    text.Line("      %s: %llu\n", c.label, static_cast<unsigned long long>(c.value));
  portscm::WriteTextDocument(*this, mode, kStrPortHSCMStatistics, kStrPortHSCMStats, kStrPortHSCMStatsList, text);
  return CMD_SUCCESS;
}

void PhysicalPortSCMStatsCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  portscm::WriteErrorDocument(*this, mode, kClass, kStrPortHSCMStatistics, kStrPortHSCMStats,
                              LookupStatusText(kErrorTexts, status));
}

void PhysicalPortSCMStatsCmdsProcessor::DisplayClear(CmdStatus status, int mode) {
  const char *text = LookupStatusText(kClearTexts, status);
  BeginOutput(mode);
  BeginStructure(kStrHSCMStatisticsClear);
  WriteStringField(cstr::kMessage, text);
  TraceLogLevel(1, "%s::%s: %s=%s", kClass, "DisplayClear", cstr::kMessage, text);
  EndStructure();
  EndOutput();
}
