// The engine's binding, LUN, boot device, target, virtual port, QoS, LUN
// QoS, persistent name, diagnostics, ELS echo, link cable beacon,
// congestion, EDC, statistics and feature grammars over a command line: the
// first byte picks the command word (its top bit the NVMe boot mode), every
// further line is one word. A refusal must carry bParseErr and a bounded message;
// the lists built are released after every run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CommandSelection.h"
#include "cli/EngineRun.h"
#include "diag/DiagLists.h"
#include "diag/ElsEchoTest.h"
#include "nvram/BootSettings.h"
#include "output/EngineServices.h"
#include "targets/BeaconTargetList.h"
#include "targets/BindingList.h"
#include "targets/LunQoS.h"
#include "targets/SelectiveLun.h"
#include "targets/UdevNames.h"
#include "targets/UserVsans.h"

namespace {

void releaseLists() {
  FreeTargetItemList();
  g_headtargetitemlist = g_cmdtargetitemlist;
  FreeTargetItemList();
  g_cmdtargetitemlist = nullptr;
  FreeLunItemList();
  FreeSDMBootDeviceList();
  FreeUdevTargetLunItemList();
  FreeBeaconTargetList();
  FreeParsingvPortList();
  FreeParsingvSANList();
  DeleteAllDeviceFromDisableDiagList();
  FreeDiagnosticsElsEchoPingList();
  FreeQoSLunList();
  FreeUserEdcInputs();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const kWords[] = {"-p", "-m", "-e", "-tb", "-q", "-vp", "-qos", "-pl", "-kl", "-kr",
                                       "-fcp", "-ctp", "-ftr", "-gs", "-ls", "-tm", "-bbcr", "-fs",
                                       "-lunqos", "-fcep", "-lcb", "-scm", "-hscm", "-sfp"};
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  std::vector<std::string> words{kWords[(data[0] & 0x7F) % (sizeof kWords / sizeof *kWords)]};
  SetBfsConfigMode(data[0] & 0x80 ? 4 : 1);
  size_t start = 0;
  for (size_t i = 0; i <= text.size() && words.size() < 64; ++i)
    if (i == text.size() || text[i] == '\n') {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  InitializeParameters();
  bSilent = 1;
  for (size_t i = 0; i < words.size(); ++i) argumentList[i] = &words[i][0];
  argumentCount = static_cast<uint16_t>(words.size());
  const int status = SecondPassParseArg();
  if (status != 0 && !bParseErr && status != 136) __builtin_trap();
  if (strnlen(g_ParseErrorMessage, sizeof g_ParseErrorMessage) >= sizeof g_ParseErrorMessage) __builtin_trap();
  if (strnlen(UdevName, sizeof UdevName) >= sizeof UdevName) __builtin_trap();
  releaseLists();
  SetBfsConfigMode(1);
  InitializeParameters();
  argumentCount = 0;
  return 0;
}
