#include "flash/FwPreloadVersion.h"

#include <cstring>

#include "core/AdapterPredicates.h"
#include "core/ByteOrder.h"
#include "core/ChipFamily.h"
#include "core/CoreLog.h"

namespace {

constexpr uint32_t kNoAdapter = 8;
constexpr uint32_t kNoMemory = 115;

FwPreloadVersionRecord *gFwPreloadVersion = nullptr;

FwPreloadVersionRecord *Record() {
  if (!gFwPreloadVersion)
    gFwPreloadVersion = static_cast<FwPreloadVersionRecord *>(CoreZMalloc(sizeof(FwPreloadVersionRecord)));
  return gFwPreloadVersion;
}

void CopyVersion(const uint8_t *table, uint32_t majorAt, uint8_t *out) {
  out[0] = table[majorAt];
  out[1] = table[majorAt - 1];
  out[2] = table[majorAt - 2];
}

using hbacore::Le16;

}  // namespace

extern "C" {

uint32_t FwPreloadTableMinimumSize(int32_t chipFamily) {
  switch (CoreFamilyTraits(chipFamily)->tables) {
    case kTablesFc: return 0x1B;
    case kTablesBrenlow: return 0x33;
    case kTablesOrvia: return 0x29FC;
    case kTablesVarek:
    case kTablesTamra:
    case kTablesDovo: return 0x14;
    default: return 0;
  }
}

uint32_t RetrieveFwPreloadVersion(SDMDevice *adapter, const uint8_t *table, int mode) {
  if (!adapter || !table) return kNoAdapter;
  FwPreloadVersionRecord *r = Record();
  if (!r) return kNoMemory;
  const uint8_t tables = CoreDeviceFamily(adapter)->tables;
  uint32_t majorAt = 0;
  bool otherModesToFile = false;
  switch (tables) {
    case kTablesFc:
      majorAt = 0x1A;
      otherModesToFile = true;
      break;
    case kTablesBrenlow:
      majorAt = 0x32;
      otherModesToFile = GetAdapterChipRevision(adapter) == 1;
      break;
    case kTablesOrvia:
    case kTablesVarek:
    case kTablesTamra:
    case kTablesDovo:
      majorAt = 7;
      break;
    default:
      return 0;
  }
  if (mode == 0) {
    CopyVersion(table, majorAt, r->AdapterVersion);
    if (tables == kTablesOrvia) {
      r->SubVendorId = Le16(table + 0x29F8);
      r->SubDeviceId = Le16(table + 0x29FA);
    } else if (tables == kTablesVarek || tables == kTablesTamra || tables == kTablesDovo) {
      r->SubVendorId = Le16(table + 0x10);
      r->SubDeviceId = Le16(table + 0x12);
    }
  } else if (mode == 1 || otherModesToFile) {
    CopyVersion(table, majorAt, r->FileVersion);
  }
  return 0;
}

uint32_t RetrieveFwPreloadSignature(SDMDevice *adapter, const uint8_t *table, int mode) {
  if (!adapter || !table) return kNoAdapter;
  FwPreloadVersionRecord *r = Record();
  if (!r) return kNoMemory;
  if (mode == 0 || mode == 1) memcpy(&r->Signature, table, 4);
  return 0;
}

uint32_t GetFwPreloadSignatureFromFile(void) { return gFwPreloadVersion ? gFwPreloadVersion->Signature : 0; }

FwPreloadVersionRecord *GetFwPreloadVersion(void) { return gFwPreloadVersion; }

void FreeFwPreloadVersion(void) {
  CoreFree(gFwPreloadVersion);
  gFwPreloadVersion = nullptr;
}

}  // extern "C"
