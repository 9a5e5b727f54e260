// NVRAM settings of an image, port names and serial-number programming.
#include "nvram/NvramSettings.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "core/ChipFamily.h"
#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/SdmDevice.h"
#include "core/SupportedAdapters.h"
#include "nvram/NvramDataFile.h"
#include "nvram/NvramVarAccess.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "zduapi/src/common/src/utils.h"

extern "C" {
char NOVRAMProgSerialText[32];
}

namespace {

using nvramvar::Get;
using nvramvar::Set;

enum class Range { All, Rates, Before4Gb, From4Gb, NotEfi, EfiOnly, FabricAssign, Never };

struct Row {
  size_t member;  // offset of a 32-bit member of HBAParamsInfo
  uint32_t id;
  Range get, save;
};

#define M(name) offsetof(HBAParamsInfo, name)
const Row kRows[] = {
    {M(DataRate), NVRAMVarDataRate, Range::Rates, Range::Rates},
    {M(ConnetionOptions), NVRAMVarConnectionOptions, Range::All, Range::All},
    {M(EnableFibreChannelTapeSupport), NVRAMVarEnableFCTapeSupport, Range::All, Range::All},
    {M(EnableFibreChannelConfirm), NVRAMVarEnableFibreChannelConfirm, Range::Before4Gb, Range::Before4Gb},
    {M(FrameSize), NVRAMVarFrameSize, Range::All, Range::All},
    {M(HardLoopId), NVRAMVarHardLoopId, Range::All, Range::All},
    {M(LoopResetDelay), NVRAMVarLoopResetDelay, Range::All, Range::All},
    {M(EnableHardLoopId), NVRAMVarEnableHardLoopId, Range::All, Range::All},
    {M(OperationMode), NVRAMVarOperationMode, Range::Rates, Range::Rates},
    {M(InterruptDelayTimer), NVRAMVarInterruptDelayTimer, Range::Rates, Range::Rates},
    {M(ExecutionThrottle), NVRAMVarExecutionThrottle, Range::All, Range::All},
    {M(EnableExtendedLogging), NVRAMVarEnableExtendedLogging, Range::All, Range::All},
    {M(LoginRetryCount), NVRAMVarLoginRetryCount, Range::All, Range::All},
    {M(EnableLipReset), NVRAMVarEnableLipReset, Range::All, Range::Before4Gb},
    {M(PortDownRetryCount), NVRAMVarPortDownRetryCount, Range::All, Range::All},
    {M(EnableLipFullLogin), NVRAMVarEnableLipFullLogin, Range::All, Range::All},
    {M(LinkDownTimeout), NVRAMVarLinkDownTimeout, Range::All, Range::All},
    {M(EnableTargetReset), NVRAMVarEnableTargetReset, Range::All, Range::All},
    {M(MaxLunsPerTarget), NVRAMVarMaxLunsPerTarget, Range::All, Range::All},
    {M(EnableFastCommandPosting), NVRAMVarEnableFastCommandPosting, Range::All, Range::Never},
    {M(Enable64BitsAddressing), NVRAMVarEnable64BitsAddressing, Range::All, Range::Never},
    {M(DescendingLoopIDSearch), NVRAMVarDescendingLoopIDSearch, Range::All, Range::All},
    {M(DisableBIOS), NVRAMVarDisableBIOS, Range::NotEfi, Range::All},
    {M(EnableSelectableBoot), NVRAMVarEnableSelectableBoot, Range::NotEfi, Range::All},
    {M(EnableSelectiveLogin), NVRAMVarEnableSelectiveLogin, Range::EfiOnly, Range::Never},
    {M(EnableAltBootDevice), NVRAMVarEnableAltBootDevice, Range::EfiOnly, Range::Never},
    {M(EnableBootOrderList), NVRAMVarEnableBootOrderList, Range::EfiOnly, Range::Never},
    {M(EnableSelectiveLUN), NVRAMVarEnableSelectiveLUN, Range::EfiOnly, Range::Never},
    {M(ForceWorldLogin), NVRAMVarForceWorldLogin, Range::EfiOnly, Range::Never},
    {M(RecvOutOfOrderDataBit), NVRAMVarRecvOutOfOrderDataBit, Range::From4Gb, Range::From4Gb},
    {M(EnableFabricAssignWWN), NVRAMVarEnableFabricAssignWWN, Range::FabricAssign, Range::Never},
    {M(EnableFabricAssignBootLun), NVRAMVarEnableFabricAssignBootLun, Range::FabricAssign, Range::Never},
};
#undef M

bool EfiHost() { return g_bIsIA64Host || g_MacOSXi386; }

bool InRange(Range r, int32_t family) {
  switch (r) {
    case Range::All: return true;
    case Range::Rates: return CoreFamilyHas(family, kTraitNvramRates) != 0;
    case Range::Before4Gb: return !CoreFamilyHas(family, kTrait4GbOrNewer);
    case Range::From4Gb: return CoreFamilyHas(family, kTrait4GbOrNewer) != 0;
    case Range::NotEfi: return !EfiHost();
    case Range::EfiOnly: return EfiHost();
    case Range::FabricAssign: return CoreFamilyHas(family, kTraitFabricAssign) != 0;
    default: return false;
  }
}

uint32_t &Member(HBAParamsInfo *r, size_t at) {
  return *reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(r) + at);
}
uint32_t Member(const HBAParamsInfo *r, size_t at) {
  uint32_t v;
  memcpy(&v, reinterpret_cast<const uint8_t *>(r) + at, sizeof v);
  return v;
}

void Say(int32_t status, const std::string &text) {
  if (bXmlOutPut) XML_EmitStatusMessage(status ? 1 : 0, status ? text.c_str() : nullptr, 0, 1, 1);
  else pafxPrint((text + "\n").c_str());
}

std::string Text(const char *format, uint32_t n, const std::string &model = "") {
  char text[512];
  snprintf(text, sizeof text, format, n, model.c_str());
  return text;
}

}  // namespace

extern "C" {

int32_t GetAdapterNVRAMSettings(SDMDevice *device, const uint8_t *image, HBAParamsInfo *record) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  if (!image || !record) return 0;
  const int32_t family = CoreGetVCXType(device);
  for (const Row &r : kRows)
    if (InRange(r.get, family)) Member(record, r.member) = Get(device, image, r.id);
  if (record->LinkDownTimeout > 255) record->LinkDownTimeout = 0;
  if (EfiHost() && !CoreFamilyHas(family, kTrait4GbOrNewer)) {
    nvramvar::ReadName(device, image, NVRAMVarBootPortName0, record->BootNodeName);
    nvramvar::ReadName(device, image, NVRAMVarEfiBootPortName0, record->BootPortName);
  } else {
    nvramvar::ReadName(device, image, NVRAMVarBootPortName0, record->BootPortName);
  }
  record->BootLunNumber = static_cast<uint16_t>(Get(device, image, NVRAMVarBootLunNumber));
  nvramvar::ReadName(device, image, NVRAMVarAlt1BootPortName0, record->Alt1BootPortName);
  record->Alt1BootLunNumber = static_cast<uint16_t>(Get(device, image, NVRAMVarAlt1BootLunNumber));
  nvramvar::ReadName(device, image, NVRAMVarAlt2BootPortName0, record->Alt2BootPortName);
  record->Alt2BootLunNumber = static_cast<uint16_t>(Get(device, image, NVRAMVarAlt2BootLunNumber));
  nvramvar::ReadName(device, image, NVRAMVarAlt3BootPortName0, record->Alt3BootPortName);
  record->Alt3BootLunNumber = static_cast<uint16_t>(Get(device, image, NVRAMVarAlt3BootLunNumber));
  return 0;
}

int32_t SaveAdapterNVRAMSettings(SDMDevice *device, uint8_t *image, const HBAParamsInfo *record, uint32_t option) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  if (!image || !record) return HBA_PARAM_WRITE_FAILED;
  const int32_t family = CoreGetVCXType(device);
  Set(device, image, NVRAMVarSetOnWrite, 1);
  for (const Row &r : kRows)
    if (InRange(r.save, family)) Set(device, image, r.id, Member(record, r.member));
  return updateNVRam(device, image, CoreFamilyTraits(family)->nvramSize, option, 1);
}

int32_t UpdateNVRAMPortNameAndNodeName(SDMDevice *device, uint8_t *image, const uint8_t nodeName[8],
                                       const uint8_t portName[8]) {
  if (!device || !image) return 0;
  if (portName) nvramvar::WriteName(device, image, NVRAMVarPortName0, portName);
  if (device->DeviceInitialNVRAM[10] & 0x40) {
    Set(device, image, NVRAMVarNodeNameFlag, 1);
    if (nodeName) nvramvar::WriteName(device, image, NVRAMVarNodeName0, nodeName);
  } else {
    Set(device, image, NVRAMVarNodeNameFlag, 0);
  }
  return 0;
}

int32_t addOptionForProgrammingNOVRAM(const char *word, int32_t value) {
  if (!word) return 60;
  bool matched = false;
  for (NOVRAMProgOption &row : NOVRAMProgOptionTable)
    if (!strcasecmp(word, row.name) || !strcasecmp(word, row.alias)) {
      row.value = value;
      matched = true;
    }
  return matched ? 0 : 60;
}

int32_t validateSerialNumber(const char *text, void *, void *) {
  if (!text) return -1;
  const size_t len = strnlen(text, 32);
  if (len < 13) return 1;
  if (len > 13) return 2;
  memset(NOVRAMProgSerialText, 0, sizeof NOVRAMProgSerialText);
  memcpy(NOVRAMProgSerialText, text + 7, 6);
  const char letter = static_cast<char>(text[7] | 0x20);
  if (letter < 'a' || letter > 'u') return 3;
  for (int i = 8; i < 13; ++i)
    if (text[i] < '0' || text[i] > '9') return 4;
  uint32_t value = 0;
  if (NvramSerialValueOfText(text + 7, &value) != 0) return 5;
  if (int32_t st = addOptionForProgrammingNOVRAM("SN", static_cast<int32_t>(value))) return st;
  uint32_t date = 0;
  for (const char *p = text + 3; *p >= '0' && *p <= '9'; ++p) date = date * 10 + static_cast<uint32_t>(*p - '0');
  return addOptionForProgrammingNOVRAM("DC", static_cast<int32_t>(date));
}

int32_t updateNOVRAMBuffer(SDMDevice *device, uint8_t *image, uint32_t serialValue, int32_t dateCode) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  if (!image) return 0;
  const int32_t multiPort = NOVRAMProgOptionTable[NOVRAM_OPT_MULTIPORT].value;
  uint8_t packed[3];
  NvramPackSerial(serialValue, dateCode, multiPort, packed);
  // Through the variables of the port name, so that the image keeps the
  // adapter's own checksum.
  if (multiPort) Set(device, image, NVRAMVarPortName0 + 1, 1);
  for (uint32_t k = 0; k < 3; ++k) Set(device, image, NVRAMVarPortName0 + 5 + k, packed[k]);
  return 0;
}

int32_t loadModifiedNVRAMToHBA(SDMDevice *device, int32_t forceMode) {
  if (!device) return NVRAM_FILE_NO_DEVICE;
  PADMLogMessage(CORE_MSG_DEBUG, "loadModifiedNVRAMToHBA: force mode %d", static_cast<int>(forceMode));
  const uint32_t ssdid = Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemDeviceId);
  const uint32_t ssvid = Get(device, device->DeviceCurrentNVRAM, NVRAMVarSubsystemVendorId);
  if (!isAdapterSupported(device, nullptr)) return NVRAM_FILE_NO_DEVICE;
  const uint32_t size = CoreDeviceFamily(device)->nvramSize;
  char path[260] = {0};
  if (FindNVRAMDir(device, path, sizeof path, ssdid, ssvid) != 0) return 84;
  long fileSize = 0;
  int st = getFileSize(path, &fileSize);
  if (st != 0) return st;
  std::vector<uint8_t> image(size, 0);
  int32_t result = updateNvramBuffer(device, path, NOVRAMProgSerialText, image.data(), size, 1, 0);
  if (result != 0) return result;
  if (!bXmlOutPut) {
    char text[256];
    snprintf(text, sizeof text, "Updating HBA Parameters on HBA %u - %8s. Please wait...\n", device->Instance,
             hbacore::DisplayModel(device).c_str());
    pafxPrint(text);
  }
  return updateNVRam(device, image.data(), size, 1, 1);
}

int32_t programAdapterNOVRAM(SDMDevice *device, int32_t forceMode) {
  if (!device) {
    Say(NVRAM_FILE_NO_DEVICE, "No compatible HBA(s) found in current system !");
    return NVRAM_FILE_NO_DEVICE;
  }
  const int32_t st = loadModifiedNVRAMToHBA(device, forceMode);
  const uint32_t n = device->Instance;
  switch (st) {
    case 0: Say(0, Text("HBA Parameters update complete. Changes have been saved to HBA %u.", n)); break;
    case 1: Say(st, "Cannot open default/template file!"); break;
    case 2: Say(st, "Cannot read default/template file!"); break;
    case 5:
      Say(st, Text("Update aborted (Invalid file). Please select a different file for this HBA %u (%s)!", n,
                   hbacore::DisplayModel(device)));
      break;
    case 13: Say(st, "NVRAM file must be 256 or 512 bytes!"); break;
    case 115: Say(st, "Unable to allocate memory!"); break;
    default: Say(st, Text("Failed to program HBA parameters (HBA %u)!", n)); break;
  }
  return st;
}

}  // extern "C"
