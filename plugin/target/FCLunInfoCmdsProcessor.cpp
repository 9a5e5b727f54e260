// LUN information: the lines of one logical unit's text and its document.
#include "plugin/target/FCLunInfoCmdsProcessor.h"

#include <cstdio>

#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"
#include "plugin/runtime/VerbTable.h"
#include "plugin/runtime/VexoTimer.h"
#include "plugin/target/FCLunCmdsProcessor.h"
#include "plugin/target/TargetResult.h"

namespace {

// Answers the get verb for one logical unit. CmdGetCommon resolves the words to a ZDUAPILun
// through the lun namespace's resolver and hands it to DisplayLunInfo, whose document takes its
// body from LunInfoText; a failed status goes to DisplayError instead. A single flag bit of the
// unit, NVMe namespace or not, decides the labels, the source of the revision and whether the
// unique ID line appears.
constexpr char kClass[] = "FCLunInfoCmdsProcessor";
constexpr char kDisplay[] = "DisplayLunInfo";
const TargetResultNames kNames = {kClass, "LunInformation", "LunInfo", "LunInfoList"};
constexpr uint8_t kLunNvmeNamespace = 1u << 0;

// "NA" for an all-zero identifier, else its first bytes (as many as the
// length byte says, at most the field) as colon-separated pairs.
std::string WwulnText(const ZDUAPILun *l) {
  bool zero = true;
  for (uint8_t b : l->WWULN) zero = zero && b == 0;
  if (zero) return cstr::kNa;
  // The length byte may claim more than the field holds, so it is cut down before it bounds the
  // loop. A length of 0 beside non-zero bytes gives an empty text, not NA.
  size_t n = l->WWULNLength;
  if (n > sizeof l->WWULN) n = sizeof l->WWULN;
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    // Two digits, a colon and the terminator fill these four bytes exactly.
    char pair[4];
    snprintf(pair, sizeof pair, i + 1 < n ? "%02hhx:" : "%02hhx", l->WWULN[i]);
    text += pair;
  }
  return text;
}

// Discovery keeps this marker in both capacity members of a unit that
// answered no READ CAPACITY (a tape, a changer, a disk in check condition).
constexpr uint32_t kCapacityUnknown = 0xFEFEFEFE;

// Both members must hold the marker; when just one of them equals it, the size is still computed.
bool CapacityKnown(const ZDUAPILun *l) {
  return !(l->LastLBA == kCapacityUnknown && l->BlockLength == kCapacityUnknown);
}

}  // namespace

uint64_t LunSizeInMb(uint64_t lastLba, uint32_t blockLength) {
  // The 128-bit type keeps the + 1 and the product from wrapping, even for a last LBA of
  // UINT64_MAX. The shift rounds down: last LBA 2097151 with 512-byte blocks is 1073741824 bytes,
  // so 1024, while a single such block gives 0.
  const unsigned __int128 bytes = (static_cast<unsigned __int128>(lastLba) + 1) * blockLength;
  const unsigned __int128 mb = bytes >> 20;
  // A huge LBA with large blocks can still exceed 64 bits after the shift, so the result saturates
  // instead of losing its high bits.
  return mb > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(mb);
}

std::string LunInfoText(const ZDUAPILun *l) {
  const bool nvme = (l->LunFlags & kLunNvmeNamespace) != 0;
  InfoText out{kClass, kDisplay, {}};
  out.Line("%s: %s\n", "Vendor ID", FieldText(l->InquiryData + 8, 8).c_str());
  out.Line("      %s: %s\n", "Product ID", FieldText(l->InquiryData + 16, 16).c_str());
  // A namespace has its revision in a field of its own; other units use the four revision bytes of
  // the INQUIRY data.
  const std::string revision =
      nvme ? FieldText(l->NvmeLunRevision, sizeof l->NvmeLunRevision) : FieldText(l->InquiryData + 32, 4);
  out.Line("      %s: %s\n", "Product Revision", revision.c_str());
  out.Line("      %s: %u\n", nvme ? "Namespace ID" : "Lun Number", static_cast<unsigned>(l->LunID));
  const char *sizeLabel = nvme ? "Namespace Size In MB" : "Lun Size In MB";
  if (CapacityKnown(l))
    out.Line("      %s: %llu\n", sizeLabel, static_cast<unsigned long long>(LunSizeInMb(l->LastLBA, l->BlockLength)));
  else
    out.Line("      %s: %s\n", sizeLabel, cstr::kNa);
  if (!nvme) out.Line("      %s: %s\n", "Lun Worldwide Unique ID", WwulnText(l).c_str());
  return out.text;
}

namespace {

const VerbRow kVerbs[] = {
    {"get", "{verb} [port identifier]", "CmdGet", CMD_WORKER(&FCLunInfoCmdsProcessor::CmdGetCommon)},
};
const VerbTable kVerbTable = MakeVerbTable("lun.info", "FCLunInfoCmdsProcessor", "FC LUN info", kVerbs);

}  // namespace

FCLunInfoCmdsProcessor::FCLunInfoCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : TableNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(FCLunInfoCmdsProcessor), &kVerbTable) {}

CmdStatus FCLunInfoCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  TraceLogLevel(1, "%s::%s: Entered", kClass, "CmdGetCommon");
  ZDUAPILun *lun = nullptr;
  // Stray options are refused before the resolver runs. The pointer is then still null, which is
  // harmless because only a success status leads to DisplayLunInfo.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : FCLunCmdsProcessor::GetLunFromLunString(words, &lun);
  if (status != CMD_SUCCESS)
    DisplayError(status, mode);
  else
    status = DisplayLunInfo(lun, mode);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, "CmdGetCommon");
  return status;
}

CmdStatus FCLunInfoCmdsProcessor::DisplayLunInfo(ZDUAPILun *lun, int mode) {
  return DisplayInfoDocument(*this, kNames, kDisplay, mode, [&] { return LunInfoText(lun); });
}

void FCLunInfoCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  DisplayTargetError(*this, kNames, kTargetInfoStatusTexts, status, mode);
}
