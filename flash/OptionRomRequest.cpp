#include "flash/OptionRomRequest.h"

#include <cstdio>
#include <cstring>

#include "core/CoreFile.h"
#include "core/CoreHooks.h"
#include "core/CoreLog.h"
#include "flash/ImageLayoutTable.h"
#include "flash/PldmHeader.h"
#include "zduapi/src/common/src/utils.h"

namespace {

struct Keyword {
  const char *word;
  bool file;
  long limit;  // 0: none
  uint32_t tooLarge;
  uint32_t region;
};

constexpr uint32_t kKeepRegion = 0xFFFFFFFEu;

const Keyword kKeywords[] = {
    {"all", true, 0, 0, 0xFF},           {"fw", true, 0x40000, 30, 0x01},
    {"fw7500", true, 0x80000, 30, 0x01}, {"fw9700fc", true, 0x80000, 30, 0x01},
    {"fw7700", true, 0x280000, 30, 0x01}, {"fw9700fcoe", true, 0x80000, 30, 0xA4},
    {"boot", true, 0x40000, 31, 0x07},   {"sp", false, 0, 0, 0x2B},
    {"edc", false, 0, 0, 0xFE},          {"act", false, 0, 0, kKeepRegion},
    {"region", false, 0, 0, kKeepRegion},
};

constexpr uint32_t kPathTooLong = 1;     // as a file that cannot be opened
constexpr uint32_t kUnknownKeyword = 19;
// Enough of a file's start for either header (the table's signature is 4 bytes).
constexpr size_t kHeadBytes = PLDM_HEADER_FIELDS_SIZE;

const Keyword *findKeyword(const char *word) {
  for (const Keyword &k : kKeywords)
    if (striscmp(word, k.word) == 0) return &k;
  return nullptr;
}

// "all": a file of exactly 64 KB or 128 KB is a BIOS-only image (region 0)
// unless it begins as a whole image does (an image layout table or a
// package header); everything else is a whole image (0xFF).
uint32_t wholeImageRegion(const char *path, long size) {
  if (size != 0x10000 && size != 0x20000) return 0xFF;
  uint8_t head[kHeadBytes] = {0};
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  size_t got = f ? fread(head, 1, sizeof head, f) : 0;
  if (f) fclose(f);
  if (got >= sizeof(ILT_Header_t::signature) &&
      ILT_Header_CompareSignature(reinterpret_cast<const ILT_Header_t *>(head)))
    return 0xFF;
  if (CoreIsPLDMFwImage(head, static_cast<uint32_t>(got))) return 0xFF;
  return 0;
}

}  // namespace

extern "C" {

UserOptionROMRequest *g_ptrOptionROMRequest = nullptr;

uint32_t addUserOptionROMRequest(const char *keyword, const char *argument) {
  if (!g_ptrOptionROMRequest) {
    g_ptrOptionROMRequest = static_cast<UserOptionROMRequest *>(CoreZMalloc(sizeof(UserOptionROMRequest)));
    if (!g_ptrOptionROMRequest) {
      PADMLogMessage(CORE_MSG_DEBUG, "Unable to allocate memory!");
      return 115;
    }
  }
  if (!keyword) return 0;
  UserOptionROMRequest *r = g_ptrOptionROMRequest;
  const Keyword *k = findKeyword(keyword);
  if (!k) {
    PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: unknown request %s", keyword);
    return kUnknownKeyword;
  }
  if (k->file) {
    // Everything is checked before anything is stored: a refused request
    // leaves the record as it was.
    long size = 0;
    if (argument) {
      if (strlen(argument) >= sizeof r->FileName) {
        PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: file path too long");
        return kPathTooLong;
      }
      int st = getFileSize(argument, &size);
      if (st != 0) return static_cast<uint32_t>(st);
    }
    if (k->limit && size > k->limit) return k->tooLarge;
    uint32_t region = k->region;
    if (strcmp(k->word, "all") == 0) region = wholeImageRegion(argument, size);
    if (argument) {
      r->FileSize = static_cast<uint32_t>(size);
      memset(r->FileName, 0, sizeof r->FileName);
      memcpy(r->FileName, argument, strlen(argument));
    }
    r->Region = region;
    if (size == 0 && strcmp(k->word, "all") == 0)
      PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request region=0x%x.", r->Region);
    else
      PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request file=%s region=0x%x fsize=%d.",
                     r->FileName, r->Region, static_cast<int>(r->FileSize));
    return 0;
  }
  if (strcmp(k->word, "act") == 0) {
    if (argument) r->ActivateFirmware = striscmp(argument, "0") == 0 ? 0 : 1;
    PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: Activate Fw=%d", r->ActivateFirmware);
    return 0;
  }
  if (strcmp(k->word, "region") == 0) {
    r->Region = argument ? static_cast<uint32_t>(TrimHexString(argument)) : 0xFFFFFFFFu;
    return 0;
  }
  r->Region = k->region;
  PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request region=0x%x", r->Region);
  return 0;
}

UserOptionROMRequest *getUserOptionROMReq(void) { return g_ptrOptionROMRequest; }

void freeUserOptionROMReq(void) {
  if (g_ptrOptionROMRequest) {
    PADMLogMessage(CORE_MSG_DEBUG, "freeUserOptionROMReq: Freeing allocated memory...");
    CoreFree(g_ptrOptionROMRequest);
  }
  g_ptrOptionROMRequest = nullptr;
}

}  // extern "C"

namespace {

// FreeMyDeviceList (core/) frees the request.
const bool kReleaseHooked =
    (CoreSetListRelease(kReleaseOptionRomRequest, freeUserOptionROMReq, "freeUserOptionROMReq"), true);

}  // namespace
