// The common walk of the back ends that move configuration data between a
// port and a data file: the live record behind the handle, the log lines
// around one worker call, and the translation of the worker's status.
#pragma once

#include <cstdint>

#include "zduapi/src/zduapi.h"

struct SDMDevice;

namespace hbacore {

// The column of the status translation a back end uses.
enum class FileBackEnd {
  NvramUpdate, FirmwareTableUpdate, SerdesUpdate, MpiUpdate, PepUpdate,
  SerdesSave, FirmwareTableSave, MpiSave, NvramSave,
};

// The worker's core status as the back end's API status (0 stays 0).
ZDUAPI_STATUS TranslateFileBackEndStatus(FileBackEnd column, uint32_t core);

// One worker call for the handle's port. A NULL handle, a missing device
// list or a handle that matches no port answers noPort (nothing is done).
// fileWord names the file in the debug line ("FileName", "ROMFileName").
ZDUAPI_STATUS RunFileBackEnd(const char *backEnd, const char *worker, FileBackEnd column, ZDUAPI_STATUS noPort,
                             const char *successLine, const char *fileWord,
                             uint32_t (*call)(SDMDevice *, const char *), ZDUAPISDMDevice *port, const char *file);

}  // namespace hbacore

extern "C" {
// Writes the port's HBA parameters as an NVRAM data file through the
// adapter series' template: 0; 15 no handle or no such port; 100 virtual
// port; 101-110, 121, 150 the worker's refusal translated; 20 otherwise.
ZDUAPI_STATUS ZDUAPI_SaveSingleAdapterNVRAMToFile(ZDUAPISDMDevice *port, const char *file);
ZDUAPI_STATUS FC_SaveSingleAdapterNVRAMToFile(ZDUAPISDMDevice *port, const char *file);
}  // extern "C"
