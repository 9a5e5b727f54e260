// Files the program keeps at fixed names in folders every account may write
// to (/var/tmp, /dev/shm): the library log and its previous copy, the
// library output file, the trace log, the locks' marks.
//
// Only the program's own file is used there: a regular file of this
// process's user with that one name, opened without following a link and
// without waiting on what is there, or a new one made exclusively at the
// name (mode 0600, whatever the umask). Whatever else another account put at
// the name (a file of theirs, a link, a FIFO, a socket, a folder, a second
// name of a file) is never removed, followed, opened for writing or written
// through: it is renamed aside to a fresh name in the same folder
// (NAME.aside-XXXXXX; root may rename any entry of a sticky folder, and a
// rename follows no link), one line on standard error says what it was and
// where it went, and the program makes its own file at the name.
//
// Every function here is safe in a signal handler (system calls only, no
// allocation, no stdio).
#pragma once

extern "C" {

// The entry at `path` is set aside when it is not the program's own file:
// 0 when the name now holds the program's own file or nothing (the entry
// moved aside, or none), -1 with errno when what is there cannot be moved.
int CoreSetAsideForeignEntry(const char *path);

// Opens the program's own file at a fixed name, setting aside whatever else
// is there first. `flags` are open(2)'s access mode, with O_APPEND and
// O_TRUNC (the latter applied to the program's own file only). A
// close-on-exec descriptor, or -1 with errno when the name cannot be had:
// what is there cannot be moved, or another entry appears at the name again
// each time it was set aside (EEXIST).
int CoreOpenOwnFixedFile(const char *path, int flags);

// Something other than the program's own file (or nothing) is at `path`:
// what a failed CoreOpenOwnFixedFile could not set aside.
int CoreForeignEntryAt(const char *path);

// An unnamed file (O_TMPFILE) in `folder`, open for reading and writing,
// that no other account can reach; -1 with errno.
int CoreOpenUnnamedFile(const char *folder);

}  // extern "C"
