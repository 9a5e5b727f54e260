// Fabric topology views: the host topology list merged from the topology
// scan's chains (one per HBA API adapter), its text and XML blocks, the
// switch-only list, the local list of known elements, the connected-switch
// listing and a switch's IP address from its management address.
//
// The records are the topology scan's (core/TopologyScan.h); copies in the
// lists here share the scan's management address and port lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/SdmDevice.h"
#include "core/TopologyScan.h"

extern "C" {

typedef TopoManagementAddress ManagementAddressEntry;
typedef TopoPort InterConnectPortEntry;
typedef TopoAttachedDevice AttachedPortEntry;

// The element type of a host adapter port in the host topology list.
enum : uint8_t { kTopoHostAdapterType = 99 };

// One known element (96 bytes, zero-filled).
struct InterConnectElementLocalEntry {
  uint8_t Name[8];
  uint8_t DeviceName[8];
  char SerialNumber[64];
  uint8_t DomainId;
  uint8_t Value;
  InterConnectElementLocalEntry *pNext;
};
static_assert(sizeof(InterConnectElementLocalEntry) == 96, "local element entry size");

extern InterConnectElement *g_ptrIEHostTopologyList;
extern InterConnectElement *g_ptrIESwitchList;
extern InterConnectElementLocalEntry *g_interConnectElementList;
extern TopoHead *g_ptrTopologyList;

InterConnectElement *AddElementToInterConnectElementList(const InterConnectElement *element);
void BuildHostTopology(const TopoHead *head);
void CopyHostTopology(void);
void PrintElement(const InterConnectElement *element);
void XML_PrintElement(const InterConnectElement *element, uint32_t standalone);
void PrintInterConnectElementList(int mode);
void FreeInterConnectElementList(void);
// 0 shown (or topology support off); -24 the port is in maintenance mode.
int ShowHostTopology(SDMDevice *port);
void CleanupTopologyList(TopoHead *head);
int CleanupTopology(void);

InterConnectElement *AddSwitchElementToInterConnectSwitchList(const InterConnectElement *element);
void FreeInterConnectElementSwitchList(void);
uint32_t GetNumberOfConnectSwitch(void);
void BuildSwitchOnlyTopology(void);
InterConnectElement *FindElementInInterConnectElementList(const InterConnectElement *element,
                                                          InterConnectElement *first);

int InsertInterConnectElementToLocalList(const uint8_t *name, const uint8_t *deviceName, uint8_t value);
int DeleteEntryFromInterConnectElementLocalList(const uint8_t *name, const uint8_t *deviceName);
InterConnectElementLocalEntry *FindEntryFromInterConnectElementLocalList(const InterConnectElement *element);
void FreeInterConnectElementLocalList(void);
void GetConnectedSwitch(const TopoHead *head);
// 0 with the address in text (256 bytes); 1 for no element or no address.
int GetSwitchIP(const InterConnectElement *element, char *text);

}  // extern "C"
