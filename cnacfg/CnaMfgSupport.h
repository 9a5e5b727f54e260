// Services shared by the manufacturing updates of the iSCSI, feature,
// user-information and configuration areas of converged adapters: the
// outcome report in both output forms, the refusal of ports an operation does
// not serve, the data-file sizing, region reads and the command layer (a
// port's family function, the per-port dispatcher and the all-adapters walk).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/SdmDevice.h"

namespace cnamfg {

// The adapter's model text: trimmed, with the OEM "-S" suffix when asked.
std::string ModelText(const SDMDevice *device, bool suffix);
// Reports an outcome once: XML status 1 with the text and reboot 0 for a
// failure, status 0 and reboot 1 for a success; the text in text mode.
void Report(bool ok, const std::string &text);
// Formats into a 256-character message.
std::string Message(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Refuses (and reports) a missing device (notFound), a virtual port (286) and
// a chip family the operation does not serve (121). 0 when served.
uint32_t RefusePort(const SDMDevice *device, bool (*serves)(int32_t), bool suffix, uint32_t notFound = 8);
bool IsK9TFamily(int32_t vcx);         // 16-18
bool IsOrviaFamily(int32_t vcx);       // 21, 24
bool IsTamraFamily(int32_t vcx);       // 26
bool IsSecondLayoutFamily(int32_t vcx);  // 21, 24, 26

// 0; 1 the file cannot be opened; 13 it cannot be sized or is empty.
uint32_t SizeDataFile(const char *path);
// The text of a data-file sizing failure, for the given path.
std::string SizeFailureText(uint32_t status, const char *path);

// The whole region in a new buffer (CoreFree): 0; 115; the primitives' status;
// 36 when the region is smaller than minSize.
uint32_t ReadWholeRegion(SDMDevice *device, uint32_t region, uint32_t minSize, uint8_t **out, uint32_t *size);

// The command layer. A family: its code and the chip families it serves.
struct Family {
  uint32_t code;
  bool (*serves)(int32_t);
};
extern const Family kK9T, kOrvia, kTamra;

// A port's family function: the operation when the code and the port's chip
// family match, else refusal ("Adapter not found!" for a missing device).
uint32_t PortFamilyCommand(const char *name, SDMDevice *device, uint32_t code, const Family &family, uint32_t refusal,
                           const std::function<uint32_t()> &operation);
// The all-adapters walk over the local device list: skips virtual ports,
// other families, other subsystem device ids (0xFFFF: all) and ports that do
// not carry their adapter's flash updates; calls port for the rest. Failures
// (counted by isFailure, default any non-zero status) give failed; else the
// last status, or noCall when no port was called. path NULL: no data file.
uint32_t AllAdaptersCommand(const char *name, const char *path, uint32_t code, uint32_t ssdidFilter,
                            const Family &family, const std::function<uint32_t(SDMDevice *)> &port, uint32_t failed,
                            uint32_t noCall, const std::function<bool(uint32_t)> &isFailure = nullptr);
// "No compatible HBA(s) found in current system !" and 8 for an empty device
// list, else 0.
uint32_t RequireDevices();
// The dispatchers' data-file check, with its messages: 0, 1 or 13.
uint32_t CheckDataFile(const char *path);

}  // namespace cnamfg
