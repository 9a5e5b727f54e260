// The engine's XML elements of single versions: the multiboot, CRB
// initialisation and family firmware versions of an adapter and the
// multiboot version of an image file.
#pragma once

#include <string>

#include "core/SdmDevice.h"

extern "C" {

// Main header (main flag), the HBA element with the device line (HBA flag),
// <Info> with the device's model and the version element, </Info>, the HBA
// closing and the closing status block with the main footer. 0.
int XML_EmitDisplayHbaMultibootVersion(const SDMDevice *device, const char *version, int main, int hba);
int XML_EmitDisplayHbaCRBInitVersion(const SDMDevice *device, const char *version, int main, int hba);
int XML_EmitDisplayHbaFFVVersion(const SDMDevice *device, const char *version, int main, int hba);
int XML_EmitDisplayHbaPegtuneVersion(const SDMDevice *device, const char *version, int main, int hba);
// <Info> with the file name and its version ("N/A" and "0.00.00" without a
// file name). 0.
int XML_EmitDisplayImageMultibootVersion(const char *fileName, const char *version, int main);

}  // extern "C"

namespace hbacore {
// One display line formatted into 256 bytes (longer lines are cut).
std::string FormatLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace hbacore
