// The frame of the engine's XML documents: document start and end, the
// status block that closes every result, the HBA (adapter port) and Target
// elements and a ready-made error document, in the engine's two XML formats.
// Every line goes to the engine's print sink (pafxPrint). A format-1
// operation hands over to its format-2 twin (XML_2_) when bXmlOutPut2 is set
// at entry; the twins always write format 2. Text values are XML-escaped, and
// a line longer than 255 characters is cut inside its values, never inside
// its markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"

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
// The opening HBA line and, for a device, the self-closed HBA line with its
// names.
void XML_EmitHBAHeader(const SDMDevice *device);
void XML_EmitHBAFooter(const SDMDevice *device);
// "\t<HBA>" when open is set, the self-closed HBA line for a device, and
// "\t</HBA>" when close is set.
void XML_EmitHBAHeaderFooter(const SDMDevice *device, int open, int close);
void XML_EmitTargetHeader(const SDMTarget *target);
void XML_EmitTargetFooter(void);
// A whole document: header, HBA and Target elements around the status block,
// footer.
void XML_EmitErrorMessage(const SDMDevice *device, const SDMTarget *target, int status, const char *text,
                          int reboot);

void XML_2_EmitMainHeader(void);
void XML_2_EmitMainFooter(void);
void XML_2_EmitStatusMessage(int status, const char *text, int reboot, int header, int footer);
void XML_2_EmitStatusMessageNoRebootOption(int status, const char *text, int header, int footer);
void XML_2_EmitStatusMessageEx(int status, const char *text, unsigned int reboot, int header, int footer);
void XML_2_EmitHBAHeader(const SDMDevice *device);
void XML_2_EmitHBAFooter(const SDMDevice *device);
void XML_2_EmitHBAHeaderFooter(const SDMDevice *device, int open, int close);
void XML_2_EmitTargetHeader(const SDMTarget *target);
void XML_2_EmitTargetFooter(void);
void XML_2_EmitErrorMessage(const SDMDevice *device, const SDMTarget *target, int status, const char *text,
                            int reboot);
// Status 0 and reboot 0 without a text, then the main footer.
void XML_2_EmitSuccessTrailer(void);

}  // extern "C"

namespace hbacore {

// A text with & < > " ' written as XML character entities and control bytes
// other than tab, line feed and carriage return as '?'.
std::string XmlEscaped(const char *text);

// One output line composed of fixed pieces and values. Values are escaped
// when the line is XML; a line over 255 characters loses the end of its
// values (the last value first, never half an entity), its fixed pieces stay
// whole.
class OutputLine {
 public:
  explicit OutputLine(bool xml = true) : xml_(xml) {}
  OutputLine &text(const char *format, ...) __attribute__((format(printf, 2, 3)));
  OutputLine &value(const char *text);
  OutputLine &value(const std::string &text) { return value(text.c_str()); }
  std::string str() const;
  // Hands the line to the engine's print sink.
  void print() const;

 private:
  struct Piece {
    std::string text;
    bool isValue;
  };
  bool xml_;
  std::vector<Piece> pieces_;
};

// Bytes as two lower-case hexadecimal digits each, joined by ":".
std::string NameText(const uint8_t *bytes, size_t count);

// The model text as the displays show it: letters, digits and punctuation of
// the stored model, "-S" appended for a SUN-branded board whose model lacks
// it.
std::string DisplayModel(const SDMDevice *device);

// The stored model text of the record (at most 32 characters).
std::string StoredModel(const SDMDevice *device);

// The frame operations of one XML format, for emitters that write both.
struct XmlFrameOps {
  void (*mainHeader)();
  void (*mainFooter)();
  void (*status)(int, const char *, int, int, int);
  void (*hbaHeader)(const SDMDevice *);
  void (*hbaFooter)(const SDMDevice *);
  void (*hbaHeaderFooter)(const SDMDevice *, int, int);
  void (*targetHeader)(const SDMTarget *);
  void (*targetFooter)();
};
const XmlFrameOps &XmlFramesOf(bool format2);

// The document and HBA wrappers of one result in either format: the main
// header and the opening HBA element at construction, the HBA closing and
// the status block (status 0) with the main footer at destruction, each when
// its flag is set.
class XmlResultFrame {
 public:
  XmlResultFrame(bool format2, const SDMDevice *device, int main, int hba) : format2_(format2), main_(main), hba_(hba) {
    if (main_) (format2_ ? XML_2_EmitMainHeader : XML_EmitMainHeader)();
    if (hba_) (format2_ ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(device, 1, 0);
  }
  ~XmlResultFrame() {
    if (hba_) (format2_ ? XML_2_EmitHBAHeaderFooter : XML_EmitHBAHeaderFooter)(nullptr, 0, 1);
    if (main_) (format2_ ? XML_2_EmitStatusMessage : XML_EmitStatusMessage)(0, nullptr, 0, 0, 1);
  }
  XmlResultFrame(const XmlResultFrame &) = delete;
  XmlResultFrame &operator=(const XmlResultFrame &) = delete;

 private:
  bool format2_;
  int main_, hba_;
};

}  // namespace hbacore
