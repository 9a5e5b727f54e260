// The esxcli XML and text writer.
#include "plugin/runtime/Serializer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

const char kStars[] = "****************************************************\n";

const char *BoolWord(bool b) { return b ? "true" : "false"; }

// Length of a valid UTF-8 sequence at s (at most n bytes), 0 when invalid.
size_t Utf8Length(const unsigned char *s, size_t n) {
  unsigned char c = s[0];
  size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return len;
}

}  // namespace

std::string XmlEscape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '\'': out += "&apos;"; ++i; continue;
      default: break;
    }
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      out += '?';
      ++i;
      continue;
    }
    size_t len = Utf8Length(s + i, n - i);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    out.append(text, i, len);
    i += len;
  }
  return out;
}

CmdStatus Serializer::BeginOutput(int mode) {
  m_OutputMode = mode;
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("<?xml version=\"1.0\"?><output xmlns:esxcli=\"zdfc\">\n");
  else
    printf("%s", kStars);
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndOutput() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("</output>\n");
  else
    printf("%s", kStars);
  m_OutputMode = OUTPUT_NONE;
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteFieldList(int mode, const std::string &typeName, const std::string &fieldName,
                                     const std::vector<std::string> &values) {
  BeginOutput(mode);
  BeginList(LIST_STRUCTURE);
  for (const std::string &value : values) {
    BeginStructure(typeName);
    WriteStringField(fieldName, value);
    EndStructure();
  }
  EndList();
  return EndOutput();
}

CmdStatus Serializer::WriteTextBlockList(const std::string &listField, const std::string &entryType, const char *text,
                                         size_t length) {
  BeginField(listField);
  BeginList(LIST_STRUCTURE);
  BeginStructure(entryType);
  BeginField("Data");
  WriteString(static_cast<unsigned>(length), "%s", text);
  EndField();
  EndStructure();
  EndList();
  return EndField();
}

CmdStatus Serializer::WriteEmptyList(const std::string &listField) {
  BeginField(listField);
  BeginList(LIST_STRUCTURE);
  EndList();
  return EndField();
}

CmdStatus Serializer::BeginList(int kind) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (!Xml()) return CMD_SUCCESS;
  switch (kind) {
    case LIST_STRING: printf("<list type=\"string\">\n"); break;
    case LIST_INT: printf("<list type=\"int\">\n"); break;
    case LIST_BOOL: printf("<list type=\"bool\">\n"); break;
    case LIST_STRUCTURE: printf("<list type=\"structure\">\n"); break;
    default: return CMD_BAD_OUTPUT_MODE;
  }
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndList() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml()) printf("</list>\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteStringList(const std::vector<std::string> &items) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  for (const auto &item : items) {
    if (Xml())
      printf("<string>%s</string>", XmlEscape(item).c_str());
    else
      printf("%s,", item.c_str());
  }
  if (!Xml()) printf("\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteIntList(const std::vector<int32_t> &items) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  for (int32_t item : items) printf(Xml() ? "<int>%d</int>" : "%d,", item);
  if (!Xml()) printf("\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteBoolList(const std::vector<bool> &items) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  for (bool item : items) printf(Xml() ? "<bool>%s</bool>" : "%s,", BoolWord(item));
  if (!Xml()) printf("\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::BeginStructure(const std::string &typeName) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("<structure typeName=\"%s\">\n", XmlEscape(typeName).c_str());
  else
    printf("%s:\n", typeName.c_str());
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndStructure() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml()) printf("</structure>\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::BeginField(const std::string &name) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("<field name=\"%s\">\n", XmlEscape(name).c_str());
  else
    printf("%s: ", name.c_str());
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndField() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml()) printf("</field>\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteStringField(const std::string &name, const std::string &value) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("<field name=\"%s\">\n<string>%s</string></field>\n", XmlEscape(name).c_str(), XmlEscape(value).c_str());
  else
    printf("%s: %s\n", name.c_str(), value.c_str());
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteIntField(const std::string &name, uint64_t value, unsigned kind) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  const uint32_t low = static_cast<uint32_t>(value);
  if (Xml()) {
    printf("<field name=\"%s\">\n", XmlEscape(name).c_str());
    switch (kind) {
      case INT_SIGNED32:
      case INT_HEX_TEXT: printf("<int>%d</int>", static_cast<int32_t>(low)); break;
      case INT_UNSIGNED32: printf("<int>%u</int>", low); break;
      case INT_SIGNED64: printf("<int>%lld</int>", static_cast<long long>(value)); break;
      case INT_UNSIGNED64: printf("<int>%llu</int>", static_cast<unsigned long long>(value)); break;
      default: break;
    }
    printf("</field>\n");
  } else {
    printf("%s: ", name.c_str());
    switch (kind) {
      case INT_SIGNED32: printf("%d\n", static_cast<int32_t>(low)); break;
      case INT_UNSIGNED32: printf("%u\n", low); break;
      case INT_SIGNED64: printf("%lld\n", static_cast<long long>(value)); break;
      case INT_UNSIGNED64: printf("%llu\n", static_cast<unsigned long long>(value)); break;
      case INT_HEX_TEXT: printf("%x\n", low); break;
      default: break;
    }
  }
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteBoolField(const std::string &name, bool value) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml())
    printf("<field name=\"%s\">\n<bool>%s</bool></field>\n", XmlEscape(name).c_str(), BoolWord(value));
  else
    printf("%s: %s\n", name.c_str(), BoolWord(value));
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteString(unsigned maxLength, const char *format, ...) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  const size_t size = static_cast<size_t>(maxLength) + 1;
  char *buf = static_cast<char *>(calloc(size, 1));
  if (!buf) return CMD_MEMORY_ERROR;
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(buf, size, format, args);
    va_end(args);
  }
  if (Xml())
    printf("<string>%s</string>", XmlEscape(buf).c_str());
  else
    printf("%s", buf);
  free(buf);
  return CMD_SUCCESS;
}
