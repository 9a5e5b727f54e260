#include "cli/XmlVirtualFabric.h"

#include <cstdio>

#include "core/CoreConsole.h"

extern "C" {

void XML_EmitVirtualFabricHeaderFooter(int fabricId, int open, int close) {
  if (open) {
    char line[48];
    snprintf(line, sizeof line, "\t\t<ID>%d</ID>", fabricId);
    pafxPrint("\t<VirtualFabric>");
    pafxPrint(line);
  }
  if (close) pafxPrint("\t</VirtualFabric>");
}

}  // extern "C"
