#include "flash/PendingUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "core/AdapterChangeLock.h"
#include "core/AdapterPredicates.h"
#include "core/AtomicFile.h"
#include "core/ChipFamily.h"
#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/CoreStrings.h"
#include "core/PadmPreference.h"
#include "core/UpdateRecords.h"
#include "flash/DualBankSteps.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"
#include "flash/RegionJournal.h"
#include "flash/SwitchWindow.h"
#include "platform/zarudevo/zarudevo.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {

namespace {

// The record's bytes, version 3:
//   the head: "ZDBP", the version, the running and the written set, the
//     update (PendingKind), a zero byte, the count of regions, the scope,
//     and the body's digest (CRC-32 of every byte after the record's
//     digest);
//   each region's note: the order of its write and the digest of what it
//     stores;
//   the record's digest: CRC-32 of the head and the notes;
//   the body: each region's code, the lengths of its contents before and
//     after the update and its flags (the write call in the low byte, bit 8
//     set where the digest of the new contents is not known), then every
//     region's contents before and after, in that order.
// The digest of the body is part of the head, so the record's digest covers
// every byte. A note rewrites the notes and the record's digest (one write
// of at most one sector, the last four bytes the digest).
//
// Version 2 (the in-place records of the round before): the head, then each
// region's code, length, order, digest and write call, its bytes, then the
// flash memo block the written set gets once active; written whole through
// an unnamed file linked at its name, its notes rewritten eight bytes in
// place, no digest of its own. Version 1 (the dual-bank records of the
// release before): the head (the two sets, both 1 or 2), then each region's
// code, length and bytes, always the whole region; written whole through a
// temporary renamed at its name and never changed after. Neither carries a
// digest: they are used only as they were made, whole (every length ending
// exactly where the file does, every field in its range, every region one
// their update writes, at the size their version wrote it), and converted
// to the current version before the settling writes anything.
constexpr uint8_t kSignature[4] = {'Z', 'D', 'B', 'P'};
constexpr uint32_t kVersion = 3;
constexpr size_t kHeadSize = 24;
constexpr size_t kBodyDigestAt = 20;
constexpr size_t kNoteSize = 8;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kDigestUnknown = 0x100;
constexpr uint8_t kKindLast = static_cast<uint8_t>(PendingKind::kOptionRom);
// The notes and the record's digest lie in the first sector.
static_assert(kHeadSize + kPendingRegionsMax * kNoteSize + 4 <= 512, "the head of a record is one sector");

// Version 2: signature, version, sets and two zero bytes, count, memo code
// and length; 20 bytes per region.
constexpr size_t kV2HeadSize = 24;
constexpr size_t kV2EntrySize = 20;
// Version 1: signature, version, sets and two zero bytes, count; 8 bytes
// before each region's bytes.
constexpr size_t kV1HeadSize = 16;
constexpr size_t kV1RegionHeadSize = 8;

// The serial number's part of the file name.
constexpr size_t kSerialLength = 32;

void Put32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void Set32(std::string &out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t Get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool KnownSet(uint8_t set) { return set == 1 || set == 2; }
bool SetsHold(uint8_t running, uint8_t written) {
  return (running == 0 && written == 0) || (KnownSet(running) && KnownSet(written));
}

size_t NotesEnd(size_t count) { return kHeadSize + count * kNoteSize; }
size_t BodyAt(size_t count) { return NotesEnd(count) + 4; }

// The records of the updates under way in this process.
std::mutex gOursMutex;
std::set<std::string> gOurs;

bool Ours(const std::string &path) {
  std::lock_guard<std::mutex> guard(gOursMutex);
  return gOurs.count(path) != 0;
}

bool LayoutSize(const std::vector<RegionEntry> &layout, uint32_t code, uint32_t *size) {
  for (const RegionEntry &e : layout)
    if (e.code == code) {
      *size = e.size;
      return true;
    }
  return false;
}

// The regions, codes, orders and lengths a decoder found: false when they do
// not make a record (a code twice, an order twice, no contents, contents
// after the update of another length than those before).
bool RegionsHold(const std::vector<PendingRegion> &regions) {
  std::set<uint32_t> codes, orders;
  for (const PendingRegion &r : regions) {
    if (r.before.empty() && r.after.empty()) return false;
    if (!r.before.empty() && !r.after.empty() && r.before.size() != r.after.size()) return false;
    if (!codes.insert(r.code).second) return false;
    if (r.order != 0 && !orders.insert(r.order).second) return false;
  }
  return true;
}

bool DecodeV3(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  if (length < kHeadSize + 4) return false;
  const uint32_t count = Get32(bytes + 12);
  if (count > kPendingRegionsMax) return false;
  const size_t body = BodyAt(count);
  if (length < body + count * kEntrySize) return false;
  if (Get32(bytes + NotesEnd(count)) != RecordDigest(bytes, NotesEnd(count)) ||
      Get32(bytes + kBodyDigestAt) != RecordDigest(bytes + body, length - body))
    return false;
  PendingUpdate r;
  r.version = kVersion;
  r.runningSet = bytes[8];
  r.writtenSet = bytes[9];
  if (!SetsHold(r.runningSet, r.writtenSet) || bytes[10] > kKindLast || bytes[11] != 0) return false;
  r.kind = static_cast<PendingKind>(bytes[10]);
  r.scope = Get32(bytes + 16);
  if (r.kind != PendingKind::kRegionUpdate && r.scope != 0) return false;
  size_t at = body + count * kEntrySize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *e = bytes + body + i * kEntrySize;
    const uint8_t *note = bytes + kHeadSize + i * kNoteSize;
    PendingRegion region;
    region.code = Get32(e);
    const uint32_t before = Get32(e + 4), after = Get32(e + 8), flags = Get32(e + 12);
    if ((flags & 0xFF) > static_cast<uint32_t>(PendingCall::kOptionRom) || (flags & ~(kDigestUnknown | 0xFFu)) != 0)
      return false;
    region.call = static_cast<PendingCall>(flags & 0xFF);
    region.digestKnown = (flags & kDigestUnknown) == 0;
    region.order = Get32(note);
    region.digest = Get32(note + 4);
    if (length - at < before || length - at - before < after) return false;
    region.before.assign(bytes + at, bytes + at + before);
    at += before;
    region.after.assign(bytes + at, bytes + at + after);
    at += after;
    r.regions.push_back(std::move(region));
  }
  if (at != length || !RegionsHold(r.regions)) return false;
  *record = std::move(r);
  return true;
}

bool DecodeV2(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  if (length < kV2HeadSize) return false;
  PendingUpdate r;
  r.version = 2;
  r.runningSet = bytes[8];
  r.writtenSet = bytes[9];
  if (!SetsHold(r.runningSet, r.writtenSet) || bytes[10] != 0 || bytes[11] != 0) return false;
  // The in-place records named no update; the dual-bank ones were the
  // first family's.
  r.kind = r.writtenSet ? PendingKind::kDualBank : PendingKind::kNone;
  const uint32_t count = Get32(bytes + 12), memoCode = Get32(bytes + 16), memoLength = Get32(bytes + 20);
  if ((memoCode == 0) != (memoLength == 0) || count > kPendingRegionsMax ||
      count > (length - kV2HeadSize) / kV2EntrySize)
    return false;
  size_t at = kV2HeadSize + static_cast<size_t>(count) * kV2EntrySize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *e = bytes + kV2HeadSize + static_cast<size_t>(i) * kV2EntrySize;
    PendingRegion region;
    region.code = Get32(e);
    const uint32_t size = Get32(e + 4);
    region.order = Get32(e + 8);
    region.digest = Get32(e + 12);
    const uint32_t call = Get32(e + 16);
    if (call > 1 || size == 0 || length - at < size) return false;
    region.call = call ? PendingCall::kPlain : PendingCall::kResetAware;
    region.before.assign(bytes + at, bytes + at + size);
    at += size;
    r.regions.push_back(std::move(region));
  }
  if (length - at != memoLength) return false;
  if (memoCode) {
    // The memo block, which the settling writes once the set is active.
    PendingRegion memo;
    memo.code = memoCode;
    memo.after.assign(bytes + at, bytes + length);
    r.regions.push_back(std::move(memo));
  }
  if (r.regions.size() > kPendingRegionsMax || !RegionsHold(r.regions)) return false;
  *record = std::move(r);
  return true;
}

bool DecodeV1(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  if (length < kV1HeadSize) return false;
  PendingUpdate r;
  r.version = 1;
  r.kind = PendingKind::kDualBank;
  r.runningSet = bytes[8];
  r.writtenSet = bytes[9];
  if (!KnownSet(r.runningSet) || !KnownSet(r.writtenSet) || bytes[10] != 0 || bytes[11] != 0) return false;
  const uint32_t count = Get32(bytes + 12);
  if (count > kPendingRegionsMax) return false;
  size_t at = kV1HeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < kV1RegionHeadSize) return false;
    PendingRegion region;
    region.code = Get32(bytes + at);
    const uint32_t size = Get32(bytes + at + 4);
    at += kV1RegionHeadSize;
    if (size == 0 || length - at < size) return false;
    region.before.assign(bytes + at, bytes + at + size);
    region.digestKnown = false;
    at += size;
    r.regions.push_back(std::move(region));
  }
  if (at != length || !RegionsHold(r.regions)) return false;
  *record = std::move(r);
  return true;
}

// The template of the named temporaries of the adapter's record (where the
// folder has no unnamed files): ".<name without .pending>.XXXXXX".
std::string TemporaryTemplate(const std::string &path) {
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  return FolderOf(path) + "/." + name.substr(0, name.size() - strlen(".pending")) + ".XXXXXX";
}

// Renames the file at the record's name aside (a link or a folder as it
// is, never followed) and names it on standard error (the adapter is noted
// as holding part of an update); why, when given, tells what the record
// cannot be used for.
Settled SetAside(const SDMDevice *device, const std::string &path, const char *why = nullptr) {
  const std::string aside = SetAsideRecord(path);
  if (!aside.empty()) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no usable record (%s): kept as %s", path.c_str(),
                   why ? why : "not a whole record", aside.c_str());
    const std::string cause = why ? std::string(" (") + why + ")" : std::string();
    NoteIncompleteUpdate(device, path,
                         FormatText("The record of an interrupted flash update of HBA %u (%s) cannot be used%s; it is "
                                    "kept as %s. Run the update again to complete the adapter's image.",
                                    device->Instance, path.c_str(), cause.c_str(), aside.c_str()));
    return Settled::kSetAside;
  }
  const int err = errno;
  PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no usable record and cannot be set aside (%s)", path.c_str(),
                 strerror(err));
  NoteIncompleteUpdate(device, path,
                       FormatText("The record of an interrupted flash update of HBA %u (%s) cannot be used and cannot "
                                  "be set aside (%s); no update of the adapter runs until it is removed.",
                                  device->Instance, path.c_str(), strerror(err)));
  return Settled::kNotAside;
}

// Whether the record may be this adapter's: the update it names runs on the
// adapter's family, and every region it names is one that update writes,
// in the adapter's layout, at most as large as the layout has it (a write
// covers the start of its region; the first version kept whole regions).
bool WritesOnlyItsOwn(SDMDevice *device, const PendingUpdate &record, const std::vector<RegionEntry> &layout) {
  const bool varek = CoreIsVarek(device) != 0;
  if ((record.kind == PendingKind::kDualBank) != varek ||
      (record.kind == PendingKind::kDovoSwitch && CoreDeviceFamily(device)->updateFlow != kUpdateFlowDualBankSecond)) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the record of an earlier update of HBA %u is of an update (%u) "
                                   "that does not run on the adapter", device->Instance,
                   static_cast<unsigned>(record.kind));
    return false;
  }
  const bool anyRegion = record.kind == PendingKind::kNone;
  const std::vector<uint32_t> own =
      anyRegion ? std::vector<uint32_t>() : PendingUpdateWrites(record, static_cast<uint16_t>(GetAdapterChipRevision(device)));
  for (const PendingRegion &r : record.regions) {
    const size_t bytes = std::max(r.before.size(), r.after.size());
    uint32_t size = 0;
    const bool inLayout = LayoutSize(layout, r.code, &size) && bytes <= size && (record.version != 1 || bytes == size);
    const bool itsOwn = anyRegion || std::find(own.begin(), own.end(), r.code) != own.end();
    if (inLayout && itsOwn) continue;
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the record of an earlier update of HBA %u names region 0x%x of "
                                   "%zu bytes, %s", device->Instance, r.code, bytes,
                   inLayout ? "which its update does not write" : "which the layout does not hold");
    return false;
  }
  return true;
}

// What a region holds against the record. The region written last (the
// write under way at a cut) may hold part of each: torn.
enum class Holds { kOld, kNew, kBoth, kTorn, kNeither };

Holds Compare(const PendingRegion &r, const std::vector<uint8_t> &now, uint32_t lastOrder) {
  // A region the update writes only once done: its new contents, or not yet.
  if (r.before.empty()) return now == r.after ? Holds::kNew : Holds::kOld;
  const bool old = now == r.before;
  // Without a digest any other contents are the update's.
  if (!r.digestKnown) return old ? Holds::kBoth : Holds::kNew;
  const bool known = !r.after.empty() || r.order != 0;
  const uint32_t digest = r.after.empty() ? r.digest : RecordDigest(r.after.data(), r.after.size());
  const bool fresh = known && RecordDigest(now.data(), now.size()) == digest;
  if (old && fresh) return Holds::kBoth;
  if (old || fresh) return old ? Holds::kOld : Holds::kNew;
  return r.order != 0 && r.order == lastOrder ? Holds::kTorn : Holds::kNeither;
}

bool HoldsNew(Holds h) { return h == Holds::kNew || h == Holds::kBoth; }

// Every region holds what the update writes there (known by its digest).
bool AllNew(const PendingUpdate &record, const std::vector<Holds> &holds) {
  for (size_t i = 0; i < holds.size(); ++i)
    if (!HoldsNew(holds[i]) || !record.regions[i].digestKnown) return false;
  return true;
}

// The set the adapter starts from by a fresh read of both main image status
// regions (whole), as the adapter judges their headers (one the layout lacks
// counts as invalid); 0 when one cannot be read.
uint8_t StartingSet(SDMDevice *device, const std::vector<RegionEntry> &layout) {
  std::vector<uint8_t> regions[2];
  const uint32_t codes[2] = {imagestatus::kMainPrimary, imagestatus::kMainSecondary};
  for (int i = 0; i < 2; ++i) {
    uint32_t size = 0;
    regions[i].assign(IMAGE_STATUS_HEADER_SIZE, 0);
    if (!LayoutSize(layout, codes[i], &size) || size < IMAGE_STATUS_HEADER_SIZE) continue;
    regions[i].resize(size);
    if (SDGetOptionRomEx(device->DeviceHandle, 0, regions[i].data(), size, codes[i]) != 0) return 0;
  }
  AdapterFlashActiveRegions now;
  memset(&now, 0, sizeof now);
  imagestatus::DecideActiveRegions(CoreGetVCXType(device), regions[0].data(), regions[1].data(), nullptr, nullptr,
                                   &now);
  return now.ActiveGlobalRegions;
}

// The settling's writes, as the update wrote each region.
RegionJournal::Write WriterOf(SDMDevice *device, PendingCall call, uint16_t *reset) {
  return [device, call, reset](uint32_t code, uint8_t *data, uint32_t size) -> uint32_t {
    switch (call) {
      case PendingCall::kPlain: return AppUpdateOptionRomEx(device, data, code, size, 0);
      case PendingCall::kOptionRom: return SDUpdateOptionRom(device->DeviceHandle, 0, data, size);
      case PendingCall::kResetAware: break;
    }
    return AppUpdateOptionRomEx3(device, data, code, size, reset);
  };
}

}  // namespace

std::string EncodePendingUpdate(const PendingUpdate &record) {
  const size_t count = record.regions.size();
  std::string out;
  PutRecordHead(out, kSignature, kVersion);
  out.push_back(static_cast<char>(record.runningSet));
  out.push_back(static_cast<char>(record.writtenSet));
  out.push_back(static_cast<char>(record.kind));
  out.push_back(0);
  Put32(out, static_cast<uint32_t>(count));
  Put32(out, record.scope);
  Put32(out, 0);  // the body's digest, below
  for (const PendingRegion &r : record.regions) {
    Put32(out, r.order);
    Put32(out, r.digest);
  }
  Put32(out, 0);  // the record's digest, last
  for (const PendingRegion &r : record.regions) {
    Put32(out, r.code);
    Put32(out, static_cast<uint32_t>(r.before.size()));
    Put32(out, static_cast<uint32_t>(r.after.size()));
    Put32(out, static_cast<uint32_t>(r.call) | (r.digestKnown ? 0 : kDigestUnknown));
  }
  for (const PendingRegion &r : record.regions) {
    out.append(reinterpret_cast<const char *>(r.before.data()), r.before.size());
    out.append(reinterpret_cast<const char *>(r.after.data()), r.after.size());
  }
  const auto *bytes = reinterpret_cast<const uint8_t *>(out.data());
  Set32(out, kBodyDigestAt, RecordDigest(bytes + BodyAt(count), out.size() - BodyAt(count)));
  Set32(out, NotesEnd(count), RecordDigest(bytes, NotesEnd(count)));
  return out;
}

bool DecodePendingUpdate(const uint8_t *bytes, size_t length, PendingUpdate *record) {
  uint32_t version = 0;
  if (!record || !RecordHead(bytes, length, kSignature, &version)) return false;
  switch (version) {
    case kVersion: return DecodeV3(bytes, length, record);
    case 2: return DecodeV2(bytes, length, record);
    case 1: return DecodeV1(bytes, length, record);
    default: return false;
  }
}

namespace {

// The path of the adapter's record of either kind.
std::string RecordPath(const SDMDevice *device, bool dualBank) {
  std::string serial;
  const char *s = device ? sdm::SerialNumber(device) : "";
  for (size_t i = 0; i < kSerialLength && s[i]; ++i) {
    const char c = s[i];
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
    serial.push_back(plain ? c : '_');
  }
  return RecordPathOf(std::string(dualBank ? "dualbank-" : "inplace-") + serial + ".pending");
}

}  // namespace

std::string PendingUpdatePath(const SDMDevice *device) { return RecordPath(device, device && CoreIsVarek(device)); }

bool SavePendingUpdate(const SDMDevice *device, const PendingUpdate &record) {
  if (record.regions.size() > kPendingRegionsMax) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %zu regions are more than a record holds", record.regions.size());
    return false;
  }
  const std::string path = PendingUpdatePath(device);
  if (!SaveRecord(path, EncodePendingUpdate(record), TemporaryTemplate(path), RecordSave::kNew, "PendingUpdate"))
    return false;
  PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: %s written (%zu regions)", path.c_str(), record.regions.size());
  return true;
}

bool NotePendingWrite(const SDMDevice *device, size_t index, uint32_t order, uint32_t digest) {
  const std::string path = PendingUpdatePath(device);
  const int fd = CoreOpenRegularFile(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) {
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s cannot be opened to note a write", path.c_str());
    return false;
  }
  // The head and the notes as they are: a record of this version, whole.
  uint8_t head[kHeadSize + kPendingRegionsMax * kNoteSize + 4];
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid() && st.st_nlink == 1 &&
            pread(fd, head, kHeadSize, 0) == static_cast<ssize_t>(kHeadSize);
  uint32_t version = 0;
  ok = ok && RecordHead(head, kHeadSize, kSignature, &version) && version == kVersion;
  const size_t count = ok ? Get32(head + 12) : 0;
  const size_t end = NotesEnd(count) + 4;
  ok = ok && count <= kPendingRegionsMax && index < count && static_cast<uint64_t>(st.st_size) >= BodyAt(count) &&
       pread(fd, head + kHeadSize, end - kHeadSize, kHeadSize) == static_cast<ssize_t>(end - kHeadSize) &&
       Get32(head + NotesEnd(count)) == RecordDigest(head, NotesEnd(count));
  if (ok) {
    std::string notes(reinterpret_cast<const char *>(head), end);
    Set32(notes, kHeadSize + index * kNoteSize, order);
    Set32(notes, kHeadSize + index * kNoteSize + 4, digest);
    Set32(notes, NotesEnd(count), RecordDigest(reinterpret_cast<const uint8_t *>(notes.data()), NotesEnd(count)));
    // One write of the notes and the digest after them.
    ok = pwrite(fd, notes.data() + kHeadSize, end - kHeadSize, kHeadSize) == static_cast<ssize_t>(end - kHeadSize) &&
         fdatasync(fd) == 0;
  }
  close(fd);
  if (!ok)
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the write of region %zu not noted in %s", index, path.c_str());
  return ok;
}

PendingRead LoadPendingUpdate(const SDMDevice *device, uint64_t limit, PendingUpdate *record) {
  const std::string path = PendingUpdatePath(device);
  std::vector<uint8_t> bytes;
  // Only a record this user wrote, owner-only, under this one name.
  switch (LoadRecord(path, limit, true, bytes, "PendingUpdate")) {
    case RecordLoad::kNone: return PendingRead::kNone;
    case RecordLoad::kFound:
      if (DecodePendingUpdate(bytes.data(), bytes.size(), record)) return PendingRead::kFound;
      break;
    case RecordLoad::kUnusable: break;
  }
  PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: %s is no record", path.c_str());
  return PendingRead::kUnusable;
}

bool ClearPendingUpdate(const SDMDevice *device) { return RemoveRecord(PendingUpdatePath(device), "PendingUpdate"); }

uint32_t ReadPendingRegion(SDMDevice *device, uint32_t code, PendingCall call, uint8_t *data, uint32_t size) {
  if (call == PendingCall::kOptionRom) return SDGetOptionRom(device->DeviceHandle, 0, data, size);
  return SDGetOptionRomEx(device->DeviceHandle, 0, data, size, code);
}

namespace {

// The largest record a layout allows: every region before and after, the
// head and the entries.
uint64_t RecordLimit(const std::vector<RegionEntry> &layout) {
  return 2 * ImageFileLimit(layout, false) + BodyAt(kPendingRegionsMax) + kPendingRegionsMax * kEntrySize;
}

// The digest a region's note keeps: that of the update's contents (a
// put-back keeps it, so that a region not yet put back is still told).
uint32_t NewDigest(const PendingRegion &r) {
  return r.after.empty() ? r.digest : RecordDigest(r.after.data(), r.after.size());
}

// One write of the settling: noted in the record as the write under way,
// then made, tried three times and read back. *why says what failed.
bool SettlingWrite(SDMDevice *device, PendingUpdate &record, size_t index, uint32_t *last,
                   const std::vector<uint8_t> &bytes, uint16_t *reset, std::string *why) {
  PendingRegion &r = record.regions[index];
  if (!NotePendingWrite(device, index, *last + 1, NewDigest(r))) {
    *why = FormatText("its write of region 0x%x cannot be noted in the record", r.code);
    return false;
  }
  r.order = ++*last;
  r.digest = NewDigest(r);
  if (RewriteRegion(device, r.code, bytes, WriterOf(device, r.call, reset), r.call)) return true;
  *why = FormatText("region 0x%x could not be written", r.code);
  return false;
}

// Whether the record may give a region bytes: only a record of the current
// version (a digest over every byte of it), and only a region whose
// contents it knows by a digest. A record an earlier version wrote carries
// none: its bytes are used only where the adapter shows them, to tell what
// the adapter holds, never written.
bool MayWrite(const PendingUpdate &record, const PendingRegion &r) {
  return record.version == kVersion && r.digestKnown;
}

// The cause of the last settling that left its record (for the note).
std::string gLeft;

Settled Settle(SDMDevice *device, const std::vector<RegionEntry> &layout, const std::string &path) {
  PendingUpdate record;
  switch (LoadPendingUpdate(device, RecordLimit(layout), &record)) {
    case PendingRead::kNone: return Settled::kNone;
    case PendingRead::kUnusable: return SetAside(device, path);
    case PendingRead::kFound: break;
  }
  RemoveRecordTemporaries(TemporaryTemplate(path), "PendingUpdate");
  if (!WritesOnlyItsOwn(device, record, layout)) return SetAside(device, path, "not one of this adapter's updates");
  // What each region holds now.
  uint32_t last = 0;
  for (const PendingRegion &r : record.regions) last = std::max(last, r.order);
  std::vector<Holds> holds;
  for (const PendingRegion &r : record.regions) {
    std::vector<uint8_t> now(std::max(r.before.size(), r.after.size()));
    if (ReadPendingRegion(device, r.code, r.call, now.data(), static_cast<uint32_t>(now.size())) != 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of HBA %u cannot be read: the record of its "
                                     "interrupted update stays", r.code, device->Instance);
      gLeft = FormatText("region 0x%x cannot be read", r.code);
      return Settled::kUnreadable;
    }
    holds.push_back(Compare(r, now, last));
  }
  for (size_t i = 0; i < holds.size(); ++i) {
    if (holds[i] != Holds::kNeither) continue;
    // The adapter was changed since the record was made (a set the update
    // did not leave as it found it among them), or the record was: what the
    // adapter holds is not the record's to judge, whatever its other
    // regions hold. Nothing is written; the record is set aside.
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of HBA %u holds neither its contents before nor "
                                   "after the recorded update: the record is out of date, nothing written",
                   record.regions[i].code, device->Instance);
    const Settled aside =
        SetAside(device, path, "out of date: the adapter holds neither what it kept nor what its update wrote");
    return aside == Settled::kNotAside ? aside : Settled::kStale;
  }
  uint16_t reset = 1;
  const bool switching = (record.kind == PendingKind::kDualBank || record.kind == PendingKind::kDovoSwitch) &&
                         record.writtenSet != 0 && record.writtenSet != record.runningSet;
  uint8_t now = 0;
  if (switching) {
    now = StartingSet(device, layout);
    if (now == 0) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the image status of HBA %u cannot be read: the record of its "
                                     "interrupted update stays", device->Instance);
      gLeft = "its image status cannot be read";
      return Settled::kUnreadable;
    }
    if (now == record.writtenSet) {
      for (size_t i = 0; i < holds.size(); ++i) {
        if (!record.regions[i].after.empty() || HoldsNew(holds[i])) continue;
        // The switch is written only after every region before it read
        // back as written: old contents there are another update's doing.
        PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: set %u of HBA %u is active without the recorded update's "
                                       "region 0x%x: the record is out of date, nothing written",
                       now, device->Instance, record.regions[i].code);
        const Settled aside = SetAside(device, path, "out of date: the set it wrote is active without what it wrote");
        return aside == Settled::kNotAside ? aside : Settled::kStale;
      }
      // The switch was written: what the update writes at and after it
      // (the other header, the memo block of the set now active) is
      // written where it is not yet.
      PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u had made set %u active: done",
                     device->Instance, now);
      for (size_t i = 0; i < holds.size(); ++i) {
        const PendingRegion &r = record.regions[i];
        if (r.after.empty() || HoldsNew(holds[i]) || MayWrite(record, r)) continue;
        return SetAside(device, path, "written by an earlier version without a digest: what it would write is not "
                                      "confirmed by the adapter");
      }
      for (size_t i = 0; i < holds.size(); ++i) {
        PendingRegion &r = record.regions[i];
        if (r.after.empty() || HoldsNew(holds[i])) continue;
        if (!SettlingWrite(device, record, i, &last, r.after, &reset, &gLeft)) {
          PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of the interrupted update of HBA %u could not "
                                         "be written: the record stays", r.code, device->Instance);
          return Settled::kNotUndone;
        }
      }
      ClearPendingUpdate(device);
      EndIncompleteFlashUpdate(device);
      return Settled::kDone;
    }
  } else if (AllNew(record, holds)) {
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u had written every region: done",
                   device->Instance);
    ClearPendingUpdate(device);
    EndIncompleteFlashUpdate(device);
    return Settled::kDone;
  }
  // The image the adapter ran before the update: every region written
  // since gets its old contents back, the last written first.
  std::vector<size_t> back;
  for (size_t i = 0; i < holds.size(); ++i)
    if ((holds[i] == Holds::kNew || holds[i] == Holds::kTorn) && !record.regions[i].before.empty()) back.push_back(i);
  for (size_t i : back) {
    if (MayWrite(record, record.regions[i])) continue;
    // Old contents no digest vouches for are not written: the adapter can
    // confirm only those it still holds.
    PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of HBA %u would be put back from a record without a "
                                   "digest: nothing written", record.regions[i].code, device->Instance);
    return SetAside(device, path, "written by an earlier version without a digest: what it would put back is not "
                                  "confirmed by the adapter");
  }
  std::stable_sort(back.begin(), back.end(),
                   [&record](size_t a, size_t b) { return record.regions[a].order > record.regions[b].order; });
  for (size_t i : back) {
    const std::vector<uint8_t> before = record.regions[i].before;
    if (!SettlingWrite(device, record, i, &last, before, &reset, &gLeft)) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: region 0x%x of the interrupted update of HBA %u could not be "
                                     "put back: the record stays", record.regions[i].code, device->Instance);
      return Settled::kNotUndone;
    }
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: region 0x%x of the interrupted update of HBA %u put back",
                   record.regions[i].code, device->Instance);
  }
  if (switching)
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u undone: set %u runs as it was",
                   device->Instance, now);
  else
    PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: the interrupted update of HBA %u undone: its regions hold what "
                                   "they held before", device->Instance);
  ClearPendingUpdate(device);
  return Settled::kUndone;
}

}  // namespace

Settled SettlePendingUpdate(SDMDevice *device, const std::vector<RegionEntry> &layout) {
  gLeft.clear();
  return Settle(device, layout, PendingUpdatePath(device));
}

const char *PendingUpdateLeftBecause() { return gLeft.c_str(); }

namespace {

// The adapter's files at its record names, settled or set aside under its
// change lock: the other kind's (foreign), its own (own, or shared when
// another adapter has the name), and on the second dual-bank family the
// headers read again (*pair: a pair both active).
void SettleHeld(SDMDevice *device, const std::string &path, const std::string &other, bool own, bool foreign,
                bool shared, bool window, uint8_t *pair) {
  // A file of the other kind at this adapter's other name, or at a name
  // two adapters share, is no record this adapter's update made: it is
  // not written, but set aside and named.
  if (foreign) SetAside(device, other, "a record of another kind of update than this adapter's");
  if (shared) {
    SetAside(device, path, "its name is that of more than one adapter");
  } else if (own) {
    std::vector<RegionEntry> layout;
    if (ReadRegionLayout(device, layout) != LayoutRead::kOk || layout.empty()) {
      PADMLogMessage(CORE_MSG_ERROR, "PendingUpdate: the flash layout of HBA %u cannot be read: its record %s "
                                     "stays", device->Instance, path.c_str());
      gLeft = "the flash layout cannot be read";
    } else {
      PADMLogMessage(CORE_MSG_DEBUG, "PendingUpdate: settling %s (HBA %u)", path.c_str(), device->Instance);
      gLeft.clear();
    }
    const Settled settled = gLeft.empty() ? Settle(device, layout, path) : Settled::kUnreadable;
    if (settled == Settled::kUnreadable || settled == Settled::kNotUndone)
      NoteIncompleteUpdate(device, path,
                           FormatText("The record of an interrupted flash update of HBA %u (%s) could not be "
                                      "settled (%s); the adapter may hold part of the new image. Run the update "
                                      "again to complete it.",
                                      device->Instance, path.c_str(), gLeft.c_str()));
  }
  if (window && !SwitchLeftOnItsWay(device, pair)) *pair = 0;
}

}  // namespace

void SettlePendingUpdateAtStart(SDMDevice *device, bool shared, bool listed) {
  if (!device) return;
  // The second dual-bank family's switch left on its way by a build that
  // kept no record of it shows only in its headers.
  if (!listed && !SwitchLeftOnItsWay(device, nullptr)) return;
  const bool dualBank = CoreIsVarek(device) != 0;
  const std::string path = RecordPath(device, dualBank), other = RecordPath(device, !dualBank);
  struct stat st;
  const bool own = listed && lstat(path.c_str(), &st) == 0 && !Ours(path);
  const bool foreign = listed && lstat(other.c_str(), &st) == 0 && !Ours(other);
  const bool aside = !SetAsideFrom(path).empty() || !SetAsideFrom(other).empty();
  const bool window = !own && CoreDeviceFamily(device)->updateFlow == kUpdateFlowDualBankSecond &&
                      (!listed || SwitchLeftOnItsWay(device, nullptr));
  if (!own && !foreign && !aside && !window) return;
  uint8_t pair = 0;  // a pair of image status headers both active, read again under the lock
  // What a command of the adapter running now (an update among them) may be
  // writing is left to it.
  const auto settle = [&] { SettleHeld(device, path, other, own && !shared, foreign, own && shared, window, &pair); };
  if ((own || foreign || window) && !WithFreeChangeLock(device, "PendingUpdate", path, settle)) return;
  // Records set aside before (this command's among them, at either name)
  // keep the adapter noted until its update completes.
  std::vector<std::string> names = SetAsideFrom(path);
  for (const std::string &name : SetAsideFrom(other)) names.push_back(name);
  for (const std::string &name : names)
    NoteIncompleteUpdate(device, path,
                         FormatText("HBA %u holds an incomplete flash update: the record of its interrupted update "
                                    "is kept as %s. Run the update again to complete the adapter's image.",
                                    device->Instance, name.c_str()));
  if (pair != 0)
    NoteIncompleteUpdate(device, path,
                         FormatText("The image status of HBA %u was left on its way by an interrupted switch (both "
                                    "%s image status headers are active). Run the update again to complete the "
                                    "adapter's image.",
                                    device->Instance, pair == 1 ? "main" : "auxiliary"));
}

void EndIncompleteFlashUpdate(const SDMDevice *device) {
  const bool dualBank = device && CoreIsVarek(device);
  EndIncompleteUpdate(device, RecordPath(device, !dualBank));
  EndIncompleteUpdate(device, RecordPath(device, dualBank));
}

void MarkPendingUpdateOurs(const SDMDevice *device, bool ours) {
  const std::string path = PendingUpdatePath(device);
  std::lock_guard<std::mutex> guard(gOursMutex);
  if (ours)
    gOurs.insert(path);
  else
    gOurs.erase(path);
}

namespace {

// Every command settles the adapters' records at its start
// (core/UpdateRecords.h); two adapters may have one record name.
const bool kSettleRegistered = (
    RegisterRecordSettle(RecordKind::kFlashUpdate, RecordSettle{SettlePendingUpdateAtStart, PendingUpdatePath}),
    true);

}  // namespace

}  // namespace hbacore
