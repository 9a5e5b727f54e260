// The frame of every per-port call: handle check, fault script, answer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/zarudevo/call_ref.h"
#include "platform/zarudevo/fleet_model.h"
#include "platform/zarudevo/host_state.h"

namespace zarudevo {

// Handles are 0x1000 + instance; they are valid in the process that opened
// them until closed, and name the port they were opened on wherever a
// virtual port created or deleted since has moved it in the instance order.
constexpr uint32_t kHandleBase = 0x1000;

// Resolves `handle` (SD_STATUS_INVALID_HANDLE when it is not open or its port
// is gone), answers a scripted fault of `call` if there is one, else returns
// what `answer` returns for the port.
uint32_t runPortCall(uint32_t handle, const char *call, CallRef<uint32_t(const PortView &)> answer);

// As runPortCall, for calls that change the simulated host: `answer` gets the
// fleet and the port's place in it and sets `changed` when it changed the
// fleet (which is then written back).
uint32_t runPortCallWrite(uint32_t handle, const char *call,
                          CallRef<uint32_t(Fleet &, const PortRef &, bool &changed)> answer);

// Copies a text into a fixed field, NUL-terminated and zero-filled.
void copyText(char *field, size_t size, const std::string &text);

// Process-local bookkeeping of open handles.
bool handleOpen(uint32_t handle);
void markOpen(uint32_t handle, bool open);
void forgetOpenHandles();

// The port an open handle was opened on: its adapter (place in the fleet)
// and its port index. False for a handle this library did not give out.
bool handleBinding(uint32_t handle, size_t &adapter, uint32_t &portIndex);
// Records the port `handle` is opened on (SDOpenDevice).
void bindHandle(uint32_t handle, size_t adapter, uint32_t portIndex);

// The port behind an open handle in `fleet`: the port it was opened on, at
// whatever instance it is now. False when that port is gone.
bool handlePort(const Fleet &fleet, uint32_t handle, PortRef &ref, PortView &view);

// Process-local bookkeeping of event delivery (SDEnableAen).
bool aenEnabled(uint32_t handle);
void markAen(uint32_t handle, bool enabled);

// Copies a text into a blank-padded field (no terminator), as SCSI and NVMe
// identity fields are written.
inline void padText(void *field, size_t size, std::string_view text) {
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

}  // namespace zarudevo
