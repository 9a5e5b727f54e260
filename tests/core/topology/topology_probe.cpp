// Rebuilds the fabric topology through the HBA API and prints what it holds.
#include <stdio.h>

#include "core/TopologyScan.h"

namespace {

// Loads the HBA API library, scans once and prints slots, elements, ports and attached devices as
// indented lines, then releases the chains and prints how many slots remain. The live tests
// compare this text exactly, so a changed format string or order breaks them.
void Name(const char *label, const uint8_t *n) {
  printf("%s %02x%02x%02x%02x%02x%02x%02x%02x", label, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
}

}  // namespace

int main() {
  // Without any vendor library loading fails; the scan must still cope.
  HBA_STATUS loaded = HBA_LoadLibrary();
  int rc = OSSUpdateCoreFabricDevices();
  printf("scan %d\n", rc);
  for (int i = 0; i < 256; i++) {
    if (!g_topoArray[i]) continue;
    printf("slot %d\n", i);
    for (InterConnectElement *ie = static_cast<TopoHead *>(g_topoArray[i])->first; ie; ie = ie->next) {
      Name(" element", ie->name);
      // The precision stops the identity at 64 characters even if no terminator comes earlier.
      printf(" type %c ports %u identity %.64s beacon %u\n", ie->type, ie->portCount, ie->identity,
             ie->beaconState);
      for (TopoPort *p = ie->ports; p; p = p->next) {
        Name("  port", p->portName);
        printf(" entry %u %u %u\n", p->entry[0], p->entry[1], p->entry[2]);
        for (TopoAttachedDevice *a = p->attached; a; a = a->next) {
          Name("   attached", a->portName);
          Name(" node", a->nodeName);
          // Vendor, product and revision are fixed-width fields, so the precisions 8, 16 and 4 end
          // them where no terminator does.
          printf(" type %u %.8s %.16s %.4s\n", a->deviceType, a->vendor, a->product, a->revision);
        }
      }
    }
  }
  OSSCleanupTopo();
  int left = 0;
  for (void *slot : g_topoArray) left += slot != nullptr;
  printf("left %d\n", left);
  // Freed only after a successful load, and after the last use of the topology.
  if (loaded == HBA_STATUS_OK) HBA_FreeLibrary();
  return 0;
}
