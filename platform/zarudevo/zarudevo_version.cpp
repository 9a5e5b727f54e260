// Version and status texts of the adapter library.
#include <cstring>
#include <string>

#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"

namespace {

// Answered on its own when the fleet has no adapters or its first adapter sets no
// `library_version`; otherwise it follows that number and one space.
const char kVersion[] = "zarudevo simulated adapter library 1.0.0";

// `text` points at a string literal, so SDGetErrorString can hand the pointer out without a copy.
struct StatusText {
  uint32_t status;
  const char *text;
};

// Every status the library answers or its callers test, with one text each.
const StatusText kTexts[] = {
    {SD_STATUS_OK, "Success"},
    {SD_STATUS_CT_NOT_ACCEPTED, "CT request not accepted for sending"},
    {0x20000037, "Driver request failed (failover driver status 14)"},
    {SD_STATUS_CHECK_CONDITION, "SCSI check condition"},
    {SD_STATUS_RESERVATION_CONFLICT, "SCSI reservation conflict"},
    {0x20000063, "Reboot required to activate the new image"},
    {SD_STATUS_INVALID_HANDLE, "Invalid adapter handle"},
    {SD_STATUS_INVALID_PARAMETER, "Invalid parameter"},
    {SD_STATUS_NOT_SUPPORTED, "Function not supported"},
    {SD_STATUS_DEVICE_BUSY, "Device busy"},
    {0x20000068, "Driver request failed (failover driver status 3)"},
    {0x20000069, "Driver request failed (failover driver status 4)"},
    {0x2000006A, "Driver request failed (failover driver status 5)"},
    {SD_STATUS_DATA_OVERRUN, "Data overrun"},
    {SD_STATUS_DATA_UNDERRUN, "Data underrun"},
    {SD_STATUS_NO_MORE_DEVICES, "No more adapters"},
    {0x2000006E, "Driver request failed (failover driver status 10)"},
    {0x2000006F, "Device removed or firmware mailbox command failed"},
    {0x20000070, "Driver request failed (failover driver status 12)"},
    {SD_STATUS_ADAPTER_NOT_USABLE, "Adapter not usable by this library"},
    {SD_STATUS_BUFFER_TOO_SMALL, "Buffer too small"},
    {0x20000073, "Invalid request"},
    {SD_STATUS_GENERAL_FAILURE, "Out of memory or general failure"},
    {0x20000075, "Not ready: reset in progress, link down or end of data"},
    {0x20000076, "Request refused or no data stored"},
    {SD_STATUS_PARTIAL_LUN_LIST, "LUN list incomplete"},
    {0x20000078, "Data or file not accessible"},
    {SD_STATUS_NO_SUCH_TARGET, "No logged-in remote port at that address"},
    {0x2000007A, "Request rejected by the remote port"},
    {0x2000007B, "No firmware dump available"},
    {0x20000081, "Target link speed not available yet"},
    {0x20000088, "Write refused"},
    {0x20000097, "Resource error"},
    {0x200000A8, "Firmware dump refused"},
    {0x200000AE, "Firmware dump busy"},
    {0x200000B0, "No response from the remote port"},
    {0x200000C0, "Flash update session already open"},
    {0x20000100, "Stored; takes effect after a reboot"},
    {0x20000110, "Firmware dump written to a file"},
    {SD_STATUS_LOCKDOWN_ACTIVE, "Firmware in lockdown mode"},
    {0x20000115, "D-Port test failed"},
};

}  // namespace

// `*length` is the buffer's capacity on entry and the needed size on return, the terminating null
// included, on success and on SD_STATUS_BUFFER_TOO_SMALL alike. kVersion alone is 40 characters,
// so 41 is reported; with a `library_version` of "2.5" the text grows by four characters and 45 is
// reported.
extern "C" uint32_t SDGetVersion(char *buffer, uint32_t *length) {
  if (!length) return SD_STATUS_INVALID_PARAMETER;
  // A fleet may give the library a version number (first adapter's
  // `library_version`): it leads the text.
  std::string text = kVersion;
  // The lambda changes the outer `text` by reference. That string already holds kVersion, so a
  // lambda that finds no number leaves a complete answer behind.
  zarudevo::withHost([&](zarudevo::Fleet &fleet) {
    const std::string number =
        fleet.adapters.empty() ? std::string() : fleet.adapters.front().section.text("library_version", "");
    // Without this test an empty number would put a stray space before the text.
    if (!number.empty()) text = number + " " + kVersion;
    return false;
  });
  const uint32_t need = static_cast<uint32_t>(text.size() + 1);
  // A null buffer takes this path whatever `*length` holds, so a caller can ask for the size
  // first, allocate it and call again. Nothing is copied here, not even a shortened text.
  if (!buffer || *length < need) {
    *length = need;
    return SD_STATUS_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, text.c_str(), need);
  *length = need;
  return SD_STATUS_OK;
}

// Scans the table from the top and returns the first match. The result is never null and points at
// static storage, so the caller must not free it.
extern "C" const char *SDGetErrorString(uint32_t status) {
  for (const StatusText &t : kTexts) {
    if (t.status == status) return t.text;
  }
  return "Unknown status";
}
