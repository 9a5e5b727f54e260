// Back ends of the flash-update library's version queries: the versions of
// an image buffer and of a converged adapter's flash, and the adapters an
// image is meant for.
#include <cstdlib>
#include <cstring>

#include "cnaflash/zdfu/ZdfuAdapterQueries.h"
#include "cnaflash/zdfu/ZdfuImageQueries.h"
#include "core/CoreLog.h"
#include "zduapi/src/zduapi.h"

extern "C" {

ZDUAPI_STATUS FC_GetFlashImageVersion(ZdfuVersionInfo *versions, const uint8_t *image, int size) {
  ZduProfilerFrame frame("FC_GetFlashImageVersion");
  if (!image) return ZDUAPI_ERROR_INVALID_PARAMETER;
  if (versions) memset(versions, 0, sizeof *versions);
  fcZDFUInit();
  ZdfuVersionInfo local;
  uint32_t status = zdfuGetFirmwareImageVersion(&local, size < 0 ? 0 : static_cast<uint32_t>(size), image);
  if (status != 0) {
    ZDU_LOG_ERROR("cnaGetFlashImageVersion: zdfuGetFirmwareImageVersion() returns error: %u", status);
    return fcZDFUStatusToCNAStatus(status);
  }
  if (versions) *versions = local;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetAdapterVersions(void *device, ZdfuVersionInfo *versions) {
  ZduProfilerFrame frame("FC_GetAdapterVersions");
  if (!versions || !device) return ZDUAPI_ERROR_INVALID_PARAMETER;
  memset(versions, 0, sizeof *versions);
  fcZDFUInit();
  const SDMDevice *record = static_cast<const SDMDevice *>(device);
  ZdfuVersionInfo local;
  uint32_t status = zdfuGetFlashVersions(device, sdm::DeviceId(record), sdm::ChipRevision(record), &local);
  if (status != 0) {
    ZDU_LOG_ERROR("FC_GetAdapterVersions: zdfuGetFlashVersions() returns error: %u", status);
    return fcZDFUStatusToCNAStatus(status);
  }
  *versions = local;
  return ZDUAPI_SUCCESS;
}

ZDUAPI_STATUS FC_GetFlashImageSupportedAdapters(SupportedAdapterId **entries, uint32_t *count, char **text,
                                                const uint8_t *image, int size) {
  ZduProfilerFrame frame("FC_GetFlashImageSupportedAdapters");
  if (!entries || !count || !text) return ZDFU_STATUS_MISSING_ARGUMENT;
  *count = 0;
  *entries = nullptr;
  *text = nullptr;
  SupportedAdapterId *list = nullptr;
  uint32_t n = 0;
  char *chips = nullptr;
  uint32_t status = zdfuGetFirmwareImageSupportedAdaptersV3(&list, &n, &chips, image,
                                                            size < 0 ? 0 : static_cast<uint32_t>(size));
  if (status != 0) {
    free(list);
    free(chips);
    return status;
  }
  size_t textLength = chips ? strlen(chips) : 0;
  SupportedAdapterId *copy = static_cast<SupportedAdapterId *>(CoreZMalloc(sizeof(SupportedAdapterId) * (n ? n : 1)));
  char *textCopy = static_cast<char *>(CoreZMalloc(textLength + 1));
  if (!copy || !textCopy) {
    ZDU_LOG_ERROR("Memory allocation for FC_GetFlashImageSupportedAdaptersV4 failed!");
    CoreFree(copy);
    CoreFree(textCopy);
    free(list);
    free(chips);
    return 0xFFFFFFFFu;
  }
  if (n) memcpy(copy, list, sizeof(SupportedAdapterId) * n);
  if (textLength) memcpy(textCopy, chips, textLength);
  free(list);
  free(chips);
  *entries = copy;
  *count = n;
  *text = textCopy;
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
