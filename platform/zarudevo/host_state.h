// The simulated host's persistent state.
//
// It lives in a state directory (ZARUDEVO_STATE, default /var/lib/zarudevo):
//   state.conf   the fleet in its description form, fault counters included,
//                headed by a "# seed" line naming the fleet it came from
//   blobs/       binary contents the adapters hold (NVRAM images, flash...)
//   lock         flock()ed around every write and every read of a file, so
//                processes take turns; it also holds the state's generation,
//                moved on by every write, and the identity of the fleet file
//                hashed last with its hash (so that an unchanged file is not
//                read again)
// Every write goes to a temporary file in the same directory, unnamed while
// it is written, is synced and then renamed over the old file, so a killed
// process leaves either the old or the new contents and no temporary file.
//
// A process keeps the fleet in memory and reads the state file again only
// when the generation shows that another process wrote it; while it stays,
// calls that only read run without the lock.
//
// The state is seeded on first use from the fleet file named by
// ZARUDEVO_FLEET, else from the built-in default fleet; a fleet file other
// than the one the state came from (other path or other contents) reseeds it.
// A fleet file that cannot be read or parsed, and a state file that is there
// but cannot be read (a symbolic link, not a regular file, unreadable) or
// does not parse, are
// reported once on stderr and leave the state and its blobs as they were; the
// host then offers no adapters. A state on a read-only file system is read;
// its writes fail.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zarudevo/call_ref.h"
#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// What a scripted fault makes a call answer.
struct FaultHit {
  bool hit = false;
  uint32_t status = 0;
  bool sense = false;
  uint8_t senseKey = 0, asc = 0, ascq = 0;
  bool poweroff = false;
  bool torn = false;
  bool driver = false;  // driver status words (status, detail) of a failover command
  uint32_t detail = 0;
};

// Runs `fn` on the current fleet. When `fn` returns true it changed the
// fleet, which is then written back under the state lock; `fn` runs again,
// under the lock, when another process wrote the state meanwhile (what it
// leaves must be that of its last run). On a host without a usable fleet `fn`
// sees an empty one. False when the change could not be written (the state
// directory is read-only, for example): nothing of it was kept.
bool withHost(CallRef<bool(Fleet &)> fn);

// Runs `fn` on the fleet the next call would see, without creating, seeding
// or writing anything but the lock file's record of the fleet file hashed
// (an empty fleet when the host has none).
void peekHost(CallRef<void(const Fleet &)> fn);

// Looks up the fault script of `call` for one port: the port's own section
// first, then its adapter's. A counted fault uses up one answer (persisted).
// Must be called inside withHost on the fleet it was given.
FaultHit takeFault(Fleet &fleet, const PortRef &ref, const char *call, bool *changed);

// Binary contents kept beside the state; names are simple file names.
// readBlob is false for a blob nobody wrote, and also for one that is there
// but cannot be read (not a regular file, ...): that one is reported once on
// stderr, and within a call (BlobReads) the call is marked refused.
bool readBlob(const std::string &name, std::vector<uint8_t> &out);
// The first `max` bytes of a blob (all of it when it is shorter: *got
// tells), read without the rest; false as readBlob.
bool readBlobHead(const std::string &name, uint8_t *out, size_t max, size_t *got);
bool writeBlob(const std::string &name, const std::vector<uint8_t> &data);
bool writeBlob(const std::string &name, const uint8_t *data, size_t size);

// The blobs one call of this thread reads, while the object lives: once a
// blob it reads is refused, every writeBlob of the call fails (nothing is
// written) and refused() is true, so that the call answers a failure rather
// than an answer made without the blob. Calls may nest (the outer call is
// refused with the inner one).
class BlobReads {
 public:
  BlobReads();
  ~BlobReads();
  BlobReads(const BlobReads &) = delete;
  BlobReads &operator=(const BlobReads &) = delete;
  bool refused() const;

 private:
  bool outerActive_, outerRefused_;
};

// The state directory in effect.
std::string stateDirectory();

// Opens a file of the host (flags of open(2), created 0600 with O_CREAT)
// without waiting on what is found at the path: only a regular file is kept
// (-1 with `why` and errno otherwise; a link is refused unless `followLink`).
// The descriptor is blocking and close-on-exec; `st` is its fstat.
int openRegularFile(const std::string &path, int flags, bool followLink, struct stat &st, std::string &why);

namespace testhooks {
// Called after the temporary file is complete and synced, before it is
// renamed into place (a test makes the process die here).
extern void (*beforeRename)(const std::string &tempPath);
// The wall clock in ns since the epoch, as the state judges how long ago a
// fleet file was last changed (null: the system's clock).
extern long long (*wallClock)();
// Forgets what this process holds: the cached state, the messages already
// reported and the open handles (as a newly started program would).
void resetProcessState();
// How often this process read the state file and the fleet file (a fleet
// file known unchanged by its identity is not read), and the target sections
// of a port that a state the library wrote kept unread until a call asked.
struct FileReads {
  uint64_t state = 0;
  uint64_t fleet = 0;
  uint64_t targets = 0;
};
FileReads fileReads();
// Records the state file as it stands as the text the library wrote last
// (as a write of it does), whatever it holds; false when it cannot.
bool keepStateAsWritten();
// How many SDSendScsiInquiryCmdFC calls this process made.
uint64_t inquiryCalls();
}  // namespace testhooks

}  // namespace zarudevo
