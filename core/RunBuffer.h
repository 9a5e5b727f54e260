// Scratch buffers that discovery refills for every port or target: each is
// allocated at its first use and kept for the rest of the run (per thread;
// the failover ones until the discovery ends), and is not cleared between
// uses, since every use reads only what the call that filled it wrote. Pages
// never written are never touched.
#pragma once

#include <cstddef>
#include <cstdint>

enum class RunBufferId {
  LunDataList,      // the port's failover LUN data list
  LunDataReply,     // the driver's reply to the LUN data command
  TargetDataReply,  // the driver's reply to the target data command
  PathReply,        // the driver's reply to the path command
  PathList,         // the path list of one target
  RegionRead,       // a flash region read whole: the multiboot version block's read where the firmware
                    // region does not start the flash
  TargetDataList,   // the port's failover target data list (the fields that the
                    // target data command fills)
  Count
};

// A buffer of at least `size` bytes, or null when it cannot be allocated.
uint8_t *RunBuffer(RunBufferId id, size_t size);

// Frees the calling thread's failover buffers of the discovery (the LUN data,
// target data and path lists and replies), so that they do not stay in memory
// beside the records built after the discovery; a later use allocates again.
void ReleaseDiscoveryRunBuffers();
