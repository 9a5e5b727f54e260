// The frame of the engine's XML documents: document start and end and the
// status block that closes every result, in the engine's two XML formats.
// Every line goes to the engine's print sink (pafxPrint). Format 1 hands over
// to its format-2 twin (XML_2_) when bXmlOutPut2 is set. Text values are
// XML-escaped.
#pragma once

extern "C" {

void XML_EmitMainHeader(void);
void XML_EmitMainFooter(void);
// "    <Status> %d </Status>", the ErrorMsg line when text is not NULL, and
// always "    <Reboot> %d </Reboot>"; the main header first and the main
// footer last when the flags are set.
void XML_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer);
// As XML_EmitStatusMessage without blanks around the values and without the
// Reboot element.
void XML_EmitStatusMessageNoRebootOption(int status, const char *text, int header, int footer);
// As the NoRebootOption variant, then the Reboot element only for reboot 0
// or 1.
void XML_EmitStatusMessageEx(int status, const char *text, unsigned int reboot, int header, int footer);

void XML_2_EmitMainHeader(void);
void XML_2_EmitMainFooter(void);
void XML_2_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer);
void XML_2_EmitStatusMessageNoRebootOption(int status, const char *text, int header, int footer);
void XML_2_EmitStatusMessageEx(int status, const char *text, unsigned int reboot, int header, int footer);

}  // extern "C"

// The HBA element in its header form: "     <HBA> " and, for a device, the
// self-closed HBA line (format 2: instance, display model, the port number
// or a virtual port's id); the footer "     </HBA> ".
struct SDMDevice;
extern "C" {
void XML_EmitHBAHeader(const SDMDevice *device);
void XML_EmitHBAFooter(const SDMDevice *device);
void XML_2_EmitHBAHeader(const SDMDevice *device);
void XML_2_EmitHBAFooter(const SDMDevice *device);
}  // extern "C"

#include <string>

namespace hbacore {
// A text with & < > " ' written as XML character entities.
std::string XmlEscaped(const char *text);
}  // namespace hbacore
