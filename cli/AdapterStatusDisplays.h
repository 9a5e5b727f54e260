// The engine's smaller per-adapter displays: flash image and component
// versions of one or every adapter, the optical transceiver (SFP) check of
// one or every port, the FC event trace saved to a file, and the SFP
// module's XML element.
#pragma once

#include "core/SdmDevice.h"

extern "C" {

// The memo block's image and family firmware versions (or the multiboot
// version of the older families) and the flash components. 8 NULL; else
// the component read's or printer's status.
int DisplayAdapterFlashComponentsVersion(SDMDevice *device, int unused, int header);
// Each adapter once, under a banner with its model and serial number.
int DisplayAllAdaptersFlashComponentsVersion(void);

// The port's identity and its transceiver state. 0; 411-416 by the state;
// 8 NULL, an unreadable port property or an unknown state.
int CheckAdapterSFPModule(SDMDevice *device, int main, int hba);
int CheckAllAdaptersSFPModule(int main, int hba);
int XML_EmitCheckAdapterSFPModule(SDMDevice *device, int main, int hba);
int XML_EmitCheckAllAdaptersSFPModule(int main, int hba);

// Saves the port's FC event trace to path. 0 saved; 8 NULL, no memory or no
// path; 202 the trace cannot be read (also one larger than the 256 KiB
// buffer); 1 the file cannot be created; 3 the file did not receive the
// whole trace.
int GetAdapterFCTrace(SDMDevice *device, const char *path);

int ResyncAllAdaptersFlashVersion(void);

}  // extern "C"
