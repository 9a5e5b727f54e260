/*
 * Writes the "#" header lines of a monitor's CSV file, taking the serial number from the device
 * first and from the library calls when that leaves it empty.
 */
#include "diag/AdapterHostInfo.h"

#include "core/CoreSettings.h"
#include "core/PortIdentity.h"
#include "output/XmlFrame.h"

extern "C" {

int DisplayAdapterHostInfo(SDMDevice *device, FILE *out) {
  if (!device) return -1;
  if (!out) out = stdout;
  char serial[32] = {0};
  GetAdapterSerialNo(device, serial);
  if (!serial[0]) GetAdapterSerialNoFromAPIs(device, serial);
  HostInformation *host = CreateNewHostInformation();
  if (!host) return -1;
  int result = GetHostInformation(host);
  // A failed host query drops this line alone; the adapter lines still follow and the query's
  // status is returned.
  if (result == 0) fprintf(out, "#Host Name: %.255s\n", host->HostName);
  DeleteHostInformation(host);
  fprintf(out, "#HBA Model: %s\n", hbacore::StoredModel(device).c_str());
  fprintf(out, "#HBA Serial Number: %s\n", serial);
  fprintf(out, "#HBA Port: %d\n", static_cast<int>(GetPortIndex(device)));
  fprintf(out, "#HBA WWPN: %s\n", hbacore::NameText(sdm::Wwpn(device), 8).c_str());
  return result;
}

}  // extern "C"
