// Services around one port: its physical port number and place among the
// ports of its adapter, the adapter serial number, the port status text,
// driver kind tests, the host system type, version refresh after a flash
// update, PCI link and transceiver state texts.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

uint32_t GetPortIndex(const SDMDevice *record);
uint32_t GetAdapterPciPhysicalPortNumber(const SDMDevice *record);
uint16_t GetVirtualPortID(const SDMDevice *record);
int GetNumberOfPortsOnThisHBA(const SDMDevice *record);
int QueryHBAType(const SDMDevice *record);
int GetPortIndexOEM(const SDMDevice *record);
int GetNumberOfPortsOEMHBA(const SDMDevice *record);

// Serial texts are at most 31 characters; out holds at least 32 bytes.
void GetSerialNo(SDMDevice *record, char *out);
void GetAdapterSerialNo(SDMDevice *record, char *out);
void GetAdapterSerialNoFromAPIs(const SDMDevice *record, char *out);

uint32_t GetAdapterStatus(SDMDevice *record, char *buffer, uint32_t size);

int DetectLinuxVmWareDriver(void);
int DetectLinuxIOCTLModuleDriver(void);
int DetectLinuxSysFSDriver(void);
int isWindowsServer2k8InboxDriver(const char *version);
int isVMwareSpecificInboxDriver(const char *version);
int Detect2GbHBA(void);
int Detect4GbHBA(void);
int Detect8GbHBA(void);
int Detect16GbHBA(void);
int DetectQoSSupportedDevice(void);

int getHostSystemType(void);
int isHostSystemType(const char *pattern);
const char *OSSGetHostType(void);
const char *OSSGetHostVersion(void);

int GetPCIWidthString(uint32_t code, char *out);
int GetPCISpeedString(uint32_t code, char *out);
int GetLinkState2String(uint32_t state, char *out);
uint32_t ConvertPortSpeedToDecimal(uint32_t code);
int isFcodeVersion(const char *text);
char *RightTrim(const char *text, int n);

int UpdateHBADeviceNodeProperty(SDMDevice *record);
int UpdateOtherPortDeviceNodeProperty(SDMDevice *record, const uint8_t *property);

}  // extern "C"

namespace hbacore {
// The record's driver version text holds the pattern.
bool DriverVersionHas(const SDMDevice *record, const char *pattern);
// Driver version text of the node property.
const char *DriverVersionOf(const SDMDevice *record);
uint16_t InterfaceTypeOf(const SDMDevice *record);
uint16_t SubVendorOf(const SDMDevice *record);
uint16_t SubSystemOf(const SDMDevice *record);
uint8_t PhysPortNumberOf(const SDMDevice *record);
}  // namespace hbacore
