// A counting semaphore shared between processes through a small
// memory-mapped file.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// The whole content of the shared mapping.
struct SemaphoreRecord {
  pthread_mutex_t mutex;  // process-shared
  pthread_cond_t cond;    // process-shared
  int32_t count;
  int32_t creatorDescriptor;  // informative only
};
static_assert(sizeof(pthread_mutex_t) == 40, "mutex of the semaphore file");
static_assert(sizeof(pthread_cond_t) == 48, "condition of the semaphore file");
static_assert(offsetof(SemaphoreRecord, mutex) == 0, "semaphore file layout");
static_assert(offsetof(SemaphoreRecord, cond) == 40, "semaphore file layout");
static_assert(offsetof(SemaphoreRecord, count) == 88, "semaphore file layout");
static_assert(offsetof(SemaphoreRecord, creatorDescriptor) == 92, "semaphore file layout");
static_assert(sizeof(SemaphoreRecord) == 96, "semaphore file layout");

// Creates the file (owner-only) or uses an existing one of our own.
SemaphoreRecord *semaphore_create(const char *path);
// Maps an existing file of our own; null when it cannot be used.
SemaphoreRecord *semaphore_open(const char *path);
int semaphore_post(SemaphoreRecord *record);
int semaphore_wait(SemaphoreRecord *record);
// Unmaps; with a path also removes the file.
int semaphore_close(SemaphoreRecord *record, const char *path);
}
