// A port's NVMe boot configuration is committed in two writes: the boot
// settings into the port's NVRAM, then the boot entries into the adapter's
// NVMe boot region. Both hold the new configuration, or neither does.
//
// While a commit is open, each of the two writes records what it rewrites
// before it writes: the bytes it read (the port's NVRAM image, the whole
// region in use) and a CRC-32 of what it writes. The record is a file of the
// installation's tmp folder named by the adapter's serial number
// ("nvmeboot-<serial in hex>.pending"), owner-only, written whole (a
// temporary file synced and renamed into place) and ending in a digest
// (CRC-32) of all its bytes, read and written only under the adapter's
// change lock; the folder is synced after every rename and removal of it. A
// write whose record cannot be made is not done.
//
// A commit that fails puts back every part that no longer holds its bytes
// before (and the adapter takes the NVRAM image again), each put-back tried
// three times and read back; one that still does not take keeps the record
// (the next command settles it) and the failure says the adapter holds part
// of the new configuration. One that is killed leaves its record, which the
// next command of the tool on the adapter settles at its initialisation:
// when every part holds what the commit wrote, the record goes; otherwise
// the parts get their bytes before back, and then the record goes.
//
// A record is used only whole: one whose digest does not add up (also any
// file there that is not this tool's record), or that would write anything
// but what a commit of the adapter it is named by writes (the NVRAM image of
// one of its ports, its NVMe boot entries' region, each at its size), or for
// a port the host no longer has, or out of date, is kept aside under its
// name with ".unusable" added (a number after it where that name is taken)
// and nothing of it is written; the adapter then counts as holding part of
// a commit until a commit of it completes, named by every command
// (core/UpdateRecords.h). A record of an earlier build carries no digest: it
// is used only to tell a commit done or never begun, and set aside when it
// would write anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SdmDevice.h"

namespace hbacore {

// The commit of one port's NVMe boot configuration, opened under the
// adapter's change lock, which the caller holds for the commit's life. An
// earlier record of the adapter is settled first.
class NVMeBootCommit {
 public:
  explicit NVMeBootCommit(SDMDevice *device);
  // A commit neither finished nor put back keeps its record.
  ~NVMeBootCommit();
  NVMeBootCommit(const NVMeBootCommit &) = delete;
  NVMeBootCommit &operator=(const NVMeBootCommit &) = delete;

  // False when an earlier record of the adapter could not be settled:
  // nothing may be written.
  bool ready() const { return ready_; }
  // Both writes are done: the record goes.
  void Done();
  // After a failure: the parts written get their bytes before back; true
  // when they hold them (the record then goes).
  bool PutBack();

 private:
  SDMDevice *device_;
  bool ready_ = false;
  bool open_ = false;
};

// Called by the two writes just before they write: while a commit of the
// device's port is open, the part is recorded (its bytes before and a digest
// of after). True when no commit is open or the record is written; false:
// the write must not be done.
bool RecordNVMeBootNvram(const SDMDevice *device, const uint8_t *before, const uint8_t *after, uint32_t size);
bool RecordNVMeBootRegion(const SDMDevice *device, uint32_t region, const uint8_t *before, const uint8_t *after,
                          uint32_t size);

// At initialisation, for one port of each adapter: a record the adapter's
// last commit left (one look at the tmp folder, nothing read from the
// adapter without one) is settled when the adapter's change lock is free at
// once; a lock held elsewhere leaves it to the next command. One at a name
// more than one adapter has (shared) is set aside. Silent but for the
// library log and the line that names a record set aside or not settled,
// and one set aside before. Run for every adapter at initialisation, when
// the tmp folder holds any record, as the settle of the NVMe boot records
// (core/UpdateRecords.h, RecordKind::kNVMeBootCommit).
void SettleNVMeBootCommitAtStart(SDMDevice *port, bool shared = false);

// Says on standard error that a commit of the device's port cannot be
// recorded (its record's folder takes no file): nothing was written.
void SayNVMeBootCommitNotRecorded(const SDMDevice *device);

// A put-back of a commit of this process (since ForgetNVMeBootNotPutBack)
// did not take: the adapter holds part of the new configuration, and the
// record stays for the next command. What the failure says.
bool NVMeBootNotPutBack();
void ForgetNVMeBootNotPutBack();
constexpr const char kNVMeBootNotPutBackText[] =
    "Failed, The adapter holds part of the new configuration; the same set run again completes it";

// The record's file of the device's adapter.
std::string NVMeBootCommitPath(const SDMDevice *device);

// The record's parts, and its bytes and back (false for bytes that are not
// a whole record: a digest that does not add up included; bytes of an
// earlier build's record, which carries none, are read as it wrote them).
struct NVMeBootRecord {
  uint8_t wwpn[8] = {0};
  bool nvram = false;
  std::vector<uint8_t> nvramBefore;
  uint32_t nvramAfter = 0;
  bool region = false;
  uint32_t regionCode = 0;
  std::vector<uint8_t> regionBefore;
  uint32_t regionAfter = 0;
  bool sealed = true;  // false for the bytes of an earlier build's record (no digest)
};
std::string EncodeNVMeBootRecord(const NVMeBootRecord &record);
bool DecodeNVMeBootRecord(const uint8_t *bytes, size_t length, NVMeBootRecord *record);

}  // namespace hbacore
