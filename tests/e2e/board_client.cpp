// A program of the library's API: reads converged-port and board data of the
// simulated host's ports and writes the multi-boot version record, one line
// per request. Ports are named by their place in the adapter list tree, or
// "null" (no handle).
//
//   ports
//   fcoe PORT
//   dcbx PORT
//   uuid PORT
//   mbi PORT
//   setmbi PORT VERSION DATE KIND
//   dce PORT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreFile.h"
#include "core/CoreLog.h"
#include "core/OsLayer.h"
#include "tests/e2e/api_ports.h"
#include "zduapi/src/zduapi.h"

namespace {

// Runs the requests given as command-line words in order, against a port list filled once after
// the library is initialized, and prints each call's raw status beside its data so that a test can
// compare exact text. Requests have no separator: each takes its own words through one shared
// index, so a missing word makes it consume the next request's name.
std::vector<ZDUAPISDMDevice *> gPorts;

// An index past the list gives null just like "null", but an empty or non-numeric word makes stoul
// throw, and nothing here catches it.
ZDUAPISDMDevice *port(const std::string &name) {
  if (name == "null") return nullptr;
  size_t i = std::stoul(name);
  return i < gPorts.size() ? gPorts[i] : nullptr;
}

std::string hex(const void *data, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02x", static_cast<const uint8_t *>(data)[i]);
    s += b;
  }
  return s;
}

std::string parts(const uint16_t v[3]) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

void text(const char *op, ZDUAPI_STATUS (*fn)(ZDUAPISDMDevice *, char **, uint32_t *), ZDUAPISDMDevice *p) {
  char *t = nullptr;
  uint32_t size = 0;
  uint32_t st = fn(p, &t, &size);
  // The brackets keep an empty string, "[]", apart from no string at all, "[-]".
  printf("%s %u %u [%s]\n", op, st, size, t ? t : "-");
  CoreFree(t);
}

}  // namespace

int main(int argc, char **argv) {
  if (ZDUAPI_Initialize(0, nullptr) != 0) return 1;
  gPorts = e2e::treePorts();
  for (int i = 1; i < argc;) {
    std::string op = argv[i++];
    auto arg = [&]() -> std::string { return i < argc ? argv[i++] : ""; };
    if (op == "ports") {
      for (ZDUAPISDMDevice *p : gPorts) printf("port %s\n", hex(p->DevicePortProperty, 8).c_str());
    } else if (op == "fcoe") {
      FCoEGeneralInfo info;
      // The filler makes any field the call leaves unwritten print as ab bytes, so zeros after a
      // refused call show that it cleared them.
      memset(&info, 0xAB, sizeof info);
      uint32_t st = ZDUAPI_GetFCoEGeneralInfo(port(arg()), &info);
      printf("fcoe %u %04x %04x %s nic %s edc %s\n", st, info.PortWord1, info.PortWord2,
             hex(info.PortBytes, 6).c_str(), parts(info.NicMpiFwVersion).c_str(), parts(info.EdcPhyFwVersion).c_str());
    } else if (op == "dcbx") {
      void *b = nullptr;
      uint32_t size = 0;
      uint32_t st = ZDUAPI_GetDCBXParams(port(arg()), &b, &size);
      // The buffer is printed whenever one was returned, even beside a nonzero status.
      printf("dcbx %u %u %s\n", st, size, b ? hex(b, size).c_str() : "-");
      CoreFree(b);
    } else if (op == "uuid") {
      text("uuid", ZDUAPI_GetUUIDFromI2CVPD, port(arg()));
    } else if (op == "mbi") {
      text("mbi", ZDUAPI_GetMBIVersionString, port(arg()));
    } else if (op == "setmbi") {
      ZDUAPISDMDevice *p = port(arg());
      // Declarators initialize left to right, so version takes the first word and date the second;
      // as arguments of one call their order would be unspecified.
      std::string version = arg(), date = arg();
      int kind = std::stoi(arg());
      // Zeroed per request, so the printed seconds belong to this update alone.
      OSSResetSleptSeconds();
      int st = CoreUpdateVersionInI2cVpdOverAll(p ? p->DeviceHandle : 0, 0, version.c_str(), date.c_str(), kind);
      printf("setmbi %d slept %llu\n", st, static_cast<unsigned long long>(OSSGetSleptSeconds()));
    } else if (op == "dce") {
      NamedStatEntry *entries = nullptr;
      uint32_t count = 0;
      uint32_t st = ZDUAPI_GetDCEStatistics(port(arg()), &entries, &count);
      printf("dce %u %u%s\n", st, count, entries ? "" : " -");
      for (uint32_t n = 0; entries && n < count; ++n)
        printf("  %s %llu\n", entries[n].Name, static_cast<unsigned long long>(entries[n].Value));
      ZDUAPI_FreeMem(entries);
    } else {
      fprintf(stderr, "unknown request %s\n", op.c_str());
      return 2;
    }
    // Flushing here keeps the finished answers if a later request crashes.
    fflush(stdout);
  }
  ZDUAPI_Uninitialize();
  return 0;
}
