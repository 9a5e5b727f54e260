// Version and status texts of the adapter library.
#include <cstring>

#include "platform/zarudevo/zarudevo.h"

namespace {

const char kVersion[] = "zarudevo simulated adapter library 1.0.0";

struct StatusText {
  uint32_t status;
  const char *text;
};

const StatusText kTexts[] = {
    {SD_STATUS_OK, "Success"},
    {SD_STATUS_CHECK_CONDITION, "SCSI check condition"},
    {SD_STATUS_RESERVATION_CONFLICT, "SCSI reservation conflict"},
    {SD_STATUS_INVALID_HANDLE, "Invalid adapter handle"},
    {SD_STATUS_INVALID_PARAMETER, "Invalid parameter"},
    {SD_STATUS_NOT_SUPPORTED, "Function not supported"},
    {SD_STATUS_DEVICE_BUSY, "Device busy"},
    {SD_STATUS_DATA_OVERRUN, "Data overrun"},
    {SD_STATUS_DATA_UNDERRUN, "Data underrun"},
    {SD_STATUS_NO_MORE_DEVICES, "No more adapters"},
    {SD_STATUS_ADAPTER_NOT_USABLE, "Adapter not usable by this library"},
    {SD_STATUS_BUFFER_TOO_SMALL, "Buffer too small"},
    {SD_STATUS_GENERAL_FAILURE, "Out of memory or general failure"},
    {SD_STATUS_PARTIAL_LUN_LIST, "LUN list incomplete"},
};

}  // namespace

extern "C" uint32_t SDGetVersion(char *buffer, uint32_t *length) {
  if (!length) return SD_STATUS_INVALID_PARAMETER;
  uint32_t need = static_cast<uint32_t>(sizeof kVersion);
  if (!buffer || *length < need) {
    *length = need;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, kVersion, need);
  *length = need;
  return SD_STATUS_OK;
}

extern "C" const char *SDGetErrorString(uint32_t status) {
  for (const StatusText &t : kTexts) {
    if (t.status == status) return t.text;
  }
  return "Unknown status";
}
