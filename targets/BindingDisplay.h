// The persistent binding tables of adapter ports: which discovered targets
// are bound and to which target id, as text or XML.
#pragma once

#include <string>

#include "core/SdmDevice.h"

extern "C" {

// One port, or every Fibre Channel port when the device is NULL.
int DisplayTargetPersistBinding(SDMDevice *device);
// The table of one port from its binding list: 0, or 8 for no device.
int retrieveTargetPersistentDataSpecificHBA(SDMDevice *device);
// Tables from the persistent device list; they also give the discovered
// targets their persistent ids.
int retrieveTargetPersistentDataSpecificHBAOld(SDMDevice *device);
int GetTargetPersistentData(SDMDevice *device);

}  // extern "C"

namespace hbacore {
// Vendor, a blank and product of the target's INQUIRY data, leading blanks
// removed; a NUL ends either part.
std::string TargetInquiryText(const SDMTarget *target);
}  // namespace hbacore
