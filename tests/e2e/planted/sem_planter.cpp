// Makes a System V semaphore set under a given key, as whoever runs it (the
// tests run it as another user): its semaphores all 0, so a lock in it reads
// held. With "root" it then gives the set to user 0, which keeps its maker.
//
//   test_e2e_sem_planter KEY COUNT MODE [root]
#include <sys/ipc.h>
#include <sys/sem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 4 || argc > 5) return 2;
  const key_t key = static_cast<key_t>(strtol(argv[1], nullptr, 10));
  const int count = atoi(argv[2]);
  const int mode = static_cast<int>(strtol(argv[3], nullptr, 8));
  const int id = semget(key, count, IPC_CREAT | IPC_EXCL | mode);
  if (id < 0) {
    perror("semget");
    return 1;
  }
  if (argc == 5 && strcmp(argv[4], "root") == 0) {
    struct semid_ds ds;
    memset(&ds, 0, sizeof ds);
    ds.sem_perm.uid = 0;
    ds.sem_perm.gid = 0;
    ds.sem_perm.mode = static_cast<unsigned short>(mode);
    if (semctl(id, 0, IPC_SET, &ds) != 0) {
      perror("semctl");
      return 1;
    }
  }
  return 0;
}
