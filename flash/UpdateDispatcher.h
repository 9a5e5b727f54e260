// The single entry through which one port's adapter flash is updated from an
// image file: the refusals, the choice of the port that carries the update
// and of the flow by the adapter's model type, the second flash of adapters
// with more than two ports; and the run over every port of the host.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

// The flow's status unchanged (0, 201 and 0x20000100 are successes; a
// dual-bank flow's 523, done with the activation asking for a reboot, is
// answered as 201), or a
// refusal: 8 no device; 66 maintenance mode (also when it cannot be read);
// 286 virtual port; 24 firmware update lockdown (also when the lockdown
// state cannot be told); 120 inbox driver; 20, 19, 21, 9, 16; 34 the
// manufacturing firmware write failed. *hbaUpdatedCount receives the number
// of ports updated (left untouched by the early refusals).
uint32_t updateOptionROMSingleHBA(SDMDevice *device, const char *path, uint16_t *hbaUpdatedCount,
                                  int UpdateAllPorts, uint16_t disableReset);
// Every port of the device list: 0 all done; 8 no port; 34 a port failed.
uint32_t updateOptionROMAllHBAs(const char *path, int UpdateAllPorts, uint16_t disableReset);

// The standard BIOS update on the other ports of the adapter (older chip
// families): 8 no device, 1 no file, 16 no other port, else the last status.
uint32_t UpdateFlashtoAdapterOtherPorts(SDMDevice *device, const char *path);
// The port of the same adapter that carries the flash update of an
// even-numbered port; the port itself when there is none.
SDMDevice *FindSDMDeviceToUpdateFlash(SDMDevice *device);
// 0 when both lie on one PCI bus and device and the first's function number
// is not above the second's, else 0xFFFFFFFF.
uint32_t IsReallyTheSameDevice(SDMDevice *a, SDMDevice *b);
void GetPCIBusDevFuncNumbers(SDMDevice *device, uint8_t *bus, uint8_t *dev, uint8_t *func);

}  // extern "C"
