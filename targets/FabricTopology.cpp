/*
 * Turns the results of a fabric scan into a host topology display, as text or as XML.
 * ShowHostTopology drives it: it clears the old topology, updates the devices, copies the elements
 * found in the topology slots into a flat list, prints that list and then frees the copies. The
 * copies are shallow and share ports, attached devices and addresses with the scan's records, so
 * they have to be used before those records are freed. Separate global lists hold switches alone
 * and locally entered name pairs; code that adds to a list appends at its end.
 */
#include "targets/FabricTopology.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreConsole.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "core/DriverCaps.h"
#include "core/VersionPredicates.h"
#include "output/AdapterAlias.h"
#include "output/DisplayText.h"
#include "output/EngineServices.h"
#include "output/XmlFrame.h"
#include "targets/TargetLookup.h"
#include "zduapi/src/common/src/utils.h"

// Holds copies of scan elements. It owns the element records but not the ports and addresses they
// point to.
InterConnectElement *g_ptrIEHostTopologyList = nullptr;
// Holds copies of switch elements under the same ownership rule, one for each name.
InterConnectElement *g_ptrIESwitchList = nullptr;
// Owns its entries fully; a switch found here is not shown by GetConnectedSwitch.
InterConnectElementLocalEntry *g_interConnectElementList = nullptr;
// The one topology that CleanupTopology frees in full, including ports, attached devices and
// addresses.
TopoHead *g_ptrTopologyList = nullptr;

namespace {

constexpr int kMaintenanceMode = -24;
// The number of topology slots that are walked; a slot can be null.
constexpr int kShownSlots = 32;
// The copy takes the record up to its link.
constexpr size_t kCopied = offsetof(InterConnectElement, next);
// This and the next offset are positions in DeviceNodeProperty. Both texts are read as 32-byte
// fields, so the first runs from 152 to 183 and the second starts right behind it at 184.
constexpr size_t kNodeDriverVersion = 152;
constexpr size_t kNodeFirmwareVersion = 184;
// For an attached device of this type, KindOf has to work from its names and the type of the port
// it hangs on.
constexpr uint8_t kNotIdentified = 0x63;
constexpr uint8_t kEPort = 0x84;

// Hubs (2) and bridges (3) are treated as switches throughout, not just type 1.
bool IsSwitchType(uint8_t type) { return type >= 1 && type <= 3; }
// Compares bytes 2 and 3 of the name, where a name of the form 10:00:... has the first two bytes
// of its vendor identifier. The third identifier byte is not tested.
bool HostOui(const uint8_t *name) { return name[2] == 0x00 && name[3] == 0xE0; }

// The link is left out of the copy, so the new element is not tied into the source list and can be
// appended. Pointer members are copied as pointers and still refer to the scan's data.
InterConnectElement *Copy(const InterConnectElement *e) {
  auto *c = static_cast<InterConnectElement *>(CoreZMalloc(sizeof(InterConnectElement)));
  if (c) memcpy(c, e, kCopied);
  return c;
}

// Walks the links themselves rather than the nodes, so an empty list needs no special case and the
// order of insertion is kept.
void Append(InterConnectElement *&head, InterConnectElement *node) {
  InterConnectElement **tail = &head;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

// Frees the records alone, since ports and addresses belong to the scan. The head ends up null, so
// a second call does nothing.
void FreeCopies(InterConnectElement *&head) {
  while (InterConnectElement *e = head) {
    head = e->next;
    CoreFree(e);
  }
}

const TopoHead *Slot(int i) { return static_cast<const TopoHead *>(g_topoArray[i]); }

const char *TypeText(uint8_t type) {
  switch (type) {
    case 1: return "Switch";
    case 2: return "Hub";
    case 3: return "Bridge";
    case kTopoHostAdapterType: return "HBA";
    default: return "Unknown";
  }
}

const char *BeaconText(uint32_t state) {
  switch (state) {
    case 0: return "Off";
    case 1: return "On";
    case 100: return "Unsupported";
    default: return "Unknown";
  }
}

const char *SwitchPortState(uint8_t s) {
  static const char *const kTexts[] = {"Unknown", "Online", "Offline", "Testing", "Fault"};
  // The table has five texts, so codes above 4 must not reach the index.
  return s <= 4 ? kTexts[s] : "Vendor specific/Reserved state";
}

// These codes differ from those in HostPortType: 2 is "NL_Port" here and "Other" there. Use this
// one for ports of switch elements.
const char *SwitchPortType(uint8_t t) {
  switch (t) {
    case 0: return "Unknown";
    case 1: return "N_Port";
    case 2: return "NL_Port";
    case 3: return "F_NL Port";
    case 0x7F: return "NX_Port";
    case 0x81: return "F_Port";
    case 0x82: return "FL_Port";
    case 0x84: return "E_Port";
    case 0x85: return "B_Port";
    default: return "Vendor Specific/Reserved Port Type.";
  }
}

const char *TxType(uint8_t t) {
  static const char *const kTexts[] = {"Unknown", "Long wave laser - LL (1550nm)", "Short wave laser - SN (850nm)",
                                       "Long wave laser Cost reduced - LC (1310nm)", "Electrical - EL"};
  // Codes start at 1 while the table starts at 0: code 3 takes the text at index 2. Code 0 lies
  // outside the table and gives the reserved text.
  return t >= 1 && t <= 5 ? kTexts[t - 1] : "Reserved TX Port Type";
}

const char *ModuleType(uint8_t t) {
  static const char *const kTexts[] = {"Unknown", "Other", "GBIC", "Embedded", "GLM", "GBIC with serial number",
                                       "GBIC without serial number", "SFP", "SFP without serial number"};
  // Codes run from 1 to 9 and are shifted down by one for the table, so 8 gives "SFP".
  return t >= 1 && t <= 9 ? kTexts[t - 1] : "Reserved Module Type";
}

// For the ports of host adapters, whose type codes are numbered differently from those of switch
// ports.
const char *HostPortType(uint8_t t) {
  switch (t) {
    case 2: return "Other";
    case 3: return "Not Present";
    case 5: return "N_Port";
    case 6: return "NL_Port";
    case 7: return "FL_Port";
    case 8: return "F_Port";
    case 9: return "E_Port";
    case 10: return "G_Port";
    case 20: return "L_Port";
    case 21: return "PTP";
    default: return "Unknown";
  }
}

const char *HostPortState(uint8_t s) {
  static const char *const kTexts[] = {"Unknown",     "Online",  "Offline", "ByPassed",
                                       "Diagnostics", "LinkDown", "Error",   "Loopback"};
  // Host port states start at 1, so "Online" is 2 here but 1 in SwitchPortState.
  return s >= 1 && s <= 8 ? kTexts[s - 1] : "Unknown";
}

// The scan keeps a port's type in the first and its state in the last byte
// of its entry.
uint8_t PortTypeOf(const TopoPort *p) { return p->entry[0]; }
uint8_t PortStateOf(const TopoPort *p) { return p->entry[2]; }

std::string Text(const void *field, size_t size) { return hbacore::FieldText(field, size); }
std::string Wwn(const uint8_t *w) { return hbacore::WwnText(w); }

std::string HostName() {
  char name[256] = {0};
  // One byte less than the buffer is offered, because a name that is cut off may come back without
  // a terminator; the zeroed last byte supplies it. A failure gives an empty name.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::string ModelOf(SDMDevice *d) {
  std::string model = hbacore::StoredModel(d);
  return model;
}

void Banner(const char *text) {
  // The rule is made as long as the text, so banners of different lengths stay framed.
  const std::string rule(strlen(text), '=');
  hbacore::EnginePrint("%s", rule.c_str());
  hbacore::EnginePrint("%s", text);
  hbacore::EnginePrint("%s", rule.c_str());
}

// The host adapter fields of one of this host's ports.
void HostAdapterLines(SDMDevice *d, const char *indent, int width) {
  // The third argument of GetAdapterAlias chooses between the two: 0 for the adapter's alias and 1
  // for the port's.
  char alias[260] = {0}, portAlias[260] = {0};
  GetAdapterAlias(d, alias, 0, 0);
  GetAdapterAlias(d, portAlias, 1, 0);
  hbacore::EnginePrint("%s%-*s: 0x%04x", indent, width, "Vendor Id", sdm::Get16(d->DeviceChipProperty, 0));
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "HBA Model", ModelOf(d).c_str());
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "HBA Serial Number", Text(sdm::SerialNumber(d), 32).c_str());
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "HBA Alias", Text(alias, sizeof alias).c_str());
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "Port Alias", Text(portAlias, sizeof portAlias).c_str());
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "Driver Version", Text(d->DeviceNodeProperty + kNodeDriverVersion, 32).c_str());
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "Firmware Version",
       Text(d->DeviceNodeProperty + kNodeFirmwareVersion, 32).c_str());
  hbacore::EnginePrint("%s%-*s: %u", indent, width, "Total Number of Devices", d->TargetList.count);
  hbacore::EnginePrint("%s%-*s: %s", indent, width, "Host", HostName().c_str());
}

enum class Kind { Tape, Initiator, HostInitiator, Isl, Target };

// Classifies an attached device. The order matters: a device that is not identified is first
// looked up among this host's adapters, and only if it is not one of them does an E_Port make it
// an ISL. After that the name bytes separate initiators from targets. The host pointer is set for
// HostInitiator and is null in the other cases.
Kind KindOf(const TopoPort *port, const TopoAttachedDevice *a, SDMDevice **host) {
  *host = nullptr;
  if (a->deviceType == 1) return Kind::Tape;
  if (a->deviceType == kNotIdentified) {
    if ((*host = FindSDMAPIAdapterByWWPN(a->portName)) != nullptr) return Kind::HostInitiator;
    if (PortTypeOf(port) == kEPort) return Kind::Isl;
    return HostOui(a->portName) ? Kind::Initiator : Kind::Target;
  }
  return Kind::Target;
}

const char *KindText(Kind k) {
  switch (k) {
    case Kind::Tape: return "Tape";
    case Kind::Isl: return "ISL";
    case Kind::Initiator:
    case Kind::HostInitiator: return "Initiator";
    default: return "Target";
  }
}

// How much is printed depends on the device: one that is not identified gets its port name and
// host lines, a tape stops after its two names, and a target also gets its product details.
void AttachedLines(const TopoPort *port) {
  for (const TopoAttachedDevice *a = port->attached; a; a = a->next) {
    Banner("  =  Attached Port       =");
    SDMDevice *host = nullptr;
    Kind k = KindOf(port, a, &host);
    hbacore::EnginePrint("\t%-23s: %s", "Target/Initiator", KindText(k));
    // This tests the device type and not the kind, so an unidentified device that KindOf calls a
    // target also ends here, without vendor lines.
    if (a->deviceType == kNotIdentified) {
      hbacore::EnginePrint("\t%-23s: %s", "Port Name", Wwn(a->portName).c_str());
      if (host)
        HostAdapterLines(host, "\t", 23);
      else
        hbacore::EnginePrint("\t%-23s: %s", "Host", "Data Unvailable");
      continue;
    }
    hbacore::EnginePrint("\t%-23s: %s", "Node Name", Wwn(a->nodeName).c_str());
    hbacore::EnginePrint("\t%-23s: %s", "Port Name", Wwn(a->portName).c_str());
    if (k != Kind::Target) continue;
    // If the device database knows the target, its stored inquiry data is shown; otherwise the
    // values the scan recorded are used.
    SDMTarget *t = FindTarget(a->nodeName, a->portName);
    // Offsets 8, 16 and 32 are the places of vendor (8 bytes), product (16) and revision (4) in
    // standard SCSI inquiry data.
    hbacore::EnginePrint("\t%-23s: %s", "Vendor Id", t ? Text(t->InquiryData + 8, 8).c_str() : Text(a->vendor, 8).c_str());
    hbacore::EnginePrint("\t%-23s: %s", "Product Id", t ? Text(t->InquiryData + 16, 16).c_str() : Text(a->product, 16).c_str());
    hbacore::EnginePrint("\t%-23s: %s", "Product Revision", t ? Text(t->InquiryData + 32, 4).c_str() : Text(a->revision, 4).c_str());
    hbacore::EnginePrint("\t%-23s: %s", "Product Serial Number",
         t ? Text(t->TargetSerialNumber, sizeof t->TargetSerialNumber).c_str() : Text(a->identity, 64).c_str());
  }
}

// XML attribute text: escaped.
std::string X(const std::string &s) {
  std::string out;
  // Source characters are replaced one at a time, so the ampersands written by a replacement are
  // not escaped again. For the same reason, text must pass through here once and no more.
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The Type attribute names the kind, but the inner element has three forms: HBA for an adapter of
// this host, Tape for a tape and Target for the rest. An ISL or a foreign initiator is thus
// written as a Target element with its own Type.
void XmlAttachedPorts(const TopoPort *port) {
  for (const TopoAttachedDevice *a = port->attached; a; a = a->next) {
    SDMDevice *host = nullptr;
    Kind k = KindOf(port, a, &host);
    hbacore::EnginePrint("\t\t\t\t<AttachedPort Type=\"%s\">", KindText(k));
    // The names come from the scan record, and the remaining attributes from this host's adapter.
    if (host) {
      hbacore::EnginePrint("\t\t\t\t\t<HBA NodeName=\"%s\" PortName=\"%s\" Model=\"%s\" SerialNumber=\"%s\" DriverVersion=\"%s\" "
           "FirmwareVersion=\"%s\" TotalNumberOfDevices=\"%u\" Host=\"%s\"/>",
           Wwn(a->nodeName).c_str(), Wwn(a->portName).c_str(), X(ModelOf(host)).c_str(),
           X(Text(sdm::SerialNumber(host), 32)).c_str(),
           X(Text(host->DeviceNodeProperty + kNodeDriverVersion, 32)).c_str(),
           X(Text(host->DeviceNodeProperty + kNodeFirmwareVersion, 32)).c_str(), host->TargetList.count,
           X(HostName()).c_str());
    } else {
      hbacore::EnginePrint("\t\t\t\t\t<%s NodeName=\"%s\" PortName=\"%s\" VendorId=\"%s\" ProductId=\"%s\" ProductRevision=\"%s\" "
           "ProductSerialNumber=\"%s\"/>",
           k == Kind::Tape ? "Tape" : "Target", Wwn(a->nodeName).c_str(), Wwn(a->portName).c_str(),
           X(Text(a->vendor, 8)).c_str(), X(Text(a->product, 16)).c_str(), X(Text(a->revision, 4)).c_str(),
           X(Text(a->identity, 64)).c_str());
    }
    hbacore::EnginePrint("\t\t\t\t</AttachedPort>");
  }
}

}  // namespace

extern "C" {

// Appends a copy of an element to the host list and returns the head of that list, not the new
// element. The null result of a failed allocation looks the same as an empty list.
InterConnectElement *AddElementToInterConnectElementList(const InterConnectElement *e) {
  if (!e) return g_ptrIEHostTopologyList;
  // A switch seen through several adapter ports would otherwise be listed once for each. Elements
  // of other types are not checked and can repeat.
  if (IsSwitchType(e->type) && FindElementInInterConnectElementList(e, g_ptrIEHostTopologyList))
    return g_ptrIEHostTopologyList;
  InterConnectElement *c = Copy(e);
  if (!c) return nullptr;
  if (!IsSwitchType(e->type)) {
    // An element that is not a switch takes its name from its ports. With two ports the second
    // name overwrites the first, while one port with a matching name is enough to make the type
    // host adapter. The changes go into the copy, so the scan's record keeps its own name and
    // type.
    for (const TopoPort *p = e->ports; p; p = p->next) {
      memcpy(c->name, p->portName, 8);
      if (HostOui(p->portName)) c->type = kTopoHostAdapterType;
    }
  }
  PADMLogMessage(CORE_MSG_DEBUG, "AddElementToInterConnectElementList: Added Type %d - %s", c->type,
                 Wwn(c->name).c_str());
  Append(g_ptrIEHostTopologyList, c);
  return g_ptrIEHostTopologyList;
}

void BuildHostTopology(const TopoHead *head) {
  // Slots without a topology arrive here as null.
  if (!head) return;
  for (const InterConnectElement *e = head->first; e; e = e->next) {
    InterConnectElement *h = AddElementToInterConnectElementList(e);
    if (h)
      PADMLogMessage(CORE_MSG_DEBUG, "BuildHostTopology: %s type %d domain %d ports %u", Wwn(h->name).c_str(),
                     h->type, h->domainId, h->portCount);
  }
}

void CopyHostTopology(void) {
  for (int i = 0; i < kShownSlots; ++i) BuildHostTopology(Slot(i));
}

void FreeInterConnectElementList(void) { FreeCopies(g_ptrIEHostTopologyList); }

// Prints switch types and host adapters; an element of another type prints nothing. Switch ports
// and host ports go through different text functions because their codes differ.
void PrintElement(const InterConnectElement *e) {
  if (!e) return;
  if (IsSwitchType(e->type)) {
    Banner("= InterConnect Element          =");
    hbacore::EnginePrint("%-25s: %s", "Type", TypeText(e->type));
    hbacore::EnginePrint("%-25s: %s", "World Wide Name", Wwn(e->name).c_str());
    hbacore::EnginePrint("%-25s: %d (0x%x)", "Domain ID", e->domainId, e->domainId);
    hbacore::EnginePrint("%-25s: %d", "Management ID", 0);
    char ip[256];
    if (GetSwitchIP(e, ip) == 0) hbacore::EnginePrint("%-25s: %s", "IP Address", ip);
    hbacore::EnginePrint("%-25s: %s", "Beacon Status", BeaconText(e->beaconState));
    Banner("= Port Information        =");
    // One block per port, each followed at once by the devices attached to it.
    for (const TopoPort *p = e->ports; p; p = p->next) {
      hbacore::EnginePrint("%-25s: %u", "Physical Port Number", p->physicalPortNumber);
      hbacore::EnginePrint("%-25s: %s", "  Port Name", Wwn(p->portName).c_str());
      hbacore::EnginePrint("%-25s: %s", "  Port state", SwitchPortState(PortStateOf(p)));
      hbacore::EnginePrint("%-25s: %s", "  Port Type", SwitchPortType(PortTypeOf(p)));
      hbacore::EnginePrint("%-25s: %s", "  TX Port Type", TxType(0));
      hbacore::EnginePrint("%-25s: %s", "  Port Module Type", ModuleType(0));
      AttachedLines(p);
    }
    return;
  }
  if (e->type != kTopoHostAdapterType) return;
  hbacore::EnginePrint("%-25s: %s", "Type", "HBA");
  for (const TopoPort *p = e->ports; p; p = p->next) {
    // An adapter of this host is shown from the device database. For another host's adapter there
    // is just the port name and the identity text from the scan.
    if (SDMDevice *d = FindSDMAPIAdapterByWWPN(p->portName)) {
      hbacore::EnginePrint("%-25s: %s", "World Wide Node Name", Wwn(sdm::Wwnn(d)).c_str());
      hbacore::EnginePrint("%-25s: %s", "World Wide Port Name", Wwn(sdm::Wwpn(d)).c_str());
      HostAdapterLines(d, "", 25);
    } else {
      hbacore::EnginePrint("%-25s: %s", "World Wide Port Name", Wwn(p->portName).c_str());
      hbacore::EnginePrint("%-25s: %s", "Serial Number", Text(e->identity, 64).c_str());
    }
    hbacore::EnginePrint("%-25s: %u", "Number of Port", e->portCount);
    hbacore::EnginePrint("%-25s: %s", "Beacon status", BeaconText(e->beaconState));
    hbacore::EnginePrint("%-25s: %s", "Port Type", HostPortType(PortTypeOf(p)));
    hbacore::EnginePrint("%-25s: %s", "Port State", HostPortState(PortStateOf(p)));
    AttachedLines(p);
  }
}

// With standalone set, the element gets its own document header and closing status. When a whole
// list is printed it must be 0, since the caller writes those once around all elements.
void XML_PrintElement(const InterConnectElement *e, uint32_t standalone) {
  if (!e) return;
  if (standalone) XML_EmitMainHeader();
  hbacore::EnginePrint("\t<InterConnectElement Type=\"%s\">", TypeText(e->type));
  if (IsSwitchType(e->type)) {
    char ip[256] = {0};
    // The attribute is built together with its leading space, so leaving it out leaves no gap in
    // the element.
    std::string ipAttr = GetSwitchIP(e, ip) == 0 ? " IPAddress=\"" + X(ip) + "\"" : "";
    hbacore::EnginePrint("\t\t<%s WWPN=\"%s\" DomainID=\"%d (0x%x)\" ManagementID=\"%d\"%s PortCount=\"%u\" BeaconStatus=\"%s\"/>",
         TypeText(e->type), Wwn(e->name).c_str(), e->domainId, e->domainId, 0, ipAttr.c_str(), e->portCount,
         BeaconText(e->beaconState));
    hbacore::EnginePrint("\t\t<PhysicalPortInformation>");
    for (const TopoPort *p = e->ports; p; p = p->next) {
      hbacore::EnginePrint("\t\t\t<PhysicalPort Number=\"%u\">", p->physicalPortNumber);
      hbacore::EnginePrint("\t\t\t\t<Port WWPN=\"%s\" State=\"%s\" Type=\"%s\" TXPortType=\"%s\" ModuleType=\"%s\"/>",
           Wwn(p->portName).c_str(), SwitchPortState(PortStateOf(p)), SwitchPortType(PortTypeOf(p)), TxType(0),
           ModuleType(0));
      XmlAttachedPorts(p);
      hbacore::EnginePrint("\t\t\t</PhysicalPort>");
    }
    hbacore::EnginePrint("\t\t</PhysicalPortInformation>");
  } else if (e->type == kTopoHostAdapterType) {
    for (const TopoPort *p = e->ports; p; p = p->next) {
      SDMDevice *d = FindSDMAPIAdapterByWWPN(p->portName);
      // The temporary strings behind these c_str() calls last until the full call ends, including
      // those inside the conditional expressions. Moving one of the pointers into a variable
      // before the call would leave it dangling.
      hbacore::EnginePrint("\t\t<HBA WWNN=\"%s\" WWPN=\"%s\" Model=\"%s\" SerialNumber=\"%s\" Host=\"%s\" "
           "TotalNumberOfDevices=\"%u\" NumberofPort=\"%u\" BeaconStatus=\"%s\" PortType=\"%s\" PortState=\"%s\"/>",
           d ? Wwn(sdm::Wwnn(d)).c_str() : "", Wwn(p->portName).c_str(), d ? X(ModelOf(d)).c_str() : "",
           d ? X(Text(sdm::SerialNumber(d), 32)).c_str() : X(Text(e->identity, 64)).c_str(), X(HostName()).c_str(),
           d ? d->TargetList.count : 0, e->portCount, BeaconText(e->beaconState), HostPortType(PortTypeOf(p)),
           HostPortState(PortStateOf(p)));
      hbacore::EnginePrint("\t\t<PhysicalPortInformation>");
      XmlAttachedPorts(p);
      hbacore::EnginePrint("\t\t</PhysicalPortInformation>");
    }
  }
  hbacore::EnginePrint("\t</InterConnectElement>");
  if (standalone) XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
}

// Modes 1 and 2 write XML and any other value writes text. Mode 2 also sets bXmlOutPut2, which is
// not reset here.
void PrintInterConnectElementList(int mode) {
  if (mode == 1 || mode == 2) {
    if (mode == 2) bXmlOutPut2 = 1;
    XML_EmitMainHeader();
    for (const InterConnectElement *e = g_ptrIEHostTopologyList; e; e = e->next) XML_PrintElement(e, 0);
    XML_EmitStatusMessage(0, nullptr, 0, 0, 1);
    return;
  }
  for (const InterConnectElement *e = g_ptrIEHostTopologyList; e; e = e->next) PrintElement(e);
}

// Checks maintenance mode and the scanning option first, then scans, copies, prints and cleans up.
// A disabled option is reported to the user but returns 0, as a finished display does; -24 is for
// maintenance mode alone.
int ShowHostTopology(SDMDevice *port) {
  if (CoreIsAdapterPortInMaintenanceMode(port) == 1) {
    CoreLogMessage(CORE_MSG_DEBUG, "ShowHostTopology: returned %d (Adapter port in maintenance mode)",
                   kMaintenanceMode);
    return kMaintenanceMode;
  }
  uint32_t enabled = PADMGetFabricScanningOption();
  PADMLogMessage(CORE_MSG_DEBUG, "ShowHostTopology: iTopoEnable=%u", enabled);
  if (!enabled) {
    if (bXmlOutPut)
      XML_EmitStatusMessage(1, "Topology support is currently disabled!", 0, 1, 1);
    else
      pafxPrint("Topology support is currently disabled!");
    return 0;
  }
  // The progress text is held back in XML mode, where it would end up in front of the document.
  if (!bXmlOutPut) pafxPrint("Scanning FC/FCoE HBAs and Devices. This process may take several minutes...\n");
  // Drops an earlier topology before the devices are updated, so its elements are not shown again.
  CleanupTopology();
  PADMUpdateCoreDevices();
  CopyHostTopology();
  PrintInterConnectElementList(bXmlOutPut ? 1 : 0);
  // The copies go before the topology whose ports they point to.
  FreeInterConnectElementList();
  CleanupTopology();
  return 0;
}

// Frees a topology from the inside out: addresses, then each port after its attached devices, then
// the element and last the head. Each link is moved on before its node is freed. The head itself
// is freed too, so the caller must drop its pointer.
void CleanupTopologyList(TopoHead *head) {
  if (!head) return;
  while (InterConnectElement *e = head->first) {
    head->first = e->next;
    while (TopoManagementAddress *m = e->addresses) {
      e->addresses = m->next;
      CoreFree(m);
    }
    while (TopoPort *p = e->ports) {
      e->ports = p->next;
      while (TopoAttachedDevice *a = p->attached) {
        p->attached = a->next;
        CoreFree(a);
      }
      CoreFree(p);
    }
    CoreFree(e);
  }
  CoreFree(head);
}

int CleanupTopology(void) {
  if (g_ptrTopologyList) {
    CleanupTopologyList(g_ptrTopologyList);
    // Clearing the pointer lets this run again without freeing twice; ShowHostTopology calls it
    // before and after each scan.
    g_ptrTopologyList = nullptr;
  }
  return 0;
}

// Returns the list head both when the element was added and when it was turned away as a duplicate
// or a type outside 1 to 3. A failed allocation gives null.
InterConnectElement *AddSwitchElementToInterConnectSwitchList(const InterConnectElement *e) {
  if (!e || !IsSwitchType(e->type)) return g_ptrIESwitchList;
  if (FindElementInInterConnectElementList(e, g_ptrIESwitchList)) return g_ptrIESwitchList;
  InterConnectElement *c = Copy(e);
  if (!c) return nullptr;
  Append(g_ptrIESwitchList, c);
  return g_ptrIESwitchList;
}

void FreeInterConnectElementSwitchList(void) { FreeCopies(g_ptrIESwitchList); }

uint32_t GetNumberOfConnectSwitch(void) {
  uint32_t n = 0;
  for (const InterConnectElement *e = g_ptrIESwitchList; e; e = e->next) ++n;
  return n;
}

// Writes a debug line for each element in the slots, whatever its type. It does not touch
// g_ptrIESwitchList.
void BuildSwitchOnlyTopology(void) {
  for (int i = 0; i < kShownSlots; ++i)
    for (const InterConnectElement *e = Slot(i) ? Slot(i)->first : nullptr; e; e = e->next)
      PADMLogMessage(CORE_MSG_DEBUG, "BuildSwitchOnlyTopology: %s type %d", Wwn(e->name).c_str(), e->type);
}

// Elements count as the same when their 8-byte names match; type and domain are not compared.
InterConnectElement *FindElementInInterConnectElementList(const InterConnectElement *e, InterConnectElement *first) {
  if (!e) return nullptr;
  for (InterConnectElement *p = first; p; p = p->next)
    if (memcmp(p->name, e->name, 8) == 0) return p;
  return nullptr;
}

// Appends a name pair without looking for an equal one. The result is 0 on every path, so it does
// not tell whether an entry was added.
int InsertInterConnectElementToLocalList(const uint8_t *name, const uint8_t *deviceName, uint8_t value) {
  if (!name || !deviceName) return 0;
  auto *n = static_cast<InterConnectElementLocalEntry *>(CoreZMalloc(sizeof(InterConnectElementLocalEntry)));
  if (!n) {
    PADMLogMessage(CORE_MSG_DEBUG, "Unable to allocate memory!");
    return 0;
  }
  PADMLogMessage(CORE_MSG_DEBUG, "InsertInterConnectElementToLocalList: %s", Wwn(deviceName).c_str());
  memcpy(n->Name, name, 8);
  memcpy(n->DeviceName, deviceName, 8);
  n->Value = value;
  InterConnectElementLocalEntry **tail = &g_interConnectElementList;
  while (*tail) tail = &(*tail)->pNext;
  *tail = n;
  return 0;
}

// Removes the first entry in which both names match and returns its zero-based position before
// removal, or -1. Deleting the third of three entries gives 2.
int DeleteEntryFromInterConnectElementLocalList(const uint8_t *name, const uint8_t *deviceName) {
  if (!name || !deviceName) return -1;
  int position = 0;
  // The loop holds the address of the link that points to the entry, so removing the first entry
  // also updates the global head.
  for (InterConnectElementLocalEntry **p = &g_interConnectElementList; *p; p = &(*p)->pNext, ++position) {
    InterConnectElementLocalEntry *e = *p;
    if (memcmp(e->Name, name, 8) != 0 || memcmp(e->DeviceName, deviceName, 8) != 0) continue;
    // The entry's fields are logged here, before it is freed.
    PADMLogMessage(CORE_MSG_DEBUG, "DeleteEntryFromInterConnectElementLocalList: %s domain %d",
                   Text(e->SerialNumber, sizeof e->SerialNumber).c_str(), e->DomainId);
    *p = e->pNext;
    CoreFree(e);
    return position;
  }
  return -1;
}

InterConnectElementLocalEntry *FindEntryFromInterConnectElementLocalList(const InterConnectElement *e) {
  if (!e) return nullptr;
  // The element's name is compared with the entry's DeviceName; its Name plays no part.
  for (InterConnectElementLocalEntry *p = g_interConnectElementList; p; p = p->pNext)
    if (memcmp(p->DeviceName, e->name, 8) == 0) return p;
  return nullptr;
}

void FreeInterConnectElementLocalList(void) {
  while (InterConnectElementLocalEntry *e = g_interConnectElementList) {
    g_interConnectElementList = e->pNext;
    CoreFree(e);
  }
}

// Lists the switches of a topology that have no entry in the local list.
void GetConnectedSwitch(const TopoHead *head) {
  if (!head) return;
  int number = 0;
  for (const InterConnectElement *e = head->first; e; e = e->next) {
    if (!IsSwitchType(e->type)) continue;
    // Counted before the known switches are skipped, so the number is the position among all
    // switches of this topology: if the first is known, the second is still printed as 2.
    ++number;
    if (FindEntryFromInterConnectElementLocalList(e)) continue;
    Banner("= Connected Switch(es)          =");
    hbacore::EnginePrint("%d - %s", number, TypeText(e->type));
    hbacore::EnginePrint("    World Wide Name          : %s", Wwn(e->name).c_str());
    hbacore::EnginePrint("    Domain ID                : %d (0x%x)", e->domainId, e->domainId);
    hbacore::EnginePrint("    Management ID            : %d", 0);
  }
}

// Returns 1 when there is no element, address or buffer, which is how callers know to leave the
// address out. Just the first management address is used, and the callers here pass a buffer of
// 256 bytes.
int GetSwitchIP(const InterConnectElement *e, char *text) {
  if (!e || !e->addresses || !text) return 1;
  const TopoManagementAddress *m = e->addresses;
  // The precision limits the output to the field, so the address needs no terminator.
  PADMLogMessage(CORE_MSG_DEBUG, "pma name=%.*s", static_cast<int>(sizeof m->address), m->address);
  PADMLogMessage(CORE_MSG_DEBUG, "pma length=%d", m->length);
  if (GetSwitchIPFromMA(reinterpret_cast<const unsigned char *>(m), text) == 1) {
    PADMLogMessage(CORE_MSG_DEBUG, "GetSwitchIP: Unable to get IP address of the switch!");
    return 0;
  }
  // Every '/' goes.
  char *out = text;
  // The text is compacted in place: the write position does not overtake the read position, so
  // "/a/b" becomes "ab" without a second buffer.
  for (const char *in = text; *in; ++in)
    if (*in != '/') *out++ = *in;
  *out = '\0';
  return 0;
}

}  // extern "C"
