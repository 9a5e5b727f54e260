// The output writer: every result reaches esxcli as an XML document (mode 1)
// or as text for people (mode 2) through these primitives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/runtime/CmdStatus.h"

enum ListKind : int {
  LIST_STRING = 0,
  LIST_INT = 1,
  LIST_BOOL = 2,
  LIST_STRUCTURE = 3,
};

enum IntKind : unsigned {
  INT_SIGNED32 = 0,
  INT_UNSIGNED32 = 1,
  INT_SIGNED64 = 2,
  INT_UNSIGNED64 = 3,
  INT_HEX_TEXT = 4,
};

class Serializer {
 public:
  Serializer() : m_OutputMode(OUTPUT_NONE) {}
  virtual ~Serializer() {}

  virtual CmdStatus BeginOutput(int mode);
  virtual CmdStatus EndOutput();
  virtual CmdStatus BeginList(int kind);
  virtual CmdStatus EndList();
  virtual CmdStatus WriteStringList(const std::vector<std::string> &items);
  virtual CmdStatus WriteIntList(const std::vector<int32_t> &items);
  virtual CmdStatus WriteBoolList(const std::vector<bool> &items);
  virtual CmdStatus BeginStructure(const std::string &typeName);
  virtual CmdStatus EndStructure();
  virtual CmdStatus BeginField(const std::string &name);
  virtual CmdStatus EndField();
  virtual CmdStatus WriteStringField(const std::string &name, const std::string &value);
  virtual CmdStatus WriteIntField(const std::string &name, uint64_t value, unsigned kind);
  virtual CmdStatus WriteBoolField(const std::string &name, bool value);
  virtual CmdStatus WriteString(unsigned maxLength, const char *format, ...) __attribute__((format(printf, 3, 4)));

  // A whole document holding one list of structures of one string field
  // each, one structure per value: the shape of every "list" command.
  CmdStatus WriteFieldList(int mode, const std::string &typeName, const std::string &fieldName,
                           const std::vector<std::string> &values);

  // The list field of a result that is one block of text: one structure
  // of type entryType whose "Data" is the text (at most length bytes of it).
  CmdStatus WriteTextBlockList(const std::string &listField, const std::string &entryType, const char *text,
                               size_t length);
  // The same list field empty, as a failed result shows it.
  CmdStatus WriteEmptyList(const std::string &listField);

  int GetOutputMode() const { return m_OutputMode; }

 protected:
  bool ValidMode() const { return m_OutputMode == OUTPUT_ESXCLI || m_OutputMode == OUTPUT_TEXT; }
  bool Xml() const { return m_OutputMode == OUTPUT_ESXCLI; }

 private:
  int32_t m_OutputMode;
};

// Makes a text safe as XML character data or attribute value: the five
// markup characters become entities, control characters that XML cannot
// carry and bytes that are not UTF-8 become '?'.
std::string XmlEscape(const std::string &text);
