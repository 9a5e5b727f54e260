// The engine's option table: every command word with its spellings, the
// command's flag and its grammar. Rows whose flag is NULL set their flag in
// the grammar (their preference key decides) and see a help request there.
#include "cli/BootCommand.h"
#include "cli/CommandSelection.h"
#include "cli/DiagCommands.h"
#include "cli/FlashCommands.h"
#include "cli/InfoCommands.h"
#include "cli/ManufacturingCommand.h"
#include "cli/ModuleOptionParsers.h"
#include "cli/NvramCommand.h"
#include "cli/PortSettingCommands.h"
#include "cli/QoSCommand.h"
#include "cli/TargetCommands.h"
#include "output/EngineServices.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

#define ROW2(dash, slash, flag, grammar) {{dash, slash, nullptr}, flag, false, true, grammar}
#define ROW2O(dash, slash, flag, grammar) {{dash, slash, nullptr}, flag, true, true, grammar}
#define ROW4(d1, s1, d2, s2, flag, grammar) {{d1, s1, d2, s2, nullptr}, flag, false, true, grammar}

const EngineCommand kCommands[] = {
    ROW2("int", "/int", &bMenu, ParseMenuCommand),
    {{"-g", "/g", nullptr}, &bHostInfo, true, true, ParseHostInfoCommand},
    {{"-c", "/c", nullptr}, &bHBAParams, true, true, ParseHbaParamsCommand},
    ROW2("-i", "/i", &bHBAGenInfo, ParseGenInfoCommand),
    ROW2("-t", "/t", &bHBATargetInfo, ParseTargetInfoCommand),
    ROW2("-l", "/l", &bHBALunInfo, ParseLunInfoCommand),
    ROW2("-n", "/n", &bUpdateHBAParam, ParseHbaParamUpdateCommand),
    ROW2("-p", "/p", &bPersistentBinding, ParseBindingCommand),
    ROW2("-b", "/b", &bSaveFlashToFile, ParseFlashCommand),
    ROW2("-r", "/r", &bUpdateRawNVRAM, ParseRawNvramCommand),
    ROW2("-gnvl", "/gnvl", &bUpdateGlobalNVRAM, ParseGlobalNvramCommand),
    ROW2O("-m", "/m", &bSelectiveLUN, ParseSelectiveLunCommand),
    ROW2("-e", "/e", &bBootDeviceSelection, ParseBootCommand),
    ROW2("-z", "/z", &bAllInformation, ParseAllInfoCommand),
    {{"-a", "/a", nullptr}, &bAdapterLED, true, true, ParseBeaconCommand},
    ROW2O("-kl", "/kl", &bLoopBackTest, ParseLoopbackCommand),
    ROW2O("-kr", "/kr", &bReadWriteBufferTest, ParseRwBufferCommand),
    ROW2("-fg", "/fg", &bGetFeatures, ParseGetFeaturesCommand),
    ROW2("-fs", "/fs", &bSetFeatures, ParseSetFeaturesCommand),
    ROW2O("-gs", "/gs", &bHBAStatistics, ParseStatisticsCommand),
    ROW2O("-ls", "/ls", &bLinkStatus, ParseLinkStatusCommand),
    ROW2("-tr", "/tr", &bAsicTempareature, ParseTemperatureCommand),
    {{"-tm", "/tm", nullptr}, nullptr, false, false, ParseTempMonitorCommand},
    ROW2O("-tb", "/tb", &bTargetBeacon, ParseTargetBeaconCommand),
    ROW2("-v", "/v", &bGetAppVersion, ParseVersionCommand),
    {{"-pn", "/pn", nullptr}, nullptr, false, false, ParseProgramNvramCommand},
    ROW2("-ha", "/ha", &bSetHBAAlias, ParseHbaAliasCommand),
    ROW2("-pa", "/pa", &bSetHBAPortAlias, ParsePortAliasCommand),
    ROW2("-dm", "/dm", &bGetDMIGenInfo, ParseDmiCommand),
    ROW2("-sfpdump", "/sfpdump", &bSfpDump, ParseSfpDumpCommand),
    ROW2("-hexdump", "/hexdump", &bHexDump, ParseHexDumpCommand),
    {{"-tp", "/tp", "-topology", nullptr}, nullptr, false, false, ParseTopologyCommand},
    ROW2O("-q", "/q", &bTargetLinkSpeed, ParseTargetSpeedCommand),
    {{"-ei", "/ei", nullptr}, &bGetExitCode, false, false, ParseExitCodeCommand},
    ROW2("-vp", "/vp", &bVirtualPortOption, ParseVirtualPortCommand),
    {{"-u", "/u", nullptr}, nullptr, false, false, ParseFwTableCommand},
    ROW2("-sp", "/sp", &bOptRomSerdesParams, ParseSerdesTableCommand),
    {{"-sfp", "/sfp", nullptr}, nullptr, false, false, ParseEdcSfpCommand},
    ROW2("-pcl", "/pcl", &bPepCfg, ParsePepConfigCommand),
    {{"-qos", "/qos", nullptr}, nullptr, false, false, ParseQoSCommand},
    ROW2("-pl", "/pl", &bUdevDeviceName, ParseLunNameCommand),
    {{"-sd", "/sd", nullptr}, &bSerdesParams, false, false, ParseSerdesCommand},
    ROW2("-pc", "/pc", &bPersonalityChange, ParsePersonalityCommand),
    ROW2("-mbiv", "/mbiv", &bGetMBIVesionInfo, ParseMbiVersionCommand),
    ROW2("-fwdump", "/fwdump", &bGetFwDump, ParseFwDumpCommand),
    ROW4("-trace", "/trace", "-fcetrace", "/fcetrace", &bGetFCETrace, ParseFceTraceCommand),
    {{"-fcp", "/fcp", "-fcping", "/fcping", nullptr}, nullptr, false, false, ParsePingCommand},
    {{"-ctp", "/ctp", "-ctping", "/ctping", nullptr}, nullptr, false, false, ParsePingCommand},
    {{"-ftr", "/ftr", "-ftraceroute", "/ftraceroute", nullptr}, nullptr, false, false, ParsePingCommand},
    ROW2("-fec", "/fec", &bCfgHostFEC, ParseFecCommand),
    ROW2("-bbcr", "/bbcr", &bBBCR, ParseBbcrCommand),
    ROW2("-ss", "/ss", &bKeenSAN, ParseKeenSanCommand),
    ROW2("-dport", "/dport", &bDPort, ParseDPortCommand),
    {{"-fcep", "/fcep", nullptr}, nullptr, false, false, ParseEchoPingCommand},
    ROW2("-rdp", "/rdp", &bRDP, ParseRdpCommand),
    ROW2("-lunqos", "/lunqos", &bKeenSANQoS, ParseLunQoSCommand),
    {{"-lcb", "/lcb", nullptr}, nullptr, false, false, ParseLinkCableBeaconCommand},
    {{"-scm", "/scm", "-hscm", "/hscm", nullptr}, &bSCM, true, true, ParseCongestionCommand},
    ROW2("-mpidump", "/mpidump", &bMpiFw, ParseMpiDumpCommand),
    ROW2("-zmfgoem", "/zmfgoem", &bZMFGUpdate, ParseManufacturingCommand),
    {{"-sfpupdate", "/sfpupdate", nullptr}, nullptr, false, false, ParseSfpUpdateCommand},
};

#undef ROW2
#undef ROW2O
#undef ROW4

}  // namespace

const EngineCommand *FindEngineCommand(const char *word) {
  if (!word) return nullptr;
  for (const EngineCommand &c : kCommands)
    for (const char *const *w = c.words; *w; ++w)
      if (striscmp(word, *w) == 0) return &c;
  return nullptr;
}

}  // namespace hbacore
