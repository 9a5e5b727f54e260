// The key tables of the [adapter], [port] and [target] sections, the calls a
// fault script may name, and the lookups of both.
#include <cstring>
#include <string>

#include "platform/zarudevo/flash_model.h"
#include "platform/zarudevo/fleet_keys.h"
#include "platform/zarudevo/fleet_text.h"

namespace zarudevo {

namespace {

// A row: {name, how its value is read, range (limit), choice words, whether
// an [adapter] may hold it for all its ports} (fleet_keys.h).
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
  // The link the firmware brought up from the NVRAM at its last start
  // (SDReloadNvramAndInitFw): its speed and topology.
  {"running_speed",       ValueKind::Speed,     0,      nullptr, false},
  {"running_topology",    ValueKind::Choice,    0,      "none,ptp,loop", false},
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

}  // namespace

namespace fleet_keys {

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

std::string canonicalFaultCall(std::string_view call) {
  size_t at = call.find('@');
  if (at == std::string_view::npos) return std::string(call);
  std::string base(call.substr(0, at));
  std::string_view code = call.substr(at + 1);
  uint64_t n = 0;
  if (!inList(kRegionCalls, base) || code.size() < 3 || code[0] != '0' || (code[1] != 'x' && code[1] != 'X') ||
      !fleet_text::parseNumber(code, 0xFFFFFFFF, n))
    return "";
  return regionCallName(base.c_str(), static_cast<uint32_t>(n));
}

bool isRegionCall(std::string_view call) { return inList(kRegionCalls, call); }

}  // namespace fleet_keys

bool inheritedPortKey(std::string_view key) {
  const KeySpec *k = kPortIndex.find(kPortKeys, key);
  return k && k->inherited;
}

const KeySpec *keyTable(SectionKind kind) {
  switch (kind) {
    case SectionKind::Adapter: return kAdapterKeys;
    case SectionKind::Port: return kPortKeys;
    case SectionKind::Target: return kTargetKeys;
    case SectionKind::Lun: return fleet_keys::kLunKeys;
  }
  return fleet_keys::kLunKeys;
}

bool isFaultableCall(std::string_view call) {
  if (call.find('@') != std::string_view::npos) return !fleet_keys::canonicalFaultCall(call).empty();
  for (const char *const *c = kFaultableCalls; *c; ++c) {
    if (call == *c) return true;
  }
  return false;
}

}  // namespace zarudevo
