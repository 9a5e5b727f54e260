// The compile engine: lays a data file onto a region buffer field by field.
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

namespace {

// Compile lines are read in pieces of at most 99 characters; a data line
// longer than that is outside the format and refused.
const size_t kMaxCompileLine = 99;
const int kMaxString = 512;
// Room in a data file beyond a line per byte of its region: headers,
// comments and blank lines.
const uint64_t kDataFileSlack = 64 * 1024;

int16_t ParseLine(uint32_t table, char *line, uint16_t *type) {
  int16_t pos;
  switch (table) {
    case FWAREA_KEYWORDS_TABLE_A:
      pos = parseFwAreaDataType(line);
      *type = getFwAreaDataType();
      break;
    case FWAREA_KEYWORDS_TABLE_B:
      pos = parseOrviaBoardConfigDataType(line);
      *type = getFwAreaDataType();
      break;
    case FWAREA_KEYWORDS_FJT:
      pos = parseFJTableDataType(line);
      *type = getFwAreaDataType();
      break;
    default:
      pos = parseHex32DataType(line);
      *type = getHex32DataType();
      break;
  }
  return pos;
}

int CountQuotes(const char *line) {
  int n = 0;
  for (; *line; ++line) n += *line == '"';
  return n;
}

struct Compiler {
  const char *name;
  uint32_t table;
  uint8_t *image;
  uint32_t size;
  FwAreaFieldHook hook;
  void *context;
  uint32_t offset = 0;
  uint8_t held = 0;
  int heldBits = 0;
  uint32_t fields = 0;

  uint32_t Refuse(uint32_t line, uint32_t status, const char *reason) {
    fwarea::SetLastError(name, line, "%s", reason);
    return status;
  }

  // Hands the field to the hook and lays it down.
  uint32_t Place(FwAreaField &field) {
    if (field.Count > size || offset > size - field.Count) {
      fwarea::SetLastError(name, field.Line, "field of %u bytes at offset %u ends beyond the region of %u bytes",
                           field.Count, offset, size);
      return 15;
    }
    uint32_t verdict = 0;
    if (hook) {
      verdict = hook(context, &field, image, size);
      if (verdict != 0 && verdict != FWAREA_HOOK_SKIP) {
        if (!*GetFwAreaLastError()) fwarea::SetLastError(name, field.Line, "refused (status %u)", verdict);
        return verdict;
      }
    }
    if (verdict == 0 && field.Count) {
      if (!image) return Refuse(field.Line, 115, "no region buffer");
      memcpy(image + offset, field.Bytes, field.Count);
    }
    offset += field.Count;
    ++fields;
    return 0;
  }

  uint32_t Line(char *text, uint32_t lineNo) {
    uint16_t type = 0;
    int16_t pos = ParseLine(table, text, &type);
    if (type & TEMPLATE_FIELD_COMMENT) return 0;
    FwAreaField field{};
    field.FileName = name;
    field.Line = lineNo;
    field.Type = type;
    field.ByteOffset = offset;
    if (type & TEMPLATE_FIELD_STRING) {
      int len = getFwAreaDataCharSize(text, pos);
      if (len > kMaxString) return Refuse(lineNo, 15, "string field longer than 512 bytes");
      if (CountQuotes(text) < 4) return Refuse(lineNo, 15, "string field without its value in double quotes");
      uint8_t *scratch = static_cast<uint8_t *>(CoreZMalloc(kMaxString));
      if (!scratch) return Refuse(lineNo, 15, "out of memory");
      getFwAreaDataChar(text, len, reinterpret_cast<char *>(scratch));
      uint32_t status = 0;
      if (len > 0) {
        field.Count = static_cast<uint32_t>(len);
        field.Bytes = scratch;
        field.BytesLen = field.Count;
        status = Place(field);
      }
      CoreFree(scratch);
      return status;
    }
    if (type & TEMPLATE_FIELD_NUMBER) {
      int width = getFwAreaDataNumSize(text, pos);
      int n = getFwAreaDataNumBufSize(text, width, held, heldBits);
      if (n < 0) return Refuse(lineNo, 15, "numeric field without a value");
      if (n == 0) return Refuse(lineNo, 15, "numeric field of no bytes (range without a width)");
      uint8_t bytes[8];
      getFwAreaDataNum(bytes);
      int used = getFwAreaDataNumBufUsed();
      field.Count = static_cast<uint32_t>(used > 0 ? n - 1 : n);
      field.Bytes = bytes;
      field.BytesLen = static_cast<uint32_t>(n);
      field.Value = fwarea::LastNumericValue();
      field.Width = static_cast<uint32_t>(width);
      uint32_t status = Place(field);
      if (status) return status;
      held = used > 0 ? bytes[n - 1] : 0;
      heldBits = used;
      return 0;
    }
    return 0;  // neither a string nor a numeric field: skipped
  }
};

// Lays the lines onto buffer (size bytes; none for a walk whose hook lays
// nothing down) as FwAreaCompileStream does.
uint32_t CompileLines(hbacore::LineReader &lines, const char *name, uint32_t keywordTable, uint8_t *buffer,
                      uint32_t size, FwAreaFieldHook hook, void *context, FwAreaCompileResult *result) {
  if (!name) name = "(data file)";
  // Work on a copy so that a refused file leaves the caller's buffer alone.
  uint8_t *image = nullptr;
  if (buffer) {
    image = static_cast<uint8_t *>(CoreMalloc(size ? size : 1));
    if (!image) {
      fwarea::SetLastError(name, 0, "out of memory");
      return 115;
    }
    if (size) memcpy(image, buffer, size);
  }
  Compiler c{name, keywordTable, image, size, hook, context};
  char text[kMaxCompileLine + 2];
  size_t length = 0;
  uint32_t lineNo = 0, status = 0;
  bool any = false;
  for (;;) {
    const hbacore::LineRead r = lines.Next(text, &length);
    if (r == hbacore::LineRead::kEnd) break;
    ++lineNo;
    if (r == hbacore::LineRead::kError) {
      status = c.Refuse(lineNo, 2, "read error");
      break;
    }
    if (r == hbacore::LineRead::kTooLong) {
      status = c.Refuse(lineNo, 15, "line longer than 99 characters");
      break;
    }
    if (r == hbacore::LineRead::kNul) {
      status = c.Refuse(lineNo, 15, "NUL byte in the line");
      break;
    }
    any = true;
    status = c.Line(text, lineNo);
    if (status) break;
  }
  if (!status && !any) status = c.Refuse(0, 13, "the file is empty");
  if (!status) {
    if (buffer && size) memcpy(buffer, image, size);
    if (result) {
      result->EndOffset = c.offset;
      result->Fields = c.fields;
    }
  }
  if (image) CoreFree(image);
  return status;
}

}  // namespace

namespace fwarea {

uint32_t ReadDataFile(const char *path, uint32_t size, DataFileText &text, struct stat *status) {
  text.bytes.reset();
  text.length = 0;
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) {
    SetLastError(path, 0, "cannot open the data file");
    return 1;
  }
  if (size == 0) {
    fclose(f);
    SetLastError(path, 0, "no region buffer");
    return 115;
  }
  // Measured before anything is read: a file longer than any data file of
  // a region this size is refused unread, and no more than was measured is
  // read.
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    fclose(f);
    SetLastError(path, 0, "read error");
    return 2;
  }
  if (st.st_size == 0) {
    fclose(f);
    SetLastError(path, 0, "the file is empty");
    return 13;
  }
  if (static_cast<uint64_t>(st.st_size) > FwAreaDataFileLimit(size)) {
    fclose(f);
    SetLastError(path, 0, "longer than any data file of the region");
    return 13;
  }
  if (status) *status = st;
  const size_t length = static_cast<size_t>(st.st_size);
  text.bytes.reset(new (std::nothrow) char[length]);
  if (!text.bytes) {
    fclose(f);
    SetLastError(path, 0, "out of memory");
    return 115;
  }
  text.length = fread(text.bytes.get(), 1, length, f);
  const bool failed = text.length < length && ferror(f);
  fclose(f);
  if (failed) {
    SetLastError(path, 0, "read error");
    return 2;
  }
  return 0;
}

uint32_t CompileDataText(const DataFileText &text, const char *name, uint32_t keywordTable, uint8_t *buffer,
                         uint32_t size, FwAreaFieldHook hook, void *context, FwAreaCompileResult *result) {
  ClearLastError();
  hbacore::LineReader lines(text.bytes.get(), text.length, TemplateLines(kMaxCompileLine));
  return CompileLines(lines, name, keywordTable, buffer, size, hook, context, result);
}

}  // namespace fwarea

extern "C" {

uint32_t FwAreaCompileStream(FILE *file, const char *name, uint32_t keywordTable, uint8_t *buffer,
                             uint32_t size, FwAreaFieldHook hook, void *context,
                             FwAreaCompileResult *result) {
  fwarea::ClearLastError();
  if (!name) name = "(data file)";
  if (!file) return 1;
  if (!buffer) {
    fwarea::SetLastError(name, 0, "no region buffer");
    return 115;
  }
  hbacore::LineReader lines(file, fwarea::TemplateLines(kMaxCompileLine));
  return CompileLines(lines, name, keywordTable, buffer, size, hook, context, result);
}

uint64_t FwAreaDataFileLimit(uint32_t size) {
  return static_cast<uint64_t>(size) * (kMaxCompileLine + 2) + kDataFileSlack;
}

uint32_t FwAreaCompileFile(const char *path, uint32_t keywordTable, uint8_t *buffer, uint32_t size,
                           FwAreaFieldHook hook, void *context, FwAreaCompileResult *result) {
  fwarea::ClearLastError();
  fwarea::DataFileText text;
  const uint32_t status = fwarea::ReadDataFile(path, size, text);
  if (status) return status;
  if (!buffer) {
    fwarea::SetLastError(path, 0, "no region buffer");
    return 115;
  }
  return fwarea::CompileDataText(text, path, keywordTable, buffer, size, hook, context, result);
}

uint32_t updateBufferFromHex32File(const void *adapter, const char *path, uint8_t *buffer,
                                   uint32_t size) {
  if (!adapter) {
    fwarea::SetLastError(path, 0, "no adapter");
    return 8;
  }
  uint32_t status = FwAreaCompileFile(path, FWAREA_KEYWORDS_NONE, buffer, size, nullptr, nullptr, nullptr);
  fwarea::Debug("updateBufferFromHex32File(%s): status %u", path ? path : "(null)", status);
  return status;
}

}  // extern "C"
