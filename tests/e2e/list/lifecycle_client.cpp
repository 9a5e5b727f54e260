// A program of its own that drives the library's lifecycle and prints what
// it sees, one fact per line; run inside the sandbox by the lifecycle tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/PadmPreference.h"
#include "zduapi/src/zduapi.h"

static unsigned CountPorts(CoreAdapterEntryList *list) {
  unsigned n = 0;
  for (CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    for (CorePhyPortEntry *p = a->pPhyPortList ? a->pPhyPortList->pHead : nullptr; p; p = p->pNext)
      n += p->pProtocolList ? p->pProtocolList->count : 0;
  return n;
}

// Each adapter's multiboot version as the tree holds it.
static std::string MultibootVersions(const CoreAdapterEntryList *list) {
  std::string v;
  for (const CoreAdapterEntry *a = list ? list->pHead : nullptr; a; a = a->pNext)
    v += std::string(v.empty() ? "" : ",") + (a->FlashMultiBootVersion[0] ? a->FlashMultiBootVersion : "-");
  return v;
}

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : nullptr;
  // Facts go to standard error; the library's own console lines go to
  // standard output.
  setvbuf(stderr, nullptr, _IONBF, 0);
  fprintf(stderr, "before: count=%u list=%s\n", ZDUAPI_GetAdapterCount(), ZDUAPI_GetAdapterList() ? "set" : "null");
  unsigned rc = ZDUAPI_Initialize(31, path);
  fprintf(stderr, "init: %u\n", rc);
  fprintf(stderr, "count=%u ports=%u\n", ZDUAPI_GetAdapterCount(), CountPorts(ZDUAPI_GetAdapterList()));
  fprintf(stderr, "installation=%s\n", gpInstallationPath);
  fprintf(stderr, "coredir=%s\n", PADMGetInstallationDir());
  fprintf(stderr, "multiboot=%s\n", MultibootVersions(ZDUAPI_GetAdapterList()).c_str());
  // The list is marked: one built again carries its own count, at whatever
  // address the allocator gives it (the old one's, freed, among them).
  constexpr uint32_t kMark = 0xFFFFFFFFu;
  if (CoreAdapterEntryList *first = ZDUAPI_GetAdapterList()) first->count = kMark;
  rc = ZDUAPI_Initialize(31, path);
  fprintf(stderr, "init again: %u\n", rc);
  const CoreAdapterEntryList *again = ZDUAPI_GetAdapterList();
  fprintf(stderr, "count=%u replaced=%s\n", ZDUAPI_GetAdapterCount(), again && again->count != kMark ? "yes" : "no");
  rc = ZDUAPI_RefreshData();
  fprintf(stderr, "refresh: %u count=%u coredir=%s\n", rc, ZDUAPI_GetAdapterCount(), PADMGetInstallationDir());
  // A tree built again reads its own (its entries may lie where the freed
  // ones did).
  fprintf(stderr, "multiboot=%s\n", MultibootVersions(ZDUAPI_GetAdapterList()).c_str());
  CoreAdapterEntryList *main = ZDUAPI_GetAdapterList();
  rc = ZDUAPI_UpdateBackupAdapterList();
  fprintf(stderr, "backup: %u main kept=%s backup count=%u\n", rc, ZDUAPI_GetAdapterList() == main ? "yes" : "no",
          gpBackupAdapterList ? gpBackupAdapterList->count : 0);
  rc = ZDUAPI_SwapBackupToMainAdapterList();
  fprintf(stderr, "swap: %u count=%u backup=%s\n", rc, ZDUAPI_GetAdapterCount(), gpBackupAdapterList ? "set" : "null");
  fprintf(stderr, "config changed=%u\n", ZDUAPI_DidConfigChange());
  rc = ZDUAPI_Uninitialize();
  fprintf(stderr, "uninit: %u count=%u list=%s\n", rc, ZDUAPI_GetAdapterCount(), ZDUAPI_GetAdapterList() ? "set" : "null");
  return 0;
}
