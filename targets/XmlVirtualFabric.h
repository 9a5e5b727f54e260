// The VirtualFabric element of the engine's XML output.
#pragma once

extern "C" {

// The fabric's VF line, after the element's opening and before its closing
// when asked.
void XML_EmitVirtualFabricHeaderFooter(int fabricId, int open, int close);

}  // extern "C"
