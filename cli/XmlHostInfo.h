// The Host element of the engine's XML output: host name, operating system,
// (format 2) failover interface and adapter library versions, one line per
// port of the local device list and the number of adapters.
#pragma once

extern "C" {

// With the main flag, a whole document (header, Host element or the failure
// status "Unable to query host information!", status block, footer). 0 when
// the Host element was written, -1 when the host record cannot be created,
// else the failing result of GetHostInformation.
int XML_EmitSysGenInfo(int main);
int XML_2_EmitSysGenInfo(int main);
// One HBA line per port and NumOfHBA, the number of distinct adapter serial
// numbers (letter case ignored).
void XML_EmitDisplayZendarAdapters(void);
void XML_2_EmitDisplayZendarAdapters(void);
}
