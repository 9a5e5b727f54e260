// Reading and writing the fleet description.
#include "platform/zarudevo/fleet_model.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/zarudevo/board_data.h"
#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/nvram_vars.h"

namespace zarudevo {

namespace {

// clang-format off
constexpr KeySpec kAdapterKeys[] = {
  {"vendor",              ValueKind::Number, 0xFFFF, nullptr, false},
  {"device",              ValueKind::Number, 0xFFFF, nullptr, false},
  {"subvendor",           ValueKind::Number, 0xFFFF, nullptr, false},
  {"subsystem",           ValueKind::Number, 0xFFFF, nullptr, false},
  {"model",               ValueKind::Text,   31,     nullptr, false},
  {"serial",              ValueKind::Text,   31,     nullptr, false},
  {"manufacturer",        ValueKind::Text,   79,     nullptr, false},
  {"driver_version",      ValueKind::Text,   31,     nullptr, false},
  {"firmware_version",    ValueKind::Text,   31,     nullptr, false},
  {"optionrom_version",   ValueKind::Text,   31,     nullptr, false},
  {"optionrom_flags",     ValueKind::Number, 0xFFFF, nullptr, false},
  {"chip_revision",       ValueKind::Number, 0xFFFF, nullptr, false},
  {"pci_bus",             ValueKind::Number, 0xFF,   nullptr, false},
  // Flash (and region.<code>, region.<code>.file: see regionKey below).
  {"flash_layout",        ValueKind::Layout, 0,      nullptr, false},
  {"active_regions",      ValueKind::HexOrWord, 6,   "unsupported", false},
  {"flash_update_capability", ValueKind::Number, UINT64_MAX, nullptr, false},
  // The board's I2C EEPROM (SDReadSFPData, SDWriteSFPData) and its status register.
  {"board_eeprom",        ValueKind::EepromBytes, 0, nullptr, false},
  {"board_eeprom_status", ValueKind::Number, 0xFF,   nullptr, false},
  // The token of the adapter's open flash update session (0: none).
  {"flash_update_session", ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {"flash_update_last",    ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  // The process that opened it: its id and start time (ticks since boot).
  {"flash_update_owner",   ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {"flash_update_owner_start", ValueKind::Number, UINT64_MAX, nullptr, false},
  // Region writes with the reset disabled answer "reboot required".
  {"flash_reset_disabled", ValueKind::Choice, 0,      "no,yes,always", false},
  // The library's version number (SDGetVersion), read from the first adapter.
  {"library_version",      ValueKind::Text,   15,     nullptr, false},
  // Versions of the boot code's FCode and EFI drivers (node property).
  {"fcode_version",        ValueKind::Text,   11,     nullptr, false},
  {"efi_version",          ValueKind::Text,   11,     nullptr, false},
  {nullptr, ValueKind::Text, 0, nullptr, false},
};

// Keys that stand in [port], and (inherited) in [adapter] for all its ports.
constexpr KeySpec kPortKeys[] = {
  {"wwnn",                ValueKind::Wwn,       0,      nullptr, false},
  {"wwpn",                ValueKind::Wwn,       0,      nullptr, false},
  {"port_id",             ValueKind::PortId,    0,      nullptr, false},
  {"state",               ValueKind::Choice,    0,      "online,offline,linkdown", true},
  {"speed",               ValueKind::Speed,     0,      nullptr, true},
  {"supported_speeds",    ValueKind::SpeedList, 0,      nullptr, true},
  {"kind",                ValueKind::Choice,    0,      "fc,npiv,fcoe", true},
  {"temperature",         ValueKind::Celsius,   150,    nullptr, true},
  {"topology",            ValueKind::Choice,    0,      "none,ptp,loop", true},
  {"fabric_wwn",          ValueKind::Wwn,       0,      nullptr, true},
  {"link_state1",         ValueKind::Number,    0xFFFF, nullptr, true},
  {"link_state2",         ValueKind::Number,    0xFFFF, nullptr, true},
  {"link_state3",         ValueKind::Number,    0xFFFF, nullptr, true},
  {"pci_function",        ValueKind::Number,    7,      nullptr, false},
  {"luns_per_target",     ValueKind::Number,    0xFFFF, nullptr, true},
  {"driver_attributes",   ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"ext_attributes",      ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"driver_status_flags", ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"io_count",            ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"mb_count",            ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"beacon",              ValueKind::Choice,    0,      "off,on,unsupported,unknown", true},
  {"events",              ValueKind::NumberList, 0xFFFFFFFF, nullptr, false},
  {"failover",            ValueKind::Choice,    0,      "none,lun", true},
  {"fabric_port_wwn",     ValueKind::Wwn,       0,      nullptr, true},
  {"fabric_switches",     ValueKind::SwitchList, 0,     nullptr, true},
  {"ct_reject",           ValueKind::Text,      31,     nullptr, false},
  {"nvme_host_nqn",       ValueKind::Text,      223,    nullptr, false},
  {"lockdown_support",    ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"lockdown_firmware",   ValueKind::Choice,    0,      "yes,no", true},
  {"fec_corrected",       ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"fec_uncorrected",     ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"credit_lost_tx",      ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"credit_lost_rx",      ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"nvram_current",       ValueKind::Hex,       512,    nullptr, false},
  {"nvram_initial",       ValueKind::Hex,       512,    nullptr, false},
  {"nvram_reload",        ValueKind::Choice,    0,      "now,reboot", true},
  // QoS settings (SDGetQoS, SDSetQoS).
  {"qos_type",            ValueKind::Choice,    0,      "priority,bandwidth", false},
  {"qos_value",           ValueKind::Number,    100,    nullptr, false},
  // The driver instance of the port (the instance table).
  {"driver_name",         ValueKind::Text,      15,     nullptr, true},
  {"host_number",         ValueKind::Number,    0xFFFF, nullptr, true},
  {"instance_flags",      ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  // Statistics words from word 0 (u32 each).
  {"statistics",          ValueKind::NumberList, 0xFFFFFFFF, nullptr, true},
  // VPD, firmware dump and trace buffer (SDGetVpd, SDGetFwDump, SDGetTraceBuffer).
  {"vpd",                 ValueKind::Hex,       1024,   nullptr, true},
  {"fw_dump_size",        ValueKind::Number,    0x1000000, nullptr, true},
  {"fw_dump_mode",        ValueKind::Choice,    0,      "buffer,file", true},
  {"trace_size",          ValueKind::Number,    0x1000000, nullptr, false},
  // Converged-port data (SDGetCnaPortData kinds 1, 2, 3).
  {"cna_general",         ValueKind::Hex,       128,    nullptr, false},
  {"cna_dcbx",            ValueKind::Hex,       256,    nullptr, false},
  {"cna_regions",         ValueKind::CnaRegions, 0,     nullptr, false},
  // Virtual ports (kind = npiv): the physical port, the id and the VSAN.
  {"parent",              ValueKind::Number,    255,    nullptr, false},
  {"vp_id",               ValueKind::Number,    125,    nullptr, false},
  {"vsan",                ValueKind::Number,    0xFFFF, nullptr, false},
  // What the loopback test reports: result[,crc,disparity,frame length].
  {"loopback_status",     ValueKind::NumberList, 0xFFFF, nullptr, true},
  // Board temperature, lockdown flag words, running MPI firmware, PCIe link.
  {"temperature_fraction", ValueKind::Number,   0xFFFF, nullptr, true},
  {"lockdown_config",     ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"lockdown_fw",         ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"lockdown_mpi",        ValueKind::Number,    0xFFFFFFFF, nullptr, true},
  {"mpi_version",         ValueKind::Text,      11,     nullptr, true},
  {"pep_version",         ValueKind::Text,      11,     nullptr, true},
  {"port_type",           ValueKind::Number,    0xFF,   nullptr, true},
  {"pcie_link_cap",       ValueKind::Number,    0xFFFF, nullptr, true},
  {"pcie_link_stat",      ValueKind::Number,    0xFFFF, nullptr, true},
  // Virtual SANs of a physical port: their ids and how many it can hold.
  {"vsans",               ValueKind::NumberList, 127,   nullptr, false},
  {"max_vsans",           ValueKind::Number,    126,    nullptr, false},
  // The transceiver module (SDGetSFPData, SDReadSFPData pages A0h/A2h) and
  // its firmware load (SDLoadSFPFirmware).
  {"sfp",                 ValueKind::HexOrWord, 512,    "none", false},
  {"sfp_load_mailbox",    ValueKind::NumberList, 0xFFFF, nullptr, false},
  {"sfp_firmware_options", ValueKind::Number,   0xFFFF, nullptr, false},
  // Whether the fabric's LUN QoS is on for the port.
  {"lun_qos",             ValueKind::Choice,    0,      "off,on", false},
  // Live buffer-to-buffer credit recovery record (SDGetBBCRData).
  {"bbcr_status",         ValueKind::Number,    0xFF,   nullptr, true},
  {"bbcr_state",          ValueKind::Number,    0xFF,   nullptr, true},
  {"bbcr_configured",     ValueKind::Number,    0xFF,   nullptr, true},
  {"bbcr_negotiated",     ValueKind::Number,    0xFF,   nullptr, true},
  {"bbcr_offline_reason", ValueKind::Number,    0xFF,   nullptr, true},
  // ELS pass-through answers: the echo's length cut, the switch port's RDP
  // descriptor list (from its list length on).
  {"echo_response_length", ValueKind::Number,   2048,   nullptr, true},
  {"rdp_payload",         ValueKind::Hex,       508,    nullptr, true},
  {"switch_beacon",       ValueKind::Choice,    0,      "off,on", true},
  // The D-Port test: the response bytes and the status of its three calls.
  {"dport_response",      ValueKind::Hex,       1146,   nullptr, false},
  {"dport_status",        ValueKind::Number,    0xFFFFFFFF, nullptr, false},
  // Congestion management: the port property's members and the SCMR
  // counters (27 comma-separated 64-bit numbers).
  {"scm_current_events",  ValueKind::Number,    0xFFFF, nullptr, true},
  {"scm_link_integrity_event_type", ValueKind::Number, 0xFFFF, nullptr, true},
  {"scm_link_integrity_event_threshold", ValueKind::Number, 0xFFFFFFFF, nullptr, true},
  {"scm_delivery_notification", ValueKind::Number, 0xFFFF, nullptr, true},
  {"scm_congestion_event_type", ValueKind::Number, 0xFFFF, nullptr, true},
  {"scm_congestion_event_period", ValueKind::Number, 0xFFFFFFFF, nullptr, true},
  {"scm_congestion_severity", ValueKind::Number, 0xFF,  nullptr, true},
  {"scm_fabric_connection_flags", ValueKind::Number, 0xFF, nullptr, true},
  {"scm_current_state",   ValueKind::Number,    0xFF,   nullptr, true},
  {"scm_virtual_lane_state", ValueKind::Number, 0xFF,   nullptr, true},
  {"scm_seconds_since_last_event", ValueKind::Number, 0xFFFFFFFF, nullptr, true},
  {"scm_link_integrity_events", ValueKind::Number, 0xFF, nullptr, true},
  {"scm_delivery_notification_events", ValueKind::Number, 0xFF, nullptr, true},
  {"scm_io_throttling_state", ValueKind::Number, 0xFF,  nullptr, true},
  {"scmr_statistics",     ValueKind::Text,      600,    nullptr, true},
  // The driver's congestion-management profile (SDSendSCMMgmt 4 and 8).
  {"scm_profile_control", ValueKind::Number,    0xFF,   nullptr, false},
  {"scm_profile_policy",  ValueKind::Number,    0xFF,   nullptr, false},
  // NVRAM variables set in the port's default image: "<id>:<value>, ...".
  {"nvram_vars",          ValueKind::VarList,   0,      nullptr, true},
  // The SerDes parameter text of the port (SDReadSerdesParams).
  {"serdes",              ValueKind::Text,      255,    nullptr, false},
  // The EDC chip behind the transceiver interface: versions, status bytes
  // and the boot loader's progress.
  {"edc_version_a",       ValueKind::Hex,       2,      nullptr, true},
  {"edc_version_b",       ValueKind::Hex,       2,      nullptr, true},
  {"edc_status",          ValueKind::Hex,       3,      nullptr, true},
  {"edc_loader",          ValueKind::Number,    5,      nullptr, false},
  {"edc_records",         ValueKind::Number,    0xFFFFFFFF, nullptr, false},
  {nullptr, ValueKind::Text, 0, nullptr, false},
};

constexpr KeySpec kTargetKeys[] = {
  {"wwnn",                ValueKind::Wwn,    0,      nullptr, false},
  {"wwpn",                ValueKind::Wwn,    0,      nullptr, false},
  {"port_id",             ValueKind::PortId, 0,      nullptr, false},
  {"type",                ValueKind::Choice, 0,      "fcp,nvme", false},
  {"vendor",              ValueKind::Text,   8,      nullptr, false},
  {"product",             ValueKind::Text,   16,     nullptr, false},
  {"revision",            ValueKind::Text,   4,      nullptr, false},
  {"serial",              ValueKind::Text,   60,     nullptr, false},
  {"target_id",           ValueKind::Number, 0xFFFF, nullptr, false},
  {"presence",            ValueKind::Choice, 0,      "discovered,hidden,fabric,loop", false},
  {"lun_count",           ValueKind::Number, 16384,  nullptr, false},
  {"multipath_control",   ValueKind::Number, 0xFF,   nullptr, false},
  {"loop_id",             ValueKind::Number, 0xFFFF, nullptr, false},
  {"security",            ValueKind::Choice, 0,      "off,on", false},
  {"auth_state",          ValueKind::Choice, 0,      "na,needed,pending,failed,complete,terminate", false},
  // What the discovered-target property and the NVMe controller identity
  // report beside the names.
  {"congestion_state",    ValueKind::Number, 0xFF,   nullptr, false},
  {"li_events",           ValueKind::Number, 0xFF,   nullptr, false},
  {"vl_state",            ValueKind::Number, 0xFF,   nullptr, false},
  {"io_throttle_state",   ValueKind::Number, 0xFF,   nullptr, false},
  {"seconds_since_event", ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {"nqn",                 ValueKind::Text,   255,    nullptr, false},
  {"controller_id",       ValueKind::Number, 0xFFFF, nullptr, false},
  // Statistics words of the remote port, from word 0 (u32 each).
  {"statistics",          ValueKind::NumberList, 0xFFFFFFFF, nullptr, false},
  {"link_speed",          ValueKind::Speed,  0,      nullptr, false},
  // How the target's SCSI buffer answers WRITE BUFFER and READ BUFFER.
  {"rw_buffer",           ValueKind::Choice, 0,      "echo,corrupt,unsupported", false},
  // The remote port's SCMR counters (27 comma-separated 64-bit numbers).
  {"scmr_statistics",     ValueKind::Text,   600,    nullptr, false},
  // The target's congestion notification registration (discovered-target
  // property bytes 30-47).
  {"scm_flags",           ValueKind::Number, 0xFFFF, nullptr, false},
  {"li_event_type",       ValueKind::Number, 0xFFFF, nullptr, false},
  {"li_threshold",        ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {"delivery_reason",     ValueKind::Number, 0xFFFF, nullptr, false},
  {"pc_event_type",       ValueKind::Number, 0xFFFF, nullptr, false},
  {"pc_period",           ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {nullptr, ValueKind::Text, 0, nullptr, false},
};

constexpr KeySpec kLunKeys[] = {
  {"blocks",              ValueKind::Number, UINT64_MAX, nullptr, false},
  {"block_size",          ValueKind::Number, 0xFFFFFFFF, nullptr, false},
  {"vendor",              ValueKind::Text,   8,      nullptr, false},
  {"product",             ValueKind::Text,   16,     nullptr, false},
  {"revision",            ValueKind::Text,   4,      nullptr, false},
  {"wwuln",               ValueKind::Hex,    32,     nullptr, false},
  {"type",                ValueKind::Number, 31,     nullptr, false},
  {"state",               ValueKind::Choice, 0,      "ready,passive,nomedium,reserved", false},
  {"serial",              ValueKind::Text,   60,     nullptr, false},
  {"os_name",             ValueKind::Text,   255,    nullptr, false},
  {"udev_names",          ValueKind::Text,   252,    nullptr, false},
  // The LUN's QoS value (LUN ids 0-255).
  {"qos",                 ValueKind::Number, 3,      nullptr, false},
  // Whether the driver's LUN mask enables the LUN for the host.
  {"selected",            ValueKind::Choice, 0,      "yes,no", false},
  {nullptr, ValueKind::Text, 0, nullptr, false},
};

// Every call of the library that consults its fault script.
const char *const kFaultableCalls[] = {
  "SDOpenDevice", "SDCloseDevice",
  "SDGetHbaDeviceChipProperty", "SDGetHbaDeviceDriverProperty",
  "SDGetHbaDeviceNodeProperty", "SDGetHbaDevicePortProperty",
  "SDGetStatistics", "SDGetNVRam",
  "SDGetBeaconControl", "SDGetNVMeHostInfo", "SDGetAdapterLockdownState", "SDGetPrivStats",
  "SDEnableAen", "SDDisableAen", "SDGetAen",
  "SDGetDiscTargetProperty", "SDGetPortDatabase", "SDGetNVMeTargetInfo",
  "SDGetRemotePortInfo", "SDGetSecurePortInfo", "zda_get_os_device_name_by_handle",
  "SDSendScsiPassThruFC", "SDSendScsiInquiryCmdFC", "SDSendScsiReportLunsCmdFC", "SDSendScsiReadCapacityCmdFC",
  "SendScsiInquiry",
  // SCSI commands, whichever call carries them (target and LUN sections too).
  "TestUnitReady", "Inquiry", "ReportLuns", "ReadCapacity",
  "SDSendCTPassThru", "zdapi_failover_command",
  "SDUpdateBeaconControl",
  // Flash and NVRAM writes.
  "SDGetOptionRomLayout", "SDGetOptionRomEx", "SDUpdateOptionRomEx", "SDUpdateOptionRomEx2",
  "SDGetOptionRom", "SDUpdateOptionRom", "SDGetFlashUpdateCapabilities", "SDGetActiveRegions",
  "SDUpdateNVRam", "SDReloadNvramAndInitFw",
  "SDGetQoS", "SDSetQoS",
  // Statistics and their resets.
  "SDResetStatistics", "SDGetPrivStatsEx", "SDGetPortStatisticsFC",
  "SDGetTargetIDMALinkSpeed", "SDSetTargetIDMALinkSpeed",
  "SDGetLunUdevName", "SDSetLunUdevName", "SDDeleteLunUdevName",
  "SDGetVpd", "SDGetFwDump", "SDGetTraceBuffer",
  // Converged-port data, the board EEPROM, ELS echo.
  "SDGetCnaPortData", "SDReadSFPData", "SDWriteSFPData", "SDSendElsEcho",
  "SDSendElsPassThru",
  "SDSwapTargetDevice",
  // Virtual ports.
  "SDVportGetinfo", "SDCreateVport", "SDDeleteVport",
  // Flash offsets and update sessions.
  "SDGetOptionRomOffset", "SDStartFlashUpdate", "SDEndFlashUpdate", "SDSendFlashUpdateFWAttributes",
  "SDOnlineActivateFlashUpdate",
  // Link diagnostics and the SCSI buffer commands.
  "SDRunDiagLoopbackEx", "SDDiagIO", "WriteBuffer", "ReadBuffer",
  // Board temperature.
  "SDGetBoardTemp",
  // Virtual SANs.
  "SDVsanCreate", "SDVsanDelete", "SDVsanBind", "SDVsanUnbind", "SDVsanGetinfo",
  // The transceiver module.
  "SDGetSFPData", "SDLoadSFPFirmware",
  // LUN QoS and flash writes by offset.
  "SDGetLunQosEnable", "SDGetLunQos", "SDSetLunQos", "SDUpdateOptionRomOffset",
  // Live credit recovery record.
  "SDGetBBCRData",
  // The D-Port test.
  "SDRunDportDiag", "SDRunDportDiagEx", "SDRunDportDiagEx2",
  // SerDes parameter text.
  "SDReadSerdesParams",
  // Congestion management.
  "SDGetSCMStatistics", "SDGetPortSCMStatisticsFC", "SDGetPortSCMStatsFC", "SDSendSCMMgmt",
  // The running firmware's property record.
  "SDGetHbaDeviceFirmwareProperty",
  nullptr,
};

// Calls that one region's script (`fault.<call>@<code>`) and `poweroff` apply to.
const char *const kRegionCalls[] = {
  "SDGetOptionRomEx", "SDUpdateOptionRomEx", "SDUpdateOptionRomEx2", "SDGetOptionRom", "SDUpdateOptionRom",
  "SDUpdateOptionRomOffset",
  nullptr,
};

// The flash region keys of an [adapter]: region.<code> (hex bytes) and
// region.<code>.file (a path).
const KeySpec kRegionBytesKey = {"region.<code>", ValueKind::Hex, 64u << 20, nullptr, false};
const KeySpec kRegionFileKey = {"region.<code>.file", ValueKind::Text, 4095, nullptr, false};
// clang-format on

bool inList(const char *const *list, std::string_view call) {
  for (const char *const *c = list; *c; ++c) {
    if (call == *c) return true;
  }
  return false;
}

inline __attribute__((always_inline)) std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string_view(s.data() + b, e - b);
}

// The value of each byte as a hex digit, -1 for a byte that is none.
struct HexDigits {
  int8_t value[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 256; ++c) {
      value[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                 : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                        : int8_t{-1};
    }
  }
};
constexpr HexDigits kHexDigits;

inline int hexDigit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// Decimal or 0x-hex, no sign, no overflow.
inline bool parseNumber(std::string_view s, uint64_t max, uint64_t &out) {
  if (s.empty()) return false;
  uint64_t v = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    for (char c : s) {
      int d = hexDigit(c);
      if (d < 0 || v > (UINT64_MAX >> 4)) return false;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
  } else if (s.size() <= 19) {  // too few digits to overflow
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
  } else {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      uint64_t d = static_cast<uint64_t>(c - '0');
      if (v > (UINT64_MAX - d) / 10) return false;
      v = v * 10 + d;
    }
  }
  if (v > max) return false;
  out = v;
  return true;
}

bool parseWwn(std::string_view s, std::vector<uint8_t> &out) {
  // Pairs of digits, back to back or with a ':' between pairs.
  size_t step;
  if (s.size() == 16) {
    step = 2;
  } else if (s.size() == 23) {
    step = 3;
    for (size_t i = 2; i < s.size(); i += 3) {
      if (s[i] != ':') return false;
    }
  } else {
    return false;
  }
  uint8_t bytes[8];
  for (size_t k = 0; k < 8; ++k) {
    int h = hexDigit(s[k * step]), l = hexDigit(s[k * step + 1]);
    if (h < 0 || l < 0) return false;
    bytes[k] = static_cast<uint8_t>(h << 4 | l);
  }
  out.assign(bytes, bytes + 8);
  return true;
}

bool parseHexBytes(std::string_view s, uint64_t maxBytes, std::vector<uint8_t> &out) {
  out.clear();
  // Room for the bytes the digits can make (one more than allowed at most).
  out.reserve(static_cast<size_t>(std::min<uint64_t>(s.size() / 2, maxBytes + 1)));
  int pending = -1;
  for (char c : s) {
    if (c == ':' || c == ' ' || c == '\t') {
      if (pending >= 0) return false;  // separators only between pairs
      continue;
    }
    int d = hexDigit(c);
    if (d < 0) return false;
    if (pending < 0) {
      pending = d;
    } else {
      out.push_back(static_cast<uint8_t>(pending << 4 | d));
      pending = -1;
      if (out.size() > maxBytes) return false;
    }
  }
  return pending < 0 && !out.empty();
}

bool validSpeed(uint64_t v) {
  static const uint64_t kRates[] = {0, 1, 2, 4, 8, 10, 16, 32, 64, 128};
  return std::find(std::begin(kRates), std::end(kRates), v) != std::end(kRates);
}

// Whether `word` is one of the comma-separated `choices`, and its place.
bool choiceIndex(const char *choices, std::string_view word, uint64_t &index) {
  uint64_t i = 0;
  for (const char *p = choices;; ++i) {
    const char *comma = std::strchr(p, ',');
    const size_t n = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    if (n == word.size() && std::memcmp(p, word.data(), n) == 0) {
      index = i;
      return true;
    }
    if (!comma) return false;
    p = comma + 1;
  }
}

std::vector<std::string> splitChoices(const char *choices) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = choices; *p; ++p) {
    if (*p == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  out.push_back(cur);
  return out;
}

// The keys of a table by the hash of their names, laid out at compile time:
// a key line finds its key in a probe or two instead of a walk of the table.
// (The length and four of the characters: enough to spread the tables' names.)
constexpr uint32_t nameHash(const char *p, size_t n) {
  if (n == 0) return 0;
  const auto at = [p](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
  const uint32_t h = static_cast<uint32_t>(n) * 0x9E3779B1u ^ at(0) * 0x85EBCA77u ^ at(n - 1) * 0xC2B2AE3Du ^
                     at(n / 2) * 0x27D4EB2Fu ^ at(n * 3 / 4) * 0x165667B1u;
  return h ^ h >> 15;
}

constexpr size_t nameLength(const char *p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

template <size_t Keys>
struct KeyIndex {
  static constexpr size_t kSlots = 256;  // a power of two above twice the keys
  static_assert(Keys < kSlots / 2, "too many keys for the index");
  uint8_t slot[kSlots] = {};     // a key's place in the table plus one; 0 for none
  uint8_t length[Keys] = {};     // the names' lengths
  bool unique = true;            // no name twice in the table

  constexpr explicit KeyIndex(const KeySpec (&table)[Keys + 1]) {
    for (size_t k = 0; k < Keys; ++k) {
      const size_t n = nameLength(table[k].name);
      length[k] = static_cast<uint8_t>(n);
      size_t at = nameHash(table[k].name, n) & (kSlots - 1);
      while (slot[at]) {
        const KeySpec &o = table[slot[at] - 1];
        if (nameLength(o.name) == n) {
          bool same = true;
          for (size_t i = 0; i < n; ++i) same = same && o.name[i] == table[k].name[i];
          if (same) unique = false;
        }
        at = (at + 1) & (kSlots - 1);
      }
      slot[at] = static_cast<uint8_t>(k + 1);
    }
  }

  // The key of the table named `name`, null when there is none.
  const KeySpec *find(const KeySpec (&table)[Keys + 1], std::string_view name) const {
    const size_t n = name.size();
    for (size_t at = nameHash(name.data(), n) & (kSlots - 1); slot[at]; at = (at + 1) & (kSlots - 1)) {
      const size_t k = slot[at] - 1;
      if (length[k] == n && std::memcmp(table[k].name, name.data(), n) == 0) return &table[k];
    }
    return nullptr;
  }
};

template <size_t N>
constexpr KeyIndex<N - 1> indexOf(const KeySpec (&table)[N]) {
  return KeyIndex<N - 1>(table);
}

constexpr auto kAdapterIndex = indexOf(kAdapterKeys);
constexpr auto kPortIndex = indexOf(kPortKeys);
constexpr auto kTargetIndex = indexOf(kTargetKeys);
static_assert(kAdapterIndex.unique && kPortIndex.unique && kTargetIndex.unique,
              "a key table names a key twice");

const KeySpec *findKey(SectionKind kind, std::string_view name, bool *inheritedOnly) {
  *inheritedOnly = false;
  switch (kind) {
    case SectionKind::Port: return kPortIndex.find(kPortKeys, name);
    case SectionKind::Target: return kTargetIndex.find(kTargetKeys, name);
    case SectionKind::Lun: {
      const int i = lunKeyIndex(name);  // the [lun] table's own lookup
      return i < 0 ? nullptr : &kLunKeys[i];
    }
    case SectionKind::Adapter: break;
  }
  if (const KeySpec *k = kAdapterIndex.find(kAdapterKeys, name)) return k;
  uint32_t code = 0;
  bool file = false;
  if (isRegionKey(name) && regionKeyCode(std::string(name), code, file)) return file ? &kRegionFileKey : &kRegionBytesKey;
  const KeySpec *k = kPortIndex.find(kPortKeys, name);
  if (!k || !k->inherited) return nullptr;
  *inheritedOnly = true;
  return k;
}

// Reads a value of the given kind; on failure `why` says what was expected.
bool readValue(const KeySpec &spec, std::string_view raw, Value &v, std::string &why) {
  v.raw.assign(raw.data(), raw.size());
  switch (spec.kind) {
    case ValueKind::Text:
      if (raw.size() > spec.limit) {
        why = "text longer than " + std::to_string(spec.limit) + " characters";
        return false;
      }
      v.text = v.raw;
      return true;
    case ValueKind::Celsius: {
      const bool negative = !raw.empty() && raw[0] == '-';
      uint64_t n = 0;
      if (!parseNumber(negative ? raw.substr(1) : raw, negative ? 40 : spec.limit, n)) {
        why = "expected degrees Celsius from -40 to " + std::to_string(spec.limit);
        return false;
      }
      v.number = negative ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : n;
      return true;
    }
    case ValueKind::Number:
      if (!parseNumber(raw, spec.limit, v.number)) {
        char buf[64];
        snprintf(buf, sizeof buf, "expected a number from 0 to 0x%llx", static_cast<unsigned long long>(spec.limit));
        why = buf;
        return false;
      }
      return true;
    case ValueKind::Wwn:
      if (!parseWwn(raw, v.bytes)) {
        why = "expected a WWN of 16 hex digits (pairs may be separated by ':')";
        return false;
      }
      return true;
    case ValueKind::PortId: {
      std::string_view s = raw;
      if (s.size() == 8 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
      bool good = s.size() == 6;
      for (char c : s) good = good && hexDigit(c) >= 0;
      if (!good) {
        why = "expected a port id of 6 hex digits";
        return false;
      }
      uint64_t n = 0;
      for (char c : s) n = (n << 4) | static_cast<uint64_t>(hexDigit(c));
      v.number = n;
      v.bytes = {static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
      return true;
    }
    case ValueKind::Choice: {
      uint64_t i = 0;
      if (choiceIndex(spec.choices, raw, i)) {
        v.number = i;
        v.text = std::string(raw);
        return true;
      }
      std::string list;
      for (const std::string &word : splitChoices(spec.choices)) list += (list.empty() ? "" : ", ") + word;
      why = "expected one of " + list;
      return false;
    }
    case ValueKind::Speed:
      if (!parseNumber(raw, 1000, v.number) || !validSpeed(v.number)) {
        why = "expected a data rate in Gb/s (1, 2, 4, 8, 10, 16, 32, 64 or 128)";
        return false;
      }
      return true;
    case ValueKind::SpeedList: {
      std::string_view rest = raw;
      if (trim(rest).empty()) return true;  // no rate at all
      while (true) {
        size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        uint64_t n = 0;
        if (!parseNumber(item, 1000, n) || n == 0 || !validSpeed(n)) {
          why = "expected a comma list of data rates in Gb/s";
          return false;
        }
        v.list.push_back(static_cast<uint32_t>(n));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      return true;
    }
    case ValueKind::Hex:
      if (!parseHexBytes(raw, spec.limit, v.bytes)) {
        why = "expected hex bytes (at most " + std::to_string(spec.limit) + ")";
        return false;
      }
      return true;
    case ValueKind::NumberList: {
      std::string_view rest = trim(raw);
      if (!rest.empty()) {
        // Room for the numbers the commas part (the list's limit at most).
        v.list.reserve(std::min<size_t>(static_cast<size_t>(std::count(rest.begin(), rest.end(), ',')) + 1, 4097));
      }
      while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        uint64_t n = 0;
        if (!parseNumber(item, spec.limit, n) || v.list.size() >= 4096) {
          why = "expected a comma list of numbers (at most 4096)";
          return false;
        }
        v.list.push_back(static_cast<uint32_t>(n));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      return true;
    }
    case ValueKind::HexOrWord: {
      uint64_t i = 0;
      if (choiceIndex(spec.choices, raw, i)) {
        v.text = std::string(raw);
        return true;
      }
      if (!parseHexBytes(raw, spec.limit, v.bytes)) {
        why = "expected hex bytes (at most " + std::to_string(spec.limit) + ") or " + spec.choices;
        return false;
      }
      return true;
    }
    case ValueKind::Layout: {
      std::vector<FlashRegion> regions;
      return parseFlashLayout(std::string(raw), regions, why);
    }
    case ValueKind::EepromBytes: {
      std::vector<uint8_t> image;
      return parseBoardEeprom(std::string(raw), image, why);
    }
    case ValueKind::CnaRegions: {
      std::vector<CnaRegion> regions;
      return parseCnaRegions(std::string(raw), regions, why);
    }
    case ValueKind::VarList: {
      std::string_view rest = trim(raw);
      while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        size_t colon = item.find(':');
        uint64_t id = 0, value = 0;
        NvramVar place{};
        if (colon == std::string_view::npos || !parseNumber(trim(item.substr(0, colon)), 0xFFFF, id) ||
            !parseNumber(trim(item.substr(colon + 1)), 0xFFFF, value) ||
            !nvramVarAt(static_cast<uint32_t>(id), 512, place) || value >> place.bits != 0 ||
            v.list.size() >= 2 * 256) {
          why = "expected a comma list of '<variable id>:<value>' (known ids, values that fit the variable, at most "
                "256)";
          return false;
        }
        v.list.push_back(static_cast<uint32_t>(id));
        v.list.push_back(static_cast<uint32_t>(value));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      return true;
    }
    case ValueKind::SwitchList: {
      std::string_view rest = raw;
      while (true) {
        size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        size_t slash = item.find('/');
        std::vector<uint8_t> wwn;
        uint64_t domain = 0;
        if (slash == std::string_view::npos || !parseWwn(trim(item.substr(0, slash)), wwn) ||
            !parseNumber(trim(item.substr(slash + 1)), 239, domain) || v.bytes.size() >= 9 * 256) {
          why = "expected a comma list of '<wwn>/<domain id>' (domain 0-239, at most 256 switches)";
          return false;
        }
        v.bytes.insert(v.bytes.end(), wwn.begin(), wwn.end());
        v.bytes.push_back(static_cast<uint8_t>(domain));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      return true;
    }
  }
  return false;
}

bool readFault(std::string_view call, std::string_view raw, Fault &f, std::string &why) {
  f.call = std::string(call);
  std::string_view status = raw;
  // A trailing "after <n>": the first n calls pass.
  const size_t after = raw.find(" after ");
  if (after != std::string_view::npos) {
    uint64_t n = 0;
    if (!parseNumber(trim(raw.substr(after + 7)), 1000000000, n)) {
      why = "expected 'after <n>' with a count of calls that pass";
      return false;
    }
    f.passes = static_cast<int64_t>(n);
    raw = trim(raw.substr(0, after));
    status = raw;
  }
  size_t blank = raw.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    status = raw.substr(0, blank);
    std::string_view count = trim(raw.substr(blank));
    uint64_t n = 0;
    if (count.size() < 2 || count[0] != 'x' || !parseNumber(count.substr(1), 1000000000, n) || n == 0) {
      why = "expected '<status>' or '<status> x<count>' with a count from 1";
      return false;
    }
    f.remaining = static_cast<int64_t>(n);
  }
  f.statusRaw = std::string(status);
  if (status == "poweroff") {
    std::string_view base = call.substr(0, call.find('@'));
    if (!inList(kRegionCalls, base) && base != "SDUpdateNVRam") {
      why = "poweroff stands only for flash and NVRAM writes and region reads";
      return false;
    }
    f.poweroff = true;
    return true;
  }
  if (status == "torn") {
    std::string_view base = call.substr(0, call.find('@'));
    if (base != "SDUpdateNVRam" && (base.substr(0, 8) != "SDUpdate" || !inList(kRegionCalls, base))) {
      why = "torn stands only for flash and NVRAM writes";
      return false;
    }
    f.torn = true;
    return true;
  }
  if (status.substr(0, 6) == "sense:") {
    std::string_view t = status.substr(6);
    size_t s1 = t.find('/');
    size_t s2 = s1 == std::string_view::npos ? s1 : t.find('/', s1 + 1);
    uint64_t k = 0, a = 0, q = 0;
    if (s2 == std::string_view::npos || !parseNumber(t.substr(0, s1), 15, k) ||
        !parseNumber(t.substr(s1 + 1, s2 - s1 - 1), 255, a) || !parseNumber(t.substr(s2 + 1), 255, q)) {
      why = "expected a sense triple 'sense:<key>/<asc>/<ascq>' (key 0-15, asc and ascq 0-255)";
      return false;
    }
    f.sense = true;
    f.status = 0x20000040u;
    f.senseKey = static_cast<uint8_t>(k);
    f.asc = static_cast<uint8_t>(a);
    f.ascq = static_cast<uint8_t>(q);
    return true;
  }
  if (status.substr(0, 4) == "drv:") {
    // Driver status words of a failover command.
    std::string_view t = status.substr(4);
    size_t slash = t.find('/');
    uint64_t d = 0, detail = 0;
    if (call != "zdapi_failover_command" || !parseNumber(t.substr(0, slash), 0xFFFFFFFF, d) ||
        (slash != std::string_view::npos && !parseNumber(t.substr(slash + 1), 0xFFFFFFFF, detail))) {
      why = "expected driver status words 'drv:<status>[/<detail>]' of zdapi_failover_command";
      return false;
    }
    f.driver = true;
    f.status = static_cast<uint32_t>(d);
    f.detail = static_cast<uint32_t>(detail);
    return true;
  }
  uint64_t st = 0;
  if (!parseNumber(status, 0xFFFFFFFF, st)) {
    why = "expected a status number or a sense triple 'sense:<key>/<asc>/<ascq>'";
    return false;
  }
  f.status = static_cast<uint32_t>(st);
  return true;
}

bool validName(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

template <typename T, typename K>
void sortBy(std::vector<T> &v, K key) {
  const auto before = [&](const T &a, const T &b) { return key(a) < key(b); };
  if (!std::is_sorted(v.begin(), v.end(), before)) std::stable_sort(v.begin(), v.end(), before);
}

}  // namespace

bool inheritedPortKey(std::string_view key) {
  const KeySpec *k = kPortIndex.find(kPortKeys, key);
  return k && k->inherited;
}

bool readKeyValue(const KeySpec &spec, std::string_view raw, Value &out, std::string &why) {
  return readValue(spec, raw, out, why);
}

const KeySpec *keyTable(SectionKind kind) {
  switch (kind) {
    case SectionKind::Adapter: return kAdapterKeys;
    case SectionKind::Port: return kPortKeys;
    case SectionKind::Target: return kTargetKeys;
    case SectionKind::Lun: return kLunKeys;
  }
  return kLunKeys;
}

namespace {

// "<call>@<code>" in the form the library looks it up by; the call alone
// when it names no region. Empty when the region part is bad.
std::string canonicalFaultCall(std::string_view call) {
  size_t at = call.find('@');
  if (at == std::string_view::npos) return std::string(call);
  std::string base(call.substr(0, at));
  std::string_view code = call.substr(at + 1);
  uint64_t n = 0;
  if (!inList(kRegionCalls, base) || code.size() < 3 || code[0] != '0' || (code[1] != 'x' && code[1] != 'X') ||
      !parseNumber(code, 0xFFFFFFFF, n))
    return "";
  return regionCallName(base.c_str(), static_cast<uint32_t>(n));
}

}  // namespace

bool isFaultableCall(std::string_view call) {
  if (call.find('@') != std::string_view::npos) return !canonicalFaultCall(call).empty();
  for (const char *const *c = kFaultableCalls; *c; ++c) {
    if (call == *c) return true;
  }
  return false;
}

const Value *Section::find(std::string_view key) const {
  const size_t n = key.size();
  const auto named = [&](const std::string &k) {
    return k.size() == n && (n == 0 || std::memcmp(k.data(), key.data(), n) == 0);
  };
  if (indexed_ == values.size() && !slots_.empty()) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = slotHash(key) & mask; slots_[at]; at = (at + 1) & mask) {
      const auto &kv = values[slots_[at] - 1];
      if (named(kv.first)) return &kv.second;
    }
    return nullptr;
  }
  // Sections hold a few keys: the length rules out most of them.
  for (const auto &kv : values) {
    if (named(kv.first)) return &kv.second;
  }
  return nullptr;
}

std::string Section::text(std::string_view key, const std::string &fallback) const {
  const Value *v = get(key);
  return v ? v->text : fallback;
}

namespace {

// The script of a call among a section's faults.
template <typename Faults>
auto faultOf(Faults &faults, std::string_view call) -> decltype(&*faults.begin()) {
  for (auto &f : faults) {
    if (f.call == call) return &f;
  }
  return nullptr;
}

}  // namespace

const Fault *Section::fault(std::string_view call) const { return faultOf(faults, call); }

Fault *Section::fault(std::string_view call) { return faultOf(faults, call); }

namespace {

// The [lun] keys kept in the section's text string: the texts and the hex
// key (its bytes).
constexpr uint32_t kLunTextKeys = 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 8 | 1u << 9 | 1u << 10;
constexpr int kLunKeyCount = 13;


// The word of a choice key at `index` (empty past the list's end).
std::string_view choiceWord(const char *choices, uint64_t index) {
  std::string_view rest = choices;
  for (uint64_t i = 0;; ++i) {
    const size_t comma = rest.find(',');
    if (i == index) return rest.substr(0, comma);
    if (comma == std::string_view::npos) return {};
    rest.remove_prefix(comma + 1);
  }
}

// Up to 19 decimal digits (too few to overflow), the form the state writer
// gives numbers; false for any other (parseNumber reads it).
inline bool decimalNumber(std::string_view s, uint64_t &out) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char c : s) {
    const unsigned d = static_cast<unsigned char>(c) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

}  // namespace

// Reading and placing a [lun] section's values in its compact fields.
struct LunValues {
  // Where the text of key `i` stands (or would stand) in the text string.
  static size_t textAt(const LunSection &s, int i) {
    size_t at = 0;
    const uint32_t before = s.keys_ & kLunTextKeys & ((1u << i) - 1);
    for (uint32_t m = before; m; m &= m - 1) at += 1 + static_cast<unsigned char>(s.texts_[at]);
    return at;
  }
  static std::string_view text(const LunSection &s, int i) {
    const size_t at = textAt(s, i);
    return std::string_view(s.texts_).substr(at + 1, static_cast<unsigned char>(s.texts_[at]));
  }
  static void putText(LunSection &s, int i, std::string_view value) {
    const size_t at = textAt(s, i);
    const char size = static_cast<char>(value.size());
    if (at == s.texts_.size()) {  // the usual case: keys come in table order
      char entry[256];  // a length byte and at most 255 bytes (the key table's limits)
      entry[0] = size;
      std::memcpy(entry + 1, value.data(), value.size());
      s.texts_.append(entry, 1 + value.size());
      return;
    }
    if (s.keys_ >> i & 1u) {
      s.texts_.replace(at, 1 + static_cast<unsigned char>(s.texts_[at]), 1, size);
    } else {
      s.texts_.insert(at, 1, size);
    }
    s.texts_.insert(at + 1, value.data(), value.size());
  }
  static void remove(LunSection &s, int i) {
    if (!(s.keys_ >> i & 1u)) return;
    if (kLunTextKeys >> i & 1u) {
      const size_t at = textAt(s, i);
      s.texts_.erase(at, 1 + static_cast<unsigned char>(s.texts_[at]));
    }
    s.keys_ = static_cast<uint16_t>(s.keys_ & ~(1u << i));
  }
  // Keeps `n` (within the key's limit) as the value of the number key `i`.
  static void putNumber(LunSection &s, int i, uint64_t n) {
    if (i == LunSection::kBlocks) {
      s.blocks_ = n;
    } else if (i == LunSection::kBlockSize) {
      s.blockSize_ = static_cast<uint32_t>(n);
    } else if (i == LunSection::kType) {
      s.type_ = static_cast<uint8_t>(n);
    } else {
      s.choices_ = static_cast<uint8_t>((s.choices_ & ~0x0Cu) | n << 2);
    }
    s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
  }
  // As store, for a key the section does not have yet: decimal numbers and
  // texts (the state writer's forms) without a call, any other by store.
  static inline bool storeWritten(LunSection &s, int i, std::string_view raw, std::string &why) {
    const KeySpec &spec = kLunKeys[i];
    uint64_t n = 0;
    if (spec.kind == ValueKind::Number && decimalNumber(raw, n) && n <= spec.limit) {
      putNumber(s, i, n);
      return true;
    }
    if (spec.kind == ValueKind::Text && raw.size() <= spec.limit) {
      putText(s, i, raw);
      s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
      return true;
    }
    return store(s, i, raw, why);
  }
  // Reads `raw` as the value of key `i` by the key table's rules and keeps
  // it; false (the section unchanged) with `why` on a bad value.
  static bool store(LunSection &s, int i, std::string_view raw, std::string &why) {
    const KeySpec &spec = kLunKeys[i];
    uint64_t n = 0;
    switch (spec.kind) {
      case ValueKind::Number:
        if (!parseNumber(raw, spec.limit, n)) break;
        putNumber(s, i, n);
        return true;
      case ValueKind::Choice:
        for (uint64_t w = 0;; ++w) {
          const std::string_view word = choiceWord(spec.choices, w);
          if (word.empty()) break;
          if (word != raw) continue;
          if (i == LunSection::kState) {
            s.choices_ = static_cast<uint8_t>((s.choices_ & ~0x03u) | w);
          } else {
            s.choices_ = static_cast<uint8_t>((s.choices_ & ~0x10u) | w << 4);
          }
          s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
          return true;
        }
        break;
      case ValueKind::Text:
        if (raw.size() > spec.limit) break;
        putText(s, i, raw);
        s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
        return true;
      case ValueKind::Hex: {
        std::vector<uint8_t> bytes;
        if (!parseHexBytes(raw, spec.limit, bytes)) break;
        putText(s, i, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        s.keys_ = static_cast<uint16_t>(s.keys_ | 1u << i);
        return true;
      }
      default:
        break;
    }
    Value v;  // the value is bad: the general reader says why
    if (!readValue(spec, raw, v, why)) return false;
    why = "value of an unexpected kind";
    return false;
  }
  static void write(const LunSection &s, std::string &out) {
    static const char kHex[] = "0123456789abcdef";
    size_t at = 0;
    for (int i = 0; i < kLunKeyCount; ++i) {
      if (!(s.keys_ >> i & 1u)) continue;
      const KeySpec &spec = kLunKeys[i];
      out += spec.name;
      out += " = ";
      if (kLunTextKeys >> i & 1u) {
        const size_t size = static_cast<unsigned char>(s.texts_[at]);
        const std::string_view value = std::string_view(s.texts_).substr(at + 1, size);
        at += 1 + size;
        if (spec.kind == ValueKind::Text) {
          out += value;
        } else {
          for (unsigned char c : value) {
            out += kHex[c >> 4];
            out += kHex[c & 15];
          }
        }
      } else if (spec.kind == ValueKind::Choice) {
        out += choiceWord(spec.choices, s.smallNumber(i));
      } else {
        char buf[24];
        char *e = buf + sizeof buf, *p = e;
        uint64_t n = s.number(spec.name, 0);
        do {
          *--p = static_cast<char>('0' + n % 10);
          n /= 10;
        } while (n);
        out.append(p, static_cast<size_t>(e - p));
      }
      out += '\n';
    }
  }
};

uint64_t LunSection::smallNumber(int i) const {
  switch (i) {
    case kType: return type_;
    case kState: return choices_ & 3u;
    case kQos: return choices_ >> 2 & 3u;
    case kSelected: return choices_ >> 4 & 1u;
    default: return 0;
  }
}

std::string LunSection::text(std::string_view key, const std::string &fallback) const {
  const int i = lunKeyIndex(key);
  if (i < 0 || !(keys_ >> i & 1u)) return fallback;
  if (kLunKeys[i].kind == ValueKind::Text) return std::string(LunValues::text(*this, i));
  if (kLunKeys[i].kind == ValueKind::Choice) return std::string(choiceWord(kLunKeys[i].choices, smallNumber(i)));
  return std::string();
}

bool LunSection::rawAt(int i, std::string_view &out) const {
  if (kLunKeys[i].kind != ValueKind::Text) return false;
  out = LunValues::text(*this, i);
  return true;
}

std::vector<uint8_t> LunSection::bytes(std::string_view key) const {
  const int i = lunKeyIndex(key);
  if (i < 0 || !(keys_ >> i & 1u) || kLunKeys[i].kind != ValueKind::Hex) return {};
  const std::string_view b = LunValues::text(*this, i);
  return std::vector<uint8_t>(b.begin(), b.end());
}

void LunSection::writeLines(std::string &out) const { LunValues::write(*this, out); }

const Fault *LunSection::fault(std::string_view call) const { return faultOf(faults, call); }

Fault *LunSection::fault(std::string_view call) { return faultOf(faults, call); }

bool setValue(LunSection &section, const std::string &key, const std::string &raw) {
  const int i = lunKeyIndex(key);
  if (i < 0) return false;
  if (raw.empty()) {
    LunValues::remove(section, i);
    return true;
  }
  std::string why;
  return LunValues::store(section, i, raw, why);
}

bool setValue(Section &section, const std::string &key, const std::string &raw) {
  bool inheritedOnly = false;
  const KeySpec *spec = findKey(section.kind, key, &inheritedOnly);
  if (!spec) return false;
  auto it = std::find_if(section.values.begin(), section.values.end(),
                         [&](const std::pair<std::string, Value> &kv) { return kv.first == key; });
  if (raw.empty()) {
    if (it != section.values.end()) {
      section.values.erase(it);
      section.reindex();
    }
    return true;
  }
  Value v;
  std::string why;
  if (!readValue(*spec, raw, v, why)) return false;
  if (it != section.values.end()) {
    it->second = std::move(v);
  } else {
    section.add(key, std::move(v));
  }
  return true;
}

namespace {

// Whether any byte of the eight is below 0x20, '#' or 0x7F.
// (The high bit of each such byte; of the bytes above the first one, others
// may be set too.)
inline uint64_t specialBytes(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return ((x - 0x20 * kOnes) & ~x & kHigh) | zeroByte(x ^ ('#' * kOnes)) | zeroByte(x ^ (0x7F * kOnes));
}
inline bool anySpecial(uint64_t x) { return specialBytes(x) != 0; }

// The first byte of [p, e) that is a control character or '#' (or one of
// the eight bytes around it), null when there is none: most lines have
// neither, and are passed over eight bytes at a time.
const char *firstSpecial(const char *p, const char *e) {
  if (e - p >= 8) {
    for (; e - p >= 8; p += 8) {
      uint64_t x;
      std::memcpy(&x, p, sizeof x);
      if (anySpecial(x)) return p;
    }
    if (p == e) return nullptr;
    // The last eight bytes (some of them seen already).
    uint64_t x;
    std::memcpy(&x, e - 8, sizeof x);
    return anySpecial(x) ? e - 8 : nullptr;
  }
  for (; p < e; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '#' || c == 0x7F) return p;
  }
  return nullptr;
}

// The first byte of [p, e) that is a control character (a line's end
// included), '#' or 0x7F; `e` when there is none.
inline const char *firstSpecialOrEnd(const char *p, const char *e) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: those up to 0x1F, '#' and 0x7F marked.
  const __m128i kLow = _mm_set1_epi8(0x1F), kHash = _mm_set1_epi8('#'), kDel = _mm_set1_epi8(0x7F);
  for (; e - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, kLow), x),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, kHash), _mm_cmpeq_epi8(x, kDel)));
    if (const int m = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The lowest byte marked in a word is the first special one.
  for (; e - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if (const uint64_t m = specialBytes(x)) return p + (__builtin_ctzll(m) >> 3);
  }
#endif
  for (; p < e; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '#' || c == 0x7F) return p;
  }
  return e;
}

// The [lun] key a line "<key> = <value>" starts with (its place in the key
// table, -1 for any other line), with where its value starts.
inline int lunKeyLine(std::string_view line, size_t &valueAt) {
  const char *const d = line.data(), *const e = d + line.size();
  const char *q = d;
  while (q < e && ((*q >= 'a' && *q <= 'z') || *q == '_')) ++q;
  if (e - q < 3 || q[0] != ' ' || q[1] != '=' || q[2] != ' ') return -1;
  valueAt = static_cast<size_t>(q - d) + 3;
  return lunKeyIndex(std::string_view(d, static_cast<size_t>(q - d)));
}

}  // namespace

ParseResult parseFleet(std::string_view text, const std::string &fileName) {
  ParseResult result;
  Fleet &fleet = result.fleet;
  // The section the keys go to: a [lun] section or another one.
  Section *current = nullptr;
  LunSection *currentLun = nullptr;
  // Its kind and name as its header wrote them, for messages.
  std::string_view currentKind, currentName;
  auto title = [&] { return "[" + std::string(currentKind) + " " + std::string(currentName) + "]"; };
  // Where each section lives while parsing: the vectors are sorted only at
  // the end, so indexes stay valid.
  std::map<std::string, size_t, std::less<>> adapterIndex;
  std::map<std::tuple<size_t, uint32_t>, size_t> portIndex;
  std::map<std::tuple<size_t, size_t, uint32_t>, size_t> targetIndex;
  // The LUN numbers of a target whose [lun] sections did not come in
  // ascending order (made when one did not); the others are checked
  // against their last LUN.
  std::map<std::tuple<size_t, size_t, size_t>, std::set<uint32_t>> lunNumbersSeen;
  // The target the last [target] or [lun] section named, which the next
  // [lun] sections most often name again.
  struct Last {
    std::string_view adapter;
    uint32_t port = 0, target = 0;
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } last;
  struct {
    size_t a = 0, p = 0, t = 0;
    bool valid = false;
  } lunOwner;  // the target the last [lun] section went to
  std::string why;

  int lineNo = 0;
  auto fail = [&](const std::string &problem) {
    result.ok = false;
    result.error = fileName + ":" + std::to_string(lineNo) + ": " + problem;
    result.fleet = Fleet();
    return result;
  };

  // Adds a [lun] section to a target (false: the target has that LUN).
  const auto addLun = [&](size_t ai, size_t pp, size_t tt, uint32_t ln) {
    Target &ta = fleet.adapters[ai].ports[pp].targets[tt];
    auto seen = lunNumbersSeen.empty() ? lunNumbersSeen.end() : lunNumbersSeen.find(std::make_tuple(ai, pp, tt));
    if (seen == lunNumbersSeen.end() && !ta.luns.empty() && ln <= ta.luns.back().number) {
      seen = lunNumbersSeen.emplace(std::make_tuple(ai, pp, tt), std::set<uint32_t>()).first;
      for (const Lun &l : ta.luns) seen->second.insert(l.number);
    }
    if (seen != lunNumbersSeen.end() && !seen->second.insert(ln).second) return false;
    // Targets of one fleet mostly have as many LUNs as each other: the
    // first LUN of a target makes room for as many as the last target
    // with LUNs got (what is left over is given back at the end).
    if (ta.luns.empty() && lunOwner.valid) {
      ta.luns.reserve(fleet.adapters[lunOwner.a].ports[lunOwner.p].targets[lunOwner.t].luns.size());
    }
    lunOwner = {ai, pp, tt, true};
    ta.luns.emplace_back();
    ta.luns.back().number = ln;
    currentLun = &ta.luns.back().section;
    currentLun->line = lineNo;
    return true;
  };

  const char *cursor = text.data();
  const char *const end = cursor + text.size();

  // The lines after a [lun] header as the state writer writes them: "<key>
  // = <value>" lines of the [lun] keys, each once, and the headers of the
  // same target's next LUNs in ascending order, all without blanks around
  // them, comments or control characters. A fleet may hold tens of thousands
  // of such sections: they are read here, each line in one pass over its
  // bytes, up to the first line of any other form (or a value the key does
  // not take), which is left to the general way with its messages.
  // `header`: the line of the section's header.
  const auto lunRun = [&](std::string_view header) {
    Target *ta = &fleet.adapters[last.a].ports[last.p].targets[last.t];
    // A header "[lun <name>]" up to its LUN number ("[lun A/0/1/"): a later
    // header that starts with it names the same target (none when the
    // header had blanks in it).
    std::string_view prefix;
    if (header.size() == currentName.size() + 6 && header.data() + 5 == currentName.data() &&
        std::memcmp(header.data(), "[lun ", 5) == 0) {
      prefix = header.substr(0, 5 + currentName.rfind('/') + 1);
    }
    while (cursor < end) {
      const char *const start = cursor;
      const char *const stop = firstSpecialOrEnd(start, end);
      if ((stop != end && *stop != '\n') || stop == start) return;
      const std::string_view line(start, static_cast<size_t>(stop - start));
      if (*start == '[') {
        // "<prefix><LUN number>]", the number past the target's last.
        if (prefix.empty() || line.size() <= prefix.size() + 1 || line.size() > prefix.size() + 6 ||
            line.back() != ']' || std::memcmp(start, prefix.data(), prefix.size()) != 0 || !lunNumbersSeen.empty())
          return;
        uint64_t lun = 0;
        if (!decimalNumber(std::string_view(start + prefix.size(), line.size() - prefix.size() - 1), lun) ||
            lun > 16383 || lun <= ta->luns.back().number)
          return;
        ++lineNo;
        currentName = std::string_view(start + 5, line.size() - 6);
        ta->luns.emplace_back();
        ta->luns.back().number = static_cast<uint32_t>(lun);
        currentLun = &ta->luns.back().section;
        currentLun->line = lineNo;
      } else {
        size_t valueAt = 0;
        const int i = lunKeyLine(line, valueAt);
        if (i < 0 || currentLun->hasKey(i)) return;
        const std::string_view value(start + valueAt, line.size() - valueAt);
        if (value.empty() || value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
            value.back() == '\t' || !LunValues::storeWritten(*currentLun, i, value, why))
          return;
        ++lineNo;
      }
      cursor = stop == end ? end : stop + 1;
    }
  };
  // Room in a new section for as many values as it has lines before the
  // next section header (so that its values are not moved as they come).
  const auto reserveLines = [&](Section &section) {
    size_t lines = 0;
    for (const char *q = cursor; q < end && *q != '[';) {
      const char *nl = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
      ++lines;
      q = nl ? nl + 1 : end;
    }
    section.reserve(lines);
  };
  while (cursor < end) {
    ++lineNo;
    // One pass over the line: its end, its comment and any control
    // character (in the comment too).
    const char *const start = cursor;
    const char *const nl = static_cast<const char *>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
    const char *const lineEnd = nl ? nl : end;
    cursor = nl ? nl + 1 : end;
    const char *hash = nullptr;
    if (const char *q = firstSpecial(start, lineEnd)) {
      for (; q < lineEnd; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (c == '#') {
          if (!hash) hash = q;
        } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
          return fail("control character in line");
        }
      }
    }
    std::string_view line = trim(std::string_view(start, static_cast<size_t>((hash ? hash : lineEnd) - start)));
    if (line.empty()) continue;

    // The usual [lun] header, "[lun <adapter>/<port>/<target>/<lun>]" in
    // decimal naming the target of the section before: read in one pass
    // (anything else takes the general way below, with its messages).
    if (last.valid && line.size() > 6 && std::memcmp(line.data(), "[lun ", 5) == 0 && line.back() == ']') {
      const char *q = line.data() + 5, *const e = line.data() + line.size() - 1;
      const size_t an = last.adapter.size();
      uint32_t n[3] = {0, 0, 0};
      bool good = static_cast<size_t>(e - q) > an && std::memcmp(q, last.adapter.data(), an) == 0 && q[an] == '/';
      if (good) q += an + 1;
      for (int k = 0; good && k < 3; ++k) {
        const char *const digits = q;
        while (q < e && *q >= '0' && *q <= '9' && q - digits < 5) n[k] = n[k] * 10 + static_cast<uint32_t>(*q++ - '0');
        good = q != digits && (k == 2 ? q == e : q < e && *q++ == '/');
      }
      if (good && n[0] == last.port && n[1] == last.target && n[2] <= 16383) {
        currentKind = std::string_view(line.data() + 1, 3);
        currentName = std::string_view(line.data() + 5, line.size() - 6);
        current = nullptr;
        if (!addLun(last.a, last.p, last.t, n[2])) return fail("duplicate section " + title());
        lunRun(line);
        continue;
      }
    }
    // The usual key line of a [lun] section, "<key> = <value>".
    if (currentLun && line.front() != '[') {
      size_t valueAt = 0;
      const int i = lunKeyLine(line, valueAt);
      if (i >= 0) {
        const std::string_view key(line.data(), valueAt - 3);
        const std::string_view value = trim(line.substr(valueAt));
        if (currentLun->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
        if (!LunValues::store(*currentLun, i, value, why)) {
          return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
        }
        continue;
      }
    }

    if (line.front() == '[') {
      if (line.back() != ']') return fail("section header without closing ']'");
      std::string_view inner = trim(std::string_view(line.data() + 1, line.size() - 2));
      size_t blank = 0;
      while (blank < inner.size() && inner[blank] != ' ' && inner[blank] != '\t') ++blank;
      if (blank == inner.size()) return fail("section header needs a kind and a name, e.g. [adapter A]");
      std::string_view kindText(inner.data(), blank);
      std::string_view name = trim(std::string_view(inner.data() + blank, inner.size() - blank));
      // The name's parts between '/' (a fifth stands for "too many").
      std::string_view parts[5];
      size_t partCount = 0;
      for (size_t i = 0, from = 0; i <= name.size() && partCount < 5; ++i) {
        if (i < name.size() && name[i] != '/') continue;
        parts[partCount++] = std::string_view(name.data() + from, i - from);
        from = i + 1;
      }
      SectionKind kind;
      size_t want;
      const auto is = [&kindText](const auto &word) -> bool {
        return kindText.size() == sizeof word - 1 && std::memcmp(kindText.data(), word, sizeof word - 1) == 0;
      };
      if (is("lun")) {
        kind = SectionKind::Lun, want = 4;
      } else if (is("target")) {
        kind = SectionKind::Target, want = 3;
      } else if (is("port")) {
        kind = SectionKind::Port, want = 2;
      } else if (is("adapter")) {
        kind = SectionKind::Adapter, want = 1;
      } else {
        return fail("unknown section kind '" + std::string(kindText) + "' (adapter, port, target or lun)");
      }
      static const char *const kForms[] = {"", "[adapter A]", "[port A/0]", "[target A/0/1]", "[lun A/0/1/5]"};
      if (partCount != want || !validName(parts[0])) {
        return fail("bad section name '" + std::string(name) + "': expected the form " + kForms[want] +
                    " (names of letters, digits, '_', '-', '.')");
      }
      uint64_t nums[3] = {0, 0, 0};
      static const uint64_t kMax[3] = {255, 255, 16383};
      static const char *const kWhat[3] = {"port index", "target index", "LUN number"};
      for (size_t i = 1; i < want; ++i) {
        if (!parseNumber(parts[i], kMax[i - 1], nums[i - 1])) {
          return fail("bad " + std::string(kWhat[i - 1]) + " '" + std::string(parts[i]) + "' (0 to " +
                      std::to_string(kMax[i - 1]) + ")");
        }
      }
      const std::string_view adapterName = parts[0];
      currentKind = kindText;
      currentName = name;
      current = nullptr;
      currentLun = nullptr;
      if (kind == SectionKind::Adapter) {
        if (adapterIndex.count(adapterName)) return fail("duplicate section " + title());
        adapterIndex.emplace(std::string(adapterName), fleet.adapters.size());
        fleet.adapters.emplace_back();
        fleet.adapters.back().name = std::string(adapterName);
        current = &fleet.adapters.back().section;
        current->kind = kind;
        current->line = lineNo;
        reserveLines(*current);
        continue;
      }
      uint32_t pi = static_cast<uint32_t>(nums[0]);
      uint32_t ti = static_cast<uint32_t>(nums[1]);
      size_t ai = 0, pp = 0, tt = 0;
      if (kind == SectionKind::Lun && last.valid && last.port == pi && last.target == ti &&
          last.adapter.size() == adapterName.size() &&
          std::memcmp(last.adapter.data(), adapterName.data(), adapterName.size()) == 0) {
        ai = last.a, pp = last.p, tt = last.t;
      } else {
        auto a = adapterIndex.find(adapterName);
        if (a == adapterIndex.end()) {
          return fail("section " + title() + " names adapter '" + std::string(adapterName) +
                      "', which has no [adapter] section before it");
        }
        ai = a->second;
        Adapter &ad = fleet.adapters[ai];
        if (kind == SectionKind::Port) {
          auto key = std::make_tuple(ai, pi);
          if (portIndex.count(key)) return fail("duplicate section " + title());
          portIndex[key] = ad.ports.size();
          ad.ports.emplace_back();
          ad.ports.back().index = pi;
          current = &ad.ports.back().section;
          current->kind = kind;
          current->line = lineNo;
          reserveLines(*current);
          continue;
        }
        auto p = portIndex.find(std::make_tuple(ai, pi));
        if (p == portIndex.end()) {
          return fail("section " + title() + " names port " + std::string(adapterName) + "/" + std::to_string(pi) +
                      ", which has no [port] section before it");
        }
        pp = p->second;
        Port &po = ad.ports[pp];
        if (kind == SectionKind::Target) {
          auto key = std::make_tuple(ai, pp, ti);
          if (targetIndex.count(key)) return fail("duplicate section " + title());
          targetIndex[key] = po.targets.size();
          last = Last{adapterName, pi, ti, ai, pp, po.targets.size(), true};
          po.targets.emplace_back();
          po.targets.back().index = ti;
          current = &po.targets.back().section;
          current->kind = kind;
          current->line = lineNo;
          reserveLines(*current);
          continue;
        }
        auto t = targetIndex.find(std::make_tuple(ai, pp, ti));
        if (t == targetIndex.end()) {
          return fail("section " + title() + " names target " + std::string(adapterName) + "/" + std::to_string(pi) +
                      "/" + std::to_string(ti) + ", which has no [target] section before it");
        }
        tt = t->second;
        last = Last{adapterName, pi, ti, ai, pp, tt, true};
      }
      if (!addLun(ai, pp, tt, static_cast<uint32_t>(nums[2]))) return fail("duplicate section " + title());
      lunRun(line);
      continue;
    }

    const char *eqAt = static_cast<const char *>(std::memchr(line.data(), '=', line.size()));
    if (!eqAt) return fail("expected 'key = value' or a [section] header");
    const size_t eq = static_cast<size_t>(eqAt - line.data());
    std::string_view key = trim(std::string_view(line.data(), eq));
    std::string_view value = trim(std::string_view(eqAt + 1, line.size() - eq - 1));
    if (key.empty()) return fail("missing key before '='");
    if (!current && !currentLun) return fail("key '" + std::string(key) + "' before any [section]");

    if (key.size() >= 6 && std::memcmp(key.data(), "fault.", 6) == 0) {
      std::string_view call = key.substr(6);
      if (!isFaultableCall(call)) return fail("fault for unknown call '" + std::string(call) + "'");
      const std::string canonical = canonicalFaultCall(call);
      if (currentLun ? currentLun->fault(canonical) != nullptr : current->fault(canonical) != nullptr)
        return fail("duplicate key '" + std::string(key) + "' in " + title());
      Fault f;
      if (!readFault(call, value, f, why)) {
        return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
      }
      f.call = canonical;
      if (currentLun) {
        currentLun->faults.push_back(std::move(f));
      } else {
        current->faults.push_back(std::move(f));
      }
      continue;
    }
    if (currentLun) {
      const int i = lunKeyIndex(key);
      if (i < 0) return fail("unknown key '" + std::string(key) + "' in " + title());
      if (currentLun->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
      if (!LunValues::store(*currentLun, i, value, why)) {
        return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
      }
      continue;
    }
    bool inheritedOnly = false;
    const KeySpec *spec = findKey(current->kind, key, &inheritedOnly);
    if (!spec) return fail("unknown key '" + std::string(key) + "' in " + title());
    if (current->has(key)) return fail("duplicate key '" + std::string(key) + "' in " + title());
    // Read in its place (a bad value drops the whole fleet).
    if (!readValue(*spec, value, current->addEmpty(key), why)) {
      return fail("bad value '" + std::string(value) + "' for '" + std::string(key) + "': " + why);
    }
  }

  for (Adapter &a : fleet.adapters) {
    if (a.ports.empty()) {
      a.ports.emplace_back();
      a.ports.back().implicit = true;
      a.ports.back().section.kind = SectionKind::Port;
    }
    sortBy(a.ports, [](const Port &p) { return p.index; });
    for (Port &p : a.ports) {
      sortBy(p.targets, [](const Target &t) { return t.index; });
      for (Target &t : p.targets) {
        if (t.luns.capacity() > t.luns.size()) t.luns.shrink_to_fit();
        sortBy(t.luns, [](const Lun &l) { return l.number; });
      }
    }
  }
  result.ok = true;
  return result;
}

namespace {

template <typename Faults>
void writeFaults(std::string &out, const Faults &faults) {
  for (const Fault &f : faults) {
    if (f.remaining == 0) continue;
    out += "fault." + f.call + " = " + f.statusRaw;
    if (f.remaining > 0) out += " x" + std::to_string(f.remaining);
    if (f.passes > 0) out += " after " + std::to_string(f.passes);
    out += '\n';
  }
}

void writeSection(std::string &out, const std::string &title, const Section &s) {
  out += title;
  out += '\n';
  for (const auto &kv : s.values) {
    out += kv.first + " = " + kv.second.raw + "\n";
  }
  writeFaults(out, s.faults);
}

}  // namespace

std::string serializeFleet(const Fleet &fleet) {
  std::string out;
  for (const Adapter &a : fleet.adapters) {
    writeSection(out, "[adapter " + a.name + "]", a.section);
    for (const Port &p : a.ports) {
      if (p.implicit) continue;
      std::string pn = a.name + "/" + std::to_string(p.index);
      writeSection(out, "[port " + pn + "]", p.section);
      for (const Target &t : p.targets) {
        std::string tn = pn + "/" + std::to_string(t.index);
        writeSection(out, "[target " + tn + "]", t.section);
        for (const Lun &l : t.luns) {
          out += "[lun ";
          out += tn;
          out += '/';
          out += std::to_string(l.number);
          out += "]\n";
          l.section.writeLines(out);
          writeFaults(out, l.section.faults);
        }
      }
    }
  }
  return out;
}

}  // namespace zarudevo
