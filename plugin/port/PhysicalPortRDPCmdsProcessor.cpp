// The port RDP command: the library's Read Diagnostic Parameters request and
// the decoded descriptor list as one string.
#include "plugin/port/PhysicalPortRDPCmdsProcessor.h"

#include <cstdlib>
#include <cstring>

#include "diag/RdpDecoder.h"
#include "plugin/port/PortDiagCommon.h"
#include "plugin/runtime/ErrorDocument.h"
#include "plugin/runtime/CommonStrings.h"
#include "plugin/runtime/OptionWords.h"
#include "plugin/runtime/TraceLog.h"

namespace {

constexpr char kClass[] = "PhysicalPortRDPCmdsProcessor";
constexpr char kStrRDPInformation[] = "RDPInformation";
constexpr char kStrRDPData[] = "Read Diagnostics Parameters Data";
constexpr char kStrRDPDataList[] = "RDPDataList";
constexpr char kStrRDPInfo[] = "RDPInfo";

const PortDiagNamespace::Texts kTexts = {kClass, "port.rdp", "RDP", "get", "CmdGet"};

}  // namespace

PhysicalPortRDPCmdsProcessor::PhysicalPortRDPCmdsProcessor(HBA_NAMESPACE_PARAMS)
    : PortDiagNamespace(HBA_NAMESPACE_ARGS, HBA_CONSTRUCTOR_TEXTS(PhysicalPortRDPCmdsProcessor), kTexts) {}

CmdStatus PhysicalPortRDPCmdsProcessor::CmdGetCommon(CmdWords &words, int mode) {
  const char *fn = "CmdGetCommon";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  ZDUAPISDMDevice *device = nullptr;
  // get reads the port identifier; an option is none of its words.
  CmdStatus status = optwords::RefuseStrayOptions(kClass, "get", words)
                         ? CMD_INVALID_PARAM
                         : portdiag::ResolveDiagPort(kClass, words, 1, true, &device, false);
  if (status != CMD_SUCCESS) {
    DisplayError(status, mode);
    return status;
  }
  auto *payload = static_cast<uint8_t *>(malloc(rdp::kPayloadSize));
  if (!payload) {
    TraceLogLevel(4, "%s::%s: pRdpData malloc failed", kClass, fn);
    DisplayError(CMD_MEMORY_ERROR, mode);
    return CMD_MEMORY_ERROR;
  }
  uint32_t length = rdp::kPayloadSize;
  ZDUAPI_STATUS e = 0;
  if (!portdiag::RunRedirected([&] { e = ZDUAPI_DiagnosticsRDPTest(device, payload, &length); })) {
    TraceLogLevel(4, "%s::%s: Failed to open %s file before RDP", kClass, fn, kLibraryOutputFile);
    DisplayError(CMD_FILE_NOT_FOUND, mode);
    free(payload);
    return CMD_FILE_NOT_FOUND;
  }
  if (e != 0) {
    TraceLogLevel(4, "%s::%s: RDP Test Failed", kClass, fn);
    status = portdiag::LibraryFailureStatus(e);
    DisplayError(status, mode);
    free(payload);
    return status;
  }
  // Only what the buffer holds is decoded.
  DisplayRDPInfo(payload, length < rdp::kPayloadSize ? length : rdp::kPayloadSize, mode);
  free(payload);
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
  return CMD_SUCCESS;
}

void PhysicalPortRDPCmdsProcessor::DisplayRDPInfo(const uint8_t *payload, uint32_t length, int mode) {
  const char *fn = "DisplayRDPInfo";
  TraceLogLevel(1, "%s::%s: Entered", kClass, fn);
  portdiag::WriteResultDocument(*this, mode, kStrRDPInformation, cstr::kSuccess, kStrRDPData, [&] {
    BeginStructure(kStrRDPDataList);
    BeginField(kStrRDPInfo);
    if (char *text = static_cast<char *>(calloc(rdp::kTextCapacity, 1))) {
      uint8_t ciscoSwitch = 0;
      rdp::ParseRDPDataBuffer(payload, length, &ciscoSwitch, text, rdp::kTextCapacity);
      WriteString(static_cast<unsigned>(rdp::kTextCapacity), "%s", text);
      free(text);
    }
    EndField();
    EndStructure();
  });
  TraceLogLevel(1, "%s::%s: Exiting", kClass, fn);
}

void PhysicalPortRDPCmdsProcessor::DisplayError(CmdStatus status, int mode) {
  static const ErrorDocument kDoc = {kClass, kStrRDPInformation, kStrRDPData, nullptr, false, false};
  WriteErrorDocument(*this, mode, kDoc, portdiag::RemoteTestStatusText(status));
}
