#include "flash/VarekSequences.h"

#include <cstring>

#include "core/CoreLog.h"

namespace {

struct Mapping {
  uint32_t primary;
  uint32_t secondary;
};

const Mapping kUpdateMapping[] = {{0x01, 0x02}, {0x07, 0x09}, {0x66, 0x67}, {0x9E, 0x9F}, {0xE1, 0xE5}};
const Mapping kImageMapping[] = {{0x01, 0x02}, {0x07, 0x09}, {0x66, 0x67}, {0x9E, 0x9F}, {0xD1, 0xF1}, {0xD3, 0xF0}};

const uint32_t kStatusPrimaryFirst[] = {0x95, 0x96};
const uint32_t kStatusSecondaryFirst[] = {0x96, 0x95};
const uint32_t kVpdFirstSets[] = {0x14, 0x16, 0xD4, 0xD6};
const uint32_t kVpdOtherSets[] = {0x50, 0x52, 0xD8, 0xDA};
const uint32_t kFlashUpdate[] = {0x9E, 0x07, 0xE1, 0xD3, 0xD1, 0x67, 0xD2, 0x01, 0x14, 0x16, 0xD4, 0xD6};
const uint32_t kSecuredPrimary[] = {0x9E, 0x07, 0xD3, 0xE1, 0xD1, 0x67, 0xD2,
                                    0x01, 0x95, 0x96, 0x14, 0x16, 0xD4, 0xD6};
const uint32_t kSecuredSecondary[] = {0x9F, 0x09, 0xD3, 0xE5, 0xD1, 0x68, 0xD2,
                                      0x02, 0x95, 0x96, 0x50, 0x52, 0xD8, 0xDA};

void Clear(uint32_t *seq, uint32_t count) {
  if (seq && count) memset(seq, 0, sizeof(uint32_t) * count);
}

// Writes the codes that fit in count slots.
template <size_t N>
void Write(uint32_t *seq, uint32_t count, const uint32_t (&codes)[N]) {
  for (uint32_t i = 0; seq && i < count && i < N; ++i) {
    seq[i] = codes[i];
    PADMLogMessage(CORE_MSG_DEBUG, "Update sequence [%u] = 0x%x", i, codes[i]);
  }
}

template <size_t N>
uint32_t Map(const Mapping (&table)[N], uint32_t region, uint32_t imageSet) {
  if (imageSet == 1) return region;
  for (const Mapping &m : table)
    if (m.primary == region) return m.secondary;
  return region;
}

}  // namespace

extern "C" {

void InitImageStatusFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t, uint8_t imageSet) {
  Clear(seq, count);
  if (imageSet == 1)
    Write(seq, count, kStatusPrimaryFirst);
  else
    Write(seq, count, kStatusSecondaryFirst);
}

void InitVarekVpdUpdateSequence(uint32_t *seq, uint32_t count, uint32_t, uint32_t imageSet) {
  if (imageSet == 1 || imageSet == 2) {
    PADMLogMessage(CORE_MSG_DEBUG, "VPD update sequence: %s", imageSet == 1 ? "Primary Set 1" : "Secondary Set 2");
    Write(seq, count, kVpdFirstSets);
  } else {
    Write(seq, count, kVpdOtherSets);
  }
}

void InitVarekFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t) {
  Clear(seq, count);
  Write(seq, count, kFlashUpdate);
}

void InitVarekSecuredOnlineFlashUpdateSequence(uint32_t *seq, uint32_t count, uint32_t, uint32_t imageSet) {
  Clear(seq, count);
  if (imageSet == 1) Write(seq, count, kSecuredPrimary);
  if (imageSet == 2) Write(seq, count, kSecuredSecondary);
}

uint32_t GetActualRegionToUpdate(uint32_t region, uint32_t *out, uint32_t imageSet) {
  uint32_t actual = Map(kUpdateMapping, region, imageSet);
  PADMLogMessage(CORE_MSG_DEBUG, "GetActualRegionToUpdate: region 0x%x set %u gives 0x%x", region, imageSet, actual);
  if (out) *out = actual;
  return actual;
}

uint32_t GetVarekFlashImageILTRegion(uint32_t region, uint32_t imageSet) {
  uint32_t actual = Map(kImageMapping, region, imageSet);
  PADMLogMessage(CORE_MSG_DEBUG, "GetVarekFlashImageILTRegion: region 0x%x set %u gives 0x%x", region, imageSet,
                 actual);
  return actual;
}

}  // extern "C"
