// The RISC clock stored in an adapter's firmware preload table (the u32 at
// byte 0x58, in MHz; 0 when not set), shown per port or once per adapter.
#pragma once

#include <cstdint>

#include "core/SdmDevice.h"

extern "C" {

enum : uint32_t { FWPRELOAD_RISC_CLOCK_OFFSET = 0x58 };

// The port's header and "RISC Clock (Mhz): <n>" ("*" for 0, "Unknown" when
// the table's signature cannot be taken). 0; 8 no adapter; 121 a family
// without the table; the region's size or read status; 36 a table too small
// to hold the clock or its version; the version's status; 352 no version.
uint32_t GetAdapterCoreSpeedInfo(SDMDevice *adapter);

// Each physical adapter once (consecutive ports with one serial number are
// one adapter). 136 in XML output mode; 8 no adapters; else the last
// failing status, or 0.
uint32_t DisplayAllAdaptersCoreSpeedInfo(void);

}  // extern "C"
