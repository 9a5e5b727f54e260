// System V semaphore sets under fixed keys that only this process's user
// made.
//
// A key anyone can compute names a set anyone could have made first, with
// values of their choosing (a lock made held for ever). A set is used only
// when its maker and owner are this process's user, its permissions are
// owner-only and it has the expected number of semaphores; any other set
// under the key is removed and made again.
#pragma once

#include <sys/types.h>

namespace hbacore {

// Owner-only: other users can neither take nor reset our sets.
constexpr int kOwnSetPermissions = 0600;

struct OwnSemaphoreSet {
  int id = -1;        // the set, or -1 when there is none of our own
  bool made = false;  // this call made it: its values are still 0
  int error = 0;      // why there is none (errno)
  bool replaced = false;  // a set of another user (or form) was removed
};

// The set of `count` semaphores under key: made (exclusively, owner-only)
// when there is none, the existing one when it is our own, else the
// existing one removed and a new one made. A few rounds against a user who
// makes the set again at once, then error EEXIST.
OwnSemaphoreSet GetOwnSemaphoreSet(key_t key, int count);

}  // namespace hbacore
