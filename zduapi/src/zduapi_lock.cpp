// The host-wide lock that serialises library initialisation between
// processes (a lock file of the key's own, locked with flock: the kernel
// gives it back when its holder dies; see core/LockFiles.h), and the
// library's CRC-32 routines.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/LockFiles.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr char kMutexKeyText[] = "ZDUAPIMutexKey";

uint32_t gMutexId = 0;
bool gMutexMade = false;

// The lock table of the interface, and beside each entry (same index) what
// this process keeps of it: the key it was made for and how deep the holder
// holds it. The ids are the open lock files.
ZduapiLockInfo *gLockTable = nullptr;
uint32_t gLockCount = 0;
struct Hold {
  int32_t key;
  uint32_t depth;
  std::string file;  // the lock file's name in the lock folder
};
std::vector<Hold> gHolds;
// Threads of this process take turns here before any of them tries the file.
std::mutex gTurn;
std::condition_variable gFreed;

uint64_t CurrentThread() { return static_cast<uint64_t>(pthread_self()); }

// `closeFiles`: the lock files are closed too (a forked child's copies are
// closed by the lock layer).
void ForgetTable(bool closeFiles) {
  for (uint32_t i = 0; closeFiles && i < gLockCount; ++i) hbacore::CloseLockFile(static_cast<int>(gLockTable[i].id));
  free(gLockTable);
  gLockTable = nullptr;
  gLockCount = 0;
  gHolds.clear();
}

// A forked child holds nothing and opens its own: the lock layer closes its
// copies of the lock files as soon as it is made (never unlocking them: that
// would give the parent's lock away), and the child forgets them.
void ForgetInChild() {
  ForgetTable(false);
  gMutexId = 0;
  gMutexMade = false;
  gTurn.unlock();
}

void WatchForks() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork([] { gTurn.lock(); }, [] { gTurn.unlock(); }, ForgetInChild); });
}

int IndexOf(uint32_t id) {
  for (uint32_t i = 0; i < gLockCount; ++i)
    if (gLockTable[i].id == id) return static_cast<int>(i);
  return -1;
}

bool AddLockEntry(uint32_t id, int32_t key, const std::string &file) {
  void *grown = realloc(gLockTable, (gLockCount + 1) * sizeof(ZduapiLockInfo));
  if (!grown) return false;
  gLockTable = static_cast<ZduapiLockInfo *>(grown);
  gLockTable[gLockCount].id = id;
  gLockTable[gLockCount].held = 0;
  gLockTable[gLockCount].owner = 0;
  gHolds.push_back({key, 0, file});
  ++gLockCount;
  return true;
}

uint32_t gCrc32Table[256];
bool gCrc32TableMade = false;

void MakeCrc32Table() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    gCrc32Table[n] = c;
  }
  gCrc32TableMade = true;
}

}  // namespace

extern "C" {

uint64_t zduapi_crc_table[256];
int zduapi_crc_table_computed = 0;

ZduapiLockInfo *zduapi_getLockInfo(uint32_t id) {
  std::lock_guard<std::mutex> guard(gTurn);
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &gLockTable[i];
}

void zduapi_freeAccessMutexMemory(void) {
  std::lock_guard<std::mutex> guard(gTurn);
  ForgetTable(true);
  gMutexId = 0;
  gMutexMade = false;
  gFreed.notify_all();
}

// The lock is ready as soon as its file is open: nothing is left to set.
int zduapi_InitccessMutex(int id) {
  std::lock_guard<std::mutex> guard(gTurn);
  return IndexOf(static_cast<uint32_t>(id)) < 0 ? -EINVAL : id;
}

int zduapi_CreateAccessMutex2(int32_t key) {
  std::lock_guard<std::mutex> guard(gTurn);
  // One open file per key and process: a second one would wait for the
  // first.
  for (uint32_t i = 0; i < gLockCount; ++i)
    if (gHolds[i].key == key) return static_cast<int>(gLockTable[i].id);
  char name[32];
  snprintf(name, sizeof name, "%08X", static_cast<uint32_t>(key));
  WatchForks();
  std::string why;
  const std::string file = hbacore::LockFileName("access", name);
  const int fd = hbacore::OpenLockFile(file, &why);
  if (fd < 0) {
    const int error = errno;
    ZDU_LOG_ERROR("zduapi_CreateAccessMutex2(): the lock could not be made: %s", why.c_str());
    return -error;
  }
  // A lock this process cannot keep track of is not handed out: the lock
  // calls refuse ids they do not know.
  if (!AddLockEntry(static_cast<uint32_t>(fd), key, file)) {
    hbacore::CloseLockFile(fd);
    return -ENOMEM;
  }
  return fd;
}

uint32_t zduapi_CreateAccessMutex(const char *name, uint32_t length) {
  if (!name) return 0;
  int id = zduapi_CreateAccessMutex2(static_cast<int32_t>(zduapi_crc(reinterpret_cast<const uint8_t *>(name), length)));
  return id < 0 ? 0 : static_cast<uint32_t>(id);
}

uint32_t getZDUAPIMutexID(void) {
  {
    std::lock_guard<std::mutex> guard(gTurn);
      if (gMutexMade) return gMutexId;
  }
  ZduProfilerFrame frame("getZDUAPIMutexID");
  uint32_t length = static_cast<uint32_t>(strlen(kMutexKeyText));
  int id = zduapi_CreateAccessMutex2(
      static_cast<int32_t>(zduapi_crc(reinterpret_cast<const uint8_t *>(kMutexKeyText), length)));
  std::lock_guard<std::mutex> guard(gTurn);
  if (id < 0) return 0;
  gMutexId = static_cast<uint32_t>(id);
  gMutexMade = true;
  return gMutexId;
}

int zduapi_LockAccessMutex(uint32_t id, uint32_t timeout) {
  const uint64_t self = CurrentThread();
  // Attempts of 100 ms each: the wait ends after the last one.
  uint32_t attempts = timeout / 10;
  if (attempts == 0) attempts = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100ull * (attempts - 1));
  std::unique_lock<std::mutex> guard(gTurn);
  // Only locks made or opened by this process are touched.
  int i = IndexOf(id);
  if (i < 0) return 1;
  if (gLockTable[i].held && gLockTable[i].owner == self) {
    ++gHolds[i].depth;
    return 0;
  }
  // Another thread of this process holds it: its turn ends first.
  while (gLockTable[i].held) {
    if (gFreed.wait_until(guard, deadline) == std::cv_status::timeout) {
      i = IndexOf(id);
      if (i < 0) return 1;
      if (gLockTable[i].held) {
        hbacore::SayLockHeld(gHolds[i].file, getpid());
        return 1;
      }
      break;
    }
    i = IndexOf(id);
    if (i < 0) return 1;
  }
  gLockTable[i].held = 1;
  gLockTable[i].owner = self;
  gHolds[i].depth = 1;
  const std::string file = gHolds[i].file;
  guard.unlock();
  // The id stays the descriptor's number when the file at the name is
  // another one and is opened again.
  int fd = static_cast<int>(id);
  std::string why;
  const hbacore::LockWait wait = hbacore::TakeLockAtName(file, &fd, deadline, &why);
  guard.lock();
  i = IndexOf(id);
  if (wait == hbacore::LockWait::kTaken && i >= 0) return 0;
  if (wait == hbacore::LockWait::kFailed) ZDU_LOG_ERROR("zduapi_LockAccessMutex(): %s", why.c_str());
  if (i >= 0) {
    gLockTable[i].held = 0;
    gLockTable[i].owner = ~0ull;
    gHolds[i].depth = 0;
  }
  gFreed.notify_all();
  return 1;
}

int zduapi_UnlockAccessMutex(uint32_t id) {
  std::lock_guard<std::mutex> guard(gTurn);
  const int i = IndexOf(id);
  // Nobody holds it: releasing would open the lock twice over.
  if (i < 0 || !gLockTable[i].held || gLockTable[i].owner != CurrentThread()) return 1;
  if (--gHolds[i].depth > 0) return 0;
  hbacore::GiveLockFile(static_cast<int>(id));
  gLockTable[i].held = 0;
  gLockTable[i].owner = ~0ull;
  gFreed.notify_all();
  return 0;
}

// Closes the lock file and forgets it (giving the lock back when held). The
// file stays: removing it while another process waits on it would let a
// third make a new one beside the held one.
int zduapi_DestroyAccessMutex(uint32_t id) {
  std::lock_guard<std::mutex> guard(gTurn);
  const int i = IndexOf(id);
  if (i < 0) return 1;
  hbacore::CloseLockFile(static_cast<int>(id));
  for (uint32_t j = static_cast<uint32_t>(i); j + 1 < gLockCount; ++j) gLockTable[j] = gLockTable[j + 1];
  gHolds.erase(gHolds.begin() + i);
  --gLockCount;
  if (gMutexMade && gMutexId == id) {
    gMutexMade = false;
    gMutexId = 0;
  }
  gFreed.notify_all();
  return 0;
}

int zduapi_cnaLockAccessMutex(uint32_t id, uint32_t timeout) {
  ZduProfilerFrame frame("zduapi_cnaLockAccessMutex");
  return zduapi_LockAccessMutex(id, timeout);
}

int zduapi_cnaUnlockAccessMutex(uint32_t id) {
  ZduProfilerFrame frame("zduapi_cnaUnlockAccessMutex");
  return zduapi_UnlockAccessMutex(id);
}

int zduapi_cnaDestroyAccessMutex(uint32_t id) {
  ZduProfilerFrame frame("zduapi_cnaDestroyAccessMutex");
  return zduapi_DestroyAccessMutex(id);
}

int DummyUtilFunction(void) {
  ZduProfilerFrame frame("DummyUtilFunction");
  return 0;
}

void zduapi_make_crc_table(void) {
  for (uint64_t n = 0; n < 256; ++n) {
    uint64_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320ull ^ (c >> 1) : c >> 1;
    zduapi_crc_table[n] = c;
  }
  zduapi_crc_table_computed = 1;
}

uint64_t zduapi_update_crc(uint64_t running, const uint8_t *data, int length) {
  if (!zduapi_crc_table_computed) zduapi_make_crc_table();
  if (!data) return running;
  for (int i = 0; i < length; ++i) running = (running >> 8) ^ zduapi_crc_table[(running ^ data[i]) & 0xFF];
  return running;
}

uint32_t zduapi_crc(const uint8_t *data, uint32_t length) {
  uint64_t running = 0xFFFFFFFFull;
  // Lengths beyond the int range of the byte step go in pieces.
  while (length > 0) {
    uint32_t piece = length > 0x40000000u ? 0x40000000u : length;
    running = zduapi_update_crc(running, data, static_cast<int>(piece));
    if (!data) break;
    data += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(running ^ 0xFFFFFFFFull);
}

uint32_t crc32(uint32_t previous, const uint8_t *data, uint64_t length) {
  if (!data) return 0;
  if (length == 0) return previous;
  if (!gCrc32TableMade) MakeCrc32Table();
  uint32_t running = ~previous;
  for (uint64_t i = 0; i < length; ++i) running = (running >> 8) ^ gCrc32Table[(running ^ data[i]) & 0xFF];
  return ~running;
}

}  // extern "C"
