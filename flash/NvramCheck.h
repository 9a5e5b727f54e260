// NVRAM images of an adapter port: the validity checks (the signature "VCX "
// and the 32-bit little-endian word sum over the image, zero for a valid
// image) and the writer that stores a whole image, marks it current on the
// dual-bank families with component copies and can make the adapter take it
// at once.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

enum {
  NVRAM_CHECKED_BYTES = 36,  // signature, version and the two names
  NVRAM_UPDATE_WRITTEN = 50,    // written; taken at the next reboot
  NVRAM_UPDATE_ACTIVATED = 51,  // written and taken by the adapter
};

// 1 when the image begins with the signature; 0 otherwise, for a NULL
// image or device and for an image shorter than NVRAM_CHECKED_BYTES.
int CoreIsValidNvramSignature(const SDMDevice *device, const uint8_t *image, uint32_t size);
// 1 when the signature is right and the image's words over size sum to 0;
// 0 otherwise (also as above).
int CoreIsValidNvram(const SDMDevice *device, const uint8_t *image, uint32_t size);

// Checks and writes the whole image, on chip family 27 records the NVRAM
// copy as current in the auxiliary image status, and with activate nonzero
// asks the adapter to reload it. NVRAM_UPDATE_ACTIVATED; NVRAM_UPDATE_WRITTEN
// (no activation asked, or the adapter takes it at the next reboot); -53 no
// device; -1 refused (nothing written) or failed (on one NVRAM copy also an
// image not read back as written, the previous image written back); on chip
// family 27 also the active-regions reader's failure (nothing written).
int32_t CoreUpdateNVRam(SDMDevice *device, const uint8_t *image, uint32_t size, uint16_t activate);

}

namespace hbacore {

// Writes a whole NVRAM image with SDUpdateNVRam. A port that keeps its NVRAM
// in one copy (chip families below 27) has the image read back and compared;
// when it differs, or cannot be read back, the image held before the write is
// written back and the write counts as failed (*differs set). Returns the
// adapter library's status (nonzero when the write failed), or
// SD_STATUS_GENERAL_FAILURE with *differs set.
uint32_t StoreNvramImage(SDMDevice *device, const uint8_t *image, uint32_t size, bool *differs);

}  // namespace hbacore
