// Board-specific payload files of the flash configuration tables: data files
// shipped in the installation's data folder, named by the board's PCI
// subsystem ids ("x%04Xx%04X_<name>"), and the one template of the converged
// board configuration.
#pragma once

#include <cstdint>

extern "C" {

// Looks for "<install>/data/x<SSVID>x<SSDID>_<name>" (upper-case hex, at
// least four digits each). 1 when it exists as a regular file that opens for
// reading (path, size bytes, then holds it); 0 otherwise, also for a null
// name or path (path untouched), for an unknown installation directory and
// for a candidate that does not fit in size bytes (never probed cut).
int FindMatchingPayloadFile(const char *name, char *path, int size, int ssdid, int ssvid);
// The worker behind it (name and path not null).
int matching_payload_file_helper(const char *name, char *path, int size, int ssdid, int ssvid);

// "<install>/data/brdcfg.dat" for chip families 16 to 18. 0 found (path
// holds it); 194 missing (path names the file looked for); 19 no such
// template for the family; -1 null path. The ids are not used.
int FindBrdCfgTemplateDir(char *path, uint32_t ssdid, uint32_t ssvid, uint32_t vcxType, uint32_t size);

}  // extern "C"
