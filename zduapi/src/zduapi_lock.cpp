// The host-wide lock that serialises library initialisation between
// processes (a System V semaphore set of two: the lock and a re-entry
// counter), and the library's CRC-32 routines.
#include <pthread.h>
#include <sys/ipc.h>
#include <sys/sem.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/OwnSemaphoreSet.h"
#include "zduapi/src/zduapi.h"

namespace {

constexpr int kLockSemaphore = 0;
constexpr int kCounterSemaphore = 1;
constexpr int kCounterIdle = 1000;
constexpr char kMutexKeyText[] = "ZDUAPIMutexKey";

union SemArg {
  int val;
  struct semid_ds *buf;
  unsigned short *array;
};

uint32_t gMutexId = 0;
bool gMutexMade = false;

ZduapiLockInfo *gLockTable = nullptr;
uint32_t gLockCount = 0;

uint64_t CurrentThread() { return static_cast<uint64_t>(pthread_self()); }

int SemAdd(int id, int semaphore, int delta, bool wait) {
  struct sembuf op;
  op.sem_num = static_cast<unsigned short>(semaphore);
  op.sem_op = static_cast<short>(delta);
  op.sem_flg = static_cast<short>(SEM_UNDO | (wait ? 0 : IPC_NOWAIT));
  int rc;
  do {
    rc = semop(id, &op, 1);
  } while (rc != 0 && errno == EINTR && wait);
  return rc;
}

int SemSet(int id, int semaphore, int value) {
  SemArg arg;
  arg.val = value;
  return semctl(id, semaphore, SETVAL, arg);
}

bool AddLockEntry(uint32_t id) {
  if (zduapi_getLockInfo(id)) return true;
  void *grown = realloc(gLockTable, (gLockCount + 1) * sizeof(ZduapiLockInfo));
  if (!grown) return false;
  gLockTable = static_cast<ZduapiLockInfo *>(grown);
  gLockTable[gLockCount].id = id;
  gLockTable[gLockCount].held = 0;
  gLockTable[gLockCount].owner = 0;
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
  for (uint32_t i = 0; i < gLockCount; ++i)
    if (gLockTable[i].id == id) return &gLockTable[i];
  return nullptr;
}

void zduapi_freeAccessMutexMemory(void) {
  free(gLockTable);
  gLockTable = nullptr;
  gLockCount = 0;
}

int zduapi_InitccessMutex(int id) {
  int rc = SemSet(id, kLockSemaphore, 1);
  if (rc < 0) return rc;
  rc = SemSet(id, kCounterSemaphore, kCounterIdle);
  if (rc < 0) return rc;
  return id;
}

int zduapi_CreateAccessMutex2(int32_t key) {
  // Only a set our own user made is used: one another user made first
  // could be held by them for ever, so it is removed and made again.
  const hbacore::OwnSemaphoreSet own = hbacore::GetOwnSemaphoreSet(static_cast<key_t>(key), 2);
  if (own.replaced) ZDU_LOG_ERROR("zduapi_CreateAccessMutex2(): removed a semaphore set another user made");
  if (own.id < 0) {
    ZDU_LOG_ERROR("zduapi_CreateAccessMutex2(): no semaphore set (%s)", strerror(own.error));
    return -own.error;
  }
  int id = own.id;
  if (own.made) {
    int rc = zduapi_InitccessMutex(id);
    if (rc < 0) return rc;
  }
  // A set this process cannot keep track of is not handed out: the lock
  // calls refuse ids they do not know.
  if (!AddLockEntry(static_cast<uint32_t>(id))) return -ENOMEM;
  return id;
}

uint32_t zduapi_CreateAccessMutex(const char *name, uint32_t length) {
  if (!name) return 0;
  int id = zduapi_CreateAccessMutex2(static_cast<int32_t>(zduapi_crc(reinterpret_cast<const uint8_t *>(name), length)));
  return id < 0 ? 0 : static_cast<uint32_t>(id);
}

uint32_t getZDUAPIMutexID(void) {
  if (!gMutexMade) {
    ZduProfilerFrame frame("getZDUAPIMutexID");
    uint32_t length = static_cast<uint32_t>(strlen(kMutexKeyText));
    int id = zduapi_CreateAccessMutex2(
        static_cast<int32_t>(zduapi_crc(reinterpret_cast<const uint8_t *>(kMutexKeyText), length)));
    if (id >= 0) {
      gMutexId = static_cast<uint32_t>(id);
      gMutexMade = true;
    }
  }
  return gMutexMade ? gMutexId : 0;
}

int zduapi_LockAccessMutex(uint32_t id, uint32_t timeout) {
  ZduapiLockInfo *info = zduapi_getLockInfo(id);
  // Only sets made or opened by this process are touched.
  if (!info) return 1;
  int set = static_cast<int>(id);
  if (info->held && info->owner == CurrentThread()) {
    SemAdd(set, kCounterSemaphore, -1, false);
    return 0;
  }
  // A timeout below one attempt's worth still makes one attempt.
  uint32_t attempts = timeout / 10;
  if (attempts == 0) attempts = 1;
  bool taken = false;
  for (uint32_t i = 0; i < attempts; ++i) {
    if (SemAdd(set, kLockSemaphore, -1, false) == 0) {
      taken = true;
      break;
    }
    // Only a held lock is worth waiting for; a set that is gone never frees.
    if (errno != EAGAIN) break;
    if (i + 1 < attempts) zdmsleep(100);
  }
  if (!taken) return 1;
  info->held = 1;
  info->owner = CurrentThread();
  if (SemSet(set, kCounterSemaphore, kCounterIdle) < 0) return 1;
  if (SemAdd(set, kCounterSemaphore, -1, false) != 0) return 1;
  return 0;
}

int zduapi_UnlockAccessMutex(uint32_t id) {
  ZduapiLockInfo *info = zduapi_getLockInfo(id);
  if (!info) return 1;
  int set = static_cast<int>(id);
  int counter = semctl(set, kCounterSemaphore, GETVAL);
  if (counter < 0) return 1;
  // Nobody holds it: releasing would open the lock twice over.
  if (counter >= kCounterIdle) return 1;
  SemAdd(set, kCounterSemaphore, 1, false);
  if (counter != kCounterIdle - 1) return 0;
  int rc = SemAdd(set, kLockSemaphore, 1, false);
  info->held = 0;
  info->owner = ~0ull;
  return rc == 0 ? 0 : 1;
}

int zduapi_DestroyAccessMutex(uint32_t id) {
  SemArg arg;
  arg.val = 0;
  return semctl(static_cast<int>(id), 0, IPC_RMID, arg) < 0 ? 1 : 0;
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
