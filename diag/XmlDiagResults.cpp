/*
 * Turns loopback and per-target test results into XML and sets the run's result from them. The
 * public functions differ only in how they choose the format: the plain ones follow bXmlOutPut2 at
 * the time of the call, the others force format 2. Both kinds end in one of two shared writers.
 * The loopback writer replaces the run's result with the test's own code, while the per-target
 * writer derives it from an error total that carries over between calls.
 */
#include "diag/XmlDiagResults.h"

#include "core/LibraryStatus.h"
#include "diag/LoopbackTest.h"
#include "diag/RWBufferTest.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::NameText;
using hbacore::OutputLine;

using hbacore::kNoDevice;
constexpr uint8_t kTopologyNPort = 1;

// Decides between a Port and a Loop element in both writers.
bool PointToPoint(const SDMDevice *device) { return device->DevicePortProperty[13] == kTopologyNPort; }

int Loopback(bool format2, const SDMDevice *device, const LoopbackTestResult *r, int main, int hba) {
  if (!device) return kNoDevice;
  {
    // The inner block ends the frame's lifetime after the last result line, so whatever the frame
    // closes comes after the element.
    hbacore::XmlResultFrame frame(format2, device, main, hba);
    const uint8_t *id = sdm::PortId(device);
    // The tag stays open here: the next lines add attributes to it, and the Result line ends it
    // with "/>". A new attribute has to go between them.
    OutputLine().text(PointToPoint(device) ? "\t\t<Port ID=\"%02x:%02x:%02x\"" : "\t\t<Loop ID=\"%02x:%02x:%02x\"", id[0],
                      id[1], id[2]).print();
    // A missing result still gives a complete element, with zero counts and an empty Result text,
    // and the code stored below is 0.
    OutputLine().text("\t\tCRCError=\"%d\"", r ? static_cast<int>(r->CrcErrorCount) : 0).print();
    OutputLine().text("\t\tDisparityError=\"%d\"", r ? static_cast<int>(r->DisparityErrorCount) : 0).print();
    OutputLine().text("\t\tFrameLengthError=\"%d\"", r ? static_cast<int>(r->FrameLengthErrorCount) : 0).print();
    OutputLine().text("\t\tResult=\"").value(r ? r->StatusText : "").text("\"/>").print();
  }
  g_iDiagResult = r ? static_cast<int>(r->ResultCode) : 0;
  return g_iDiagResult;
}

const char *ElementOf(int kind) {
  switch (kind) {
    case 2: return "FCPingTest";
    case 3: return "CTPingTest";
    case 4: return "CTFTRTest";
    default: return "RWBufferTest";
  }
}

// Only these codes raise the error total. Other negative values, -15 for example, are printed
// through their status text but do not count.
bool CountsAsError(int status) {
  return status == -16 || status == -14 || status == -13 || status == -12 || status == -11 || status == -7;
}

int PerTarget(bool format2, const SDMDevice *device, const RWBufferTestResult *list, int kind, int main, int hba) {
  if (!device) return kNoDevice;
  // The header is written here and not by the frame, which gets 0 for its main flag; otherwise it
  // would be asked for twice.
  if (main) (format2 ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
  {
    hbacore::XmlResultFrame frame(format2, device, 0, hba);
    OutputLine().text("<%s>", ElementOf(kind)).print();
    for (const RWBufferTestResult *r = list; r; r = r->pNext) {
      OutputLine().text("<Target>").print();
      OutputLine().text("\t\t<WWNN>%s</WWNN>", NameText(r->TargetNodeName, 8).c_str()).print();
      OutputLine().text("\t\t<WWPN>%s</WWPN>", NameText(r->TargetPortName, 8).c_str()).print();
      // On a point-to-point port the target is named by its three address bytes, otherwise by the
      // low byte of its id: 0x181 prints as 0x81.
      if (PointToPoint(device))
        OutputLine().text("\t\t<Port ID=\"%02x:%02x:%02x\"", r->PortId[0], r->PortId[1], r->PortId[2]).print();
      else
        OutputLine().text("\t\t<Loop ID=\"0x%02x\"", r->TargetId & 0xFF).print();
      OutputLine().text("\t\tDataMiscompare=\"%d\"", r->MiscompareCount).print();
      OutputLine().text("\t\tLinkFailure=\"%d\"", static_cast<int>(r->LinkFailureCount)).print();
      OutputLine().text("\t\tLossOfSync=\"%d\"", static_cast<int>(r->SyncLossCount)).print();
      OutputLine().text("\t\tLossOfSignal=\"%d\"", static_cast<int>(r->SignalLossCount)).print();
      OutputLine().text("\t\tInvalidCRC=\"%d\"", static_cast<int>(r->InvalidCrcCount)).print();
      OutputLine().text("\t\tResult=\"").value(r->StatusText).text("\"/>").print();
      OutputLine().text("</Target>").print();
      // The total is not reset here, so it also holds the errors of earlier calls.
      if (CountsAsError(r->Status)) ++g_iDiagTotalErrors;
    }
    OutputLine().text("</%s>", ElementOf(kind)).print();
  }
  // Uses the running total: after one counted error, a later call with an empty list also gives
  // -1.
  g_iDiagResult = g_iDiagTotalErrors > 0 ? -1 : 0;
  // Comes after the block so that the HBA element is closed first. The status passed is 0 even
  // when the result is -1; failures show in the targets' Result texts and the return value.
  if (main) (format2 ? XML_2_EmitStatusMessage : XML_EmitStatusMessage)(0, nullptr, 0, 0, 1);
  return g_iDiagResult;
}

}  // namespace

extern "C" {

int XML_EmitHBALoopbackTestResult(const SDMDevice *device, const LoopbackTestResult *result, int main, int hba) {
  return Loopback(bXmlOutPut2 != 0, device, result, main, hba);
}

int XML_2_EmitHBALoopbackTestResult(const SDMDevice *device, const LoopbackTestResult *result, int main, int hba) {
  return Loopback(true, device, result, main, hba);
}

int XML_EmitHBAReadWriteBufferTestResult(const SDMDevice *device, const RWBufferTestResult *list, int kind, int main,
                                         int hba) {
  return PerTarget(bXmlOutPut2 != 0, device, list, kind, main, hba);
}

int XML_2_EmitHBAReadWriteBufferTestResult(const SDMDevice *device, const RWBufferTestResult *list, int kind,
                                           int main, int hba) {
  return PerTarget(true, device, list, kind, main, hba);
}

}  // extern "C"
