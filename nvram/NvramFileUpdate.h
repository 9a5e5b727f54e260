// Writing a port's NVRAM from a file: from an NVRAM data file, from a
// global NVRAM data file into the global NVRAM flash region, and from the
// OEM templates of the installation's data folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDMDevice;

extern "C" {

enum : int32_t {
  NVRAM_UPDATE_NOT_SUPPORTED = 7,
  NVRAM_UPDATE_NO_DEVICE = 8,
  NVRAM_UPDATE_REGION_MISSING = 36,
  NVRAM_UPDATE_ADAPTER_UNSUPPORTED = 61,
  NVRAM_UPDATE_MAINTENANCE_MODE = 66,
  NVRAM_UPDATE_WRITE_FAILED = 82,
  NVRAM_UPDATE_TEMPLATE_MISSING = 84,
  NVRAM_UPDATE_WRONG_OEM_TYPE = 86,
  NVRAM_UPDATE_VIRTUAL_PORT = 286,
};

// The global NVRAM flash region and the part of it the compiled image
// overlays.
enum : uint32_t { GLOBAL_NVRAM_REGION = 0x18, GLOBAL_NVRAM_IMAGE_SIZE = 512 };

// Compiles the data file against the port (subsystem ids checked) and
// commits it with the adapter's names, serial and boot settings kept: 0; 8
// NULL record; 286 virtual port; 66 maintenance mode; 7 not enabled by the
// supported-adapter list; 81 the port's NVRAM cannot be read; the compile's
// status (1, 2, 5, 6, 13, 15 ...; the adapter is not touched); 82 the write
// failed (also when another process changes the adapter).
int32_t UpdateAdapterNVRAMFromFile(SDMDevice *device, const char *path, void *unused);
// Compiles a global NVRAM data file into the first 512 bytes of region 0x18
// (the rest of the region is kept): 0 or 0x20000100 (written, a reboot is
// required); 8, 286, 66, 7; 5 an adapter of another family than 12; the
// compile's status; 36 no layout, no region 0x18 or one shorter than 512
// bytes (nothing written); 115; the adapter library's status of the
// region's read or write.
int32_t UpdateAdapterGlobalNVRAMFromFile(SDMDevice *device, const char *path, void *unused);

// The OEM type code of a word (any letter case): 0 EMC, 1 VJ, 2 HRN,
// 3 ZDGC, 4 SUN, 5 VJQ, 6 any other word.
uint32_t FindOEMType(const char *word);
// The OEM template of the port into path (pathSize bytes): 0 when the
// ".dat" name, or else the ".DAT" name of the second-try word, opens; 1
// when neither opens; 0 for a NULL record (path untouched).
int32_t GetNVRamTemplatesDir(SDMDevice *device, char *path, uint32_t pathSize, uint32_t oemType);
// Applies the port's OEM template to a copy of its current image and
// commits it (boot settings not carried over): 0, 8, 7, 84 no template, 1
// or 13 from the size check, the raw compiler's status, or the commit's.
int32_t UpdateHBAParametersFromTemplateFile(SDMDevice *device, char *path, uint32_t pathSize, uint32_t oemType);
// The same after checking the code against the adapter family: also 66,
// 286, 61 the family takes no template, 86 a code it does not allow.
int32_t LoadHBAParametersFromTemplateFile(SDMDevice *device, uint32_t oemType, void *unused);
// Every port of the local device list (maintenance-mode and virtual ports
// skipped): the last port's status, 8 without ports.
int32_t LoadHBAParametersFromTemplateFileAllHBAs(uint32_t oemType, void *unused);

}  // extern "C"

namespace hbacore {
// Whether the family allows the OEM code (enableZero: the preference
// "node.config.oem69.template.enable" is set; allPorts: the rule of the
// all-ports load). -1 when the family takes no template at all.
int OemTypeAllowed(int32_t vcxType, uint32_t oemType, bool enableZero, bool allPorts);
}  // namespace hbacore
