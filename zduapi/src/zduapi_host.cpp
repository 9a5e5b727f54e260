// Host and OS information of the API (host name and its CRC-32, kernel
// version, the distribution's name) and the key-value file reader.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/utsname.h>

#include "core/CoreFile.h"
#include "core/CoreSettings.h"
#include "core/LineReader.h"
#include "core/OsLayer.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr uint32_t kNothing = 0xFFFFFFFFu;
// Lines of a key-value file are at most this long.
constexpr size_t kKeyValueLine = 127;

// The first line of the first distribution release file that opens, up to
// its line end or its first "("; false without a file or for an empty one.
bool DistributionLine(std::string &line) {
  FILE *f = CoreOpenRegularStream("/etc/SuSE-release", "r", 0);
  if (!f) f = CoreOpenRegularStream("/etc/redhat-release", "r", 0);
  if (!f) return false;
  const bool read = hbacore::ReadTextLine(f, hbacore::kWholeLines, line) == hbacore::LineRead::kLine;
  fclose(f);
  const size_t end = line.find_first_of("\n(");
  if (end != std::string::npos) line.resize(end);
  return read;
}

// Writes text into a caller's buffer of *size bytes: 4 with the size needed
// when it does not fit, else the buffer cleared and filled, 0.
uint32_t Answer(const std::string &text, size_t needed, char *buffer, int64_t *size) {
  if (*size < static_cast<int64_t>(needed) || !buffer) {
    *size = static_cast<int64_t>(needed);
    return ZDUAPI_ERROR_BUFFER_TOO_SMALL;
  }
  memset(buffer, 0, static_cast<size_t>(*size));
  memcpy(buffer, text.data(), text.size());
  return ZDUAPI_SUCCESS;
}

}  // namespace

extern "C" {

ZDUAPI_STATUS ZDUAPI_GetHostInfo(ZDUAPI_HOST_INFO *info) {
  ZduProfilerFrame frame("ZDUAPI_GetHostInfo");
  HostInformation host;
  memset(&host, 0, sizeof host);
  if (!info || OSSGetHostInformation(&host) != 0) return kNothing;
  host.HostName[sizeof host.HostName - 1] = '\0';
  host.OSVersion[sizeof host.OSVersion - 1] = '\0';
  snprintf(info->HostName, sizeof info->HostName, "%s", host.HostName);
  snprintf(info->OSRelease, sizeof info->OSRelease, "%s", host.OSVersion);
  info->HostNameCrc =
      crc32(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(info->HostName), strlen(info->HostName));
  info->Valid = 1;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS ZDUAPI_GetSystemInfo(ZDUAPI_SYSTEM_INFO *info) {
  ZduProfilerFrame frame("ZDUAPI_GetSystemInfo");
  struct utsname names;
  if (!info || uname(&names) != 0) {
    ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): Line = %d", __LINE__);
    return kNothing;
  }
  info->OperatingSystem = 3;
  if (strstr(names.machine, "x86_64"))
    info->Architecture = 1;
  else if (strstr(names.machine, "x86"))
    info->Architecture = 0;
  info->Linux.ProductType = 3;
  // The first numbers of the release text ("5.15.0-91-generic").
  uint32_t numbers[4] = {0, 0, 0, 0};
  int found = 0;
  for (const char *p = names.release; *p && found < 4;) {
    if (!isdigit(static_cast<unsigned char>(*p))) {
      ++p;
      continue;
    }
    char *end = nullptr;
    numbers[found++] = static_cast<uint32_t>(strtoul(p, &end, 10));
    p = end;
  }
  info->Linux.MajorVersion = numbers[0];
  info->Linux.MinorVersion = numbers[1];
  ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): systemInfo->OperatingSystem = %u", info->OperatingSystem);
  ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): systemInfo->Architecture = %u", info->Architecture);
  ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): systemInfo->Linux.ProductType = %u", info->Linux.ProductType);
  ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): systemInfo->Linux.MajorVersion = %u", info->Linux.MajorVersion);
  ZDU_LOG_DEBUG("ZDUAPI_GetSystemInfo(): systemInfo->Linux.MinorVersion = %u", info->Linux.MinorVersion);
  return ZDUAPI_SUCCESS;
}

uint32_t LinuxGetDistributionType(char *buffer, int64_t *size) {
  std::string line;
  if (!size || !DistributionLine(line)) return kNothing;
  std::string text = "Linux - " + line;
  struct utsname names;
  if (uname(&names) == 0) text += std::string(" ") + names.machine;
  // The size asked for is the size of the text written, hardware name
  // included, and its terminator.
  return Answer(text, text.size() + 1, buffer, size);
}

uint32_t GetOSNameUsingUname(char *buffer, int64_t *size) {
  struct utsname names;
  if (!size || uname(&names) != 0) return kNothing;
  const std::string text =
      std::string(names.nodename) + names.sysname + names.release + " " + names.machine;
  const size_t needed =
      strlen(names.nodename) + strlen(names.sysname) + strlen(names.release) + strlen(names.machine) + 5;
  return Answer(text, needed, buffer, size);
}

ZDUAPI_STATUS ZDUAPI_GetOSName(char *buffer, int64_t *size) {
  ZduProfilerFrame frame("ZDUAPI_GetOSName");
  uint32_t status = LinuxGetDistributionType(buffer, size);
  if (status == kNothing) status = GetOSNameUsingUname(buffer, size);
  ZDU_LOG_DEBUG("ZDUAPI_GetOSName(): returning with %d", static_cast<int>(status));
  return status;
}

uint32_t ReadKeyValue(const char *path, const char *key, char *value, uint32_t size, char separator) {
  if (!path || !key || !value) return 0xFFFFFFFFu;
  FILE *f = CoreOpenRegularStream(path, "r", 0);
  if (!f) return 0xFFFFFFFEu;
  // A line, its line end and the terminator; a longer line is skipped whole.
  char line[kKeyValueLine + 2];
  uint32_t result = 0;
  while (result == 0 && hbacore::ReadLinePiece(f, line)) {
    size_t length = strlen(line);
    if (length > kKeyValueLine && line[length - 1] != '\n') {
      int c;
      while ((c = fgetc(f)) != EOF && c != '\n') {
      }
      continue;
    }
    const char *p = line;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '\0' || *p == '#') continue;
    const char *sep = strchr(p, separator);
    if (!sep) continue;
    size_t nameLength = 0;
    while (p + nameLength < sep && !isspace(static_cast<unsigned char>(p[nameLength]))) ++nameLength;
    const std::string name(p, nameLength);
    ZDU_LOG_DEBUG("ReadKeyValue(): pKey = %s, key = %s", name.c_str(), key);
    if (strcasecmp(name.c_str(), key) != 0) continue;
    const char *v = sep + 1;
    while (isspace(static_cast<unsigned char>(*v))) ++v;
    size_t valueLength = 0;
    while (v[valueLength] && v[valueLength] != '#' && !isspace(static_cast<unsigned char>(v[valueLength])))
      ++valueLength;
    if (size > 0) snprintf(value, size, "%.*s", static_cast<int>(valueLength), v);
    result = 1;
  }
  fclose(f);
  return result;
}

}  // extern "C"
