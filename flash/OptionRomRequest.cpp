#include "flash/OptionRomRequest.h"

#include <cstdio>
#include <cstring>

#include "core/CoreLog.h"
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
  for (const Keyword &k : kKeywords) {
    if (striscmp(keyword, k.word) != 0) continue;
    if (k.file) {
      long size = 0;
      if (argument) {
        int st = getFileSize(argument, &size);
        if (st != 0) return static_cast<uint32_t>(st);
        r->FileSize = static_cast<uint32_t>(size);
        memset(r->FileName, 0, sizeof r->FileName);
        snprintf(r->FileName, sizeof r->FileName, "%s", argument);
      }
      if (k.limit && size > k.limit) return k.tooLarge;
      if (strcmp(k.word, "all") == 0)
        r->Region = (size == 0x10000 || size == 0x20000) ? 0 : 0xFF;
      else
        r->Region = k.region;
      if (size == 0 && strcmp(k.word, "all") == 0)
        PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request region=0x%x.", r->Region);
      else
        PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request file=%s region=0x%x fsize=%d.",
                       r->FileName, r->Region, static_cast<int>(r->FileSize));
      return 0;
    }
    if (strcmp(k.word, "act") == 0) {
      if (argument) r->ActivateFirmware = striscmp(argument, "0") == 0 ? 0 : 1;
      PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: Activate Fw=%d", r->ActivateFirmware);
      return 0;
    }
    if (strcmp(k.word, "region") == 0) {
      r->Region = argument ? static_cast<uint32_t>(TrimHexString(argument)) : 0xFFFFFFFFu;
      return 0;
    }
    r->Region = k.region;
    PADMLogMessage(CORE_MSG_DEBUG, "addUserOptionROMRequest: OptionROM request region=0x%x", r->Region);
    return 0;
  }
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
