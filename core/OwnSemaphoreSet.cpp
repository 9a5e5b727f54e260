#include "core/OwnSemaphoreSet.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>

namespace hbacore {

namespace {

// Rounds of "remove theirs, make ours" before giving up.
constexpr int kRounds = 8;

union SemArg {
  int val;
  struct semid_ds *buf;
  unsigned short *array;
};

bool Ours(const struct semid_ds &ds, int count) {
  const uid_t self = geteuid();
  return ds.sem_perm.cuid == self && ds.sem_perm.uid == self &&
         (ds.sem_perm.mode & 0777) == kOwnSetPermissions && ds.sem_nsems == static_cast<unsigned long>(count);
}

// The set is gone (removed by someone else between two calls).
bool Gone(int error) { return error == EINVAL || error == EIDRM || error == ENOENT; }

}  // namespace

OwnSemaphoreSet GetOwnSemaphoreSet(key_t key, int count) {
  OwnSemaphoreSet out;
  for (int round = 0; round < kRounds; ++round) {
    int id = semget(key, count, IPC_CREAT | IPC_EXCL | kOwnSetPermissions);
    if (id >= 0) {
      out.id = id;
      out.made = true;
      return out;
    }
    if (errno != EEXIST) {
      out.error = errno;
      return out;
    }
    id = semget(key, 0, 0);
    if (id < 0) {
      if (Gone(errno)) continue;
      out.error = errno;
      return out;
    }
    struct semid_ds ds;
    SemArg arg;
    arg.buf = &ds;
    if (semctl(id, 0, IPC_STAT, arg) != 0) {
      if (Gone(errno)) continue;
      out.error = errno;
      return out;
    }
    if (Ours(ds, count)) {
      out.id = id;
      return out;
    }
    // Not ours: whoever made it could hold it for ever or reset it.
    arg.val = 0;
    if (semctl(id, 0, IPC_RMID, arg) != 0 && !Gone(errno)) {
      out.error = errno;
      return out;
    }
    out.replaced = true;
  }
  out.error = EEXIST;
  return out;
}

}  // namespace hbacore
