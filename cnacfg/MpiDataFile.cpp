// The MPI configuration data file: classification, checksums, bit accessors,
// compile, save preparation and writer.
#include "cnacfg/MpiDataFile.h"

#include <cstring>
#include <string>

#include "cnacfg/CnaCfgSupport.h"
#include "core/ByteOrder.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/FwAreaSupport.h"
#include "flashcfg/TemplateDataFile.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

const int kMaxString = 512;

uint32_t g_mpiDataType = 0;
uint8_t *g_mpiBufferReadFromFile = nullptr;

struct Keyword {
  const char *text;
  uint32_t bit;
};
// Tested in this order; the first match wins.
const Keyword kMpiKeywords[] = {
    {"Checksum", MPI_FIELD_CHECKSUM},
    {"Signature", MPI_FIELD_SIGNATURE},
    {"Version", MPI_FIELD_VERSION},
    {"subsystem vendor id", MPI_FIELD_SSVID},
    {"subsystem device id", MPI_FIELD_SSDID},
};

struct ChecksumArea {
  uint32_t start, end, word;
};
const ChecksumArea kAreas[] = {{0x000, 0x500, 0x004}, {0x500, 0xB00, 0x504}, {0xB00, 0x1100, 0xB04}};

using hbacore::Le32;
using hbacore::PutLe32;

// One walk of a data file or template over a buffer.
struct Walk {
  uint8_t *buf;
  uint32_t size;
  uint16_t ssvid, ssdid;
  bool prepare;
  uint32_t offset = 0;
  uint8_t held = 0;
  int heldBits = 0;
  bool signature = false;
  bool vendorSeen = false, deviceSeen = false;

  bool Fits(uint32_t count) const { return count <= size && offset <= size - count; }

  // The id field: kept when it is the adapter's (or, preparing, the first
  // such field of the template), else the adapter's id low byte first.
  uint32_t Id(uint8_t *bytes, int n, uint16_t adapterId, bool *seen) {
    uint16_t v = static_cast<uint16_t>(bytes[0] | (n > 1 ? bytes[1] << 8 : 0));
    bool first = !*seen;
    *seen = true;
    if (prepare ? (first && v == adapterId) : v == adapterId) return 0;
    if (!prepare && v != 0xFFFF) return 11;
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i == 0 ? adapterId : adapterId >> 8);
    return 0;
  }

  uint32_t Line(char *text) {
    uint16_t pos = parseMpiDataType(text);
    uint32_t type = getMpiDataType();
    if (type & MPI_FIELD_COMMENT) return 0;
    if (type & MPI_FIELD_STRING) {
      int len = getMpiDataCharSize(text, pos);
      if (len > kMaxString) return 15;
      if (len <= 0) return 0;
      if (!Fits(static_cast<uint32_t>(len))) return 15;
      char value[kMaxString] = {};
      getMpiDataChar(text, len, value);
      memcpy(buf + offset, value, static_cast<size_t>(len));
      offset += static_cast<uint32_t>(len);
      return 0;
    }
    if (!(type & MPI_FIELD_NUMBER)) return 0;
    int width = getMpiAreaDataNumSize(text, pos);
    int n = getMpiDataNumBufSize(text, width, held, heldBits);
    if (n <= 0) return 15;
    uint8_t bytes[8] = {};
    getMpiDataNum(bytes);
    int used = getMpiDataNumBufUsed();
    uint32_t complete = static_cast<uint32_t>(used > 0 ? n - 1 : n);
    if (!Fits(complete) || (used > 0 && !Fits(complete + 1))) return 15;
    bool write = !prepare;
    uint32_t status = 0;
    if (type & MPI_FIELD_SSVID) {
      status = Id(bytes, n, ssvid, &vendorSeen);
      write = true;
    } else if (type & MPI_FIELD_SSDID) {
      status = Id(bytes, n, ssdid, &deviceSeen);
      write = true;
    } else if (type & MPI_FIELD_SIGNATURE) {
      if (n < 4 || !isMPIImage(Le32(bytes))) return 35;
      signature = true;
      write = !prepare;
    }
    if (status) return status;
    if (write && complete) memcpy(buf + offset, bytes, complete);
    offset += complete;
    held = used > 0 ? bytes[n - 1] : 0;
    heldBits = used;
    return 0;
  }

  // A partial byte still pending at the end belongs to the last fields.
  void Finish() {
    if (heldBits > 0 && !prepare && offset < size) buf[offset] = held;
  }
};

uint32_t RunWalk(FILE *f, Walk &w) {
  uint32_t st = cnacfg::ForEachLine(f, false, [&](char *text) { return w.Line(text); });
  if (st) return st;
  w.Finish();
  MpiRecomputeChecksums(w.buf, w.size);
  return w.signature ? 0 : 35;
}

// Opens and sizes a data file: 0 with the open stream, 1, 2 or 13.
uint32_t OpenSized(const char *path, FILE **out) {
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) return 1;
  if (fseek(f, 0, SEEK_END) != 0) {
    fclose(f);
    return 13;
  }
  long n = ftell(f);
  if (n <= 0) {
    fclose(f);
    return 13;
  }
  rewind(f);
  *out = f;
  return 0;
}

uint32_t CompileFile(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, bool prepare) {
  if (!device) return 8;
  if (!buffer) return 115;
  uint16_t ssvid = 0, ssdid = 0;
  MpiAdapterSubsystemIds(device, &ssvid, &ssdid);
  FILE *f = nullptr;
  uint32_t st = OpenSized(path, &f);
  if (st) return st;
  Walk w{buffer, size, ssvid, ssdid, prepare};
  st = RunWalk(f, w);
  if (!st && ferror(f)) st = 2;
  fclose(f);
  fwarea::Debug("%s(%s): status %u", prepare ? "ValidateMpiBufferForSaveToFileOperation" : "updateMpiBuffer",
                path, st);
  return st;
}

}  // namespace

extern "C" {

void ignoreSpace(char *line) { ignoreWhiteSpace(line); }

int GetMpiIndex(const char *text, char ch, int start) { return GetIndex(text, ch, start); }

uint16_t parseMpiDataType(char *line) {
  g_mpiDataType = MPI_FIELD_COMMENT;
  if (!line) return 0;
  ignoreWhiteSpace(line);  // also cuts the line to 255 characters
  if (line[0] == ';' || strlen(line) <= 10) return 0;
  g_mpiDataType = 0;
  int bracket = GetIndex(line, '[', 0);
  if (bracket < 0) return 0;
  int pos = bracket + 1;
  while (fwarea::IsBlank(line[pos])) ++pos;
  uint32_t type = line[pos] == '"' ? MPI_FIELD_STRING : MPI_FIELD_NUMBER;
  for (const Keyword &k : kMpiKeywords) {
    if (fwarea::ContainsNoCase(line, k.text)) {
      type |= k.bit;
      break;
    }
  }
  g_mpiDataType = type;
  return static_cast<uint16_t>(pos);
}

uint32_t getMpiDataType(void) { return g_mpiDataType; }

int getMpiDataCharSize(const char *line, int fieldPos) { return getFwAreaDataCharSize(line, fieldPos); }
void getMpiDataChar(const char *line, int len, char *dest) { getFwAreaDataChar(line, len, dest); }
int getMpiAreaDataNumSize(const char *line, int fieldPos) { return getFwAreaDataNumSize(line, fieldPos); }
int getMpiDataNumBufSize(const char *line, int width, uint8_t heldByte, int heldBits) {
  return getFwAreaDataNumBufSize(line, width, heldByte, heldBits);
}
int getMpiDataNumBufUsed(void) { return getFwAreaDataNumBufUsed(); }
int getMpiDataNum(uint8_t *dest) { return getFwAreaDataNum(dest); }

char *BuildMpiPrefixStringFromFile(FILE *templateFile, FILE *out, int *bytes, int *bits, uint32_t ssdid,
                                   uint32_t ssvid) {
  return BuildFwAreaPrefixStringFromFile(templateFile, out, bytes, bits, ssdid, ssvid);
}

int isMPIImage(uint32_t signature) { return signature == MPI_CFG_SIGNATURE; }
int isK9TMPIImage(uint32_t signature) { return signature == MPI_DCBX_SIGNATURE; }
int isOrviaEPortImage(uint32_t signature) { return signature == MPI_DCBX_SIGNATURE; }

void MpiRecomputeChecksums(uint8_t *buffer, uint32_t size) {
  if (!buffer) return;
  for (const ChecksumArea &a : kAreas) {
    if (a.end > size) return;
    PutLe32(buffer + a.word, 0);
    uint32_t sum = 0;
    for (uint32_t i = a.start; i < a.end; i += 4) sum += Le32(buffer + i);
    PutLe32(buffer + a.word, 0u - sum);
  }
}

void initialize_MpiOffset(MpiTableOffset *cursor) {
  if (cursor) *cursor = MpiTableOffset{0, 0};
}

void inc_MpiOffset(MpiTableOffset *cursor, uint32_t bytes, uint32_t bits) {
  if (!cursor) return;
  uint64_t at = static_cast<uint64_t>(cursor->nByte) * 8 + cursor->nBit + static_cast<uint64_t>(bytes) * 8 + bits;
  cursor->nByte = static_cast<uint32_t>(at / 8);
  cursor->nBit = static_cast<uint32_t>(at % 8);
}

uint32_t GetByteOffset(const uint8_t *, const MpiTableOffset *cursor, uint32_t bitIndex) {
  return cursor ? cursor->nByte + (cursor->nBit + bitIndex) / 8 : 0;
}

uint32_t GetBitOffset(const uint8_t *, const MpiTableOffset *cursor, uint32_t bitIndex) {
  return cursor ? (cursor->nBit + bitIndex) % 8 : 0;
}

int RetrieveMpiData(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bitIndex, int order) {
  if (!buffer || !cursor) return 0;
  uint8_t byte = buffer[GetByteOffset(buffer, cursor, bitIndex)];
  uint32_t bit = GetBitOffset(buffer, cursor, bitIndex);
  return (byte >> (order == 1 ? bit : 7 - bit)) & 1;
}

uint32_t GetMpiData(const uint8_t *buffer, const MpiTableOffset *cursor, uint32_t bytes, uint32_t bits) {
  if (!buffer || !cursor) return 0;
  uint64_t width = static_cast<uint64_t>(bytes) * 8 + bits;
  uint32_t value = 0;
  for (uint64_t k = 0; k < width && k < 32; ++k)
    value |= static_cast<uint32_t>(RetrieveMpiData(buffer, cursor, static_cast<uint32_t>(k), 1)) << k;
  return value;
}

uint32_t SetMpiData(uint8_t *buffer, uint32_t value, const MpiTableOffset *cursor, uint32_t bytes,
                    uint32_t bits) {
  if (!buffer || !cursor) return 0;
  uint64_t width = static_cast<uint64_t>(bytes) * 8 + bits;
  for (uint64_t k = 0; k < width; ++k) {
    uint32_t at = GetByteOffset(buffer, cursor, static_cast<uint32_t>(k));
    uint32_t bit = GetBitOffset(buffer, cursor, static_cast<uint32_t>(k));
    bool on = k < 32 && ((value >> k) & 1);
    buffer[at] = static_cast<uint8_t>(on ? buffer[at] | (1u << bit) : buffer[at] & ~(1u << bit));
  }
  return 0;
}

void MpiAdapterSubsystemIds(const SDMDevice *device, uint16_t *ssvid, uint16_t *ssdid) {
  if (!device) return;
  if (ssvid)
    *ssvid = static_cast<uint16_t>(
        SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_VENDOR));
  if (ssdid)
    *ssdid = static_cast<uint16_t>(
        SDGetVariableValue(device->DeviceHandle, device->DeviceCurrentNVRAM, SD_NVRAM_VAR_SUBSYSTEM_ID));
}

uint32_t MpiCompileStream(FILE *file, uint8_t *buffer, uint32_t size, uint16_t ssvid, uint16_t ssdid,
                          int prepare) {
  if (!file) return 1;
  if (!buffer) return 115;
  Walk w{buffer, size, ssvid, ssdid, prepare != 0};
  return RunWalk(file, w);
}

uint32_t updateMpiBuffer(SDMDevice *device, const char *path, uint8_t *buffer, uint32_t size, uint32_t) {
  return CompileFile(device, path, buffer, size, false);
}

uint32_t PopulateMpiBufferReadFromFile(SDMDevice *device, uint32_t, uint32_t size, const char *path) {
  if (!device) return 8;
  uint8_t *fresh = static_cast<uint8_t *>(CoreZMalloc(size ? size : 1));
  if (!fresh) return 115;
  uint32_t st = CompileFile(device, path, fresh, size, false);
  if (st) {
    CoreFree(fresh);
    return st;
  }
  FreeMpiBufferReadFromFile();
  g_mpiBufferReadFromFile = fresh;
  return 0;
}

uint8_t *GetMpiBufferReadFromFile(void) { return g_mpiBufferReadFromFile; }

void FreeMpiBufferReadFromFile(void) {
  CoreFree(g_mpiBufferReadFromFile);
  g_mpiBufferReadFromFile = nullptr;
}

uint32_t ValidateMpiBufferForSaveToFileOperation(SDMDevice *device, const char *templatePath, uint8_t *buffer,
                                                 uint32_t size, uint32_t region) {
  fwarea::Debug("ValidateMpiBufferForSaveToFileOperation: region 0x%x", region);
  return CompileFile(device, templatePath, buffer, size, true);
}

uint32_t PreserveMpiData(void) { return 0; }

}  // extern "C"
