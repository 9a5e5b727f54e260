// Validity checks of an NVRAM image: the signature "VCX " and the 32-bit
// little-endian word sum over the image (zero for a valid image).
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {
// 1 when the image begins with the signature; 0 otherwise, for a NULL image
// and for a NULL device. The size is not used.
int CoreIsValidNvramSignature(const SDMDevice *device, const uint8_t *image, uint32_t size);
// 1 when the signature is right and the image's words over size sum to 0.
int CoreIsValidNvram(const SDMDevice *device, const uint8_t *image, uint32_t size);
}
