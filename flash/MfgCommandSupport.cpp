#include "flash/MfgCommandSupport.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "cnaflash/CnaFlowSupport.h"
#include "core/AdapterPredicates.h"
#include "core/CoreConsole.h"
#include "core/CoreFile.h"
#include "core/CoreStrings.h"
#include "core/LocalDeviceList.h"
#include "core/PortIdentity.h"
#include "zduapi/src/common/src/utils.h"

namespace hbacore {
namespace mfg {

SDMDevice *FirstPortOrSay() {
  SDMDeviceList *list = GetMyDeviceList();
  if (list && list->head && list->count > 0) return list->head;
  pafxPrint("No compatible HBA(s) found in current system !");
  return nullptr;
}

uint32_t CheckInputFile(const char *path, long *size) {
  long n = 0;
  const int st = path ? getFileSize(path, &n) : 1;
  if (st == 1) {
    pafxPrint(FormatText("Unable to open file '%s' for reading!", path ? path : "").c_str());
    return 1;
  }
  if (st != 0 || n <= 0) {
    pafxPrint(FormatText("Selected file (%s) appears to be corrupted!", path).c_str());
    return 13;
  }
  if (size) *size = n;
  return 0;
}

uint32_t ReadInputFile(const char *path, long size, std::string &content) {
  FILE *f = CoreOpenRegularStream(path, "rb", 0);
  if (!f) {
    pafxPrint(FormatText("Unable to open file '%s' for reading!", path).c_str());
    return 2;
  }
  content.assign(static_cast<size_t>(size), '\0');
  const size_t got = fread(&content[0], 1, content.size(), f);
  fclose(f);
  if (got != content.size()) {
    pafxPrint(FormatText("Selected file (%s) appears to be corrupted!", path).c_str());
    return 6;
  }
  return 0;
}

std::string StoredModel(const SDMDevice *d) { return std::string(sdm::Model(d), strnlen(sdm::Model(d), 32)); }

std::string DisplayModel(const SDMDevice *d) { return cna::ModelText(d); }

std::string SerialNumber(SDMDevice *d) {
  char serial[64] = {0};
  GetAdapterSerialNo(d, serial);
  serial[31] = 0;
  return serial;
}

std::string FileNamePart(const std::string &text) {
  std::string out = text;
  for (char &c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(u < 128 && (isalnum(u) || c == '_' || c == '-'))) c = '_';
  }
  return out;
}

bool PassesFilter(const SDMDevice *d, uint32_t filter) {
  return (filter & 0xFFFF) == kAnySubsystem || sdm::Get16(d->DeviceChipProperty, 6) == (filter & 0xFFFF);
}

bool CarriesFlashUpdate(SDMDevice *d) {
  const int32_t status = CheckAdapterFlashUpdateStatus(d, 0);
  return status == 1 || status == 3;
}

std::string WwpnText(const SDMDevice *d) {
  const uint8_t *w = sdm::Wwpn(d);
  return FormatText("%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

bool AdapterGroups::Same(const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace mfg
}  // namespace hbacore
