// The record of a port's NVMe boot configuration commit, and its settling.
#include "nvram/NVMeBootCommit.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/AdapterChangeLock.h"
#include "core/AtomicFile.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/DeviceEnumeration.h"
#include "core/PortIdentity.h"
#include "core/UpdateRecords.h"
#include "flash/FlashRegion.h"
#include "flash/NvramCheck.h"
#include "flash/RegionJournal.h"
#include "nvram/HbaParams.h"
#include "nvram/NVMeBootParams.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

// "ZNBC", then the version of the layout below. The record ends in the
// digest (CRC-32) of every byte before it. Version 1 (the same layout
// without the digest) is what earlier builds wrote; it is read as written.
constexpr uint8_t kSignature[4] = {'Z', 'N', 'B', 'C'};
constexpr uint32_t kVersion = 2;
constexpr uint32_t kUnsealedVersion = 1;
constexpr uint32_t kPartNvram = 1, kPartRegion = 2;
// Signature, version, the port's name, the parts.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;
constexpr size_t kDigestSize = 4;
// The largest part a record holds: an NVRAM image, an NVMe boot region.
constexpr uint32_t kNvramLimit = 512;
constexpr uint32_t kRegionLimit = 1u << 20;
constexpr size_t kRecordLimit = kHeaderSize + 8 + kNvramLimit + 12 + kRegionLimit + kDigestSize;
constexpr uint32_t kResetDisabled = 0x20000100u;
// Each put-back is tried this many times, each read back.
constexpr int kPutBackTries = 3;

// A put-back of this process's commit did not take (since
// ForgetNVMeBootNotPutBack).
std::atomic<bool> gNotPutBack{false};

// Why the last settling of a record left it (for the texts).
std::string gLeft;

void Put32(std::string &out, uint32_t v) {
  uint8_t b[4];
  PutLe32(b, v);
  out.append(reinterpret_cast<const char *>(b), sizeof b);
}

bool SamePort(const SDMDevice *d, const uint8_t *wwpn) { return d && memcmp(sdm::Wwpn(d), wwpn, 8) == 0; }

// The commit open in this process.
struct Open {
  NVMeBootRecord record;
  std::string path;
};
Open *gOpen = nullptr;

// The record written whole (synced, then renamed into place over the one
// before) and its folder synced: the name survives a power loss with the
// record.
bool Save(const std::string &path, const NVMeBootRecord &record) {
  return SaveRecord(path, EncodeNVMeBootRecord(record), FolderOf(path) + "/.nvmeboot.XXXXXX", RecordSave::kReplace,
                    "NVMeBootCommit");
}

bool Remove(const std::string &path) { return RemoveRecord(path, "NVMeBootCommit"); }

// A file at the record's name that is no usable record is renamed aside
// (never followed nor dropped) and named on standard error, the adapter
// noted as holding part of a commit; nothing of it is written. False when it
// cannot be renamed: it stays, and no commit of the adapter runs over it.
bool KeepAside(const SDMDevice *device, const std::string &path, const char *why) {
  const std::string aside = SetAsideRecord(path);
  if (!aside.empty()) {
    PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: %s (%s) is kept aside as %s", path.c_str(), why, aside.c_str());
    NoteIncompleteUpdate(device, path,
                         FormatText("The record of an interrupted NVMe boot configuration commit of HBA %u (%s) "
                                    "cannot be used (%s); it is kept as %s. Run set again to complete the port's "
                                    "configuration.",
                                    device->Instance, path.c_str(), why, aside.c_str()));
    return true;
  }
  const int err = errno;
  PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: %s (%s) could not be kept aside (%s)", path.c_str(), why,
                 strerror(err));
  NoteIncompleteUpdate(device, path,
                       FormatText("The record of an interrupted NVMe boot configuration commit of HBA %u (%s) cannot "
                                  "be used (%s) and cannot be set aside (%s); no NVMe boot configuration of the "
                                  "adapter is committed until it is removed.",
                                  device->Instance, path.c_str(), why, strerror(err)));
  return false;
}

// The record at path: a regular file of this user, no larger than a record
// can be, holding a whole record.
RecordLoad Read(const std::string &path, NVMeBootRecord *record) {
  std::vector<uint8_t> bytes;
  const RecordLoad load = LoadRecord(path, kRecordLimit, false, bytes, "NVMeBootCommit");
  if (load != RecordLoad::kFound) return load;
  return DecodeNVMeBootRecord(bytes.data(), bytes.size(), record) ? RecordLoad::kFound : RecordLoad::kUnusable;
}

// The part's bytes before written back into the region the port's block is
// read from now (the region recorded, or on two copies the other copy,
// which the commit wrote), each write read back, up to three times.
bool PutRegionBack(SDMDevice *device, const NVMeBootRecord &r) {
  uint32_t code = 0;
  std::vector<uint8_t> now;
  const uint32_t read = ReadNVMeBootRegionInUse(device, &code, now);
  if (read == 0 && now == r.regionBefore) return true;
  uint32_t size = 0;
  if (!IsNVMeBootRegion(device, code) || GetOptionROMRegionSize(device, code, &size) != 0 ||
      size != r.regionBefore.size()) {
    PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: region 0x%x is not the NVMe boot region recorded", code);
    return false;
  }
  const bool back = RewriteRegion(device, code, r.regionBefore, [device](uint32_t c, uint8_t *data, uint32_t n) {
    uint16_t reset = 0;
    return AppUpdateOptionRomEx3(device, data, c, n, &reset);
  });
  PADMLogMessage(back ? CORE_MSG_DEBUG : CORE_MSG_ERROR, "NVMeBootCommit: region 0x%x %s", code,
                 back ? "holds its previous contents again" : "could not be given its previous contents");
  return back;
}

// The port's NVRAM image before committed again (each commit read back, up
// to three times) and taken by the adapter.
bool PutNvramBack(SDMDevice *device, const NVMeBootRecord &r) {
  const uint32_t size = static_cast<uint32_t>(r.nvramBefore.size());
  if (ReadNvramForChange(device, false) && memcmp(device->DeviceCurrentNVRAM, r.nvramBefore.data(), size) == 0)
    return true;
  uint32_t st = 0;
  bool back = false;
  for (int attempt = 1; attempt <= kPutBackTries && !back; ++attempt) {
    back = CommitNvramImage(device, r.nvramBefore.data(), size, &st) == NvramCommit::kDone;
    if (!back)
      PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: the NVRAM of HBA %u not given its previous image (try %d: 0x%x)",
                     device->Instance, attempt, st);
  }
  if (!back) return false;
  st = SDReloadNvramAndInitFw(device->DeviceHandle, 0);
  if (st != 0 && st != kResetDisabled)
    PADMLogMessage(CORE_MSG_DEBUG, "NVMeBootCommit: SDReloadNvramAndInitFw failed (0x%x): taken at the next reboot",
                   st);
  if (!ReadNvramForChange(device, false)) memcpy(device->DeviceCurrentNVRAM, r.nvramBefore.data(), size);
  // A record read from the image the change started from is read from it
  // again: a commit of it again writes its changes.
  RememberDecodedNvram(device, r.nvramBefore.data(), size);
  PADMLogMessage(CORE_MSG_DEBUG, "NVMeBootCommit: the NVRAM of HBA %u holds its previous image again",
                 device->Instance);
  return true;
}

// What a part of the record holds now: its bytes before, what the commit
// wrote, something else, or nothing that could be read.
enum class Holds { kBefore, kAfter, kOther, kUnread };

Holds NvramHolds(SDMDevice *device, const NVMeBootRecord &r) {
  if (!ReadNvramForChange(device, false)) return Holds::kUnread;
  const uint8_t *now = device->DeviceCurrentNVRAM;
  if (memcmp(now, r.nvramBefore.data(), r.nvramBefore.size()) == 0) return Holds::kBefore;
  return RecordDigest(now, r.nvramBefore.size()) == r.nvramAfter ? Holds::kAfter : Holds::kOther;
}

Holds RegionHolds(SDMDevice *device, const NVMeBootRecord &r) {
  uint32_t code = 0;
  std::vector<uint8_t> now;
  if (ReadNVMeBootRegionInUse(device, &code, now) != 0) return Holds::kUnread;
  if (now == r.regionBefore) return Holds::kBefore;
  return RecordDigest(now.data(), now.size()) == r.regionAfter ? Holds::kAfter : Holds::kOther;
}

// Settles a record of the device's port: true when its parts hold their
// bytes before again and it is removed, or the commit had written both
// parts (done). After a kill (afterKill), a record whose parts all hold the
// new is done; and the NVRAM image, written first, holding neither its
// bytes before nor the new ones while the region was being written (it
// holds other bytes than before) means another change came after the kill
// or the record is not what was written: the record is out of date, set
// aside without a write. With the region as before, the NVRAM was cut in
// its own write, the commit's or a put-back's (the region is put back
// first): it is put back. (The part written last may be cut in its middle:
// it is put back whatever it holds.) Within a commit every part written or
// tried is put back. A record of an earlier build, which carries no digest,
// writes nothing: it is dropped when every part holds its bytes before, done
// when both hold the new, and set aside otherwise.
bool Settle(SDMDevice *device, const std::string &path, const NVMeBootRecord &r, bool afterKill) {
  if (afterKill) {
    const Holds nvram = r.nvram ? NvramHolds(device, r) : Holds::kBefore;
    const Holds region = r.region ? RegionHolds(device, r) : Holds::kBefore;
    if (nvram == Holds::kUnread || region == Holds::kUnread) {
      PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: HBA %u could not be read: %s stays", device->Instance,
                     path.c_str());
      gLeft = "the port's NVRAM or its NVMe boot entries cannot be read";
      return false;
    }
    if (r.nvram && r.region && nvram == Holds::kAfter && region == Holds::kAfter) {
      PADMLogMessage(CORE_MSG_DEBUG, "NVMeBootCommit: the commit of HBA %u had written both parts: done",
                     device->Instance);
      if (!Remove(path)) return false;
      EndIncompleteUpdate(device, path);
      return true;
    }
    if (!r.sealed) {
      if (nvram == Holds::kBefore && region == Holds::kBefore) {
        PADMLogMessage(CORE_MSG_DEBUG, "NVMeBootCommit: the commit of HBA %u had written nothing", device->Instance);
        return Remove(path);
      }
      // Bytes before that no digest vouches for are not written back.
      return KeepAside(device, path, "written by an earlier build without a digest: what it would put back is not "
                                     "confirmed by the adapter");
    }
    if (r.nvram && r.region && nvram == Holds::kOther && region != Holds::kBefore) {
      PADMLogMessage(CORE_MSG_DEBUG,
                     "NVMeBootCommit: the NVRAM of HBA %u was changed after its commit was cut: %s is out of date",
                     device->Instance, path.c_str());
      return KeepAside(device, path,
                       "out of date: the port's NVRAM holds neither what it kept nor what its commit wrote");
    }
  }
  // Each part that does not hold its bytes before gets them back.
  const bool region = !r.region || PutRegionBack(device, r);
  const bool nvram = !r.nvram || PutNvramBack(device, r);
  if (!region || !nvram) {
    PADMLogMessage(CORE_MSG_ERROR, "NVMeBootCommit: the commit of HBA %u could not be undone: %s stays",
                   device->Instance, path.c_str());
    gLeft = !region ? "its NVMe boot entries could not be put back" : "the port's NVRAM could not be put back";
    return false;
  }
  return Remove(path);
}

// Why a whole record at path is of no use, or nullptr (*device its port): a
// record may write only what a commit of the adapter it is named by writes,
// the NVRAM image of one of its ports and its NVMe boot entries' region,
// each at its size.
const char *Unfit(const std::string &path, const NVMeBootRecord &record, SDMDevice **device) {
  *device = FindDeviceInDeviceListByDeviceWWPN(record.wwpn);
  if (!*device) return "a port the host does not have";
  if (NVMeBootCommitPath(*device) != path) return "a port of another adapter";
  if (record.nvram && record.nvramBefore.size() != HbaNvramSize(*device)) return "an image of another size";
  if (record.region) {
    uint32_t size = 0;
    if (!IsNVMeBootRegion(*device, record.regionCode)) return "a region other than the NVMe boot entries'";
    // (A layout that cannot be read leaves the record for the next command.)
    if (GetOptionROMRegionSize(*device, record.regionCode, &size) == 0 && size != record.regionBefore.size())
      return "a region of another size";
  }
  return nullptr;
}

bool SettleRecordAt(SDMDevice *port, const std::string &path, bool shared);
bool SettleHeld(SDMDevice *port, const std::string &path, bool shared);

// Settles the record the adapter of `port` has, under its change lock:
// false when a record stays (nothing may be written); one that could not be
// settled is named (the adapter noted as holding part of a commit).
bool SettleRecordOf(SDMDevice *port, bool shared = false) {
  const std::string path = NVMeBootCommitPath(port);
  gLeft.clear();
  const bool settled = SettleRecordAt(port, path, shared);
  if (!settled && !gLeft.empty())
    NoteIncompleteUpdate(port, path,
                         FormatText("The record of an interrupted NVMe boot configuration commit of HBA %u (%s) could "
                                    "not be settled (%s); the port may hold part of the new configuration. Run set "
                                    "again to complete it.",
                                    port->Instance, path.c_str(), gLeft.c_str()));
  return settled;
}

bool SettleRecordAt(SDMDevice *port, const std::string &path, bool shared) {
  NVMeBootRecord record;
  switch (Read(path, &record)) {
    case RecordLoad::kNone: return true;
    case RecordLoad::kUnusable: return KeepAside(port, path, "not a whole record");
    case RecordLoad::kFound: break;
  }
  if (shared) return KeepAside(port, path, "its name is that of more than one adapter");
  SDMDevice *device = nullptr;
  if (const char *why = Unfit(path, record, &device)) return KeepAside(port, path, why);
  PADMLogMessage(CORE_MSG_DEBUG, "NVMeBootCommit: settling %s (HBA %u)", path.c_str(), device->Instance);
  return Settle(device, path, record, true);
}

// Records one part of the open commit of the device's port: fill makes the
// record with the part, which is written whole before it counts.
bool RecordPart(const SDMDevice *device, const std::function<void(NVMeBootRecord &)> &fill) {
  Open *o = gOpen;
  if (!o || !SamePort(device, o->record.wwpn)) return true;
  NVMeBootRecord next = o->record;
  fill(next);
  if (!Save(o->path, next)) {
    // Said here, whichever of the two writes asked: the answer of the set is
    // a failure with nothing written.
    SayNVMeBootCommitNotRecorded(device);
    return false;
  }
  o->record = next;
  return true;
}

}  // namespace

std::string NVMeBootCommitPath(const SDMDevice *device) {
  char serial[32] = {0};
  GetAdapterSerialNoFromAPIs(device, serial);
  // The serial number as hexadecimal text: any byte of it makes a name.
  std::string name;
  for (size_t i = 0; i < sizeof serial && serial[i]; ++i) {
    char hex[3];
    snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(serial[i]));
    name += hex;
  }
  return RecordPathOf("nvmeboot-" + name + ".pending");
}

std::string EncodeNVMeBootRecord(const NVMeBootRecord &r) {
  std::string out;
  PutRecordHead(out, kSignature, kVersion);
  out.append(reinterpret_cast<const char *>(r.wwpn), 8);
  Put32(out, (r.nvram ? kPartNvram : 0) | (r.region ? kPartRegion : 0));
  if (r.nvram) {
    Put32(out, static_cast<uint32_t>(r.nvramBefore.size()));
    Put32(out, r.nvramAfter);
    out.append(reinterpret_cast<const char *>(r.nvramBefore.data()), r.nvramBefore.size());
  }
  if (r.region) {
    Put32(out, r.regionCode);
    Put32(out, static_cast<uint32_t>(r.regionBefore.size()));
    Put32(out, r.regionAfter);
    out.append(reinterpret_cast<const char *>(r.regionBefore.data()), r.regionBefore.size());
  }
  // Last, the digest of everything before it.
  SealRecord(out);
  return out;
}

namespace {

// The record's parts from bytes of the given version, its digest (if any)
// already taken off.
bool DecodeParts(const uint8_t *bytes, size_t length, uint32_t version, NVMeBootRecord *record) {
  uint32_t found = 0;
  if (length < kHeaderSize || !RecordHead(bytes, length, kSignature, &found) || found != version) return false;
  NVMeBootRecord r;
  memcpy(r.wwpn, bytes + 8, 8);
  const uint32_t parts = Le32(bytes + 16);
  if (parts & ~(kPartNvram | kPartRegion)) return false;
  size_t at = kHeaderSize;
  if (parts & kPartNvram) {
    if (length - at < 8) return false;
    const uint32_t size = Le32(bytes + at);
    r.nvramAfter = Le32(bytes + at + 4);
    at += 8;
    if (size == 0 || size > kNvramLimit || length - at < size) return false;
    r.nvram = true;
    r.nvramBefore.assign(bytes + at, bytes + at + size);
    at += size;
  }
  if (parts & kPartRegion) {
    if (length - at < 12) return false;
    r.regionCode = Le32(bytes + at);
    const uint32_t size = Le32(bytes + at + 4);
    r.regionAfter = Le32(bytes + at + 8);
    at += 12;
    if (size == 0 || size > kRegionLimit || length - at < size) return false;
    r.region = true;
    r.regionBefore.assign(bytes + at, bytes + at + size);
    at += size;
  }
  if (at != length) return false;
  *record = std::move(r);
  return true;
}

}  // namespace

bool DecodeNVMeBootRecord(const uint8_t *bytes, size_t length, NVMeBootRecord *record) {
  if (!bytes || !record) return false;
  // The digest is checked before anything else is read: bytes whose digest
  // does not add up are only a record of an earlier build, which had none.
  const bool sealed = length >= kHeaderSize + kDigestSize && RecordSealed(bytes, length);
  if (sealed && DecodeParts(bytes, length - kDigestSize, kVersion, record)) return true;
  if (!DecodeParts(bytes, length, kUnsealedVersion, record)) return false;
  record->sealed = false;
  return true;
}

NVMeBootCommit::NVMeBootCommit(SDMDevice *device) : device_(device) {
  if (!device || gOpen) return;
  if (!SettleRecordOf(device)) return;
  gOpen = new Open;
  gOpen->path = NVMeBootCommitPath(device);
  memcpy(gOpen->record.wwpn, sdm::Wwpn(device), 8);
  ready_ = open_ = true;
}

NVMeBootCommit::~NVMeBootCommit() {
  if (!open_) return;
  delete gOpen;
  gOpen = nullptr;
}

void NVMeBootCommit::Done() {
  if (!open_) return;
  if (gOpen->record.nvram || gOpen->record.region) Remove(gOpen->path);
  // Both parts hold the new configuration: what an interrupted commit left
  // set aside no longer tells of the adapter.
  EndIncompleteUpdate(device_, gOpen->path);
  delete gOpen;
  gOpen = nullptr;
  open_ = false;
}

bool NVMeBootCommit::PutBack() {
  if (!open_) return false;
  const NVMeBootRecord record = gOpen->record;
  const std::string path = gOpen->path;
  delete gOpen;
  gOpen = nullptr;
  open_ = false;
  if (!record.nvram && !record.region) return true;
  if (Settle(device_, path, record, false)) return true;
  gNotPutBack = true;
  return false;
}

void SayNVMeBootCommitNotRecorded(const SDMDevice *device) {
  if (!device) return;
  fprintf(stderr, "The NVMe boot configuration commit of HBA %u cannot be recorded at %s; nothing was written.\n",
          device->Instance, NVMeBootCommitPath(device).c_str());
}

bool NVMeBootNotPutBack() { return gNotPutBack.load(); }

void ForgetNVMeBootNotPutBack() { gNotPutBack = false; }

bool RecordNVMeBootNvram(const SDMDevice *device, const uint8_t *before, const uint8_t *after, uint32_t size) {
  if (size == 0 || size > kNvramLimit) return !gOpen || !SamePort(device, gOpen->record.wwpn);
  return RecordPart(device, [&](NVMeBootRecord &r) {
    // A second write of the commit keeps the image it started from.
    if (!r.nvram) r.nvramBefore.assign(before, before + size);
    r.nvram = true;
    r.nvramAfter = RecordDigest(after, size);
  });
}

bool RecordNVMeBootRegion(const SDMDevice *device, uint32_t region, const uint8_t *before, const uint8_t *after,
                          uint32_t size) {
  if (size == 0 || size > kRegionLimit) return !gOpen || !SamePort(device, gOpen->record.wwpn);
  return RecordPart(device, [&](NVMeBootRecord &r) {
    if (!r.region) {
      r.regionCode = region;
      r.regionBefore.assign(before, before + size);
    }
    r.region = true;
    r.regionAfter = RecordDigest(after, size);
  });
}

void SettleNVMeBootCommitAtStart(SDMDevice *port, bool shared) {
  if (!port || gOpen) return;
  const std::string path = NVMeBootCommitPath(port);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && SettleHeld(port, path, shared)) return;
  // Records set aside before (this command's among them) keep the adapter
  // noted until a commit of it completes.
  for (const std::string &name : SetAsideFrom(path))
    NoteIncompleteUpdate(port, path,
                         FormatText("HBA %u holds an incomplete NVMe boot configuration commit: the record of its "
                                    "interrupted commit is kept as %s. Run set again to complete the port's "
                                    "configuration.",
                                    port->Instance, name.c_str()));
}

namespace {

// Settles the record at path under the adapter's change lock when it is
// free at once: true when the lock was held elsewhere (nothing looked at).
bool SettleHeld(SDMDevice *port, const std::string &path, bool shared) {
  return !WithFreeChangeLock(port, "NVMeBootCommit", path, [&] { SettleRecordOf(port, shared); });
}

}  // namespace

namespace {

// Every command settles the adapters' records at its start
// (core/UpdateRecords.h); the record's name is its serial number's alone.
void SettleAtStart(SDMDevice *port, bool shared, bool listed) {
  if (listed) SettleNVMeBootCommitAtStart(port, shared);
}
const bool kSettleRegistered =
    (RegisterRecordSettle(RecordKind::kNVMeBootCommit, RecordSettle{SettleAtStart, nullptr}), true);

}  // namespace

}  // namespace hbacore
