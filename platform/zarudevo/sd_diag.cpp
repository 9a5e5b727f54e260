// Link diagnostics of the stand-in: the loopback and maximum-I/O requests,
// answered from the port's `loopback_status` key, and the targets' SCSI
// buffers that WRITE BUFFER and READ BUFFER reach.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "platform/zarudevo/port_call.h"
#include "platform/zarudevo/scsi_model.h"
#include "platform/zarudevo/zarudevo.h"

using namespace zarudevo;

namespace {

constexpr uint32_t kBufferSize = 128;
constexpr uint8_t kDataMode = 0x02;
// Choices of the target key `rw_buffer`, in the key table's order.
enum : uint64_t { kEcho = 0, kCorrupt = 1, kUnsupported = 2 };

ScsiOutcome checkCondition(uint8_t key, uint8_t asc, uint8_t ascq) {
  ScsiOutcome o;
  o.status = SD_STATUS_CHECK_CONDITION;
  o.sense = true;
  o.key = key;
  o.asc = asc;
  o.ascq = ascq;
  return o;
}

// The targets' buffers of this process, by target port name.
std::map<std::array<uint8_t, 8>, std::array<uint8_t, kBufferSize>> &buffers() {
  static std::map<std::array<uint8_t, 8>, std::array<uint8_t, kBufferSize>> b;
  return b;
}

// Echoes the payload and fills the status from `loopback_status`:
// result[,crc,disparity,frame length].
uint32_t answerLoopback(const PortView &v, const uint8_t *payload, uint32_t length, uint8_t *response,
                        uint32_t responseLength, SdLoopbackStatus *status) {
  if ((!payload && length) || (!response && responseLength)) return SD_STATUS_INVALID_PARAMETER;
  if (responseLength && length) std::memcpy(response, payload, std::min(length, responseLength));
  if (!status) return SD_STATUS_OK;
  const Value *value = v.get("loopback_status");
  std::vector<uint32_t> words = value ? value->list : std::vector<uint32_t>{};
  words.resize(4, 0);
  status->TestResult = static_cast<uint16_t>(value && !value->list.empty() ? words[0] : 1);
  status->CrcErrors = static_cast<uint16_t>(words[1]);
  status->DisparityErrors = static_cast<uint16_t>(words[2]);
  status->FrameLengthErrors = static_cast<uint16_t>(words[3]);
  return SD_STATUS_OK;
}

}  // namespace

namespace zarudevo {

ScsiOutcome bufferCommand(const PortView &port, const Target &t, const uint8_t *cdb, uint32_t cdbLength,
                          const uint8_t *dataOut, uint32_t dataOutLength) {
  if (cdbLength < 10) return checkCondition(0x5, 0x20, 0x00);
  if (t.section.number("rw_buffer", kEcho) == kUnsupported) return checkCondition(0x5, 0x20, 0x00);
  uint32_t length = static_cast<uint32_t>(cdb[6]) << 16 | cdb[7] << 8 | cdb[8];
  if ((cdb[1] & 0x1F) != kDataMode || length > kBufferSize) return checkCondition(0x5, 0x24, 0x00);
  std::array<uint8_t, 8> key{};
  targetWwpn(port, t, key.data());
  auto &buffer = buffers()[key];
  ScsiOutcome o;
  if (cdb[0] == 0x3B) {
    if (dataOutLength < length || (!dataOut && length)) return checkCondition(0x5, 0x24, 0x00);
    if (length) std::memcpy(buffer.data(), dataOut, length);
    return o;
  }
  o.allocation = length;
  o.data.copy(buffer.data(), length);
  if (!o.data.empty() && t.section.number("rw_buffer", kEcho) == kCorrupt) o.data[0] = static_cast<uint8_t>(~o.data[0]);
  return o;
}

}  // namespace zarudevo

extern "C" uint32_t SDRunDiagLoopbackEx(uint32_t handle, uint32_t, uint32_t, const uint8_t *payload, uint32_t length,
                                        uint8_t *response, uint32_t responseLength, uint16_t,
                                        SdLoopbackStatus *status) {
  return runPortCall(handle, "SDRunDiagLoopbackEx", [&](const PortView &v) {
    return answerLoopback(v, payload, length, response, responseLength, status);
  });
}

extern "C" uint32_t SDDiagIO(uint32_t handle, const uint8_t *payload, uint32_t length, uint8_t *response,
                             uint32_t responseLength, uint32_t, uint16_t, uint32_t) {
  return runPortCall(handle, "SDDiagIO", [&](const PortView &v) {
    return answerLoopback(v, payload, length, response, responseLength, nullptr);
  });
}
