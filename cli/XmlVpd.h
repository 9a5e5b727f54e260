// The VPD element of the engine's XML output: the keywords of a port's PCI
// vital product data as named attributes of one VPD line, for one adapter
// port or for every port of the local device list.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// 0; 8 no device; 8 (format 2: 165) no VPD on this chip family; 115
// (format 2: 8) no memory; 160 the VPD cannot be read; 161 no identifier
// string; 161 (format 2: 160) no end tag. The element is always closed.
int XML_EmitHbaVPDInfo(SDMDevice *device, int main, int hba);
int XML_2_EmitHbaVPDInfo(SDMDevice *device, int main, int hba);
// The element of every port above chip family 9, in one document: 0, 8 for
// an empty device list, else the last failing port's status.
int XML_EmitAllHBAsVPDData(void);
int XML_2_EmitAllHBAsVPDData(void);
// The VPD line of an image of length bytes: the identifier string opens it,
// one attribute line per known keyword follows; the caller closes it. The
// version keywords are left out above chip family 12 and without a device.
void PrintVdpXML(const SDMDevice *device, const uint8_t *image, uint32_t length);
// The line of one item (tag or keyword at item, its data at value).
void PrintVPDXmlField(const uint8_t *item, const uint8_t *value, int32_t length, int skipVersions);

}  // extern "C"
