// NVRAM images of an adapter port: the validity checks (the signature "VCX "
// and the 32-bit little-endian word sum over the image, zero for a valid
// image) and the writer that stores a whole image, marks it current on the
// dual-bank families with component copies and can make the adapter take it
// at once.
#pragma once

#include <cstdint>

struct SDMDevice;

extern "C" {

enum {
  NVRAM_CHECKED_BYTES = 36,  // signature, version and the two names
  NVRAM_UPDATE_WRITTEN = 50,    // written; taken at the next reboot
  NVRAM_UPDATE_ACTIVATED = 51,  // written and taken by the adapter
};

// 1 when the image begins with the signature; 0 otherwise, for a NULL
// image or device and for an image shorter than NVRAM_CHECKED_BYTES.
int CoreIsValidNvramSignature(const SDMDevice *device, const uint8_t *image, uint32_t size);
// 1 when the signature is right and the image's words over size sum to 0;
// 0 otherwise (also as above).
int CoreIsValidNvram(const SDMDevice *device, const uint8_t *image, uint32_t size);

// Checks and writes the whole image, on chip family 27 records the NVRAM
// copy as current in the auxiliary image status, and with activate nonzero
// asks the adapter to reload it. NVRAM_UPDATE_ACTIVATED; NVRAM_UPDATE_WRITTEN
// (no activation asked, or the adapter takes it at the next reboot: also
// when the reload failed, the image being stored and current); -53 no
// device; -1 refused (nothing written: also when another process changes
// the adapter, or on one NVRAM copy when the image it holds cannot be read
// first) or failed (an image not read back as written: on one NVRAM copy
// the previous image written back, NvramNotRestored() set when that fails
// too; on two the copy in use kept); on
// chip family 27 also the active-regions reader's failure (nothing
// written).
int32_t CoreUpdateNVRam(SDMDevice *device, const uint8_t *image, uint32_t size, uint16_t activate);

}

namespace hbacore {

// Writes a whole NVRAM image with SDUpdateNVRam and reads it back. A port
// that keeps its NVRAM in one copy (chip families below 27) has the image
// held before the write read first (its read failing, nothing is written
// and its status returned) and written back, and read back, when the write
// does not read back as written; when that does not restore it either,
// NvramNotRestored() says so. On two copies the write goes to the copy not in use, which is read
// back (SD_NVRAM_NEXT) before the caller may make it current; the copy in
// use stays as it was. Returns the adapter library's status (nonzero when the
// write failed), or SD_STATUS_GENERAL_FAILURE with *differs set when the
// write did not read back as written (or could not be read back).
uint32_t StoreNvramImage(SDMDevice *device, const uint8_t *image, uint32_t size, bool *differs);

// A one-copy write of this process (since ForgetNvramNotRestored) failed
// and left the port's NVRAM other than it was: a broken image, or the new
// one, that the old could not replace. What the failure says.
bool NvramNotRestored();
void ForgetNvramNotRestored();
// What a command that failed so says.
constexpr const char kNvramNotRestoredText[] =
    "Failed, The port's NVRAM could not be restored; restoreDefaults writes it again";

// Two NVRAM copies (chip family 27): the copy the next write goes to, the one
// the driver does not use (*spare, 1 or 2), and whether the image status
// headers name that copy current already (*pending: a commit the firmware
// has not loaded yet, the driver's copy changing only when it reloads).
// False on other families and when the driver's copy or the headers cannot
// be read. Asked within a change that holds the adapter's lock, the answer
// also serves that change's commit, unless a region was written in between
// (no firmware reload comes between a change's read and its commit).
bool NvramCopies(SDMDevice *device, uint8_t *spare, bool *pending);

// Outcome of CommitNvramImage.
enum class NvramCommit {
  kDone,          // written and read back whole; on two copies made current
  kBusy,          // another process changes the adapter: nothing written
  kWriteFailed,   // the write failed (*status the adapter library's)
  kNotWhole,      // the write did not read back as written
  kStatusFailed,  // two copies: the copy written, whole, was not made current
};

// One commit of a whole image under the adapter's change lock: the write and
// its read-back (StoreNvramImage), then on two copies the auxiliary image
// status that makes the copy written current, last, and only for a copy that
// read back whole (no flip when the headers name that copy already), and
// the headers read back after it: they must name the copy written (the copy
// the driver reads as current follows only when the firmware reloads; the
// headers read again when that read fails, and when they stay unreadable
// the flip's own read-back of them stands).
// Every outcome but kDone leaves the image in use as it was (on one copy the
// image before the write written back; a status flip that fails puts its
// headers back); kStatusFailed also when the copy in use or the headers
// cannot be read before the write (nothing written).
NvramCommit CommitNvramImage(SDMDevice *device, const uint8_t *image, uint32_t size, uint32_t *status);

}  // namespace hbacore
