#include "targets/XmlVirtualFabric.h"

#include <cstdio>

#include "core/CoreConsole.h"

extern "C" {

void XML_EmitVirtualFabricHeaderFooter(int fabricId, int open, int close) {
  if (open) pafxPrint("\t<VirtualFabric>");
  char line[48];
  snprintf(line, sizeof line, "\t<VF Id=\"%d\"/>", fabricId);
  pafxPrint(line);
  if (close) pafxPrint("\t</VirtualFabric>");
}

}  // extern "C"
