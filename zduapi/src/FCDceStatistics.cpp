// Back end of the DCE counters of a converged port: the counter block read
// into the sorted statistics table, handed to the caller as named values.
#include <cstdio>
#include <cstring>

#include "cnacfg/DceStatistics.h"
#include "core/AdapterPredicates.h"
#include "core/CoreLog.h"
#include "core/DeviceEnumeration.h"
#include "zduapi/src/zduapi.h"

extern "C" {

ZDUAPI_STATUS FC_GetDCEStatistics(ZDUAPISDMDevice *port, NamedStatEntry **entries, uint32_t *count) {
  ZduProfilerFrame frame("FC_GetDCEStatistics");
  if (count) *count = 0;
  if (entries) *entries = nullptr;
  SDMDevice *device = port ? GetSDMDevice(port) : nullptr;
  if (!device || isVirtualPortHBA(device) || !isFCoECNA(device)) {
    ZDU_LOG_DEBUG("FC_GetDCEStatistics returns ZDUAPI_FUNCTION_NOT_APPLICABLE");
    return 36;
  }
  if (!entries || !count) return ZDUAPI_ERROR_GENERAL;
  uint8_t *work = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
  g_pCurrentStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
  g_pPreviousRateStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
  g_pBaseLineStatBuffer = static_cast<uint8_t *>(CoreZMalloc(DCE_STAT_BLOCK_SIZE));
  auto release = [&] {
    CoreFree(work);
    for (uint8_t **b : {&g_pCurrentStatBuffer, &g_pPreviousRateStatBuffer, &g_pBaseLineStatBuffer}) {
      CoreFree(*b);
      *b = nullptr;
    }
    CoreFree(g_pSorted64BitStatTable);
    g_pSorted64BitStatTable = nullptr;
  };
  if (!work || !g_pCurrentStatBuffer || !g_pPreviousRateStatBuffer || !g_pBaseLineStatBuffer) {
    release();
    return 40;
  }
  uint32_t st = GetCnaStatisticsInfo(device, work, DCE_STAT_BLOCK_SIZE);
  if (st) {
    ZDU_LOG_DEBUG("GetCnaStatisticsInfo() returns sdmResult = %u", st);
    release();
    return st;
  }
  const uint16_t n = GetCnaStatMaxFieldNum(DCE_64BitStatTable);
  g_MaxStatEntryNum = n;
  g_pSorted64BitStatTable = static_cast<SortedStatEntry *>(CoreZMalloc(sizeof(SortedStatEntry) * n));
  NamedStatEntry *out = static_cast<NamedStatEntry *>(CoreZMalloc(sizeof(NamedStatEntry) * n));
  if (!g_pSorted64BitStatTable || !out) {
    CoreFree(out);
    release();
    return 40;
  }
  LoadCnaStatTableStructure(work, DCE_STAT_BLOCK_SIZE, DCE_64BitStatTable);
  SortCnaStatTable();
  for (uint16_t i = 0; i < n; ++i) {
    snprintf(out[i].Name, sizeof out[i].Name, "%s", g_pSorted64BitStatTable[i].Name);
    out[i].Value = g_pSorted64BitStatTable[i].Value;
  }
  *entries = out;
  *count = n;
  release();
  return ZDUAPI_SUCCESS;
}

}  // extern "C"
