// The engine's XML element of an adapter's or a port's alias.
#pragma once

struct SDMDevice;

extern "C" {
// Main header (main flag); the HBA element holding <HBAAlias> (port flag 0)
// or <PortAlias> with the alias read from the alias files; the status block
// and main footer (main flag). A NULL device writes only the frame. Returns
// 0. Format 1 hands over to format 2 when bXmlOutPut2 is set.
int XML_EmitAliasInfo(SDMDevice *device, int mainFlag, int portFlag);
int XML_2_EmitAliasInfo(SDMDevice *device, int mainFlag, int portFlag);
}
