// The general information of one port as text and as the engine's XML
// GeneralInfo element, and the element of one virtual port.
#pragma once

#include "core/AdapterList.h"
#include "core/SdmDevice.h"

extern "C" {

// The general information report of the port; 0 in every case (NULL prints
// nothing). Refreshes the record's node and port properties and fabric
// names.
int PrintHBAGenInfos(SDMDevice *device);
// 8 for a NULL device (nothing written), else 0. A main flag wraps the
// element in the document and the status block, an HBA flag in the HBA
// element. Hands over to the format-2 element when bXmlOutPut2 is set.
int XML_EmitHBAGenInfo(SDMDevice *device, int mainFlag, int hbaFlag);
int XML_2_EmitHBAGenInfo(SDMDevice *device, int mainFlag, int hbaFlag);
// 8 (and a status 1 document part) when no device of the entry's instance is
// listed, else 0.
int XML_EmitVirtualPortInfo(const AdapterNode *entry, int mainFlag, int hbaFlag);

}  // extern "C"
