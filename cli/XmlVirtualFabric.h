// The VirtualFabric element of the engine's XML output.
#pragma once

extern "C" {

// Opens the element with the fabric's id and/or closes it.
void XML_EmitVirtualFabricHeaderFooter(int fabricId, int open, int close);

}  // extern "C"
