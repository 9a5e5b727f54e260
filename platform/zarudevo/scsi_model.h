// The SCSI target model: how a simulated remote port answers TEST UNIT
// READY, INQUIRY (standard, VPD pages 0x00, 0x80 and 0x83), REPORT LUNS and
// READ CAPACITY (10) and (16), with the sense data of check conditions.
//
// NVMe remote ports answer the same commands with their namespaces as LUNs
// (namespace id = LUN number), as a SCSI translation layer presents them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/host_state.h"
#include "platform/zarudevo/zarudevo.h"

namespace zarudevo {

// Response data of a command: held in place up to a size that covers every
// reply but long LUN lists, so that a command needs no heap.
class ScsiData {
 public:
  ScsiData() = default;
  ScsiData(const ScsiData &o) { copy(o.data(), o.size()); }
  ScsiData &operator=(const ScsiData &o) {
    if (this != &o) copy(o.data(), o.size());
    return *this;
  }
  // A moved reply hands its heap over and copies only the bytes it has.
  ScsiData(ScsiData &&o) noexcept { take(o); }
  ScsiData &operator=(ScsiData &&o) noexcept {
    if (this != &o) take(o);
    return *this;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t *data() const { return size_ <= kInPlace ? inPlace_ : heap_.data(); }
  uint8_t *data() { return size_ <= kInPlace ? inPlace_ : heap_.data(); }
  uint8_t &operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  // Makes the data `n` bytes of zero and returns them.
  uint8_t *zeroed(size_t n) {
    uint8_t *d = sized(n);
    if (n) std::memset(d, 0, n);
    return d;
  }
  void fill(size_t n, uint8_t v) {
    uint8_t *d = sized(n);
    if (n) std::memset(d, v, n);
  }
  void copy(const uint8_t *from, size_t n) {
    uint8_t *d = sized(n);
    if (n) std::memcpy(d, from, n);
  }

 private:
  // Makes the data `n` bytes long, their values left to the caller to write.
  uint8_t *sized(size_t n) {
    size_ = n;
    if (n > kInPlace) {
      heap_.resize(n);
      return heap_.data();
    }
    heap_.clear();
    return inPlace_;
  }
  void take(ScsiData &o) {
    size_ = o.size_;
    heap_ = std::move(o.heap_);
    if (size_ <= kInPlace && size_) std::memcpy(inPlace_, o.inPlace_, size_);
    o.size_ = 0;
    o.heap_.clear();
  }

  static constexpr size_t kInPlace = 256;
  size_t size_ = 0;
  uint8_t inPlace_[kInPlace];
  std::vector<uint8_t> heap_;
};

// The outcome of one command: a status (SD_STATUS_*), the whole response
// data the command has (before any allocation length), and for a check
// condition its sense triple.
struct ScsiOutcome {
  uint32_t status = SD_STATUS_OK;
  ScsiData data;
  uint32_t allocation = 0;  // allocation length of the CDB
  bool sense = false;
  uint8_t key = 0, asc = 0, ascq = 0;
};

// Name of the command a CDB carries for fault scripts: "TestUnitReady",
// "Inquiry", "ReportLuns", "ReadCapacity", or null.
const char *scsiCommandName(const uint8_t *cdb, uint32_t cdbLength);

// Runs a command on a logged-in target; no fault script is consulted.
ScsiOutcome executeScsi(const PortView &port, const Target &target, uint16_t lun, const uint8_t *cdb,
                        uint32_t cdbLength, const uint8_t *dataOut = nullptr, uint32_t dataOutLength = 0);

// The target an address names among the port's logged-in targets (by port
// WWN or port id); null when none.
const Target *targetAt(const PortView &port, const SdScsiAddress &address);

// Fault script of a SCSI command on (port, target, LUN): the LUN's section,
// the target's, the port's, the adapter's; in each the command's name first,
// then the call's. A counted fault uses up one answer.
FaultHit takeScsiFault(Fleet &fleet, const PortRef &ref, const Target *target, uint16_t lun, const char *command,
                       const char *call, bool *changed);

// Fixed-format sense data (18 bytes) into a caller's buffer of `size` bytes.
void writeSense(uint8_t *sense, uint32_t size, uint8_t key, uint8_t asc, uint8_t ascq);

// Runs one pass-through command through the whole frame: handle check,
// target lookup, fault script, the model, and delivery into the caller's
// buffers (bounded by dataInLength and senseLength). `truncated` tells
// whether the response was longer than the allocation length.
uint32_t runScsiCall(uint32_t handle, const char *call, const SdScsiAddress *address, const uint8_t *cdb,
                     uint32_t cdbLength, uint8_t *dataIn, uint32_t dataInLength, uint8_t *sense,
                     uint32_t senseLength, bool *truncated, const uint8_t *dataOut = nullptr,
                     uint32_t dataOutLength = 0);

// WRITE BUFFER and READ BUFFER (data mode 2) on a target's 128-byte buffer,
// kept for the life of the process; the target's `rw_buffer` key says how
// it answers.
ScsiOutcome bufferCommand(const PortView &port, const Target &target, const uint8_t *cdb, uint32_t cdbLength,
                          const uint8_t *dataOut, uint32_t dataOutLength);

}  // namespace zarudevo
