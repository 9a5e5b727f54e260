// A program of the library's API for the firmware preload table and the
// PEP board configuration: one line per request. Ports are named by their
// place in the adapter list tree, or "null" (no handle).
//
//   fwupdate PORT FILE      fwsave PORT FILE      fwversion PORT
//   pepupdate PORT FILE     region PORT CODE SIZE
//   serdessave PORT FILE    (the SerDes table or FC board configuration)
//   bbcrset PORT ON BBSCN   bbcrget PORT   (credit recovery settings)
//   bbcrwalk PORT CODE      (the credit recovery bits of every port, read by
//                            walking the adapter's board configuration
//                            template over region CODE)
//   followup PORT           (the payload updates that follow a firmware update)
//   pepall                  (every adapter from its own PEP payload file)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "flashcfg/BoardConfigPortBytes.h"
#include "flashcfg/PepBoardConfigUpdate.h"
#include "platform/zarudevo/zarudevo.h"
#include "tests/e2e/api_ports.h"
#include "zduapi/src/zduapi.h"

namespace {

std::vector<ZDUAPISDMDevice *> gPorts;

ZDUAPISDMDevice *port(const std::string &name) {
  if (name == "null") return nullptr;
  size_t i = std::stoul(name);
  return i < gPorts.size() ? gPorts[i] : nullptr;
}

std::string hex(const uint8_t *data, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02x", data[i]);
    s += b;
  }
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 1;
  gPorts = e2e::treePorts();
  for (int i = 1; i < argc;) {
    std::string op = argv[i++];
    auto arg = [&]() -> std::string { return i < argc ? argv[i++] : ""; };
    if (op == "fwupdate") {
      ZDUAPISDMDevice *p = port(arg());
      printf("fwupdate %u\n", ZDUAPI_UpdateAdapterFirmwareTableFromFile(p, arg().c_str()));
    } else if (op == "fwsave") {
      ZDUAPISDMDevice *p = port(arg());
      printf("fwsave %u\n", ZDUAPI_SaveAdapterFirmwareTableToFile(p, arg().c_str()));
    } else if (op == "fwversion") {
      char *t = nullptr;
      uint32_t size = 0;
      uint32_t st = ZDUAPI_GetFwPreloadTablesVersion(port(arg()), &t, &size);
      printf("fwversion %u %u [%s]\n", st, size, t ? t : "-");
      CoreFree(t);
    } else if (op == "serdessave") {
      ZDUAPISDMDevice *p = port(arg());
      printf("serdessave %u\n", ZDUAPI_SaveAdapterSerdesRegionToFile(p, arg().c_str()));
    } else if (op == "bbcrset") {
      ZDUAPISDMDevice *p = port(arg());
      uint32_t on = static_cast<uint32_t>(std::stoul(arg()));
      printf("bbcrset %u\n", ZDUAPI_FCSetBBCSupportInfo(p, on, static_cast<uint32_t>(std::stoul(arg()))));
    } else if (op == "bbcrget") {
      uint8_t on = 0xEE, configured = 0xEE;
      uint32_t st = ZDUAPI_FCGetBBCSupportInfo(port(arg()), &on, &configured);
      printf("bbcrget %u %u/%u\n", st, on, configured);
    } else if (op == "bbcrwalk") {
      ZDUAPISDMDevice *p = port(arg());
      uint32_t code = static_cast<uint32_t>(strtoul(arg().c_str(), nullptr, 0));
      std::vector<uint8_t> b(0x20000);
      uint32_t st = p ? SDGetOptionRomEx(p->DeviceHandle, 0, b.data(), static_cast<uint32_t>(b.size()), code) : 1;
      AdapterBBCRInfo info{};
      if (st == 0) st = AccessAdapterBBCRSettings(GetSDMDevice(p), &info, b.data(), static_cast<int>(b.size()));
      printf("bbcrwalk %u", st);
      for (unsigned n = 1; n <= 4; ++n)
        printf(" %u/%u", AdapterBBCRInfoPort(&info, n)->Enable, AdapterBBCRInfoPort(&info, n)->Configured);
      printf("\n");
    } else if (op == "pepupdate") {
      ZDUAPISDMDevice *p = port(arg());
      printf("pepupdate %u\n", ZDUAPI_UpdateAdapterPEPCfgFromFile(p, arg().c_str()));
    } else if (op == "region") {
      ZDUAPISDMDevice *p = port(arg());
      uint32_t code = static_cast<uint32_t>(strtoul(arg().c_str(), nullptr, 0));
      std::vector<uint8_t> b(strtoul(arg().c_str(), nullptr, 0));
      uint32_t st = p ? SDGetOptionRomEx(p->DeviceHandle, 0, b.data(), static_cast<uint32_t>(b.size()), code) : 1;
      printf("region %u %s\n", st, hex(b.data(), b.size()).c_str());
    } else if (op == "followup") {
      SDMDevice *d = GetSDMDevice(port(arg()));
      uint32_t fw = FC_UpdateFWPreloadTableToHBA(d);
      uint32_t pep = FC_UpdatePEPBoardConfigFromFileToHBA(d, "PEP75BC.dat", 7);
      printf("followup %u %u\n", fw, pep);
    } else if (op == "pepall") {
      printf("pepall %u\n", UpdatePEPBoardConfigFromFileToAllHBAs(PEP_BOARD_CONFIG_PAYLOAD, 7));
    } else {
      printf("unknown %s\n", op.c_str());
    }
  }
  ZDUAPI_Uninitialize();
  return 0;
}
