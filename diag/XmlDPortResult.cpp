/*
 * Writes one D-Port test result as nested XML, line by line and in a fixed order. The entry point
 * opens the optional outer elements, then emits either the refusal or the tests, powers and
 * mailbox words, and closes everything in reverse order. The refusal text is held back until the
 * closing status message. Each line goes through one formatting helper, so the indentation is part
 * of the format strings.
 */
#include "diag/XmlDPortResult.h"

#include <cstdarg>
#include <cstdio>

#include "core/DriverCaps.h"
#include "core/LibraryStatus.h"
#include "diag/DPortTest.h"
#include "output/XmlFrame.h"

namespace {

using hbacore::OutputLine;

using hbacore::kNoDevice;
constexpr int kRefused = 71;

void Line(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The finished text is passed on through "%s", so a percent sign in it is not read as a conversion
// again. Lines are cut at 255 characters.
void Line(const char *format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  OutputLine().text("%s", text).print();
}

// One adapter test: its type and result codes and the status word.
void TestElement(const char *element, const char *typeTag, const char *resultTag, const char *statusTag,
                 uint8_t type, uint8_t result) {
  char word[20];
  GetDportTestResult(result, word, sizeof word);
  Line("\t\t\t<%s>", element);
  Line("\t\t\t\t<%s>0x%X</%s>", typeTag, type, typeTag);
  Line("\t\t\t\t<%s>0x%X</%s>", resultTag, result, resultTag);
  Line("\t\t\t\t<%s>%s</%s>", statusTag, word, statusTag);
  Line("\t\t\t</%s>", element);
}

// Diff is the sent power minus the received one, so a loss is positive: Tx -2.0 and Rx -5.5 give
// 3.500000.
void PowerPair(const char *element, double tx, double rx) {
  Line("\t\t\t\t<%s>", element);
  Line("\t\t\t\t\t<Tx>%lf</Tx>", tx);
  Line("\t\t\t\t\t<Rx>%lf</Rx>", rx);
  Line("\t\t\t\t\t<Diff>%lf</Diff>", tx - rx);
  Line("\t\t\t\t</%s>", element);
}

}  // namespace

extern "C" {

int XML_EmitDiagnosticsDPortTestResult(const SDMDevice *device, const DPortTestResult *r, int main, int hba) {
  // Returns before any output, so no element is left open.
  if (!device) return kNoDevice;
  if (main) XML_EmitMainHeader();
  if (hba) XML_EmitHBAHeaderFooter(device, 1, 0);
  Line("\t<Diagnostics>");
  int result = 0;
  const char *failure = nullptr;
  // Without a result the Diagnostics element is still written, but empty, and the function returns
  // 0.
  if (r) {
    Line("\t\t<DiagnosticsPortTest>");
    Line("\t\t\t<PhyPort>%u</PhyPort>", r->HBAPort);
    // A refused test has no results to show: only the port number stands in the element, and the
    // second mailbox word selects the text for the status block.
    if (r->Mbx1 == kDPortMailboxRefused) {
      result = kRefused;
      failure = hbacore::DPortRefusalText(r->Mbx2);
    } else {
      TestElement("HBAElectricalLoopbackTest", "HBAElectricalLoopbackTestType", "HBAElectricalLoopbackTestResult",
                  "HBAElectricalLoopbackTestStatus", r->HBAElectricalLoopbackTestType,
                  r->HBAElectricalLoopbackTestResult);
      TestElement("OpticalLoopbackTest", "OpticalLoopbackTestType", "HBAOpticalLoopbackTestResult",
                  "HBAOpticalLoopbackTestStatus", r->HBAOpticalLoopbackTestType, r->HBAOpticalLoopbackTestResult);
      // The link traffic test's status word stands in a second element of
      // the result's name.
      TestElement("HBALinkTrafficTest", "HBALinkTrafficTestType", "HBALinkTrafficTestResult",
                  "HBALinkTrafficTestResult", r->HBALinkTrafficTestType, r->HBALinkTrafficTestResult);
      char word[20];
      GetDportTestResult(r->HBAOveralTestResult, word, sizeof word);
      Line("\t\t\t<HBAOverAllTest>");
      Line("\t\t\t\t<HBAOveralTestResult>0x%X</HBAOveralTestResult>", r->HBAOveralTestResult);
      Line("\t\t\t\t<HBAOveralTestStatus>%s</HBAOveralTestStatus>", word);
      Line("\t\t\t</HBAOverAllTest>");
      // The power fields are read and written only when the driver supports them; otherwise the
      // whole Power element is absent.
      if (CoreIsDriverWithDPortV2Support(device)) {
        const double hbaTx = hbacore::DPortPowerDbm(r->HBATxPower);
        const double hbaRx = hbacore::DPortPowerDbm(r->HBARxPower);
        const double swTx = hbacore::DPortPowerDbm(r->SwTxPower);
        const double swRx = hbacore::DPortPowerDbm(r->SwRxPower);
        Line("\t\t\t<Power>");
        // Swaps the two bytes of the raw word for display, so a stored 0x1234 prints as 0x3412.
        // The dBm values above are computed from the unswapped field.
        Line("\t\t\t\t<TxPower>0x%x</TxPower>", static_cast<uint16_t>(r->HBATxPower << 8 | r->HBATxPower >> 8));
        Line("\t\t\t\t<RxPower>0x%x</RxPower>", static_cast<uint16_t>(r->HBARxPower << 8 | r->HBARxPower >> 8));
        // The distance is byte-swapped first, then scaled; the factors multiply to 0.007 per unit,
        // so a swapped value of 1000 prints 7.000000.
        Line("\t\t\t\t<AllowablePowerLoss>%lf</AllowablePowerLoss>",
             __builtin_bswap32(r->SwLinkDistance) * 0.001 * 3.0 * 2.3333333333333335);
        // Egress pairs the HBA's Tx with the Sw side's Rx, and ingress the reverse, so each Diff
        // covers one direction of the link. Pairing Tx and Rx of the same end would not give a
        // loss.
        PowerPair("EgressPower", hbaTx, swRx);
        PowerPair("IngressPower", swTx, hbaRx);
        Line("\t\t\t</Power>");
      }
      Line("\t\t\t<Details>");
      Line("\t\t\t\t<Mbx1>0x%x</Mbx1>", r->Mbx1);
      Line("\t\t\t\t<Mbx2>0x%x</Mbx2>", r->Mbx2);
      Line("\t\t\t</Details>");
    }
    Line("\t\t</DiagnosticsPortTest>");
  }
  Line("\t</Diagnostics>");
  // The footer call takes no device and has the two flags the other way round from the header
  // call. It must follow the closing Diagnostics tag.
  if (hba) XML_EmitHBAHeaderFooter(nullptr, 0, 1);
  // The status is 1 only for a refusal; a test that ran but failed shows in its own result
  // elements and still gives status 0.
  if (main) XML_EmitStatusMessage(result ? 1 : 0, failure, 0, 0, 1);
  return result;
}

}  // extern "C"
