// The supported-adapter list: reading the plain and the enciphered file,
// applying the verdicts to the adapter list, and the hexadecimal cipher
// helpers.
#include "core/SupportedAdapters.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/AdapterList.h"
#include "core/Blowfish.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/HexDigits.h"
#include "core/PadmPreference.h"
#include "core/PortIdentity.h"
#include "core/TextCopy.h"

namespace {

constexpr const char *kAdaptersFile = "adapters_adapter_provider.properties";
constexpr size_t kLineMax = 2048;  // lines of up to 2047 characters
constexpr size_t kWidths[7] = {20, 20, 10, 128, 10, 10, 10};
constexpr const char *kHexKeySetting = "node.hba.adapters.hexkey";

void Cut(char *dst, size_t width, const char *src) {
  size_t n = 0;
  if (src)
    while (n < width - 1 && src[n]) n++;
  if (n) memcpy(dst, src, n);
  dst[n] = '\0';
}

// Calls fn(line, length, lineNumber) for every line of a buffer, each line
// at most kLineMax - 1 characters (a longer one continues as the next line).
template <typename Fn>
void ForEachLine(const char *data, size_t size, Fn fn) {
  size_t off = 0;
  int number = 0;
  while (off < size) {
    size_t n = 0;
    while (off + n < size && n < kLineMax - 1) {
      n++;
      if (data[off + n - 1] == '\n') break;
    }
    fn(data + off, n, ++number);
    off += n;
  }
}

bool ReadWhole(FILE *f, std::string *out) {
  char block[256];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) out->append(block, n);
  return !ferror(f);
}

}  // namespace

namespace hbacore {

int SplitSupportedAdapterLine(const char *line, size_t length, char fields[7][129]) {
  if (!line) return 0;
  size_t scan = length < 255 ? length : 255;
  int commas = 0;
  for (size_t i = 0; i < scan && line[i] != '\n' && line[i] != '\0'; i++)
    if (line[i] == ',') commas++;
  if (commas <= 3) return 0;
  int count = 0;
  size_t i = 0;
  while (i < length && line[i] != '\0' && count < 7) {
    while (i < length && line[i] == ',') i++;
    if (i >= length || line[i] == '\0') break;
    size_t start = i;
    while (i < length && line[i] != ',' && line[i] != '\0') i++;
    size_t n = i - start;
    if (n > 128) n = 128;
    memcpy(fields[count], line + start, n);
    fields[count][n] = '\0';
    count++;
  }
  return count;
}

uint32_t HexHelperKey(uint8_t *key, uint32_t size) {
  if (!key || size == 0) return 0;
  char value[512] = {0};
  FILE *f = PADMOpenPreferenceFile(PADMGetConfigFileName(), 0);
  if (f) {
    PADMPrefGetProperty(f, kHexKeySetting, value);
    fclose(f);
  }
  value[strcspn(value, "\r\n")] = '\0';
  uint32_t limit = size < 56 ? size : 56;  // the key schedule takes at most 448 bits
  uint32_t n = static_cast<uint32_t>(strlen(value));
  if (n == 0) {
    // Built-in default, assembled here rather than kept as one stored value.
    const char parts[7] = {'Z', 'd', '7', 'k', 'Q', 'x', '2'};
    n = sizeof parts < limit ? sizeof parts : limit;
    memcpy(key, parts, n);
    return n;
  }
  if (n > limit) n = limit;
  memcpy(key, value, n);
  memset(value, 0, sizeof value);
  return n;
}

}  // namespace hbacore

extern "C" {

SubSystemIDEntry *CreateNewSubSystemID(void) {
  return static_cast<SubSystemIDEntry *>(CoreZMalloc(sizeof(SubSystemIDEntry)));
}

SubSystemIDEntry *AddSubSystemToSubSystemList(SubSystemIDEntry **head, const char *ssdid, const char *ssvid,
                                              const char *vcx, const char *desc, const char *supported,
                                              const char *field6, const char *field7) {
  if (!head) return nullptr;
  SubSystemIDEntry *e = CreateNewSubSystemID();
  if (!e) return nullptr;
  Cut(e->SSDID, sizeof e->SSDID, ssdid);
  Cut(e->SSVID, sizeof e->SSVID, ssvid);
  Cut(e->VCX, sizeof e->VCX, vcx);
  Cut(e->Desc, sizeof e->Desc, desc);
  Cut(e->Supported, sizeof e->Supported, supported);
  Cut(e->Field6, sizeof e->Field6, field6 ? field6 : "FALSE");
  Cut(e->Field7, sizeof e->Field7, field7 ? field7 : "FALSE");
  if (!*head) {
    *head = e;
  } else {
    SubSystemIDEntry *t = *head;
    while (t->next) t = t->next;
    t->next = e;
  }
  return e;
}

SubSystemIDEntry *FindSubSystemInSubSystemList(SubSystemIDEntry *list, uint16_t ssdid, uint16_t ssvid) {
  char d[20], v[20];
  snprintf(d, sizeof d, "0x%04X", ssdid);
  snprintf(v, sizeof v, "0x%04X", ssvid);
  for (SubSystemIDEntry *e = list; e; e = e->next) {
    if (strcmp(e->SSDID, d) == 0 && strcmp(e->SSVID, v) == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "FindSubSystemInSubSystemList: Found SSVID: %s SSDID %s.", v, d);
      return e;
    }
  }
  return nullptr;
}

void PrintSubSystemIDList(const SubSystemIDEntry *list) {
  int i = 0;
  for (const SubSystemIDEntry *e = list; e; e = e->next, i++)
    PADMLogMessage(CORE_MSG_DEBUG, "Entry %d: %s %s %s %s %s %s", i, e->SSDID, e->SSVID, e->VCX, e->Desc,
                   e->Supported, e->Field6);
}

int CountSubSystemID(const SubSystemIDEntry *list) {
  int n = 0;
  for (; list; list = list->next) n++;
  return n;
}

void DeleteSubSystemIDList(SubSystemIDEntry **head) {
  if (!head) return;
  SubSystemIDEntry *e = *head;
  while (e) {
    SubSystemIDEntry *n = e->next;
    CoreFree(e);
    e = n;
  }
  *head = nullptr;
}

SubSystemIDEntry *BuildSubSystemListFromFile(const char *path) {
  FILE *f = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (!f) {
    PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromFile: Cannot open the adapter properties file %s !",
                   path ? path : "");
    return nullptr;
  }
  std::string data;
  if (!ReadWhole(f, &data)) {
    PADMLogMessage(CORE_MSG_ERROR, "BuildSubSystemListFromFile: Failed to read the %s file!", path);
    fclose(f);
    return nullptr;
  }
  fclose(f);
  SubSystemIDEntry *list = CreateNewSubSystemID();
  if (!list) return nullptr;
  ForEachLine(data.data(), data.size(), [&](const char *line, size_t n, int number) {
    char fields[7][129];
    int count = hbacore::SplitSupportedAdapterLine(line, n, fields);
    if (count == 0) return;  // headers, comments, blank lines
    if (count < 5) {
      PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromFile: Failed to build adapter subsystem list from file %s line %d!",
                     path, number);
      return;
    }
    AddSubSystemToSubSystemList(&list, fields[0], fields[1], fields[2], fields[3], fields[4],
                                count > 5 ? fields[5] : nullptr, count > 6 ? fields[6] : nullptr);
  });
  return list;
}

int PopulateSubSystemData(SubSystemIDEntry *record, const char *line, uint32_t size) {
  char fields[7][129];
  int count = (record && line) ? hbacore::SplitSupportedAdapterLine(line, strnlen(line, size), fields) : 0;
  if (count < 6) {
    PADMLogMessage(CORE_MSG_DEBUG, "PopulateSubSystemData: Unable to build adapter subsystem entry!");
    return 0;
  }
  Cut(record->SSDID, sizeof record->SSDID, fields[0]);
  Cut(record->SSVID, sizeof record->SSVID, fields[1]);
  Cut(record->VCX, sizeof record->VCX, fields[2]);
  Cut(record->Desc, sizeof record->Desc, fields[3]);
  Cut(record->Supported, sizeof record->Supported, fields[4]);
  Cut(record->Field6, sizeof record->Field6, fields[5]);
  Cut(record->Field7, sizeof record->Field7, count > 6 ? fields[6] : "FALSE");
  return 1;
}

SubSystemIDEntry *BuildSubSystemListFromEncryptedFile(const char *path, const uint8_t *key, uint32_t keyLength) {
  PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Enter...");
  FILE *f = path ? CoreOpenRegularStream(path, "rb", 0) : nullptr;
  if (!f) {
    PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Cannot open the adapter properties file %s !",
                   path ? path : "");
    return nullptr;
  }
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
    PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Unable to seek end of file %s !", path);
    fclose(f);
    return nullptr;
  }
  uint32_t rounded = static_cast<uint32_t>((static_cast<uint64_t>(size) + 7) / 8 * 8);
  uint8_t *cipher = static_cast<uint8_t *>(CoreZMalloc(rounded ? rounded : 8));
  uint8_t *plain = cipher ? static_cast<uint8_t *>(CoreZMalloc(rounded ? rounded : 8)) : nullptr;
  if (!cipher || !plain) {
    PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Unable to allocate %d for encrypted buffer!",
                   static_cast<int>(rounded));
    CoreFree(cipher);
    fclose(f);
    return nullptr;
  }
  size_t got = fread(cipher, 1, static_cast<size_t>(size), f);
  bool bad = ferror(f) || got != static_cast<size_t>(size);
  fclose(f);
  if (bad) {
    PADMLogMessage(CORE_MSG_ERROR, "BuildSubSystemListFromEncryptedFile: Failed to read the %s file!", path);
    CoreFree(cipher);
    CoreFree(plain);
    return nullptr;
  }
  BlowfishState *state = static_cast<BlowfishState *>(CoreZMalloc(sizeof(BlowfishState)));
  if (!state) {
    CoreFree(cipher);
    CoreFree(plain);
    return nullptr;
  }
  BlowfishInit(state, key, keyLength);
  BlowfishDecryptBuffer(state, plain, cipher, rounded);
  memset(state, 0, sizeof *state);
  CoreFree(state);
  PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Total bytes=%d", static_cast<int>(rounded));

  SubSystemIDEntry *list = CreateNewSubSystemID();
  bool good = false, failed = false;
  if (list) {
    ForEachLine(reinterpret_cast<const char *>(plain), rounded, [&](const char *line, size_t n, int) {
      if (failed) return;
      SubSystemIDEntry *fresh = CreateNewSubSystemID();
      if (!fresh) return;
      char text[kLineMax];
      memcpy(text, line, n);
      text[n] = '\0';
      if (PopulateSubSystemData(fresh, text, static_cast<uint32_t>(n + 1))) {
        AddSubSystemToSubSystemList(&list, fresh->SSDID, fresh->SSVID, fresh->VCX, fresh->Desc, fresh->Supported,
                                    fresh->Field6, fresh->Field7);
        good = true;
      } else {
        PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Error encountered when reading buffer!");
        if (!good) failed = true;
      }
      CoreFree(fresh);
    });
    if (failed) DeleteSubSystemIDList(&list);
  }
  memset(plain, 0, rounded);
  CoreFree(cipher);
  CoreFree(plain);
  PADMLogMessage(CORE_MSG_DEBUG, "BuildSubSystemListFromEncryptedFile: Return...");
  return list;
}

int CoreCheckConfigFile(const char *path) {
  PADMLogMessage(CORE_MSG_DEBUG, "CoreCheckConfigFile: Enter...");
  int result = -1;
  FILE *f = path ? CoreOpenRegularStream(path, "r", 0) : nullptr;
  if (f) {
    struct stat st;
    if (fstat(fileno(f), &st) == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreCheckConfigFile: Config file size=%d", static_cast<int>(st.st_size));
      result = (st.st_mode & 0x4000) ? -1 : 0;
    }
    fclose(f);
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreCheckConfigFile: Return %d", result);
  return result;
}

// ---- applying the list ----

int BuildAdapterEntryList(SDMDevice *chain) {
  PADMLogMessage(CORE_MSG_DEBUG, "BuildAdapterEntryList: Enter...");
  char path[260];
  int n = snprintf(path, sizeof path, "%s/data/%s", PADMGetInstallationDir(), kAdaptersFile);
  PADMLogMessage(CORE_MSG_DEBUG, "BuildAdapterEntryList: Path=%s", PADMGetInstallationDir());
  PADMLogMessage(CORE_MSG_DEBUG, "BuildAdapterEntryList: AdaptersPropertiesFileName=%s", kAdaptersFile);
  // A path that does not fit is no path: the list is then missing.
  SubSystemIDEntry *list = (n > 0 && static_cast<size_t>(n) < sizeof path) ? BuildSubSystemListFromFile(path) : nullptr;
  PADMLogMessage(CORE_MSG_DEBUG, "BuildAdapterEntryList: Found Adapter property file (%d)", list ? 1 : 0);
  PrintSubSystemIDList(list);

  for (SDMDevice *d = chain; d; d = d->next) {
    AdapterNode *node = CreateNewAdapter();
    if (!node) continue;
    if (CreateAdapterEntryFromSDMDevice(d, node) != 0) {
      DeleteAdapter(node);
      continue;
    }
    SubSystemIDEntry *e = list ? FindSubSystemInSubSystemList(list, node->SSDID, node->SSVID) : nullptr;
    if (e) {
      PADMLogMessage(CORE_MSG_DEBUG, "BuildAdapterEntryList: SSDID=%s SSVID=%s VCX=%s Supported=%s\nDesc=%s", e->SSDID,
                     e->SSVID, e->VCX, e->Supported, e->Desc);
      if (strstr(e->Supported, "TRUE")) node->EnableStatus = 1;
      Cut(node->Description, sizeof node->Description, e->Desc);
    }
    const uint8_t *w = node->WWPN;
    PADMLogMessage(CORE_MSG_DEBUG,
                   "BuildAdapterEntryList: Adding Instance=%d WWPN=%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x Enable=%d",
                   node->Instance, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], node->EnableStatus);
    AddNewAdapterToAdapterList(node);
    DeleteAdapter(node);  // the listed copy took the slots over
  }
  DeleteSubSystemIDList(&list);
  return 0;
}

int isAdapterSupported(const SDMDevice *record, uint16_t *chipRevision) {
  if (!record) return 0;
  AdapterNode *e = FindAdapterInAdapterListBySDMDevice(record);
  if (!e) return 0;
  if (chipRevision) *chipRevision = e->ChipRevision;
  const uint8_t *w = e->WWPN;
  PADMLogMessage(CORE_MSG_DEBUG, "isAdapterSupported: %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x SP=%d EnableStatus=%d",
                 w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], e->ChipRevision, e->EnableStatus);
  return e->EnableStatus ? 1 : 0;
}

int DetectSupportedAdapter(void) {
  for (AdapterNode *e = GetAdapterList()->head; e; e = e->next)
    if (e->EnableStatus) return 1;
  return 0;
}

// ---- hexadecimal cipher helpers ----

void ConvertByteArrayToEncodedString(char *out, const uint8_t *data, uint32_t length) {
  if (!out) return;
  const size_t size = 2 * static_cast<size_t>(length) + 1;
  if (!data) {
    memset(out, 0, size);
    return;
  }
  hbacore::HexText(out, size, data, length, false, '\0');
}

void ConvertEncodedStringToByteArray(uint8_t *out, const char *text) {
  if (!out || !text) return;
  // A character that is no digit counts as 0.
  auto nibble = [](char c) -> int {
    const int d = hbacore::HexDigitValue(c);
    return d < 0 ? 0 : d;
  };
  for (size_t i = 0; text[i] && text[i + 1]; i += 2) out[i / 2] = static_cast<uint8_t>(nibble(text[i]) << 4 | nibble(text[i + 1]));
}

int CoreEncryptHexBuffer(char *out, const char *text) {
  if (!out || !text || !text[0]) return -1;
  size_t len = strlen(text);
  size_t n = (len + 7) / 8 * 8;
  uint8_t *plain = static_cast<uint8_t *>(CoreZMalloc(n));
  uint8_t *cipher = static_cast<uint8_t *>(CoreZMalloc(n));
  BlowfishState *state = static_cast<BlowfishState *>(CoreZMalloc(sizeof(BlowfishState)));
  int result = -1;
  if (plain && cipher && state) {
    memcpy(plain, text, len);
    uint8_t key[56];
    uint32_t k = hbacore::HexHelperKey(key, sizeof key);
    BlowfishInit(state, key, k);
    memset(key, 0, sizeof key);
    BlowfishEncryptBuffer(state, cipher, plain, static_cast<uint32_t>(n));
    ConvertByteArrayToEncodedString(out, cipher, static_cast<uint32_t>(n));
    result = 0;
  }
  if (state) memset(state, 0, sizeof *state);
  CoreFree(state);
  CoreFree(plain);
  CoreFree(cipher);
  return result;
}

int CoreDecryptHexBuffer(char *out, const char *hexText, uint32_t hexLength) {
  if (!out || !hexText) return -1;
  uint32_t n = hexLength / 2;
  uint8_t *cipher = static_cast<uint8_t *>(CoreZMalloc(n ? n : 1));
  char *hex = static_cast<char *>(CoreZMalloc(static_cast<size_t>(hexLength) + 1));
  BlowfishState *state = static_cast<BlowfishState *>(CoreZMalloc(sizeof(BlowfishState)));
  int result = -1;
  if (cipher && hex && state) {
    memcpy(hex, hexText, strnlen(hexText, hexLength));
    ConvertEncodedStringToByteArray(cipher, hex);
    uint8_t key[56];
    uint32_t k = hbacore::HexHelperKey(key, sizeof key);
    BlowfishInit(state, key, k);
    memset(key, 0, sizeof key);
    BlowfishDecryptBuffer(state, reinterpret_cast<uint8_t *>(out), cipher, n);
    result = 0;
  }
  if (state) memset(state, 0, sizeof *state);
  CoreFree(state);
  CoreFree(cipher);
  CoreFree(hex);
  return result;
}

}  // extern "C"
