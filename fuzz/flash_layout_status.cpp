// Flash layout tables and image status headers as the adapter's flash gives
// them: the table's version, checksum and lookup within its buffer; the
// active image set and component copies decided from four headers, and the
// flips rebuilt from them, which must always leave a pair the readers take
// the way the flip meant.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flash/ActiveRegions.h"
#include "flash/FlashLayoutTable.h"
#include "flash/ImageStatus.h"
#include "flash/ImageStatusRegions.h"

namespace {

void Require(bool ok) {
  if (!ok) abort();
}

bool ActiveAndValid(const uint8_t *h, uint32_t signature) {
  return (h[0] & 1) && CoreIsImageStatusRegionValid(reinterpret_cast<const ImageStatusHeader *>(h), signature);
}

void Headers(const uint8_t *data) {
  const uint8_t *p = data, *s = data + 16, *ap = data + 32, *as = data + 48;
  for (int32_t family : {25, 26, 27}) {
    AdapterFlashActiveRegions r = {};
    imagestatus::DecideActiveRegions(family, p, s, family == 27 ? ap : nullptr, family == 27 ? as : nullptr, &r);
    Require(r.ActiveGlobalRegions == 1 || r.ActiveGlobalRegions == 2);
    if (family == 27) Require(r.ActiveBoardConfig == 1 || r.ActiveBoardConfig == 2);
  }
  const uint8_t target = (data[64] & 1) + 1, request = data[65];
  for (int32_t family : {25, 27}) {
    uint32_t sig = 0;
    Require(imagestatus::MainSignature(family, &sig));
    uint8_t mp[16], ms[16];
    memcpy(mp, p, 16);
    memcpy(ms, s, 16);
    Require(imagestatus::FlipMainHeaders(mp, ms, sig, target));
    Require(ActiveAndValid(target == 1 ? mp : ms, sig));
    AdapterFlashActiveRegions r = {};
    imagestatus::DecideActiveRegions(family, mp, ms, nullptr, nullptr, &r);
    Require(r.ActiveGlobalRegions == target);
  }
  uint8_t xp[16], xs[16];
  memcpy(xp, ap, 16);
  memcpy(xs, as, 16);
  bool inSecondary = false;
  Require(imagestatus::FlipAuxHeaders(xp, xs, request, data[66], &inSecondary) == 0);
  const uint8_t *fresh = inSecondary ? xs : xp, *previous = inSecondary ? xp : xs;
  Require(ActiveAndValid(fresh, IMAGE_STATUS_SIGNATURE_AUX));
  // Written as the flip writes them, the new header decides every copy.
  AdapterFlashActiveRegions r = {};
  imagestatus::DecideActiveRegions(27, p, s, fresh, previous, &r);
  Require(r.ActiveBoardConfig == ((fresh[5] & 1) ? 2 : 1));
  Require(r.ActiveNVMeParameters == ((fresh[5] & 0x10) ? 2 : 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0x100000) return 0;
  std::vector<uint8_t> buf(data, data + size);  // exactly as long as the input
  const auto *t = reinterpret_cast<const FlashLayoutTable *>(buf.data());
  const uint32_t n = static_cast<uint32_t>(size);
  GetFlashLayoutVersion(t, n);
  Require(ValidateFlashLayout2(t, n) == (ValidateFlashLayout(t, n) == 0 ? 1 : 0));
  const FlashLayoutEntry *e = GetFlashLayoutEntryByRegionCode(t, n, size ? data[size - 1] : 0);
  if (e) Require(reinterpret_cast<const uint8_t *>(e) + sizeof *e <= buf.data() + size);
  if (size >= 67) Headers(data);
  return 0;
}
