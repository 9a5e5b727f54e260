// Field helpers shared by the compiles of the preload table and the PEP
// board configuration: the little-endian value of a field's bytes, the
// adapter's id laid into a field, and a refusal with its reason.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"

namespace fwtable {

// The first four bytes (fewer when there are not as many) as a
// little-endian value.
inline uint32_t Le32(const uint8_t *b, uint32_t n) { return hbacore::Le32Upto(b, n); }

// The adapter's id in the field's bytes: low byte first, every further byte
// the high byte. The field keeps these bytes (the compile skips its own).
inline uint32_t PutAdapterId(const FwAreaField *f, uint16_t id, uint8_t *image) {
  for (uint32_t i = 0; i < f->Count; ++i) image[f->ByteOffset + i] = static_cast<uint8_t>(i == 0 ? id : id >> 8);
  return FWAREA_HOOK_SKIP;
}

inline uint32_t RefuseField(const FwAreaField *f, uint32_t status, const char *reason) {
  fwarea::SetLastError(f->FileName, f->Line, "%s", reason);
  return status;
}

// The keyword bit of a numeric line (the field type bits taken off).
inline uint16_t KeywordBit(const FwAreaField *f) {
  return f->Type & ~(TEMPLATE_FIELD_COMMENT | TEMPLATE_FIELD_STRING | TEMPLATE_FIELD_NUMBER);
}

// Compiles a data file onto a working copy of buffer (length bytes), then
// lets finish(copy, result) complete it (0) or refuse it (a status); buffer
// takes the copy only when both succeeded.
template <class Finish>
uint32_t CompileOverCopy(const char *path, uint32_t keywordTable, uint8_t *buffer, uint32_t length,
                         FwAreaFieldHook hook, void *context, Finish finish) {
  if (!buffer || length == 0) return 15;
  uint8_t *work = static_cast<uint8_t *>(CoreMalloc(length));
  if (!work) return 115;
  memcpy(work, buffer, length);
  FwAreaCompileResult result{};
  uint32_t status = FwAreaCompileFile(path, keywordTable, work, length, hook, context, &result);
  if (status == 0) status = finish(work, result);
  if (status == 0) memcpy(buffer, work, length);
  CoreFree(work);
  return status;
}

}  // namespace fwtable
