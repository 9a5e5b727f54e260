#include "flash/PldmHeader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/CoreLog.h"
#include "core/CoreSettings.h"
#include "core/OsLayer.h"
#include "flash/FlashBytes.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// The two package header identifiers of the standard, as hexadecimal text of
// the 16 bytes in file order.
const char *const kPackageIdentifiers[] = {
    "F018878CCB7D49439800A02F059ACA02",
    "1244D2648D7D4718A030FC8A56587D5A",
};

bool HasPackageIdentifier(const uint8_t *file, uint32_t fileSize) {
  if (!file || fileSize < PLDM_HEADER_FIELDS_SIZE) return false;
  char text[33];
  for (int i = 0; i < 16; ++i) snprintf(text + 2 * i, 3, "%02x", file[i]);
  for (const char *id : kPackageIdentifiers)
    if (strcasecmp(text, id) == 0) return true;
  return false;
}

}  // namespace

extern "C" {

int CoreIsPLDMFwImage(const uint8_t *file, uint32_t fileSize) {
  if (!HasPackageIdentifier(file, fileSize)) return 0;
  const PldmPackageHeader *h = reinterpret_cast<const PldmPackageHeader *>(file);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageHeaderFormatRevision=0x%x", h->PackageHeaderFormatRevision);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageHeaderSize=0x%x (%d)", h->PackageHeaderSize,
                 h->PackageHeaderSize);
  for (int i = 0; i < 13; ++i)
    PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageReleaseDateTime[%d]=0x%02x", i,
                   h->PackageReleaseDateTime[i]);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: ComponentBitmapBitLength=%u", h->ComponentBitmapBitLength);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageVersionStringType=%u", h->PackageVersionStringType);
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageVersionStringLength=%u", h->PackageVersionStringLength);
  // At most 15 characters of the version string, and only what the file holds.
  char version[16] = {0};
  size_t n = h->PackageVersionStringLength;
  if (n > 15) n = 15;
  if (n > fileSize - PLDM_HEADER_FIELDS_SIZE) n = fileSize - PLDM_HEADER_FIELDS_SIZE;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = file[PLDM_HEADER_FIELDS_SIZE + i];
    version[i] = isprint(c) ? static_cast<char>(c) : '.';
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsPLDMFwImage: PackageVersionStringVersion: %s", version);
  return 1;
}

uint16_t CoreGetPLDMFwImageHeaderSize(const uint8_t *file, uint32_t fileSize) {
  if (!HasPackageIdentifier(file, fileSize)) return 0;
  return flashbytes::Le16(file + offsetof(PldmPackageHeader, PackageHeaderSize));
}

int CoreLocatePLDMFlashImage(const uint8_t *file, uint32_t fileSize, uint32_t *offset, uint32_t *length) {
  if (!file || !offset || !length) return PLDM_STATUS_INVALID_IMAGE;
  if (!CoreIsPLDMFwImage(file, fileSize)) {
    *offset = 0;
    *length = fileSize;
    return 0;
  }
  uint32_t header = CoreGetPLDMFwImageHeaderSize(file, fileSize);
  if (header < PLDM_HEADER_FIELDS_SIZE || header >= fileSize) {
    CoreLogMessage(CORE_MSG_ERROR, "CoreLocatePLDMFlashImage: package header size %u does not fit a file of %u bytes",
                   header, fileSize);
    return PLDM_STATUS_INVALID_IMAGE;
  }
  *offset = header;
  *length = fileSize - header;
  return 0;
}

int CoreIsOnlineFlashVersionSupported(const char *libraryVersion, const char *osVersion) {
  if (!libraryVersion || !*libraryVersion) return 0;
  // The first blank-separated word.
  const char *w = libraryVersion;
  while (*w == ' ') ++w;
  size_t wordLen = strcspn(w, " ");
  const char *dot = static_cast<const char *>(memchr(w, '.', wordLen));
  size_t majorLen = dot ? static_cast<size_t>(dot - w) : wordLen;
  if (majorLen > 4) majorLen = 4;
  int major = 0;
  for (size_t i = 0; i < majorLen; ++i)
    if (isdigit(static_cast<unsigned char>(w[i]))) major = major * 10 + (w[i] - '0');
  int minor = 0;
  if (dot) {
    char minorText[5] = {0};
    size_t rest = wordLen - static_cast<size_t>(dot + 1 - w);
    memcpy(minorText, dot + 1, rest < 4 ? rest : 4);
    minor = static_cast<int>(strtol(minorText, nullptr, 10));
  }
  PADMLogMessage(CORE_MSG_DEBUG, "CoreIsOnlineFlashUpdateSupportedSDMAPI: versionMajor = %d , versionMinor = %d",
                 major, minor);
  bool vmkernel = osVersion && strstr(osVersion, "VMkernel");
  int needMajor = vmkernel ? 1 : 6, needMinor = vmkernel ? 3 : 4;
  bool supported = major > needMajor || (major == needMajor && minor >= needMinor);
  if (supported) {
    PADMLogMessage(CORE_MSG_DEBUG, "SecuredFlashUpdateEndProcess: SDOnlineActivateFlashUpdate SDMAPI supported!");
    return 1;
  }
  PADMLogMessage(CORE_MSG_DEBUG,
                 "SecuredFlashUpdateEndProcess: SDOnlineActivateFlashUpdate SDMAPI not supported! versionMajor = %d "
                 "versionMinor = %d  versionBuild = %d",
                 major, minor, 0);
  return 0;
}

int CoreIsOnlineFlashUpdateSupportedSDMAPI(void) {
  HostInformation *info = static_cast<HostInformation *>(CoreZMalloc(sizeof(HostInformation)));
  if (!info) return 0;
  int result = 0;
  if (OSSGetHostInformation(info) == 0) {
    char version[128] = {0};
    uint32_t length = 127;
    uint32_t status = SDGetVersion(version, &length);
    version[127] = 0;
    if (version[0] == 0) {
      PADMLogMessage(CORE_MSG_DEBUG, "CoreIsOnlineFlashUpdateSupportedSDMAPI: SDGetVersion failed status = %lx",
                     static_cast<unsigned long>(status));
    } else {
      info->OSVersion[sizeof info->OSVersion - 1] = 0;
      result = CoreIsOnlineFlashVersionSupported(version, info->OSVersion);
    }
  }
  CoreFree(info);
  return result;
}

}  // extern "C"
