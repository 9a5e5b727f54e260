// The inter-process semaphore file.
#include "plugin/runtime/SemaphoreFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/CoreFile.h"

namespace {

constexpr off_t kRecordSize = sizeof(SemaphoreRecord);

// An existing file is used only when it is a regular file that belongs to us
// and nobody else may write it.
bool UsableExisting(int fd, bool needFullSize) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
  if (needFullSize && st.st_size < kRecordSize) return false;
  return true;
}

SemaphoreRecord *MapRecord(int fd) {
  void *p = mmap(nullptr, sizeof(SemaphoreRecord), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<SemaphoreRecord *>(p);
}

bool InitRecord(SemaphoreRecord *r, int fd) {
  pthread_mutexattr_t ma;
  pthread_condattr_t ca;
  if (pthread_mutexattr_init(&ma) != 0) return false;
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  // A process that dies inside a post or a wait does not leave the record
  // locked for every other: the next locker is told and takes it over.
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  int rc = pthread_mutex_init(&r->mutex, &ma);
  pthread_mutexattr_destroy(&ma);
  if (rc != 0) return false;
  if (pthread_condattr_init(&ca) != 0) return false;
  pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
  rc = pthread_cond_init(&r->cond, &ca);
  pthread_condattr_destroy(&ca);
  if (rc != 0) return false;
  r->count = 1;
  r->creatorDescriptor = fd;
  return true;
}

// Locks the record's mutex, taking it over from a holder that died (the
// count it guarded is whole: every change of it is one store).
int LockRecord(SemaphoreRecord *r) {
  const int rc = pthread_mutex_lock(&r->mutex);
  return rc == EOWNERDEAD ? pthread_mutex_consistent(&r->mutex) : rc;
}

// Waits on the condition; a holder that died meanwhile is taken over too.
int WaitRecord(SemaphoreRecord *r) {
  const int rc = pthread_cond_wait(&r->cond, &r->mutex);
  return rc == EOWNERDEAD ? pthread_mutex_consistent(&r->mutex) : rc;
}

}  // namespace

extern "C" {

SemaphoreRecord *semaphore_create(const char *path) {
  printf("semaphore_create In\n");
  if (!path) return nullptr;
  int fd = -1;
  bool created = false;
  // A file that vanishes between the two opens is created by the next pass.
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = CoreOpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      created = true;
      printf("semaphore_create: semaphore created!\n");
      break;
    }
    if (errno != EEXIST) break;
    printf("semaphore_create: semaphore exists, getting semaphore!\n");
    fd = CoreOpenRegularFile(path, O_RDWR | O_NOFOLLOW, 0);
    if (fd < 0 && errno != ENOENT) break;
  }
  if (fd < 0) {
    int err = errno;
    printf("semaphore_create: Unable to open semaphore: %s, %d\n", strerror(err), err);
    return nullptr;
  }
  if (!created && !UsableExisting(fd, false)) {
    printf("semaphore_create: Unable to open semaphore: %s, %d\n", strerror(EPERM), EPERM);
    close(fd);
    return nullptr;
  }
  // Only the creator sizes the file; a shorter existing file is refused by
  // the size check below rather than reinterpreted.
  if (created && ftruncate(fd, kRecordSize) != 0) {
    close(fd);
    unlink(path);
    return nullptr;
  }
  if (!created && !UsableExisting(fd, true)) {
    printf("semaphore_create: Unable to open semaphore: %s, %d\n", strerror(EINVAL), EINVAL);
    close(fd);
    return nullptr;
  }
  SemaphoreRecord *record = MapRecord(fd);
  int descriptor = fd;
  close(fd);
  if (!record) {
    if (created) unlink(path);
    return nullptr;
  }
  if (created && !InitRecord(record, descriptor)) {
    munmap(record, sizeof(SemaphoreRecord));
    unlink(path);
    return nullptr;
  }
  printf("semaphore_create Out\n");
  return record;
}

SemaphoreRecord *semaphore_open(const char *path) {
  if (!path) return nullptr;
  int fd = CoreOpenRegularFile(path, O_RDWR | O_NOFOLLOW, 0);
  if (fd < 0) return nullptr;
  if (!UsableExisting(fd, true)) {
    close(fd);
    return nullptr;
  }
  SemaphoreRecord *record = MapRecord(fd);
  close(fd);
  return record;
}

int semaphore_post(SemaphoreRecord *r) {
  if (!r) return EINVAL;
  int rc = LockRecord(r);
  if (rc != 0) return rc;
  if (r->count == 0) {
    rc = pthread_cond_signal(&r->cond);
    if (rc != 0) {
      pthread_mutex_unlock(&r->mutex);
      return rc;
    }
  }
  r->count++;
  return pthread_mutex_unlock(&r->mutex);
}

int semaphore_wait(SemaphoreRecord *r) {
  if (!r) return EINVAL;
  int rc = LockRecord(r);
  if (rc != 0) return rc;
  while (r->count <= 0) {
    rc = WaitRecord(r);
    if (rc != 0) {
      pthread_mutex_unlock(&r->mutex);
      return rc;
    }
  }
  r->count--;
  return pthread_mutex_unlock(&r->mutex);
}

int semaphore_close(SemaphoreRecord *r, const char *path) {
  int rc = 0;
  if (r && munmap(r, sizeof(SemaphoreRecord)) != 0) {
    printf("semaphore_close: Unable to munmap the semaphore\n");
    rc = -1;
  }
  if (path && unlink(path) != 0) {
    printf("semaphore_close: Unable to unlink the semaphore file %s: %s\n", path, strerror(errno));
    rc = -1;
  }
  return rc;
}
}
