// The esxcli XML and text writer.
#include "plugin/runtime/Serializer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The ASCII bytes that stand as they are in XML text and attribute values:
// printable characters but the five of the markup, tab, line feed and
// carriage return.
struct AsItIs {
  bool byte[256] = {};
  constexpr AsItIs() {
    for (int c = 0x20; c < 0x80; ++c) byte[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    byte['\t'] = byte['\n'] = byte['\r'] = true;
  }
  constexpr bool operator[](unsigned char c) const { return byte[c]; }
};
constexpr AsItIs kAsItIs;

// Passes the XML form of text[0, n) to put in runs: each run of bytes that
// stand as they are in one call, each replacement in one call.
template <typename Put>
void EscapeRuns(const char *text, size_t n, Put put) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
  size_t run = 0;  // start of the run not yet passed on
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (kAsItIs[c]) {
      ++i;
      continue;
    }
    const char *entity = "?";
    if (c >= 0x80) {
      const size_t length = Utf8Length(s + i, n - i);
      if (length != 0) {
        i += length;
        continue;
      }
    } else {
      switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default: break;  // a control character
      }
    }
    if (i > run) put(text + run, i - run);
    put(entity, strlen(entity));
    run = ++i;
  }
  if (n > run) put(text + run, n - run);
}

void Put(const char *s, size_t n) { fwrite(s, 1, n, stdout); }
void Put(const char *s) { fputs(s, stdout); }
void PutEscaped(const char *text, size_t n) {
  EscapeRuns(text, n, [](const char *s, size_t length) { Put(s, length); });
}
void PutEscaped(const std::string &text) { PutEscaped(text.data(), text.size()); }
void PutEscaped(const char *text) { PutEscaped(text, strlen(text)); }

// What opens a field: `<field name="NAME">` and a line end, or "NAME: ".
void PutFieldHead(bool xml, const std::string &name) {
  if (xml) {
    Put("<field name=\"");
    PutEscaped(name);
    Put("\">\n");
  } else {
    Put(name.c_str());
    Put(": ");
  }
}

}  // namespace

std::string XmlEscape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  EscapeRuns(text.data(), text.size(), [&out](const char *s, size_t n) { out.append(s, n); });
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
  if (ValidMode()) {
    // What BeginStructure and WriteStringField write around each value (and
    // EndStructure after it) is the same for every value: made once.
    std::string head, tail;
    if (Xml()) {
      head = "<structure typeName=\"" + XmlEscape(typeName) + "\">\n<field name=\"" + XmlEscape(fieldName) +
             "\">\n<string>";
      tail = "</string></field>\n</structure>\n";
    } else {
      head = std::string(typeName.c_str()) + ":\n" + fieldName.c_str() + ": ";
      tail = "\n";
    }
    for (const std::string &value : values) {
      Put(head.data(), head.size());
      if (Xml())
        PutEscaped(value);
      else
        Put(value.c_str());
      Put(tail.data(), tail.size());
    }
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
    if (Xml()) {
      Put("<string>");
      PutEscaped(item);
      Put("</string>");
    } else {
      Put(item.c_str());
      Put(",");
    }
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
  if (Xml()) {
    Put("<structure typeName=\"");
    PutEscaped(typeName);
    Put("\">\n");
  } else {
    Put(typeName.c_str());
    Put(":\n");
  }
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndStructure() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml()) printf("</structure>\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::BeginField(const std::string &name) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  PutFieldHead(Xml(), name);
  return CMD_SUCCESS;
}

CmdStatus Serializer::EndField() {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  if (Xml()) printf("</field>\n");
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteStringField(const std::string &name, const std::string &value) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  PutFieldHead(Xml(), name);
  if (Xml()) {
    Put("<string>");
    PutEscaped(value);
    Put("</string></field>\n");
  } else {
    Put(value.c_str());
    Put("\n");
  }
  return CMD_SUCCESS;
}

CmdStatus Serializer::WriteIntField(const std::string &name, uint64_t value, unsigned kind) {
  if (!ValidMode()) return CMD_BAD_OUTPUT_MODE;
  const uint32_t low = static_cast<uint32_t>(value);
  PutFieldHead(Xml(), name);
  if (Xml()) {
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
  PutFieldHead(Xml(), name);
  if (Xml()) {
    Put("<bool>");
    Put(BoolWord(value));
    Put("</bool></field>\n");
  } else {
    Put(BoolWord(value));
    Put("\n");
  }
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
  if (Xml()) {
    Put("<string>");
    PutEscaped(buf);
    Put("</string>");
  } else {
    Put(buf);
  }
  free(buf);
  return CMD_SUCCESS;
}
