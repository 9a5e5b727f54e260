// The stand-alone engine's FEC commands: the host FEC setting of one port,
// every port of an adapter or every adapter, shown as text or XML, changed
// for one adapter or all, and the received FEC error counters. Output goes
// to the engine's print sink.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/SdmDevice.h"
#include "flashcfg/FecBbcrInfo.h"

extern "C" {

// The label of a port speed code of the port property ("16 Gbps", "Auto",
// "Unknown" for a code without one).
const char *FecSpeedLabel(uint32_t code);

// 0 (also without a device); 66 maintenance mode; 7 not an FEC family; 115
// no memory; a status of the read.
uint32_t DisplayAdapterHostFECSupportInfo(SDMDevice *device, int allPorts, int mainHeader, int hbaElement);
// The last result; with allPorts once per adapter.
uint32_t DisplayAllAdaptersHostFECSupportInfo(int allPorts);
// 0; 9 without a record.
uint32_t XML_EmitDisplayAdapterFECInfo(SDMDevice *device, FecDataInfo *info, int mainHeader, int hbaElement);
// 0 (also without a device); 66; 7 not an FEC family or a mezzanine board;
// 311 the link speed does not allow it or the change failed; 115.
uint32_t ConfigureAdapterHostFECSupport(SDMDevice *device, int option, int allPorts);
uint32_t ConfigureAllAdaptersHostFECSupport(int option, int allPorts);

// 0 (also without a device); 66; 310 firmware below 8; 7; 115; the status
// of the (last) statistics read.
uint32_t DisplayAdapterFECErrorCounters(SDMDevice *device, int allPorts, int mainHeader, int hbaElement);
// 0; 8 without a device.
uint32_t XML_EmitDisplayAdapterRcvdFECErrorCounters(SDMDevice *device, int allPortsForm, int mainHeader,
                                                    int hbaElement, double corrected, double uncorrected);

}  // extern "C"

namespace hbacore {
// What the engine's FEC and credit recovery displays share.
// The serial number text of the port's record (at most 32 characters).
std::string StoredSerial(const SDMDevice *device);
// The physical port number (1-4) of the port.
uint8_t PortNumberOf(const SDMDevice *device);
// The label of the port's current speed code.
const char *PortSpeedLabel(const SDMDevice *device);
// A refusal: the text to the print sink, or in XML a status element with
// it (inside a document of its own when wrap is set). Returns status.
uint32_t EngineRefusal(uint32_t status, const std::string &text, int wrap = 1);
// Calls run for every port of the host in list order that is not virtual,
// not in maintenance mode and of a family the predicate admits; with
// allPorts only for a port whose adapter serial number differs from the
// previous such port's. The last result, none when run was not called.
uint32_t EveryAdapterPort(int allPorts, bool (*family)(const SDMDevice *),
                          const std::function<uint32_t(SDMDevice *)> &run, uint32_t none);
// Instance, model and serial number of the port's adapter list entry, else
// of the port's own record.
void AdapterIdentity(SDMDevice *device, uint32_t *instance, char (&model)[32], char (&serial)[32]);
}  // namespace hbacore
