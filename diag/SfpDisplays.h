// The engine's transceiver displays: the decoded memory and the digital
// diagnostics of one port or of every port, and the decoding of a saved
// 512-byte image file. Text goes to the engine's print sink; in XML mode
// (bXmlOutPut) the displays write XML elements.
#pragma once

struct SDMDevice;

extern "C" {

// The field listing of the port's module: 0; 8 no device, an unsupported
// adapter or no memory, 66 maintenance mode, or the read's status.
int DisplayDMIDetailsHBA(SDMDevice *device, int mainHeader, int mainFooter);
// The media summary and diagnostics table of the port's module: 0; 8, 66
// as above, or the paged reader's status (-1, -17).
int DisplayDMIGenHBA(SDMDevice *device, int mainHeader, int mainFooter);
// The same for every port of the local device list but virtual ports and
// ports in maintenance mode: the last shown port's result; with no port
// shown 0 (details) or 8 (diagnostics).
int DisplayDMIDetailsAllHBAs(void);
int DisplayDMIGenAllHBAs(void);
// A saved binary image decoded for the port: the field listing with
// `fieldMode` set, else the summary and diagnostics. The image is the first
// 512 bytes of the file; a shorter file is refused with 0. 0; 8 no device,
// an unsupported adapter or no path, 1 or 13 the file cannot be sized or
// opened.
int DisplayOpticalTransDiagCurrentHBA(SDMDevice *device, const char *path, int fieldMode, int mainHeader,
                                      int mainFooter);

}  // extern "C"
