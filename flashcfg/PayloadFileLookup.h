// The board-specific payload files of the installation's data folder: a
// table to apply after a firmware update, named by the board's subsystem
// ids ("x<SSVID>x<SSDID>_<name>").
#pragma once

extern "C" {

// 1 when the payload file of the board exists and opens for reading (path,
// size bytes, then holds it), else 0 (path holds the last candidate); 0
// without a name or path. Candidates: <install>/data/..., then
// <current dir>/data/....
int FindMatchingPayloadFile(const char *name, char *path, int size, int ssdid, int ssvid);
int matching_payload_file_helper(const char *name, char *path, int size, int ssdid, int ssvid);

}  // extern "C"
