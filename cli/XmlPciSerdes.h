// The engine's XML elements of an adapter's flash component versions, a
// port's PCI location and SerDes parameters,
// and the short HBAGeneralInfo element of the adapter information display.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// <Flash><Info .../></Flash> with the memo block's (or multiboot record's)
// versions and the flash component versions of the family. The component
// read's status; 8 NULL.
int XML_EmitHbaFlashComponentsVersion(SDMDevice *device, int main, int hba);
// Each adapter once (through its first port) in one document. 0; 8 none;
// the last adapter's failing status.
int XML_EmitAllHbasFlashComponentsVersion(void);

// <PCIFunction> with bus, device and function of a fresh chip property (the
// stored one when the read fails, and status 1 then). 0; 8 NULL.
int XML_EmitHbaPCIFunction(SDMDevice *device, int main, int hba);
// The element of every port of the list in one document. 0; 8 none.
int XML_EmitAllAdaptersPCIFunction(void);
// <Serdes><Read Params="..."/></Serdes> in one document. 0; 8 NULL; 700 the
// read failed.
int XML_EmitReadAdaptersSerdesParams(SDMDevice *device);
// <HBAGeneralInfo> with the display model, adapter alias, serial number,
// driver and firmware versions. 0; 8 NULL (nothing written).
int XML_EmitHBAInformation(SDMDevice *device, int main, int hba);

}  // extern "C"
