// QoS settings of a port, kept as the port's qos_type and qos_value keys.
#include <string>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

extern "C" uint32_t SDGetQoS(uint32_t handle, SdQosRecord *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCall(handle, "SDGetQoS", [&](const PortView &v) {
    if (record->Length < SD_QOS_RECORD_SIZE) {
      record->Length = SD_QOS_RECORD_SIZE;
      return SD_STATUS_BUFFER_TOO_SMALL;
    }
    record->QosType = static_cast<uint32_t>(v.port->section.number("qos_type", SD_QOS_BY_PRIORITY));
    record->QosValue = static_cast<uint32_t>(v.port->section.number("qos_value", 0));
    record->Reserved = 0;
    return SD_STATUS_OK;
  });
}

extern "C" uint32_t SDSetQoS(uint32_t handle, const SdQosRecord *record) {
  if (!record) return SD_STATUS_INVALID_PARAMETER;
  return runPortCallWrite(handle, "SDSetQoS", [&](Fleet &fleet, const PortRef &ref, bool &changed) {
    if (record->Length < SD_QOS_RECORD_SIZE) return SD_STATUS_BUFFER_TOO_SMALL;
    uint32_t limit = record->QosType == SD_QOS_BY_PRIORITY ? 5 : 100;
    if (record->QosType > SD_QOS_BY_BANDWIDTH || record->QosValue > limit) return SD_STATUS_INVALID_PARAMETER;
    Section &s = fleet.adapters[ref.adapter].ports[ref.port].section;
    setValue(s, "qos_type", record->QosType == SD_QOS_BY_PRIORITY ? "priority" : "bandwidth");
    setValue(s, "qos_value", std::to_string(record->QosValue));
    changed = true;
    return SD_STATUS_OK;
  });
}
