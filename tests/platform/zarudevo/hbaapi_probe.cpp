// Lists what the common HBA API library sees: every adapter with its
// attributes, ports and discovered ports.
#include <ctime>

#include <hbaapi.h>
#include <stdio.h>
#include <string.h>

static void wwn(const char *label, const HBA_WWN &w) {
  printf("%s %02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x\n", label, w.wwn[0], w.wwn[1], w.wwn[2], w.wwn[3], w.wwn[4],
         w.wwn[5], w.wwn[6], w.wwn[7]);
}

static void port(const char *indent, const HBA_PORTATTRIBUTES &p) {
  printf("%s", indent);
  wwn("node", p.NodeWWN);
  printf("%s", indent);
  wwn("port", p.PortWWN);
  printf("%sfcid %06x type %u state %u speed 0x%x supported 0x%x fc4 %02x%02x%02x\n", indent, p.PortFcId, p.PortType,
         p.PortState, p.PortSpeed, p.PortSupportedSpeed, p.PortActiveFc4Types.bits[0], p.PortActiveFc4Types.bits[2],
         p.PortActiveFc4Types.bits[6]);
  printf("%ssymbolic %s\n", indent, p.PortSymbolicName);
}

int main() {
  if (HBA_LoadLibrary() != HBA_STATUS_OK) {
    printf("load failed\n");
    return 1;
  }
  HBA_UINT32 n = HBA_GetNumberOfAdapters();
  printf("adapters %u\n", n);
  for (HBA_UINT32 i = 0; i < n; ++i) {
    char name[256] = {0};
    if (HBA_GetAdapterName(i, name) != HBA_STATUS_OK) {
      printf("adapter %u: no name\n", i);
      continue;
    }
    printf("adapter %s\n", name);
    HBA_HANDLE h = HBA_OpenAdapter(name);
    if (h == 0) {
      printf("  open failed\n");
      continue;
    }
    HBA_ADAPTERATTRIBUTES a;
    memset(&a, 0, sizeof a);
    if (HBA_GetAdapterAttributes(h, &a) != HBA_STATUS_OK) {
      printf("  attributes failed\n");
      continue;
    }
    printf("  manufacturer %s\n  serial %s\n  model %s\n", a.Manufacturer, a.SerialNumber, a.Model);
    printf("  description %s\n", a.ModelDescription);
    printf("  ");
    wwn("node", a.NodeWWN);
    printf("  hardware %s driver %s optionrom %s firmware %s\n", a.HardwareVersion, a.DriverVersion,
           a.OptionROMVersion, a.FirmwareVersion);
    printf("  vendor-id 0x%08x ports %u driver-name %s\n", a.VendorSpecificID, a.NumberOfPorts, a.DriverName);
    for (HBA_UINT32 p = 0; p < a.NumberOfPorts; ++p) {
      HBA_PORTATTRIBUTES pa;
      memset(&pa, 0, sizeof pa);
      HBA_STATUS st = HBA_GetAdapterPortAttributes(h, p, &pa);
      if (st != HBA_STATUS_OK) {
        printf("  port %u: status %u\n", p, st);
        continue;
      }
      printf("  port %u discovered %u\n", p, pa.NumberofDiscoveredPorts);
      port("    ", pa);
      for (HBA_UINT32 d = 0; d < pa.NumberofDiscoveredPorts; ++d) {
        HBA_PORTATTRIBUTES da;
        memset(&da, 0, sizeof da);
        st = HBA_GetDiscoveredPortAttributes(h, p, d, &da);
        if (st != HBA_STATUS_OK) {
          printf("    discovered %u: status %u\n", d, st);
          continue;
        }
        printf("    discovered %u\n", d);
        port("      ", da);
      }
    }
    for (HBA_UINT32 p = 0; p < a.NumberOfPorts; ++p) {
      HBA_PORTSTATISTICS s;
      memset(&s, 0, sizeof s);
      HBA_STATUS st = HBA_GetPortStatistics(h, p, &s);
      printf("  statistics of port %u: status %u", p, st);
      if (st == HBA_STATUS_OK) {
        printf(": link failures %lld, loss of sync %lld, loss of signal %lld, primitive sequence errors %lld, "
               "invalid words %lld, invalid CRCs %lld, LIPs %lld",
               static_cast<long long>(s.LinkFailureCount), static_cast<long long>(s.LossOfSyncCount),
               static_cast<long long>(s.LossOfSignalCount), static_cast<long long>(s.PrimitiveSeqProtocolErrCount),
               static_cast<long long>(s.InvalidTxWordCount), static_cast<long long>(s.InvalidCRCCount),
               static_cast<long long>(s.LIPCount));
      }
      printf("\n");
    }
    HBA_CloseAdapter(h);
  }
  HBA_FreeLibrary();
  return 0;
}
